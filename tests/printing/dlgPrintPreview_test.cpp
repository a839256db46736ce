/*
 * Opens the print preview dialog on an A4 job of exactly three pages and checks its paging, zoom,
 * menus, hints, cursors and commands. The fixture fills two pages with numbered lines and adds one
 * more, so the last page holds a single line, then shows and activates the dialog. Tests act
 * through the dialog's actions, tool buttons, keys and mouse clicks on the preview's viewport,
 * then read PageNumber, ScalePercent, ScaleMode and the status panels.
 */
#include "common/ShortcutText.h"
#include "printing/dlgPrintPreview.h"
#include "printing/uPrintManager.h"
#include "support/VxTest.h"
#include "ui/MenuItems.h"

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QGraphicsView>
#include <QLabel>
#include <QMenu>
#include <QPageSize>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPrintJob(job);
        job.Title = QStringLiteral("vorschau.txt");
        printer.setFullPage(true);
        printer.setPageSize(QPageSize(QPageSize::A4));
        // Pages are laid out for this printer before lines are added, so RowsPerPage matches A4 at
        // full page.
        job.UpdatePages(&printer);
        // 2 × rows + 1 lines fill two pages and put one line on a third, so PageCount is 3.
        for (int i = 0; i < 2 * job.RowsPerPage() + 1; ++i)
            job.Lines << QStringLiteral("Zeile %1").arg(i + 1);
        dialog = std::make_unique<TPrintPreviewDialog>(&printer);
        dialog->SetPrint(&job);
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        QApplication::processEvents();
    }
    QLabel* panel(int Index) {
        return dialog->findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(Index));
    }
    // Clicks are sent to the viewport of the graphics view inside the preview widget.
    QWidget* viewport() { return dialog->SynEditPrintPreview->findChild<QGraphicsView*>()->viewport(); }

    QPrinter printer{QPrinter::HighResolution};
    TSynEditPrint job;
    std::unique_ptr<TPrintPreviewDialog> dialog;
};
} // namespace

TEST_F(PreviewTest, OpensOnPageOneFittedWholeAndPagesStayInRange) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Druckvorschau..."));
    EXPECT_EQ(dialog->PageCount(), 3);
    EXPECT_EQ(dialog->PageNumber(), 1);
    EXPECT_EQ(dialog->ScaleMode(), pscWholePage);
    EXPECT_EQ(dialog->StatusText(1), QStringLiteral(" Seite: 1"));
    EXPECT_EQ(dialog->PreviewCursor(), 1);

    struct Step {
        QAction* action;
        int page;
    } steps[] = {{dialog->PrevCmd, 1},  {dialog->NextCmd, 2}, {dialog->NextCmd, 3}, {dialog->NextCmd, 3},
                 {dialog->FirstCmd, 1}, {dialog->LastCmd, 3}, {dialog->PrevCmd, 2}};
    for (const Step& s : steps) {
        panel(1)->clear(); // every press writes the panel, a clamped one too
        s.action->trigger();
        EXPECT_EQ(dialog->PageNumber(), s.page) << s.action->objectName().toStdString();
        EXPECT_EQ(dialog->StatusText(1), QStringLiteral(" Seite: %1").arg(s.page));
    }
}

TEST_F(PreviewTest, ClickZoomDoublesAndShiftClickHalvesWithinLimits) {
    std::vector<int> percents;
    for (int i = 0; i < 4; ++i) {
        // From whole page the first click gives 100 %, and later ones double up to the 400 %
        // limit.
        QTest::mouseClick(viewport(), Qt::LeftButton, {}, QPoint(100, 100));
        percents.push_back(dialog->ScalePercent());
        EXPECT_EQ(dialog->ScaleMode(), pscUserScaled);
    }
    EXPECT_EQ(percents, (std::vector<int>{100, 200, 400, 400}));
    percents.clear();
    for (int i = 0; i < 5; ++i) {
        // Any button zooms; the right one here.
        dialog->SynEditPrintPreviewMouseDown(Qt::RightButton, Qt::ShiftModifier);
        percents.push_back(dialog->ScalePercent());
    }
    EXPECT_EQ(percents, (std::vector<int>{200, 100, 50, 25, 25}));
    // From page width, a click doubles what is shown rather than jumping to 100 %.
    dialog->SetScaleMode(pscPageWidth);
    QApplication::processEvents();
    const int width = dialog->ScalePercent();
    dialog->SynEditPrintPreviewMouseDown(Qt::LeftButton, {});
    EXPECT_EQ(dialog->ScalePercent(), std::min(400, width * 2));
}

TEST_F(PreviewTest, ZoomMenuAndZoomButton) {
    EXPECT_EQ(dialog->ZoomToolBtn->menu(), dialog->PopupMenu);
    QStringList captions;
    QList<int> tags;
    for (QAction* a : dialog->PopupMenu->actions()) {
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
        tags << MenuTag(a);
    }
    EXPECT_EQ(captions, QString("ganze Seite|Seitenbreite|-|25%|50%|100%|200%|400%").split('|'));
    // Tags -1 and -2 mark the two fit modes and 0 the separator; the others equal their
    // percentages.
    EXPECT_EQ(tags, (QList<int>{-1, -2, 0, 25, 50, 100, 200, 400}));
    auto entry = [&](const char* Name) {
        return dialog->PopupMenu->findChild<QAction*>(QString::fromLatin1(Name));
    };
    entry("z50Label")->trigger();
    EXPECT_EQ(dialog->ScaleMode(), pscUserScaled);
    EXPECT_EQ(dialog->ScalePercent(), 50);
    entry("PagewidthMenu")->trigger();
    EXPECT_EQ(dialog->ScaleMode(), pscPageWidth);
    EXPECT_EQ(dialog->SynEditPrintPreview->zoomMode(), QPrintPreviewWidget::FitToWidth);
    // The zoom button itself goes back to whole page fit.
    dialog->ZoomToolBtn->click();
    EXPECT_EQ(dialog->ScaleMode(), pscWholePage);
    EXPECT_EQ(dialog->SynEditPrintPreview->zoomMode(), QPrintPreviewWidget::FitInView);
    entry("z400Menu")->trigger();
    entry("FitMenu")->trigger();
    EXPECT_EQ(dialog->ScaleMode(), pscWholePage);
    // Shown again: new pages, the zoom kept, back on page 1.
    entry("z200Menu")->trigger();
    // Moving to page 3 before hiding makes the return to page 1 on showing visible.
    dialog->LastCmd->trigger();
    dialog->hide();
    dialog->show();
    QApplication::processEvents();
    EXPECT_EQ(dialog->ScalePercent(), 200);
    EXPECT_EQ(dialog->PageNumber(), 1);
}

TEST_F(PreviewTest, ActionsCarryHintsAndShortcutsAndTheStatusBarShowsTheLongHint) {
    struct Row {
        QAction* action;
        const char* shortHint;
        const char* longHint;
        const char* shortcut;
        QToolButton* button;
    } rows[] = {
        {dialog->FirstCmd, "erste Seite", "Gehe zur ersten Seite", "Alt+F", dialog->FirstToolBtn},
        {dialog->PrevCmd, "Zurück", "Gehe zur vorherigen Seite", "Alt+P", dialog->PrevToolBtn},
        {dialog->NextCmd, "Weiter", "Gehe zur nächsten Seite", "Alt+N", dialog->NextToolBtn},
        {dialog->LastCmd, "letzte Seite", "Gehe zur letzten Seite", "Alt+L", dialog->LastToolBtn},
        {dialog->ZoomCmd, "Zoom", "Ein- / Auszoomen", "Alt+Z", dialog->ZoomToolBtn},
        {dialog->PrintCmd, "Drucken...", "Das Dokument drucken", "Strg+P", dialog->PrintToolBtn},
        {dialog->CloseCmd, "Schließen", "Druckvorschau schließen", "Alt+C", dialog->CloseToolBtn},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.shortHint);
        EXPECT_EQ(r.action->property("Hint").toString(),
                  QString::fromUtf8(r.shortHint) + QLatin1Char('|') + QString::fromUtf8(r.longHint));
        EXPECT_EQ(r.button->toolTip(), QString::fromUtf8(r.shortHint));
        // The expected text uses Strg for the Control key, as ShortCutToText returns it.
        EXPECT_EQ(ShortCutToText(KeySequenceToShortCut(r.action->shortcut())), QString::fromUtf8(r.shortcut));
        // The mouse entering the button puts its long hint into the first panel.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(r.button, &enter);
        // The first panel shows the long hint after two spaces.
        EXPECT_EQ(dialog->StatusText(0), QStringLiteral("  ") + QString::fromUtf8(r.longHint));
    }
    // Keyboard: Alt+L goes to the last page, Alt+F back to the first.
    QTest::keyClick(dialog.get(), Qt::Key_L, Qt::AltModifier);
    EXPECT_EQ(dialog->PageNumber(), 3);
    QTest::keyClick(dialog.get(), Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(dialog->PageNumber(), 1);
}

TEST_F(PreviewTest, ShiftShowsTheMinusCursorWhereverTheFocusIs) {
    // Sent to the focus widget when there is one, since the cursor must change whatever has focus.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : dialog.get();
    QTest::keyPress(target, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(dialog->PreviewCursor(), 2);
    // Comparing cache keys shows the viewport carries the same cursor pixmap as the preview
    // widget.
    EXPECT_EQ(viewport()->cursor().pixmap().cacheKey(),
              dialog->SynEditPrintPreview->cursor().pixmap().cacheKey());
    QTest::keyRelease(target, Qt::Key_Shift);
    EXPECT_EQ(dialog->PreviewCursor(), 1);
    // The two cursors are pictures of their own, not one of the system's shapes.
    EXPECT_EQ(viewport()->cursor().shape(), Qt::BitmapCursor);
}

TEST_F(PreviewTest, PrintRunsTheMainPrintCommandAndTheCloseKeyCloses) {
    int printed = 0;
    QObject::connect(dialog.get(), &TPrintPreviewDialog::OnPrint, [&] { ++printed; });
    QTest::keyClick(dialog.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(printed, 1);
    // Printing raises OnPrint and leaves the preview open; only Alt+C closes it.
    EXPECT_TRUE(dialog->isVisible());
    dialog->PrintToolBtn->click();
    EXPECT_EQ(printed, 2);
    QTest::keyClick(dialog.get(), Qt::Key_C, Qt::AltModifier);
    EXPECT_FALSE(dialog->isVisible());
}
