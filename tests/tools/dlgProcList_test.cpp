/*
 * Tests the routine list dialog with five entries: two classes, plain routines and one class name
 * in other letter case. The fixture records each OnGoto jump by name. Tests read the visible rows
 * through the tree view's model, click header sections, type into the search field and pick a
 * class in the combo box. They then check which entry is selected, where the editor was sent and
 * how the dialog closes.
 */
#include "support/VxTest.h"
#include "tools/dlgProcList.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {
class ProcListDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        dialog = std::make_unique<TProcListDialog>(nullptr);
        // Collects each jump in order, so tests can tell which entries moved the editor and that
        // showing alone moved nothing.
        QObject::connect(dialog.get(), &TProcListDialog::OnGoto,
                         [this](TProcElement* E, TProcListDialog*) { gotos << E->Name; });
        // name, line, kind, position: two classes, plain routines, one class in other letter case
        dialog->AddProc(QStringLiteral("TForm1.FormCreate"), 30, 0, 500);
        dialog->AddProc(QStringLiteral("helper"), 10, 1, 100);
        dialog->AddProc(QStringLiteral("TData.Load"), 50, 1, 900);
        dialog->AddProc(QStringLiteral("Zeta"), 20, 0, 300);
        dialog->AddProc(QStringLiteral("tform1.Close"), 40, 0, 700);
    }
    // Shows the dialog and lets queued events run before a test reads rows or sends input.
    void show() {
        dialog->show();
        QApplication::processEvents();
    }
    // Names of the visible rows, top to bottom.
    QStringList rows() const {
        QStringList out;
        const QAbstractItemModel* model = dialog->VST->model();
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->index(r, 0).data().toString();
        return out;
    }
    // Column 1 holds the kind text and column 2 the line number.
    QString cell(int Row, int Column) const {
        return dialog->VST->model()->index(Row, Column).data().toString();
    }
    // Clicks 5 pixels inside the left edge of the section, at half the header height, as a user's
    // left click would.
    void clickHeader(int Column) {
        QHeaderView* header = dialog->VST->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(Column) + 5, header->height() / 2));
    }
    // Empty when no entry is selected.
    QString selected() const {
        const TProcElement* e = dialog->SelectedElement();
        return e ? e->Name : QString();
    }

    std::unique_ptr<TProcListDialog> dialog;
    QStringList gotos;
};
} // namespace

TEST_F(ProcListDialogTest, EntriesKindsAndClassList) {
    show();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Prozeduren-Liste..."));
    // Case-sensitive name order: upper-case letters before lower-case ones.
    EXPECT_EQ(rows(), QStringList({"TData.Load", "TForm1.FormCreate", "Zeta", "helper", "tform1.Close"}));
    // Kind 1 reads Fktn and kind 0 reads Prz; Me is added for names with a class part, so
    // TData.Load (kind 1) shows Fktn Me.
    EXPECT_EQ(cell(0, 1), QStringLiteral("Fktn Me"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("Prz Me"));
    EXPECT_EQ(cell(2, 1), QStringLiteral("Prz"));
    EXPECT_EQ(cell(3, 1), QStringLiteral("Fktn"));
    EXPECT_EQ(cell(1, 2), QStringLiteral("30"));
    // Classes in order of first appearance; "tform1" joins "TForm1" (letter case ignored).
    EXPECT_EQ(dialog->ClassNames(), QStringList({"alle", "keine", "TForm1", "TData"}));
    EXPECT_EQ(dialog->ObjectsComboBoxEx->currentIndex(), 0);
    // Showing moves nothing: no entry selected, no jump.
    EXPECT_TRUE(selected().isEmpty());
    EXPECT_TRUE(gotos.isEmpty());
}

// Index 14 gives the same yellow as index 2. The centre is filled, (8,3) and (13,8) lie on the
// black outline, and the corners of the 16x16 image are transparent.
TEST_F(ProcListDialogTest, ClassImagesAreDiamondsInTheColourOfTheirIndex) {
    // The first class (index 2) is yellow, the next one blue.
    const QImage first = MakeClassImage(2);
    EXPECT_EQ(first.pixelColor(8, 8), QColor(255, 255, 0));
    EXPECT_EQ(MakeClassImage(3).pixelColor(8, 8), QColor(0, 0, 255));
    EXPECT_EQ(MakeClassImage(14).pixelColor(8, 8), QColor(255, 255, 0));
    EXPECT_EQ(first.pixelColor(8, 3), QColor(Qt::black));
    EXPECT_EQ(first.pixelColor(13, 8), QColor(Qt::black));
    EXPECT_EQ(first.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(first.pixelColor(3, 3).alpha(), 0);
    EXPECT_EQ(first.size(), QSize(16, 16));
}

// Entry lines are 10 helper, 20 Zeta, 30 TForm1.FormCreate, 40 tform1.Close and 50 TData.Load. The
// first click on Zeile sorts by these numbers, and the second click reverses them.
TEST_F(ProcListDialogTest, HeaderClicksSortAndReverse) {
    show();
    clickHeader(2); // "Zeile", direction kept (ascending)
    EXPECT_EQ(rows(), QStringList({"helper", "Zeta", "TForm1.FormCreate", "tform1.Close", "TData.Load"}));
    clickHeader(2); // again: reversed
    EXPECT_EQ(rows(), QStringList({"TData.Load", "tform1.Close", "TForm1.FormCreate", "Zeta", "helper"}));
    clickHeader(1); // "Typ", keeping the descending direction
    EXPECT_EQ(cell(0, 1), QStringLiteral("Fktn Me"));
    EXPECT_EQ(cell(4, 1), QStringLiteral("Prz"));
    // A right click on a header does nothing.
    QHeaderView* header = dialog->VST->header();
    // Only the left button sorts, so the indicator stays on column 1.
    QTest::mouseClick(header->viewport(), Qt::RightButton, {},
                      QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
    EXPECT_EQ(header->sortIndicatorSection(), 1);
}

TEST_F(ProcListDialogTest, SearchTextFiltersInAnyCaseAndMovesTheEditor) {
    show();
    // FORM matches both the TForm1 and tform1 names; the first remaining row is selected and the
    // editor is sent there.
    QTest::keyClicks(dialog->SearchEdit, QStringLiteral("FORM"));
    EXPECT_EQ(rows(), QStringList({"TForm1.FormCreate", "tform1.Close"}));
    EXPECT_EQ(selected(), QStringLiteral("TForm1.FormCreate"));
    EXPECT_EQ(gotos.last(), QStringLiteral("TForm1.FormCreate"));
    dialog->SearchEdit->setText(QStringLiteral("nothing such"));
    EXPECT_TRUE(rows().isEmpty());
    dialog->SearchEdit->clear();
    EXPECT_EQ(rows().size(), 5);
}

TEST_F(ProcListDialogTest, ClassChoiceFilters) {
    show();
    // The class choice also selects the first remaining row, here Zeta, and jumps to it.
    dialog->ObjectsComboBoxEx->setCurrentIndex(1); // "keine"
    EXPECT_EQ(rows(), QStringList({"Zeta", "helper"}));
    EXPECT_EQ(gotos.last(), QStringLiteral("Zeta"));
    dialog->ObjectsComboBoxEx->setCurrentIndex(2); // "TForm1": exact letter case
    EXPECT_EQ(rows(), QStringList({"TForm1.FormCreate"}));
    // Search and class filter combine: close only matches tform1.Close, which the exact-case
    // TForm1 choice already hides.
    QTest::keyClicks(dialog->SearchEdit, QStringLiteral("close"));
    EXPECT_TRUE(rows().isEmpty());
    dialog->SearchEdit->clear();
    dialog->ObjectsComboBoxEx->setCurrentIndex(0);
    EXPECT_EQ(rows().size(), 5);
}

// Walking goes through the visible rows. The Down at the end neither moves nor jumps, so gotos
// holds just two names, and the keys leave the search text empty.
TEST_F(ProcListDialogTest, UpAndDownInTheSearchFieldWalkTheVisibleEntries) {
    show();
    QTest::keyClick(dialog->SearchEdit, Qt::Key_Up); // nothing focused: the last one
    EXPECT_EQ(selected(), QStringLiteral("tform1.Close"));
    QTest::keyClick(dialog->SearchEdit, Qt::Key_Down); // no next one: unchanged
    EXPECT_EQ(selected(), QStringLiteral("tform1.Close"));
    QTest::keyClick(dialog->SearchEdit, Qt::Key_Up);
    EXPECT_EQ(selected(), QStringLiteral("helper"));
    EXPECT_EQ(gotos, QStringList({"tform1.Close", "helper"}));
    EXPECT_TRUE(dialog->SearchEdit->text().isEmpty());
}

TEST_F(ProcListDialogTest, EnterEscAndDoubleClickClose) {
    show();
    QTest::keyClick(dialog->SearchEdit, Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    show();
    QTest::keyClick(dialog->VST, Qt::Key_Escape);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    // A double click closes with OK only when an entry is selected.
    show();
    // The result is set to Rejected first, so a later Accepted can only come from the double
    // click.
    dialog->setResult(QDialog::Rejected);
    // With no entry selected, the handler leaves the dialog open.
    dialog->VSTDblClick();
    EXPECT_TRUE(dialog->isVisible());
    QTest::keyClick(dialog->SearchEdit, Qt::Key_Down);
    const QTreeView* vst = dialog->VST;
    const QRect row = vst->visualRect(vst->model()->index(0, 0));
    int doubleClicks = 0;
    QObject::connect(vst, &QAbstractItemView::doubleClicked, [&] { ++doubleClicks; });
    QTest::mouseClick(vst->viewport(), Qt::LeftButton, {}, row.center());
    // After Down selected an entry, a single click and then a raw double-click event reach row 0,
    // as with a real double click. The view's doubleClicked signal must fire exactly once.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(row.center()),
                    QPointF(vst->viewport()->mapToGlobal(row.center())), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(vst->viewport(), &dbl);
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}
