// The character map window: block menu, status panels, insertion, options and closing.

#include "html/frmCharMap.h"
#include "shell/frmMain.h"
#include "support/VxTest.h"
#include "tools/uToolsManager.h"
#include "ui/MenuItems.h"
#include "ui/Prompts.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {
class CharMapForm : public ::testing::Test {
protected:
    void SetUp() override {
        // Every inserted text is collected, and the sender is checked to be this form.
        QObject::connect(&Form, &TCharMapForm::OnInsertText,
                         [this](TCharMapForm* Sender, const QString& Text) {
                             EXPECT_EQ(Sender, &Form);
                             Inserted << Text;
                         });
        // Counts close notifications.
        QObject::connect(&Form, &TCharMapForm::OnClosed, [this] { ++Closed; });
    }
    // Looks up a block menu entry by caption; returns nullptr if no entry has that caption.
    QAction* filterItem(const char* Caption) {
        for (QAction* item : Form.FilterGroup->actions())
            if (item->text() == QString::fromUtf8(Caption)) return item;
        return nullptr;
    }
    void doubleClick(char32_t Code) {
        // The cell must be visible, or its rectangle is empty and the double click would miss.
        const QRect cell = Form.JvCharMap->CellRect(Code);
        ASSERT_FALSE(cell.isEmpty());
        QTest::mouseDClick(Form.JvCharMap->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Panel texts in order: glyph, decimal, hex, HTML reference, name.
    QStringList panels() const {
        QStringList texts;
        for (QLabel* panel : Form.StatusPanels)
            texts << panel->text();
        return texts;
    }

    TCharMapForm Form;
    QStringList Inserted;
    int Closed = 0;
};
} // namespace

TEST_F(CharMapForm, StartsOnTheWholePlaneWithNamedReferences) {
    EXPECT_EQ(Form.windowTitle(), QStringLiteral("Zeichentabelle..."));
    EXPECT_TRUE(Form.windowFlags() & Qt::Tool);
    const QList<QAction*> filters = Form.FilterGroup->actions();
    // 97 block entries, with "(keine)" first and checked. The last entry's tag is 96, so tags
    // match menu positions.
    ASSERT_EQ(filters.size(), 97);
    EXPECT_TRUE(filters[0]->isChecked());
    EXPECT_EQ(filters[0]->text(), QStringLiteral("(keine)"));
    EXPECT_EQ(MenuTag(filters[96]), 96);
    EXPECT_EQ(MenuEntries(Form.GroupMenuItem).size(), 97);
    EXPECT_EQ(Form.JvCharMap->Range().Last, 0xFFFFu);
    // The whole 0x0000–0xFFFF plane in rows of 16 gives 65536 / 16 = 4096 rows.
    EXPECT_EQ(Form.JvCharMap->RowCount(), 4096);
    EXPECT_TRUE(Form.NameInsertMenuItem->isChecked());
    for (QAction* option :
         {Form.InvalidMenuItem, Form.ZoomMenuItem, Form.ShadowMenuItem, Form.StatusMenuItem})
        EXPECT_TRUE(option->isChecked()) << option->text().toStdString();
    EXPECT_EQ(Form.HexInsertMenuItem->text(), QStringLiteral("Unicode (Hexadzimal) in HTML"));
    // Character 0 has no glyph to show, so panel 0 is empty.
    EXPECT_EQ(panels(), (QStringList{"", "0", "00", "&#0;", "<control-0000>"}));
    EXPECT_EQ(Form.StatusPanels[0]->frameShape(), QFrame::NoFrame) << "nothing to show: no bevel";
}

TEST_F(CharMapForm, StatusPanelsOfTheSelectedCharacter) {
    Form.JvCharMap->SetCharacter(0xE9);
    // 0xE9 is 233 in decimal and has a named reference.
    EXPECT_EQ(panels(), (QStringList{"é", "233", "E9", "&eacute;", "LATIN SMALL LETTER E WITH ACUTE"}));
    for (QLabel* panel : Form.StatusPanels) {
        EXPECT_EQ(panel->frameShape(), QFrame::Panel);
        EXPECT_EQ(panel->frameShadow(), QFrame::Sunken);
    }
    Form.JvCharMap->SetCharacter('A');
    // 'A' has no named reference, so the decimal form &#65; is shown.
    EXPECT_EQ(Form.StatusPanels[3]->text(), QStringLiteral("&#65;"));
    // A lone surrogate is no character: its panel stays empty and flat.
    Form.JvCharMap->SetCharacter(0xD800);
    EXPECT_EQ(Form.StatusPanels[0]->text(), QString());
    EXPECT_EQ(Form.StatusPanels[0]->frameShape(), QFrame::NoFrame);
    // The hex panel is still filled for a lone surrogate.
    EXPECT_EQ(Form.StatusPanels[2]->text(), QStringLiteral("D800"));
}

TEST_F(CharMapForm, DoubleClickAndEnterInsertInTheChosenForm) {
    Form.show();
    Form.JvCharMap->SetCharacter(0xE9);
    const struct {
        QAction* Item;
        const char* Expected;
    } cases[] = {
        {Form.NameInsertMenuItem, "&eacute;"},
        {Form.DecimalInsertMenuItem, "&#233;"},
        {Form.HexInsertMenuItem, "&#xE9;"},
        {Form.CharInsertMenuItem, "é"},
    };
    // Each insert form is chosen, then one double click and one Return each insert once, giving
    // two equal entries.
    for (const auto& c : cases) {
        c.Item->trigger();
        Inserted.clear();
        doubleClick(0xE9);
        QTest::keyClick(Form.JvCharMap, Qt::Key_Return);
        EXPECT_EQ(Inserted, QStringList(2, QString::fromUtf8(c.Expected))) << c.Item->text().toStdString();
    }
    // "Zeichen" inserts the character itself, also outside any 8-bit code page.
    Inserted.clear();
    Form.JvCharMap->SetCharacter(0x20AC);
    // Enter on the keypad inserts just as Return does.
    QTest::keyClick(Form.JvCharMap, Qt::Key_Enter);
    EXPECT_EQ(Inserted, QStringList{QStringLiteral("€")});
    Form.JvCharMap->SetCharacter(0xDC00);
    QTest::keyClick(Form.JvCharMap, Qt::Key_Return);
    // The count stays at 1 from the euro sign.
    EXPECT_EQ(Inserted.size(), 1) << "a lone surrogate is not inserted";

    // Without a handler nothing happens.
    QObject::disconnect(&Form, &TCharMapForm::OnInsertText, nullptr, nullptr);
    // The double click runs without error and inserts nothing.
    doubleClick(Form.JvCharMap->Character());
    EXPECT_EQ(Inserted.size(), 1);
}

TEST_F(CharMapForm, BlockMenuShowsTheBlockAndFitsTheWindow) {
    Form.show();
    QAction* greek = filterItem("Greek");
    ASSERT_TRUE(greek);
    greek->trigger();
    EXPECT_TRUE(greek->isChecked());
    TCharMapGrid* grid = Form.JvCharMap;
    // Choosing a block selects its first character, 0x370 = 880.
    EXPECT_EQ(grid->Range().First, 0x370u);
    EXPECT_EQ(grid->Character(), 0x370u);
    EXPECT_EQ(Form.StatusPanels[1]->text(), QStringLiteral("880"));
    // The block 0x370–0x3FF holds 144 characters, that is 9 rows of 16.
    EXPECT_EQ(grid->RowCount(), 9);
    const int statusHeight = Form.StatusBar->sizeHint().height();
    // Each column is its width plus one grid line; 16 columns plus 3 pixels of border give the
    // window width.
    EXPECT_EQ(Form.width(), (grid->ColWidth() + 1) * 16 + 3);
    EXPECT_EQ(Form.height(), (grid->RowHeight() + 1) * 9 + 3 + statusHeight);
    EXPECT_EQ(grid->VisibleRowCount(), 9);
    // All rows fit, so no scroll bar is shown.
    EXPECT_FALSE(grid->verticalScrollBar()->isVisible());

    // Keyboard moves stay inside the block.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    // Down moves one row, 16 characters.
    EXPECT_EQ(grid->Character(), 0x380u);
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid->Character(), 0x3FFu);
    QTest::keyClick(grid, Qt::Key_Right);
    // Right at the block's last character stays put.
    EXPECT_EQ(grid->Character(), 0x3FFu);

    // Hiding the status bar drops the grid border and the bar's height.
    Form.StatusMenuItem->trigger();
    EXPECT_FALSE(Form.StatusBar->isVisible());
    EXPECT_EQ(grid->frameShape(), QFrame::NoFrame);
    // The height loses the status bar's height.
    EXPECT_EQ(Form.height(), (grid->RowHeight() + 1) * 9 + 3);

    // The whole plane scrolls; the scroll bar gets room beside the columns.
    filterItem("(keine)")->trigger();
    EXPECT_EQ(grid->VisibleRowCount(), TCharMapForm::MaxFitRows);
    EXPECT_TRUE(grid->verticalScrollBar()->isVisible());
    grid->SetCharacter(0xFFFD);
    // 0xFFFD is in row 0xFFF, the last one; scrolling makes it the bottom visible row, so the top
    // row is 0xFFF − MaxFitRows + 1.
    EXPECT_EQ(grid->TopRow(), 0xFFF - TCharMapForm::MaxFitRows + 1);
    EXPECT_FALSE(grid->CellRect(0xFFFD).isEmpty());
}

TEST_F(CharMapForm, FontDialogChangesTheGridAndRefits) {
    Form.show();
    QFont offered;
    // This hook stands in for the font dialog. The font is passed by reference, and returning true
    // applies it.
    Form.ChooseFont = [&](QWidget*, QFont& Font) {
        offered = Font;
        Font.setPixelSize(40);
        return true;
    };
    const int before = Form.width();
    Form.FontMenuItem->trigger();
    // The dialog is offered the grid's current font, 16 pixels.
    EXPECT_EQ(offered.pixelSize(), 16);
    EXPECT_EQ(Form.JvCharMap->font().pixelSize(), 40);
    EXPECT_GT(Form.width(), before);
    // On the whole plane the scroll bar's width is added to the fitted width.
    EXPECT_EQ(Form.width(), (Form.JvCharMap->ColWidth() + 1) * 16 + 3 +
                                Form.JvCharMap->verticalScrollBar()->sizeHint().width());
}

TEST_F(CharMapForm, MissingGlyphsAreMarked) {
    Form.show();
    TCharMapGrid* grid = Form.JvCharMap;
    EXPECT_TRUE(grid->IsValidChar('A'));
    EXPECT_FALSE(grid->IsValidChar(0x01));
    EXPECT_FALSE(grid->IsValidChar(0xD800));
    // Reads a pixel just inside a cell's top-left corner from a grab of the viewport.
    auto cellColor = [&](char32_t Code) {
        const QImage picture = grid->viewport()->grab().toImage();
        return picture.pixelColor(grid->CellRect(Code).topLeft() + QPoint(2, 2));
    };
    const QColor base = grid->palette().color(QPalette::Base);
    EXPECT_EQ(cellColor('A'), base);
    // A character without a glyph is shaded while highlighting is on; the menu entry switches it
    // off.
    EXPECT_NE(cellColor(0x01), base);
    Form.InvalidMenuItem->trigger();
    EXPECT_FALSE(grid->HighlightInvalid());
    EXPECT_EQ(cellColor(0x01), base);
}

TEST_F(CharMapForm, MagnifiedCharacterWhileTheButtonIsHeld) {
    Form.show();
    TCharMapGrid* grid = Form.JvCharMap;
    const QPoint cell = grid->CellRect('B').center();
    // Pressing selects the cell and shows the magnified character.
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, cell);
    EXPECT_EQ(grid->Character(), char32_t('B'));
    EXPECT_TRUE(grid->ZoomPanel()->isVisible());
    EXPECT_EQ(grid->ZoomPanel()->Character(), char32_t('B'));
    EXPECT_TRUE(grid->ZoomPanel()->Glyph());
    EXPECT_TRUE(grid->ZoomPanel()->Shadow());
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, cell);
    EXPECT_FALSE(grid->ZoomPanel()->isVisible());

    // A character the font lacks stays empty when magnified, as in its cell.
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(0x01).center());
    EXPECT_TRUE(grid->ZoomPanel()->isVisible());
    // The panel still opens, but draws no glyph.
    EXPECT_FALSE(grid->ZoomPanel()->Glyph());
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(0x01).center());

    // With shadow off, the panel is drawn without a shadow.
    Form.ShadowMenuItem->trigger();
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, cell);
    EXPECT_FALSE(grid->ZoomPanel()->Shadow());
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, cell);

    // With zoom off, a press only selects.
    Form.ZoomMenuItem->trigger();
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, grid->CellRect('C').center());
    EXPECT_EQ(grid->Character(), char32_t('C'));
    EXPECT_FALSE(grid->ZoomPanel()->isVisible());
}

TEST_F(CharMapForm, ClosingHidesAndReportsAndKeepsTheState) {
    Form.show();
    // "Arrows" is filter 46, as checked after reopening.
    filterItem("Arrows")->trigger();
    Form.JvCharMap->SetCharacter(0x2192);
    // Right moves from 0x2192 to 0x2193.
    QTest::keyClick(Form.JvCharMap, Qt::Key_Right); // shows the magnified character
    ASSERT_TRUE(Form.JvCharMap->ZoomPanel()->isVisible());
    // Closing only hides the form, reports once and hides the panel; block and character survive.
    EXPECT_TRUE(Form.close());
    EXPECT_EQ(Closed, 1);
    EXPECT_FALSE(Form.isVisible());
    EXPECT_FALSE(Form.JvCharMap->ZoomPanel()->isVisible());
    Form.show();
    EXPECT_EQ(Form.JvCharMap->Filter(), 46);
    EXPECT_EQ(Form.JvCharMap->Character(), 0x2193u);
}

TEST(CharMapTool, ToolsMenuEntryTogglesTheWindowAndInsertsIntoTheEditor) {
    TShare share;
    TScriptedPrompts prompts;
    TScopedPrompts scope(prompts);
    TMainForm form(share);
    form.show();
    form.SynEdit->Document().LoadText(QStringLiteral("caf!"));
    // Selects one character from offset 3, the "!".
    form.SynEdit->SetSelection(3, 1);
    QAction* entry = form.MenuItem(QStringLiteral("CharMapMenu"));
    ASSERT_TRUE(entry);
    entry->trigger();
    // The tools manager owns the window; it must be a TCharMapForm.
    auto* charMap = dynamic_cast<TCharMapForm*>(form.ToolsManager()->CharMap());
    ASSERT_TRUE(charMap);
    EXPECT_TRUE(entry->isChecked());
    EXPECT_TRUE(charMap->isVisible());
    EXPECT_EQ(charMap->parentWidget(), &form);

    charMap->JvCharMap->SetCharacter(0xE9);
    QTest::mouseDClick(charMap->JvCharMap->viewport(), Qt::LeftButton, {},
                       charMap->JvCharMap->CellRect(0xE9).center());
    // The named reference replaces the selected "!".
    EXPECT_EQ(form.SynEdit->Document().Text(), QStringLiteral("caf&eacute;"));
    charMap->CharInsertMenuItem->trigger();
    QTest::keyClick(charMap->JvCharMap, Qt::Key_Return);
    // The character form appends é after the earlier insertion.
    EXPECT_EQ(form.SynEdit->Document().Text(), QStringLiteral("caf&eacute;é"));
    form.SynEdit->undo();
    // Undo removes only the last pick.
    EXPECT_EQ(form.SynEdit->Document().Text(), QStringLiteral("caf&eacute;")) << "one pick, one undo step";

    // Its own close box hides it and removes the check mark; the entry brings back the same window.
    charMap->close();
    // The form's own close box also clears the menu check mark.
    EXPECT_FALSE(entry->isChecked());
    EXPECT_FALSE(charMap->isVisible());
    entry->trigger();
    // Reopening shows the same instance, with its character and insert form kept.
    EXPECT_EQ(form.ToolsManager()->CharMap(), charMap);
    EXPECT_TRUE(charMap->isVisible());
    EXPECT_EQ(charMap->JvCharMap->Character(), 0xE9u);
    EXPECT_TRUE(charMap->CharInsertMenuItem->isChecked());
    // A second trigger hides the window again.
    entry->trigger();
    EXPECT_FALSE(entry->isChecked());
    EXPECT_FALSE(charMap->isVisible());
}
