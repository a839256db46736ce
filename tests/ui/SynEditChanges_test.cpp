// The editor's change reports: every change once, in order, with the text as it stands right after
// that change; accessibility reports in the editor's UTF-16 offsets.

#include "support/VxTest.h"
#include "ui/SynEdit.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {
using Sci = QsciScintillaBase;

// One recorded change: insert or delete, its byte position and length, the net lines it added, the
// bytes it inserted or removed, and the whole document text read when the report came. The
// defaulted equality lets whole lists of reports be compared at once.
struct TReport {
    bool Insert;
    int Position, Length, LinesAdded;
    QByteArray Text, After;
    bool operator==(const TReport&) const = default;
};

// gtest finds this PrintTo in the same namespace and uses it when an EXPECT_EQ on reports fails,
// so a mismatch prints readable changes rather than raw bytes.
void PrintTo(const TReport& R, std::ostream* Out) {
    *Out << (R.Insert ? "insert " : "delete ") << R.Position << '+' << R.Length << " lines " << R.LinesAdded
         << " \"" << R.Text.toStdString() << "\" -> \"" << R.After.toStdString() << '"';
}

class SynEditChangesTest : public ::testing::Test {
protected:
    void SetUp() override {
        editor.resize(400, 200);
        editor.show();
        QObject::connect(&editor, &Sci::SCN_MODIFIED,
                         [this](int Position, int Type, const char* Text, int Length, int LinesAdded) {
                             // Notifications that are neither an insertion nor a deletion are
                             // dropped, so only real text changes land in reports.
                             if (!(Type & (Sci::SC_MOD_INSERTTEXT | Sci::SC_MOD_DELETETEXT))) return;
                             // After is read from the document inside the handler, so each report
                             // holds the text as it stands when that notification fires. The
                             // expected lists rely on this to show that reports are neither late
                             // nor merged.
                             reports.push_back({bool(Type & Sci::SC_MOD_INSERTTEXT), Position, Length,
                                                LinesAdded, QByteArray(Text, Length),
                                                editor.Document().Utf8Text()});
                         });
        // These signals are only counted; tests reset the counters after loading so that only the
        // edits under test are counted.
        QObject::connect(&editor, &QsciScintilla::textChanged, [this] { ++textChanges; });
        QObject::connect(&editor, &QsciScintilla::linesChanged, [this] { ++lineChanges; });
    }

    TSynEdit editor;
    std::vector<TReport> reports;
    int textChanges = 0, lineChanges = 0;
};
} // namespace

TEST_F(SynEditChangesTest, EveryChangeIsReportedOnceWithTheTextRightAfterIt) {
    editor.Document().LoadText(QStringLiteral("ab\r\ncd"));
    EXPECT_TRUE(reports.empty());
    textChanges = lineChanges = 0;
    // Byte 6 is the end of "ab\r\ncd" (2 + 2 + 2), so the typed x is appended at the end.
    editor.SetCaretPosition(6);
    QTest::keyClick(&editor, Qt::Key_X);
    QTest::keyClick(&editor, Qt::Key_Return);
    QTest::keyClick(&editor, Qt::Key_Backspace);
    editor.undo();
    editor.Document().ReplaceBytes(0, 2, "Z");
    const std::vector<TReport> expected = {
        {true, 6, 1, 0, "x", "ab\r\ncdx"},        // typed
        {true, 7, 2, 1, "\r\n", "ab\r\ncdx\r\n"}, // Return
        {false, 7, 2, -1, "\r\n", "ab\r\ncdx"},   // Backspace takes the whole line break
        {true, 7, 2, 1, "\r\n", "ab\r\ncdx\r\n"}, // undone
        {false, 0, 2, 0, "ab", "\r\ncdx\r\n"},    // replaced: first the deletion,
        {true, 0, 1, 0, "Z", "Z\r\ncdx\r\n"},     // then the insertion
    };
    EXPECT_EQ(reports, expected);
    // Each of the six reports brings one textChanged, but linesChanged comes only from the three
    // changes that add or remove a line (Return, Backspace, undo).
    EXPECT_EQ(textChanges, 6);
    EXPECT_EQ(lineChanges, 3);
}

TEST_F(SynEditChangesTest, EditsThroughTheControlAreReportedBeforeTheNextOneAndFromTheEventLoop) {
    editor.Document().LoadText(QStringLiteral("abc"));
    editor.SendScintilla(Sci::SCI_INSERTTEXT, 3UL, "1");
    editor.SendScintilla(Sci::SCI_INSERTTEXT, 0UL, "2");
    // Only the first insert is reported so far, and its After is "abc1", without the "2" that was
    // sent after it.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], (TReport{true, 3, 1, 0, "1", "abc1"}));
    QApplication::processEvents();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1], (TReport{true, 0, 1, 0, "2", "2abc1"}));
    editor.SendScintilla(Sci::SCI_DELETERANGE, 0UL, 2L);
    // FlushChanges gives out the pending report at once, without running the event loop.
    editor.Document().FlushChanges();
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[2], (TReport{false, 0, 2, 0, "2a", "bc1"}));
}

TEST_F(SynEditChangesTest, ChangesInOneGoAreReportedOnceWithWhereTheyBegin) {
    editor.Document().LoadText(QStringLiteral("one\r\ntwo\r\nthree"));
    textChanges = lineChanges = 0;
    std::vector<qint64> bulk;
    QObject::connect(&editor.Document(), &TTextDocument::BulkChanged,
                     [&](qint64 First, int) { bulk.push_back(First); });
    editor.Document().BeginBulkChange();
    // In "one\r\ntwo\r\nthree", "three" spans bytes 10 to 15 and "two" spans 5 to 8. The second
    // edit starts lower, so the single BulkChanged reports 5, not 10.
    editor.Document().ReplaceBytes(10, 15, "3\r\n4");
    editor.Document().ReplaceBytes(5, 8, "2");
    editor.Document().EndBulkChange();
    // Inside a bulk change no SCN_MODIFIED reports reach the handler; the whole change comes as
    // one BulkChanged and one of each counted signal.
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(bulk, std::vector<qint64>{5});
    EXPECT_EQ(textChanges, 1);
    EXPECT_EQ(lineChanges, 1);
    EXPECT_EQ(editor.Document().Utf8Text(), QByteArray("one\r\n2\r\n3\r\n4"));
    // Nothing changed: nothing reported.
    editor.Document().BeginBulkChange();
    editor.Document().EndBulkChange();
    EXPECT_EQ(bulk.size(), 1u);
}

TEST_F(SynEditChangesTest, AssistiveToolsSeeTheTextInUtf16Offsets) {
    // A character outside the basic plane counts two, the line break two.
    editor.Document().LoadText(QStringLiteral("\U0001F600\r\nab"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&editor);
    ASSERT_NE(accessible, nullptr);
    QAccessibleTextInterface* text = accessible->textInterface();
    ASSERT_NE(text, nullptr);
    // The emoji is 4 bytes in UTF-8 but 2 UTF-16 units, so 2 + 2 + 2 = 6 even though the document
    // is 8 bytes long.
    EXPECT_EQ(text->characterCount(), 6);
    // ByteLength is 8 here; the caret is set in bytes, while the interface below answers in UTF-16
    // units.
    editor.SetCaretPosition(editor.Document().ByteLength());
    QTest::keyClick(&editor, Qt::Key_X);
    EXPECT_EQ(text->characterCount(), 7);
    EXPECT_EQ(text->cursorPosition(), 7);
    // Offset 2 is just after the surrogate pair, so the range starts at the line break.
    EXPECT_EQ(text->text(2, 7), QStringLiteral("\r\nabx"));
    // UTF-16 units 4 to 6 are "ab"; as byte offsets they would be 6 to 8, so the selected "ab"
    // shows that the offsets are converted.
    text->setSelection(0, 4, 6);
    EXPECT_EQ(editor.SelText(), QStringLiteral("ab"));
}
