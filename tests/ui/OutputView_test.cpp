/*
 * Drives a TOutputView as a user would, by sending mouse, wheel, key and context-menu events to it
 * or its viewport. It then checks the view's text, scroll position, selection, colours, message
 * links and accessibility reports. The fixture shows the view at 420 by 200 and measures the
 * font's line height and character width, from which at() computes the pixel point of a text
 * position. Appended text is painted and scrolled only later, so most tests call FlushPending
 * before looking at the screen or the scroll state. Text queries see new text at once.
 */
#include "support/VxTest.h"
#include "ui/OutputView.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {
class OutputViewTest : public ::testing::Test {
protected:
    // Key clicks, focus and grabbing need a shown, active window. processEvents lets the show and
    // resize take effect before the font is measured.
    void SetUp() override {
        view.resize(420, 200);
        view.show();
        QApplication::setActiveWindow(&view);
        QApplication::processEvents();
        // Rounded up to whole pixels. at() relies on this matching the view's own row pitch.
        lineHeight = int(std::ceil(QFontMetricsF(view.font()).lineSpacing()));
        // The width of '0' is the width of a column. This holds only while the view's font is
        // fixed-width.
        charWidth = QFontMetricsF(view.font()).horizontalAdvance(QLatin1Char('0'));
    }

    // Appends "Zeile From" to "Zeile To" inclusive, each with its newline, so an empty line is
    // left at the end. The flush then lets the view show and scroll before the test looks.
    void appendLines(int From, int To) {
        for (int i = From; i <= To; ++i)
            view.AppendText(QStringLiteral("Zeile %1\n").arg(i));
        view.FlushPending();
    }
    // The middle of a line as shown, at a column of the fixed-width font.
    QPoint at(int Line, int Column) const {
        return QPoint(3 + int(Column * charWidth) + 1,
                      (Line - view.FirstVisibleLine()) * lineHeight + lineHeight / 2);
    }
    // The event is built by hand and sent straight to the viewport, so the held Buttons and the
    // changed Button can be set apart. Hover moves pass Qt::NoButton for both.
    void mouse(QEvent::Type Type, QPoint Point, Qt::MouseButtons Buttons,
               Qt::MouseButton Button = Qt::LeftButton) {
        QWidget* target = view.viewport();
        QMouseEvent e(Type, Point, target->mapToGlobal(Point), Button, Buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    }
    void key(int Key, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
        QTest::keyClick(&view, Qt::Key(Key), Mods);
    }
    // True when the last visible row is the last line, that is when the end is in view.
    bool allVisibleAtEnd() const {
        return view.FirstVisibleLine() + view.VisibleLineCount() == view.LineCount();
    }

    TOutputView view;
    int lineHeight = 1;
    qreal charWidth = 1;
};
} // namespace

TEST_F(OutputViewTest, PiecesShowTogetherAMomentLaterAndReadersSeeThemAtOnce) {
    for (int i = 0; i < 300; ++i)
        view.AppendText(QStringLiteral("Zeile %1\n").arg(i));
    view.AppendText(QString(QStringLiteral("😀")[0]));
    view.AppendText(QString(QStringLiteral("😀")[1]) + "!");
    // The text is there at once, the view moves on its own a moment later.
    EXPECT_EQ(view.LineCount(), 301);
    EXPECT_EQ(view.text(300), QStringLiteral("😀!"));
    // Nothing was flushed yet, so the view has not scrolled.
    EXPECT_EQ(view.FirstVisibleLine(), 0);
    // Waits up to five seconds for the deferred update to scroll the view to the end.
    EXPECT_TRUE(QTest::qWaitFor([&] { return allVisibleAtEnd(); }, 5000));
    // Emptying takes what was not shown yet as well.
    view.AppendText(QStringLiteral("fünf"));
    // "fünf" is still pending when clear() runs; clear must drop it too, or it would reappear at
    // the next flush.
    view.clear();
    EXPECT_EQ(view.text(), QString());
}

TEST_F(OutputViewTest, FollowsTheEndUntilScrolledUpThenStaysAndShowsTheNotice) {
    // At most 200 lines are kept, with the default byte cap.
    view.SetScrollbackLimit(200, TOutputBuffer::DefaultMaxBytes);
    appendLines(1, 200);
    EXPECT_TRUE(view.FollowsEnd());
    EXPECT_TRUE(allVisibleAtEnd());

    // The wheel up: the view stays where the user is while output goes on.
    QWheelEvent wheel(QPointF(50, 50), view.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // A wheel delta of +120 is one notch upward. Leaving the end stops following it.
    QApplication::sendEvent(view.viewport(), &wheel);
    EXPECT_FALSE(view.FollowsEnd());
    const int top = view.FirstVisibleLine();
    const QString topText = view.text(top);
    appendLines(201, 210);
    // Ten new lines push ten old ones over the limit. The view lowers its first visible line by
    // the same count, so the same text stays at the top.
    EXPECT_EQ(view.FirstVisibleLine(), top - 10); // ten lines dropped above it
    EXPECT_EQ(view.text(view.FirstVisibleLine()), topText);
    EXPECT_TRUE(view.HasUnseenOutput());
    // The notice is drawn in the lower right corner.
    const QImage shot = view.viewport()->grab().toImage();
    // The notice counts as drawn when more than 100 pixels of the tooltip background colour lie in
    // the 140 by 30 corner at the lower right.
    const QColor noticeColour = view.palette().color(QPalette::ToolTipBase);
    int noticePixels = 0;
    for (int y = shot.height() - 30; y < shot.height(); ++y)
        for (int x = shot.width() - 140; x < shot.width(); ++x)
            noticePixels += QColor(shot.pixel(x, y)) == noticeColour;
    EXPECT_GT(noticePixels, 100);

    // Further up, while the oldest lines are dropped: the same text stays at the top.
    view.verticalScrollBar()->setValue(150);
    EXPECT_EQ(view.text(150), QStringLiteral("Zeile 161"));
    appendLines(211, 300);
    // The marker, 199 kept lines and the empty last line make 201. 90 more lines drop 90 old ones,
    // so the top moves from 150 to 60 and still shows "Zeile 161".
    EXPECT_EQ(view.LineCount(), 1 + 200);
    EXPECT_EQ(view.FirstVisibleLine(), 150 - 90);
    EXPECT_EQ(view.text(view.FirstVisibleLine()), QStringLiteral("Zeile 161"));
    EXPECT_FALSE(view.FollowsEnd());

    // A click on the notice follows the end again.
    const QPoint notice(view.viewport()->width() - 30, view.viewport()->height() - 14);
    mouse(QEvent::MouseButtonPress, notice, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, notice, Qt::NoButton);
    EXPECT_TRUE(view.FollowsEnd());
    EXPECT_FALSE(view.HasUnseenOutput());
    EXPECT_TRUE(allVisibleAtEnd());
    appendLines(301, 320);
    EXPECT_TRUE(allVisibleAtEnd());

    // So does scrolling to the bottom; Ctrl+End as well.
    view.verticalScrollBar()->setValue(0);
    EXPECT_FALSE(view.FollowsEnd());
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    EXPECT_TRUE(view.FollowsEnd());
    view.verticalScrollBar()->setValue(3);
    // Ctrl+End is a key click, which reaches the view only when it has focus.
    view.setFocus();
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(view.FollowsEnd());
    appendLines(321, 330);
    EXPECT_TRUE(allVisibleAtEnd());
    // A new run is followed wherever the view was left.
    view.verticalScrollBar()->setValue(3);
    view.MarkRunStart();
    appendLines(331, 340);
    EXPECT_TRUE(view.FollowsEnd());
    EXPECT_TRUE(allVisibleAtEnd());
}

TEST_F(OutputViewTest, MouseAndKeyboardSelectAndCopy) {
    view.AppendText(QStringLiteral("eins\nzwei\ndrei\nvier"));
    view.FlushPending();
    mouse(QEvent::MouseButtonPress, at(0, 1), Qt::LeftButton);
    mouse(QEvent::MouseMove, at(2, 2), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, at(2, 2), Qt::NoButton);
    EXPECT_EQ(view.selectedText(), QStringLiteral("ins\nzwei\ndr"));
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("ins\nzwei\ndr"));

    view.setCursorPosition(1, 0);
    key(Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(view.selectedText(), QStringLiteral("zwei"));
    // Shift+Down keeps column 4, which is the end of "drei".
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(view.selectedText(), QStringLiteral("zwei\ndrei"));
    key(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("zwei\ndrei"));
    // Right without Shift drops the selection and leaves the caret at its end, (2, 4); it does not
    // move one further.
    key(Qt::Key_Right);
    EXPECT_FALSE(view.hasSelectedText());
    int line = 0, index = 0;
    view.getCursorPosition(&line, &index);
    EXPECT_EQ(line, 2);
    EXPECT_EQ(index, 4);

    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view.selectedText(), view.toPlainText());
    view.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("eins\nzwei\ndrei\nvier"));

    // A double-click takes the word, a third click the line.
    mouse(QEvent::MouseButtonPress, at(1, 2), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, at(1, 2), Qt::NoButton);
    mouse(QEvent::MouseButtonDblClick, at(1, 2), Qt::LeftButton);
    EXPECT_EQ(view.selectedText(), QStringLiteral("zwei"));
    mouse(QEvent::MouseButtonRelease, at(1, 2), Qt::NoButton);
    mouse(QEvent::MouseButtonPress, at(1, 2), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, at(1, 2), Qt::NoButton);
    EXPECT_EQ(view.selectedText(), QStringLiteral("zwei\n"));
}

TEST_F(OutputViewTest, SelectionAndCopyAcrossDroppedLinesStartAtTheMarker) {
    // A limit of 10 lines; the ten appended lines plus the empty last line exceed it, so the
    // marker replaces "Zeile 1".
    view.SetScrollbackLimit(10, TOutputBuffer::DefaultMaxBytes);
    appendLines(1, 10);
    ASSERT_EQ(view.text(0), QStringLiteral("[… ältere Ausgabe verworfen …]"));
    ASSERT_EQ(view.text(1), QStringLiteral("Zeile 2"));
    view.setSelection(3, 2, 7, 3);
    EXPECT_EQ(view.selectedText(), QStringLiteral("ile 4\nZeile 5\nZeile 6\nZeile 7\nZei"));

    // The start of the selection is dropped: it now begins at the marker line.
    appendLines(11, 13);
    EXPECT_EQ(view.text(1), QStringLiteral("Zeile 5"));
    const QString expected = QStringLiteral("[… ältere Ausgabe verworfen …]\nZeile 5\nZeile 6\nZeile 7\nZei");
    EXPECT_EQ(view.selectedText(), expected);
    view.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);

    view.selectAll();
    view.copy();
    // The full text ends in a newline because the last line is empty.
    QString all = QStringLiteral("[… ältere Ausgabe verworfen …]\n");
    for (int i = 5; i <= 13; ++i)
        all += QStringLiteral("Zeile %1\n").arg(i);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), all);
    EXPECT_EQ(view.toPlainText(), all);

    // Emptying takes the marker and the selection too; what was copied stays.
    view.clear();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), all);
    EXPECT_EQ(view.toPlainText(), QString());
    // After clearing, one empty line remains and the marker is gone; new output starts without it.
    EXPECT_EQ(view.LineCount(), 1);
    EXPECT_FALSE(view.hasSelectedText());
    appendLines(1, 2);
    EXPECT_EQ(view.toPlainText(), QStringLiteral("Zeile 1\nZeile 2\n"));
}

TEST_F(OutputViewTest, LongLinesScrollSidewaysAndCopyWhole) {
    // A line of 20004 characters, far wider than the 420-pixel view.
    const QString line = QString(20000, u'x') + "Ende";
    view.AppendText(line + "\nkurz");
    view.FlushPending();
    EXPECT_GT(view.horizontalScrollBar()->maximum(), view.viewport()->width());
    view.setFocus();
    view.setCursorPosition(0, 0);
    // Shift+End from column 0 must select the whole line, unbroken by any wrapping.
    key(Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(view.selectedText(), line);
    EXPECT_GT(view.horizontalScrollBar()->value(), 0); // the caret at the end is brought into view
    // Home takes the caret back to column 0, which scrolls the view back to the left edge.
    key(Qt::Key_Home);
    EXPECT_EQ(view.horizontalScrollBar()->value(), 0);
}

TEST_F(OutputViewTest, ColoursAreShownAndSequencesNeverAppearAsText) {
    // Standard terminal escapes: 31 sets red, 0 resets, 1;42 sets bold on a green background, K
    // erases to the line end, and "]0;...BEL" sets a window title. None may appear in the text.
    view.AppendText(
        QStringLiteral("\x1b[31mROT\x1b[0m navy \x1b[1;42m GRÜN \x1b[0m\x1b[K\x1b]0;Titel\x07\n"));
    view.FlushPending();
    EXPECT_EQ(view.toPlainText(), QStringLiteral("ROT navy  GRÜN \n"));
    const QImage shot = view.viewport()->grab().toImage();
    int red = 0, navy = 0, green = 0;
    // Only the first row of text is scanned. Each counter takes pixels whose colour falls in its
    // range.
    for (int y = 0; y < lineHeight; ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c(shot.pixel(x, y));
            red += c.red() > 150 && c.green() < 80 && c.blue() < 80;
            navy += c.blue() > 90 && c.red() < 50 && c.green() < 50;
            green += c.green() > 180 && c.red() < 60 && c.blue() < 60;
        }
    EXPECT_GT(red, 5);
    EXPECT_GT(navy, 5);
    // Green needs more pixels than the others because the background behind " GRÜN " is filled,
    // not just the glyphs.
    EXPECT_GT(green, 50); // the background of the green stretch
}

TEST_F(OutputViewTest, MessagesUnderlineOnHoverAndReportTheirPlace) {
    QTemporaryDir work;
    ASSERT_TRUE(QDir(work.path()).mkpath("src"));
    QFile file(work.filePath("src/a.c"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Names are resolved against the work folder only; there is no document to fall back on.
    view.SetMessageContext({{work.path()}, {}});
    view.AppendText(QStringLiteral("gcc -c src/a.c\nsrc/a.c:3:5: error: x\nnichts\nsrc/a.c:9: note: y\n"
                                   "fehlt.c:1:1: error: z\n"));
    view.FlushPending();
    const QString path = work.filePath("src/a.c");
    EXPECT_FALSE(view.MessageAt(0));
    ASSERT_TRUE(view.MessageAt(1));
    EXPECT_EQ(*view.MessageAt(1), (TOutputMessage{path, 3, 5}));
    EXPECT_FALSE(view.MessageAt(2));
    EXPECT_FALSE(view.MessageAt(4)); // the file is not there

    // Hovering over a message line marks it and shows a pointing hand. Moving to a plain line
    // clears the mark to -1.
    mouse(QEvent::MouseMove, at(1, 4), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(view.HoveredMessageLine(), 1);
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::PointingHandCursor);
    mouse(QEvent::MouseMove, at(2, 4), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(view.HoveredMessageLine(), -1);

    QSignalSpy spy(&view, &TOutputView::MessageActivated);
    // The single click before the double-click must not activate anything, so only one signal
    // arrives.
    mouse(QEvent::MouseButtonPress, at(1, 4), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, at(1, 4), Qt::NoButton);
    mouse(QEvent::MouseButtonDblClick, at(1, 4), Qt::LeftButton);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0], (QList<QVariant>{path, 3, 5}));

    // Return activates the message on the caret's line. A message without a column reports 0.
    view.setCursorPosition(3, 2);
    key(Qt::Key_Return);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy[1], (QList<QVariant>{path, 9, 0}));
    view.setCursorPosition(2, 0);
    key(Qt::Key_Return); // no message on that line
    EXPECT_EQ(spy.count(), 2);

    // From message to message, each one selected.
    view.setCursorPosition(0, 0);
    EXPECT_TRUE(view.NextMessage());
    EXPECT_EQ(view.selectedText(), QStringLiteral("src/a.c:3:5: error: x"));
    EXPECT_TRUE(view.NextMessage());
    EXPECT_EQ(spy.last(), (QList<QVariant>{path, 9, 0}));
    EXPECT_FALSE(view.NextMessage());
    EXPECT_EQ(view.selectedText(), QStringLiteral("src/a.c:9: note: y"));
    EXPECT_TRUE(view.PreviousMessage());
    EXPECT_EQ(spy.last(), (QList<QVariant>{path, 3, 5}));
    EXPECT_FALSE(view.PreviousMessage());
    EXPECT_EQ(spy.count(), 5);
}

TEST_F(OutputViewTest, ContextMenuShowsTheMenuItIsGiven) {
    QMenu menu;
    menu.addAction(QStringLiteral("kopieren"));
    // The view shows whatever menu PopupMenu points to on a context-menu request.
    view.PopupMenu = &menu;
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(20, 20),
                        view.viewport()->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(view.viewport(), &e);
    EXPECT_TRUE(menu.isVisible());
    // Hidden again so the menu does not stay open after the test.
    menu.hide();
}

namespace {
using TAccessibleChange = std::tuple<QAccessible::Event, int, QString>;
// The listener is a plain function, with no object or capture, so the recording lives in globals.
// Only events whose object is accessibleWatched are kept.
std::vector<TAccessibleChange> accessibleChanges;
QObject* accessibleWatched = nullptr;
// Keeps insertions and removals with their position and text, and caret moves with their new
// position. Any other event type is ignored.
void recordAccessibleEvent(QAccessibleEvent* Event) {
    if (Event->object() != accessibleWatched) return;
    if (Event->type() == QAccessible::TextInserted) {
        auto* e = static_cast<QAccessibleTextInsertEvent*>(Event);
        accessibleChanges.emplace_back(Event->type(), e->changePosition(), e->textInserted());
    } else if (Event->type() == QAccessible::TextRemoved) {
        auto* e = static_cast<QAccessibleTextRemoveEvent*>(Event);
        accessibleChanges.emplace_back(Event->type(), e->changePosition(), e->textRemoved());
    } else if (Event->type() == QAccessible::TextCaretMoved) {
        accessibleChanges.emplace_back(
            Event->type(), static_cast<QAccessibleTextCursorEvent*>(Event)->cursorPosition(), QString());
    }
}
} // namespace

TEST_F(OutputViewTest, AccessibilityGivesNameTextCaretAndChanges) {
    view.AppendText(QStringLiteral("eins\nzwei 😀\n"));
    view.FlushPending();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&view);
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Ausgabe"));
    EXPECT_TRUE(iface->state().readOnly);
    EXPECT_TRUE(iface->state().multiLine);
    EXPECT_EQ(iface->text(QAccessible::Value), view.toPlainText());
    QAccessibleTextInterface* text = iface->textInterface();
    ASSERT_TRUE(text);
    // Offsets and counts are in UTF-16 units, the same as QString::size(), so the emoji counts as
    // two.
    EXPECT_EQ(text->characterCount(), view.toPlainText().size());
    EXPECT_EQ(text->text(0, text->characterCount()), view.toPlainText());
    // "eins\n" takes offsets 0 to 4, so "zwei" runs from 5 to 9.
    EXPECT_EQ(text->text(5, 9), QStringLiteral("zwei"));
    view.setCursorPosition(1, 2);
    EXPECT_EQ(text->cursorPosition(), 7);
    int start = 0, end = 0;
    // The line includes its newline: "zwei 😀\n" is 8 units, from 5 to 13.
    EXPECT_EQ(text->textAtOffset(7, QAccessible::LineBoundary, &start, &end), QStringLiteral("zwei 😀\n"));
    EXPECT_EQ(start, 5);
    EXPECT_EQ(end, 13);
    EXPECT_EQ(text->textAtOffset(7, QAccessible::WordBoundary, &start, &end), QStringLiteral("zwei"));
    // Offset 10 is the emoji's first half; a character boundary returns both halves.
    EXPECT_EQ(text->textAtOffset(10, QAccessible::CharBoundary, &start, &end), QStringLiteral("😀"));
    EXPECT_EQ(text->textBeforeOffset(7, QAccessible::LineBoundary, &start, &end), QStringLiteral("eins\n"));
    // The line after offset 7 is the empty last line, so its text is empty.
    EXPECT_EQ(text->textAfterOffset(7, QAccessible::LineBoundary, &start, &end), QString());
    text->setSelection(0, 5, 9);
    EXPECT_EQ(view.selectedText(), QStringLiteral("zwei"));

    // Changes are told once per repaint: appended text; when lines drop, the marker and what went.
    const QString toldBefore = view.toPlainText();
    accessibleChanges.clear();
    accessibleWatched = &view;
    TOutputView::SetAccessibilityListener(recordAccessibleEvent);
    // Two appends before one flush are reported as a single insertion at 13, the end of the old
    // text.
    view.AppendText(QStringLiteral("drei\n"));
    view.AppendText(QStringLiteral("vier\n"));
    view.FlushPending();
    view.setCursorPosition(0, 1);
    // The old text has 5 lines and 8 more are added, so eins, zwei and drei are dropped. That is
    // reported as the marker inserted at 0, then the removal of the dropped lines after it, then
    // the new lines inserted after the marker and "vier\n".
    view.SetScrollbackLimit(10, TOutputBuffer::DefaultMaxBytes);
    appendLines(1, 8);
    TOutputView::SetAccessibilityListener(nullptr);
    accessibleWatched = nullptr;

    QString added;
    for (int i = 1; i <= 8; ++i)
        added += QStringLiteral("Zeile %1\n").arg(i);
    const QString marker = TOutputBuffer::DroppedMarker() + "\n";
    const int markerLength = int(marker.size());
    const std::vector<TAccessibleChange> expected = {
        {QAccessible::TextInserted, 13, QStringLiteral("drei\nvier\n")},
        {QAccessible::TextCaretMoved, 1, {}},
        {QAccessible::TextInserted, 0, marker},
        {QAccessible::TextRemoved, markerLength, QStringLiteral("eins\nzwei 😀\ndrei\n")},
        {QAccessible::TextInserted, markerLength + 5, added},
        {QAccessible::TextCaretMoved, 0, {}}, // the caret was in a dropped line
    };
    EXPECT_EQ(accessibleChanges, expected);
    // Told in order, the changes turn the old text into the new one.
    QString told = toldBefore;
    // Replaying the changes in order on the old text must give the new text. Each removal is first
    // checked against the text really present there.
    for (const auto& [type, position, changed] : accessibleChanges) {
        if (type == QAccessible::TextInserted) told.insert(position, changed);
        if (type == QAccessible::TextRemoved) {
            EXPECT_EQ(told.mid(position, changed.size()), changed);
            told.remove(position, changed.size());
        }
    }
    EXPECT_EQ(told, view.toPlainText());
}
