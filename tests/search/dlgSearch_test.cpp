/*
 * Checks the search dialog as a widget: its four pages, captions, start values and mnemonics, and
 * how it behaves once shown. Many controls have a copy on several pages, and the tests show that a
 * change to one copy reaches the others, so Options() reads the same whatever page is current.
 * SetOptions() and Options() convert between the stored text and the backslash sequences shown in
 * the edits, except when regular expressions are on. The show() helper must run before any focus
 * or keyboard check, and the closing buttons are checked through result().
 */
#include "search/dlgSearch.h"
#include "support/VxTest.h"
#include "ui/MenuItems.h"
#include "ui/Prompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// gtest builds a new fixture for each test, so every test starts from a freshly constructed dialog
// that has not been shown yet.
class SearchDialogTest : public ::testing::Test {
protected:
    // SetOptions picks the page from Mode; making the dialog the active window and processing
    // events lets its focus moves on showing take effect before the checks read focusWidget().
    void show(TSearchMode Mode) {
        TSearchOptions o;
        o.Mode = Mode;
        dialog.SetOptions(o);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QApplication::processEvents();
    }
    TSearchDialog dialog;
};
} // namespace

// Runs on the dialog as constructed, without show(), so it checks only the state built in the
// constructor.
TEST_F(SearchDialogTest, PagesButtonsAndPopupAsTheUserSeesThem) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Suchen..."));
    EXPECT_GE(dialog.width(), 450);
    EXPECT_GE(dialog.height(), 350);
    const QStringList tabs{QStringLiteral("Suchen"), QStringLiteral("Ersetzen"),
                           QStringLiteral("in Dateien suchen"), QStringLiteral("in Dateien ersetzen")};
    // Asserted rather than expected, because the loop below reads four tabs and would index past a
    // shorter tab widget.
    ASSERT_EQ(dialog.PageControl->count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(dialog.PageControl->tabText(i), tabs[i]);
        EXPECT_TRUE(dialog.PageControl->isTabVisible(i)) << i;
    }
    EXPECT_EQ(dialog.OkBtn->text(), QStringLiteral("&OK"));
    EXPECT_EQ(dialog.ReplaceAllBtn->text(), QStringLiteral("&Alle erstezen"));
    EXPECT_EQ(dialog.CancelBtn->text(), QStringLiteral("A&bbrechen"));
    EXPECT_TRUE(dialog.OkBtn->isDefault());
    // With no focus policy, clicking Cancel never takes the focus away from the edit the user was
    // typing in.
    EXPECT_EQ(dialog.CancelBtn->focusPolicy(), Qt::NoFocus);
    // Start values of the page "Ersetzen" and its groups.
    QStringList groups;
    // The list is compared in the order findChildren returns the groups, so moving a group in the
    // constructor changes the expected order.
    for (const QGroupBox* g : dialog.ReplaceTS->findChildren<QGroupBox*>())
        groups << g->title();
    EXPECT_EQ(groups, (QStringList{QStringLiteral("Optionen"), QStringLiteral("Richtung"),
                                   QStringLiteral("Bereich"), QStringLiteral("Beginn")}));
    // By default the direction is forward, the range is the whole text and the start is the
    // cursor.
    EXPECT_TRUE(dialog.ReplaceDirectionForRB->isChecked());
    EXPECT_TRUE(dialog.ReplaceRangeWholeRB->isChecked());
    EXPECT_TRUE(dialog.ReplaceStartCursorRB->isChecked());
    EXPECT_FALSE(dialog.ReplaceConfirmCB->isChecked());
    EXPECT_EQ(dialog.ReplaceConfirmCB->text(), QStringLiteral("mit Bestätigung"));
    EXPECT_EQ(dialog.FilesReplaceNoBackupCB->text(), QStringLiteral("ohne Backup ersetzen"));
    EXPECT_EQ(dialog.SearchSearchEditBtn->text(), QStringLiteral("¶"));
    // The new controls, each with its mnemonic.
    for (QCheckBox* c : {dialog.SearchRegexCB, dialog.ReplaceRegexCB, dialog.FilesSearchRegexCB,
                         dialog.FilesReplaceRegexCB}) {
        EXPECT_EQ(c->text(), QStringLiteral("&Reguläre Ausdrücke"));
        EXPECT_FALSE(c->isChecked());
    }
    for (QLineEdit* e : {dialog.FilesSearchMaskEdit, dialog.FilesReplaceMaskEdit}) {
        // The label is found through its buddy, the edit its mnemonic moves the focus to, searched
        // among the descendants of the edit's parent.
        const QList<QLabel*> labels = e->parentWidget()->findChildren<QLabel*>();
        const auto label =
            std::find_if(labels.begin(), labels.end(), [e](QLabel* L) { return L->buddy() == e; });
        ASSERT_NE(label, labels.end());
        EXPECT_EQ((*label)->text(), QStringLiteral("Datei&typen:"));
    }

    QStringList items;
    // Each entry is joined as its menu tag and its text, so order, the tags 0 to 4 and the
    // captions are all checked in one comparison.
    for (const QAction* a : dialog.EditPopupMenu->actions())
        items << QStringLiteral("%1 %2").arg(MenuTag(a)).arg(a->text());
    EXPECT_EQ(items, (QStringList{QStringLiteral("0 Zeilenumburch DOS \\r\\n"),
                                  QStringLiteral("1 Zeilenumbruch Linux \\n"),
                                  QStringLiteral("2 Zeilenumbruch Mac \\r"), QStringLiteral("3 Tab \\t"),
                                  QStringLiteral("4 Backslash \\b")}));
}

TEST_F(SearchDialogTest, PageShownFocusesItsSearchEditAndSwitchesReplaceAll) {
    show(smReplace);
    dialog.SearchSearchEdit->setText(QStringLiteral("wort"));
    // The page is already 1 after show(smReplace); going to 0 and back makes the tab widget report
    // a change to page 1, which runs the page-shown handling after the text was set.
    dialog.PageControl->setCurrentIndex(0);
    dialog.PageControl->setCurrentIndex(1);
    EXPECT_EQ(dialog.PageControl->currentWidget(), dialog.ReplaceTS);
    // Replace All is enabled only on the Ersetzen page, as the later checks on pages 0, 2 and 3
    // show.
    EXPECT_TRUE(dialog.ReplaceAllBtn->isEnabled());
    EXPECT_EQ(dialog.focusWidget(), dialog.ReplaceSearchEdit);
    // The whole text is selected, so typing into the focused edit replaces it instead of appending
    // to it.
    EXPECT_EQ(dialog.ReplaceSearchEdit->selectedText(), QStringLiteral("wort"));

    // Clicking the centre of the first tab goes the way a user does, through the tab bar.
    QTest::mouseClick(dialog.PageControl->tabBar(), Qt::LeftButton, {},
                      dialog.PageControl->tabBar()->tabRect(0).center());
    // PageIndex() is compared with a mode, so page indexes and TSearchMode values line up: page 0
    // is smSearch.
    EXPECT_EQ(dialog.PageIndex(), smSearch);
    EXPECT_FALSE(dialog.ReplaceAllBtn->isEnabled());
    EXPECT_EQ(dialog.focusWidget(), dialog.SearchSearchEdit);
    EXPECT_EQ(dialog.SearchSearchEdit->selectedText(), QStringLiteral("wort"));
    // Typing replaces the selected text.
    QTest::keyClicks(dialog.SearchSearchEdit, QStringLiteral("neu"));
    // Options() reads from the current page, so the typed text becomes SearchText and the mode
    // follows the page.
    EXPECT_EQ(dialog.Options().SearchText, QStringLiteral("neu"));
    EXPECT_EQ(dialog.Options().Mode, smSearch);
}

TEST_F(SearchDialogTest, InFilesPagesAreShownAndReadBack) {
    // One dialog serves both modes; hiding it after each pass lets the next show() show and focus
    // it again.
    for (TSearchMode mode : {smFilesSearch, smFilesReplace}) {
        show(mode);
        EXPECT_EQ(dialog.PageIndex(), mode);
        EXPECT_EQ(dialog.Options().Mode, mode);
        EXPECT_FALSE(dialog.ReplaceAllBtn->isEnabled());
        EXPECT_EQ(dialog.focusWidget(),
                  mode == smFilesSearch ? dialog.FilesSearchSearchEdit : dialog.FilesReplaceSearchEdit);
        dialog.hide();
    }
}

TEST_F(SearchDialogTest, CopiesOfAnOptionStayEqual) {
    show(smSearch);
    QTest::keyClicks(dialog.SearchSearchEdit, QStringLiteral("abc"));
    // Text typed on one page is copied into the search edits of the other three pages.
    for (QLineEdit* e :
         {dialog.ReplaceSearchEdit, dialog.FilesSearchSearchEdit, dialog.FilesReplaceSearchEdit})
        EXPECT_EQ(e->text(), QStringLiteral("abc")) << e->objectName().toStdString();
    dialog.PageControl->setCurrentIndex(1);
    QTest::keyClicks(dialog.ReplaceReplaceEdit, QStringLiteral("xyz"));
    EXPECT_EQ(dialog.FilesReplaceReplaceEdit->text(), QStringLiteral("xyz"));
    // setText also reaches the copy, so the copying follows any change of the text, not only
    // typing.
    dialog.FilesReplaceDirEdit->setText(QStringLiteral("/daten"));
    EXPECT_EQ(dialog.FilesSearchDirEdit->text(), QStringLiteral("/daten"));
    dialog.FilesReplaceMaskEdit->setText(QStringLiteral("*.html;*.css"));
    EXPECT_EQ(dialog.FilesSearchMaskEdit->text(), QStringLiteral("*.html;*.css"));
    // The click checks all four regex boxes; the second click below clears them again, which the
    // check of RegularExpression further down relies on.
    dialog.FilesReplaceRegexCB->click();
    for (QCheckBox* c : {dialog.SearchRegexCB, dialog.ReplaceRegexCB, dialog.FilesSearchRegexCB})
        EXPECT_TRUE(c->isChecked()) << c->objectName().toStdString();
    dialog.FilesReplaceRegexCB->click();

    dialog.ReplaceCaseCB->click();
    dialog.ReplaceWordsCB->click();
    // A programmatic setChecked is mirrored like a click.
    dialog.FilesReplaceSubdirsCB->setChecked(true);
    for (QCheckBox* c :
         {dialog.SearchCaseCB, dialog.FilesSearchCaseCB, dialog.FilesReplaceCaseCB, dialog.SearchWordsCB,
          dialog.FilesSearchWordsCB, dialog.FilesReplaceWordsCB, dialog.FilesSearchSubdirsCB})
        EXPECT_TRUE(c->isChecked()) << c->objectName().toStdString();

    // Each radio group is exclusive, so checking Back on the Ersetzen page also unchecks Forward
    // on the Suchen page.
    dialog.ReplaceDirectionBackRB->click();
    dialog.ReplaceRangeSelectionRB->click();
    dialog.ReplaceStartWholeRB->click();
    EXPECT_TRUE(dialog.SearchDirectionBackRB->isChecked());
    EXPECT_FALSE(dialog.SearchDirectionForRB->isChecked());
    EXPECT_TRUE(dialog.SearchRangeSelectionRB->isChecked());
    EXPECT_TRUE(dialog.SearchStartWholeRB->isChecked());
    // Backward, SelectionOnly and !FromCursor come from the three radio buttons just clicked; the
    // start-whole button is what makes FromCursor false.
    const TSearchOptions o = dialog.Options();
    EXPECT_TRUE(o.Backward && o.SelectionOnly && !o.FromCursor && o.CaseSensitive && o.WholeWords &&
                o.Subdirectories && !o.RegularExpression);
    EXPECT_EQ(o.ReplaceText, QStringLiteral("xyz"));
    EXPECT_EQ(o.FileMasks, QStringLiteral("*.html;*.css"));

    // Mirroring also works from the Suchen page back to the Ersetzen page.
    dialog.PageControl->setCurrentIndex(0);
    dialog.SearchDirectionForRB->click();
    EXPECT_TRUE(dialog.ReplaceDirectionForRB->isChecked());
    EXPECT_FALSE(dialog.ReplaceDirectionBackRB->isChecked());
}

// Outside regular expressions, each edit shows a backslash as \b and CR, LF and tab as \r, \n and
// \t, and Options() turns them back.
TEST_F(SearchDialogTest, OptionsTravelThroughTheEscapedEdits) {
    TSearchOptions in;
    in.SearchText = QStringLiteral("C:\\daten\r\n\t");
    in.ReplaceText = QStringLiteral("a\\b");
    in.CaseSensitive = true;
    in.Confirm = true;
    in.SelectionOnly = true;
    in.Backward = true;
    in.FromCursor = false;
    in.Subdirectories = true;
    in.Directory = QStringLiteral("/daten/");
    in.Backup = false;
    in.Mode = smReplace;
    dialog.SetOptions(in);
    // Traced through: C:\daten followed by CR, LF and tab shows as C:\bdaten\r\n\t, with the
    // backslash becoming \b.
    EXPECT_EQ(dialog.FilesReplaceSearchEdit->text(), QStringLiteral("C:\\bdaten\\r\\n\\t"));
    EXPECT_EQ(dialog.ReplaceReplaceEdit->text(), QStringLiteral("a\\bb"));
    // Backup false shows as a checked "ohne Backup" box, because the box holds the inverse.
    EXPECT_TRUE(dialog.FilesReplaceNoBackupCB->isChecked());
    // The round trip returns every field unchanged, which needs the escaping to be reversible.
    EXPECT_EQ(dialog.Options(), in);

    dialog.SearchSearchEdit->setText(QStringLiteral("\\\\ \\q"));
    dialog.FilesSearchDirEdit->clear();
    EXPECT_EQ(dialog.Options().SearchText, QStringLiteral("\\ \\q"));
    // A cleared folder edit reads back as "/": a slash is appended to the folder text even when it
    // is empty.
    EXPECT_EQ(dialog.Options().Directory, QStringLiteral("/"));

    // A pattern and its replacement template are shown and read as typed: their backslash sequences
    // are their own.
    in.RegularExpression = true;
    in.SearchText = QStringLiteral("\\bwort(\\d+)\\r\\n");
    in.ReplaceText = QStringLiteral("\\U$1\\E\\t\\\\");
    in.FileMasks = QStringLiteral("*.txt");
    in.Mode = smFilesReplace;
    dialog.SetOptions(in);
    // With RegularExpression set, the texts pass both ways unchanged.
    EXPECT_EQ(dialog.FilesReplaceSearchEdit->text(), in.SearchText);
    EXPECT_EQ(dialog.FilesReplaceReplaceEdit->text(), in.ReplaceText);
    EXPECT_TRUE(dialog.FilesReplaceRegexCB->isChecked());
    EXPECT_EQ(dialog.FilesReplaceMaskEdit->text(), QStringLiteral("*.txt"));
    EXPECT_EQ(dialog.Options(), in);
}

TEST_F(SearchDialogTest, PopupInsertsTheSequenceAtTheCaret) {
    show(smReplace);
    dialog.ReplaceReplaceEdit->setText(QStringLiteral("abcd"));
    dialog.ReplaceReplaceEdit->setCursorPosition(2);
    // The popup opens at the button's bottom-left corner, in global coordinates.
    QTest::mouseClick(dialog.ReplaceReplaceEditBtn, Qt::LeftButton);
    EXPECT_TRUE(dialog.EditPopupMenu->isVisible());
    EXPECT_EQ(dialog.EditPopupMenu->pos(),
              dialog.ReplaceReplaceEditBtn->mapToGlobal(QPoint(0, dialog.ReplaceReplaceEditBtn->height())));
    // The action is triggered directly, and the test hides the popup itself afterwards.
    dialog.EditTabMenu->trigger();
    dialog.EditPopupMenu->hide();
    // The two characters \t go in at the caret at position 2, and the caret ends after them at 4.
    EXPECT_EQ(dialog.ReplaceReplaceEdit->text(), QStringLiteral("ab\\tcd"));
    EXPECT_EQ(dialog.ReplaceReplaceEdit->cursorPosition(), 4);
    EXPECT_FALSE(dialog.ReplaceReplaceEdit->hasSelectedText());
    EXPECT_EQ(dialog.focusWidget(), dialog.ReplaceReplaceEdit);
    EXPECT_EQ(dialog.FilesReplaceReplaceEdit->text(), QStringLiteral("ab\\tcd"));
    // Options() turns the shown \t into a real tab.
    EXPECT_EQ(dialog.Options().ReplaceText, QStringLiteral("ab\tcd"));

    // A selection is replaced by the sequence.
    dialog.SearchSearchEdit->setText(QStringLiteral("xSELy"));
    // Selects "SEL" (start 1, length 3), which the DOS line-break sequence replaces, giving x, CR
    // LF, y.
    dialog.SearchSearchEdit->setSelection(1, 3);
    dialog.SearchSearchEditBtn->click();
    dialog.EditLineBreakDosMenu->trigger();
    dialog.EditPopupMenu->hide();
    EXPECT_EQ(dialog.Options().SearchText, QStringLiteral("x\r\ny"));

    // In a pattern \b is a word boundary: the backslash goes in doubled.
    dialog.SearchRegexCB->click();
    dialog.SearchSearchEdit->setText(QStringLiteral("a"));
    dialog.SearchSearchEditBtn->click();
    dialog.EditBackslashMenu->trigger();
    dialog.EditPopupMenu->hide();
    // setText leaves the caret at the end, so the doubled backslash is appended after "a".
    EXPECT_EQ(dialog.SearchSearchEdit->text(), QStringLiteral("a\\\\"));
}

TEST_F(SearchDialogTest, FolderChooserFillsBothFolderEdits) {
    TScriptedPrompts prompts;
    // Prompts shown while scope lives are answered from prompts and recorded in Asked.
    TScopedPrompts scope(prompts);
    dialog.FilesReplaceDirEdit->setText(QStringLiteral("/alt"));
    // The scripted answer is a folder chooser accepted with the given path.
    prompts.AnswerText(true, QStringLiteral("/daten/projekte"));
    dialog.FilesReplaceDirBtn->click();
    ASSERT_EQ(prompts.Asked.size(), 1);
    EXPECT_EQ(prompts.Asked[0].Kind, QStringLiteral("folder"));
    EXPECT_EQ(prompts.Asked[0].Caption, QStringLiteral("Verzeichnis..."));
    // The chooser opens on the folder currently in the edit.
    EXPECT_EQ(prompts.Asked[0].Text, QStringLiteral("/alt"));
    // The folder edit holds the path without a slash, and Options() appends one.
    EXPECT_EQ(dialog.Options().Directory, QStringLiteral("/daten/projekte/"));
    // Cancelled: the folder stays.
    prompts.AnswerText(false);
    // The other page's button is used here: the folder reached that page's edit through mirroring,
    // and a cancelled chooser leaves it as it is.
    dialog.FilesSearchDirBtn->click();
    EXPECT_EQ(dialog.FilesSearchDirEdit->text(), QStringLiteral("/daten/projekte"));
}

TEST_F(SearchDialogTest, ClosingButtonsGiveTheirResults) {
    // Member pointers let one loop click each button on a freshly shown dialog.
    const std::pair<QPushButton * TSearchDialog::*, int> cases[] = {
        {&TSearchDialog::OkBtn, mrOk},
        {&TSearchDialog::ReplaceAllBtn, mrAll},
        {&TSearchDialog::CancelBtn, QDialog::Rejected}};
    for (const auto& [button, result] : cases) {
        // Each click closes the dialog, so it is shown again for the next case.
        show(smReplace);
        (dialog.*button)->click();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), result);
    }
    show(smSearch);
    // Return in an edit presses the default OK button.
    QTest::keyClick(dialog.SearchSearchEdit, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), mrOk);
    show(smSearch);
    // Escape rejects the dialog, just as Cancel does.
    QTest::keyClick(dialog.SearchSearchEdit, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}
