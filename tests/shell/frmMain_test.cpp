/*
 * Tests of the main window, each run against a fresh TMainForm built on a shared TShare with
 * scripted prompts in place of real dialogs. They check the main and context menus against fixed
 * tables of names, captions and German shortcuts, and check the builtin menu table against the
 * menus actually built. They also follow the title and status panels as the shared state changes,
 * route edit commands to whichever control has focus, ask before closing while a console program
 * runs, and turn command-line arguments of the form name:line:column into an opened file with the
 * caret placed there.
 */
#include "shell/frmMain.h"
#include "support/VxTest.h"
#include "ui/BuiltinMenus.h"
#include "ui/MenuItems.h"
#include "ui/Prompts.h"
#include "view/SynLexerAdapter.h"
#include "view/uViewManager.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// The caption as shown: "&&" is one "&", a single "&" marks the mnemonic.
QString plainCaption(const QAction* A) {
    // Doubled ampersands are first parked as the character 1, so removing the single mnemonic
    // ampersands cannot touch them; "&Datei" gives "Datei", while "CSS && VBS" gives "CSS & VBS".
    QString caption = A->text();
    caption.replace(QLatin1String("&&"), QString(QChar(1)));
    caption.remove(QLatin1Char('&'));
    return caption.replace(QChar(1), QLatin1Char('&'));
}

// Each test gets a newly built window; its dialogs are answered from the script, and its file name
// and modified flag live in share.
class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        prompts = std::make_unique<TScriptedPrompts>();
        // The scripted prompts are installed before the form is built, so the script answers every
        // prompt the form raises.
        scope = std::make_unique<TScopedPrompts>(*prompts);
        form = std::make_unique<TMainForm>(share);
        form->show();
        // The form is made the active window and events are processed, so later focus changes and
        // key clicks reach its widgets.
        QApplication::setActiveWindow(form.get());
        QApplication::processEvents();
    }
    void TearDown() override {
        // The form goes first, so the scripted prompts are still installed while it is torn down.
        form.reset();
        scope.reset();
    }
    // Typing through real key events into the focused editor.
    void type(const QString& Text) {
        form->SynEdit->setFocus();
        // The editor takes focus first, because commands act on the focused control; processing
        // events afterwards lets the title and status bar catch up before the test checks them.
        QTest::keyClicks(form->SynEdit, Text);
        QApplication::processEvents();
    }

    // Declared first, share is destroyed after form, which is declared last.
    TShare share;
    std::unique_ptr<TScriptedPrompts> prompts;
    std::unique_ptr<TScopedPrompts> scope;
    std::unique_ptr<TMainForm> form;
};
} // namespace

TEST_F(MainFormTest, MenuTableHasEveryEntryWithCaptionAndGermanShortcut) {
    struct Row {
        const char* name;
        const char* caption;
        const char* shortcut;
    };
    const Row rows[] = {
        {"FileMenu", "Datei", ""},
        {"NewMenu", "Neu", "Strg+N"},
        {"NewInstanceMenu", "Neue Instanz...", "Strg+Alt+N"},
        {"OpenMenu", "Öffnen...", "Strg+O"},
        {"ReloadMenu", "Neu laden", "F5"},
        {"SaveMenu", "Speichern", "Strg+S"},
        {"SaveAsMenu", "Speichern unter...", "Strg+Umsch+S"},
        {"BackupMenu", "Backup erstellen", "Strg+Umsch+B"},
        {"LineBreakMenu", "Zeilenumbruch", ""},
        {"LineBreakDosMenu", "DOS (CR + LF)", ""},
        {"LineBreakUnixMenu", "Unix (LF)", ""},
        {"LineBreakMacMenu", "Mac (CR)", ""},
        {"CharsetMenu", "Zeichensatz", ""},
        {"CharsetCp1252Menu", "Codepage 1252 (Windows)", ""},
        {"CharsetUtf8Menu", "UTF-8 Näherung", ""},
        {"CharsetUtf8BomMenu", "UTF-8 Näherung mit BOM", ""},
        {"N1", "", ""},
        {"PrintMenu", "Durcken...", "Strg+P"},
        {"PrintPreviewMenu", "Druckvorschau...", ""},
        {"PageSetupMenu", "Seiteneinstellungen...", ""},
        {"N2", "", ""},
        {"AboutMenu", "Info...", ""},
        {"ShowHighlighterMenu", "verfügbare Highlighter...", ""},
        {"SettingsMenu", "Einstellungen...", ""},
        {"CloseMenu", "Beenden", "Alt+F4"},
        {"EditMenu", "Bearbeiten", ""},
        {"UndoMenu", "Rückgängig", "Strg+Z"},
        {"RedoMenu", "Wiederherstellen", "Strg+Umsch+Z"},
        {"N3", "", ""},
        {"CopyMenu", "Kopieren", "Strg+C"},
        {"PasteMenu", "Einfügen", "Strg+V"},
        {"CutMenu", "Ausschneiden", "Strg+X"},
        {"SelectAllMenu", "alles markieren", "Strg+A"},
        {"N4", "", ""},
        {"SearchMenu", "Suchen...", "Strg+F"},
        {"ReplaceMenu", "Ersetzen...", "Strg+R"},
        {"FilesSearchMenu", "in Dateien suchen...", "Strg+Alt+F"},
        {"FilesReplaceMenu", "in Dateien ersetzen...", "Strg+Alt+R"},
        {"SearchNextMenu", "nächstes Vorkommen suchen", "F3"},
        {"SearchPrevMenu", "vorheriges Vorkommen suchen", "Umsch+F3"},
        {"NextMessageMenu", "nächste Meldung", "F8"},
        {"PrevMessageMenu", "vorherige Meldung", "Umsch+F8"},
        {"CompleteMenu", "Vervollständigen", "Strg+Leertaste"},
        {"ViewMenu", "Ansicht", ""},
        {"IncFontMenu", "Schrift größer", "Strg++"},
        {"DecFontMenu", "Schrift kleiner", "Strg+Umsch++"},
        {"NormalFontMenu", "Schrift normal", "Strg+Alt++"},
        {"WordWrapMenu", "Zeilenumburch", "Strg+W"},
        {"ShowSpecialCharsMenu", "Sonderzeichen", "F4"},
        {"OutputMenu", "Ausgabe", "F2"},
        {"SpellCheckMenu", "Rechtschreibprüfung", "F7"},
        {"SpellStringsMenu", "Zeichenketten prüfen", ""},
        {"FoldAllMenu", "Alles einklappen", "Strg+Umsch+E"},
        {"UnfoldAllMenu", "Alles ausklappen", "Strg+Umsch+A"},
        {"ToggleFoldMenu", "Faltung umschalten", "F6"},
        {"FoldMarginMenu", "Faltungsrand", ""},
        {"AutoCompleteMenu", "Autovervollständigung", ""},
        {"N5", "", ""},
        // The syntax entries of the view manager.
        {"SynNonMenu", "keine Syntax", ""},
        {"SynHtmlMultiMenu", "HTML (mit PHP, JS, CSS & VBS)", ""},
        {"SynJsMenu", "JavaScript", ""},
        {"SynCssMenu", "CSS", ""},
        {"SynVbsMenu", "VBScript", ""},
        {"SynPasMenu", "Pascal", ""},
        {"SynIniMenu", "INI", ""},
        {"SynJavaMenu", "Java", ""},
        {"SynXmlMenu", "XML", ""},
        {"SynBatMenu", "Windows Batch", ""},
        {"SynShMenu", "Unix Shell", ""},
        {"SynAsmMenu", "Assembler", ""},
        {"SynDfmMenu", "Dellphi Form", ""},
        {"SynTexMenu", "TeX", ""},
        {"SynRubyMenu", "Ruby", ""},
        {"SynHtmlErbMultiMenu", "HTML & Ruby (ERB)", ""},
        {"SynJsErbMultiMenu", "JavaScript & Ruby (ERB)", ""},
        {"ToolsMenu", "Tools", ""},
    };
    // The main menu in exactly this order (pre-order walk), nothing more at start.
    QList<QAction*> all = AllMenuItems(form->menuBar());
    // Only the leading rows are compared, so further entries after the table, such as the Tools
    // entries, do not fail the test.
    ASSERT_GE(all.size(), int(std::size(rows)));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        QAction* a = all[int(i)];
        EXPECT_EQ(a->objectName(), QString::fromUtf8(rows[i].name));
        EXPECT_EQ(plainCaption(a), QString::fromUtf8(rows[i].caption));
        // The native text must already be the German form, for example "Strg+Umsch+S", and a round
        // trip through the shortcut code must give the same text back.
        EXPECT_EQ(a->shortcut().toString(QKeySequence::NativeText), QString::fromUtf8(rows[i].shortcut));
        EXPECT_EQ(ShortCutToText(KeySequenceToShortCut(a->shortcut())), QString::fromUtf8(rows[i].shortcut));
    }
    // The two search-in-files entries must be visible, not just present.
    EXPECT_TRUE(form->MenuItem("FilesSearchMenu")->isVisible());
    EXPECT_TRUE(form->MenuItem("FilesReplaceMenu")->isVisible());
    // No two entries share a shortcut.
    QStringList shortcuts;
    for (QAction* a : all)
        if (!a->shortcut().isEmpty()) shortcuts << a->shortcut().toString();
    // A repeated shortcut shrinks the set: two entries on Strg+F give a set of 1 against a list of
    // 2.
    EXPECT_EQ(QSet<QString>(shortcuts.begin(), shortcuts.end()).size(), shortcuts.size());
    // Two separate radio groups with their tags; the first entry checked.
    for (const char* group : {"LineBreakMenu", "CharsetMenu"}) {
        // Each radio group has exactly three entries tagged 0, 1 and 2, and only the first starts
        // checked.
        const QList<QAction*> entries = MenuEntries(form->MenuItem(group));
        ASSERT_EQ(entries.size(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(MenuTag(entries[i]), i);
            EXPECT_EQ(entries[i]->isChecked(), i == 0);
        }
        // Triggering the third entry must uncheck the first, so each group is exclusive.
        entries[2]->trigger();
        EXPECT_TRUE(entries[2]->isChecked());
        EXPECT_FALSE(entries[0]->isChecked());
    }
    // Both groups keep their own choice after both were triggered, which shows they are separate
    // groups.
    EXPECT_TRUE(form->MenuItem("LineBreakMacMenu")->isChecked());
    EXPECT_TRUE(form->MenuItem("CharsetUtf8BomMenu")->isChecked());

    // Both context menus, in order, without shortcuts; the spelling entries stay hidden and empty until
    // the caret is on a wrong word.
    const QStringList editorPopup = {"SpellSuggest1Menu|",
                                     "SpellSuggest2Menu|",
                                     "SpellSuggest3Menu|",
                                     "SpellSuggest4Menu|",
                                     "SpellSuggest5Menu|",
                                     "SpellSuggest6Menu|",
                                     "SpellSuggest7Menu|",
                                     "SpellSuggest8Menu|",
                                     "SpellAddMenu|Zum Wörterbuch hinzufügen",
                                     "SpellIgnoreMenu|Ignorieren",
                                     "N11|",
                                     "OpenSelectionMenu|Auswahl öffnen",
                                     "N10|",
                                     "PopupUndoMenu|Rückgängig",
                                     "PopupRedoMenu|Wiederherstellen",
                                     "N8|",
                                     "PopupCutMenu|Ausschneiden",
                                     "PopupCopyMenu|Kopieren",
                                     "PopupPasteMenu|Einfügen",
                                     "N9|",
                                     "PopupSelectAllMenu|alles markieren"};
    const QStringList outputPopup = {"KillOutputMenu|Anwendung abbrechen", "N7|", "ClearOutputMenu|Ausgabe leeren",
                                     "HideOutputMenu|Ausgabe ausblenden", "N6|", "OutputCopyMenu|kopieren",
                                     "OutputSelectAllMenu|alles markieren"};
    // Each popup is compared as "name|caption" strings; separators have empty captions, and no
    // popup entry may carry a shortcut.
    for (const auto& [menu, expected] : {std::pair{form->SynEditPopupMenu, editorPopup},
                                         std::pair{form->OutputPopupMenu, outputPopup}}) {
        QStringList got;
        for (QAction* a : menu->actions()) {
            got << a->objectName() + "|" + plainCaption(a);
            EXPECT_TRUE(a->shortcut().isEmpty());
        }
        EXPECT_EQ(got, expected);
    }
}

TEST_F(MainFormTest, TheTableOfTheWindowsEntriesIsTheWindowsMenus) {
    // Where the script check looks: every named entry of the menus, where the table puts it, with the
    // shortcut the table gives it; the view manager's syntax entries aside.
    QStringList inWindow;
    // Each popup menu's own name is collected too, because the table lists the popups themselves
    // as entries without a parent.
    for (QMenu* popup : {form->SynEditPopupMenu, form->OutputPopupMenu}) {
        inWindow << popup->objectName();
        for (QAction* a : popup->actions())
            inWindow << a->objectName();
    }
    for (QAction* a : AllMenuItems(form->menuBar()))
        if (!a->objectName().startsWith("Syn")) inWindow << a->objectName();
    QStringList inTable;
    for (const TBuiltinMenuEntry& e : BuiltinMenuEntries()) {
        SCOPED_TRACE(e.Name);
        inTable << QString::fromUtf8(e.Name);
        QAction* entry = form->MenuItem(QString::fromUtf8(e.Name));
        if (!e.Parent) {
            // A context menu is a QMenu, not an action, so it has no menu item.
            EXPECT_EQ(entry, nullptr) << "a context menu of its own";
            continue;
        }
        ASSERT_NE(entry, nullptr);
        // Both shortcuts pass through the shortcut code before comparing, so two spellings of the
        // same key compare equal.
        EXPECT_EQ(ShortCutToText(KeySequenceToShortCut(entry->shortcut())),
                  ShortCutToText(TextToShortCut(QString::fromUtf8(e.ShortCut))));
        const QString parent = QString::fromUtf8(e.Parent);
        // An empty parent means the entry sits in the menu bar; otherwise the parent is either a
        // menu entry or, failing that, one of the two popups.
        if (parent.isEmpty())
            EXPECT_TRUE(MenuEntries(form->menuBar()).contains(entry));
        else if (QAction* above = form->MenuItem(parent))
            EXPECT_TRUE(MenuEntries(above).contains(entry));
        else
            EXPECT_TRUE((parent == "SynEditPopupMenu" ? form->SynEditPopupMenu : form->OutputPopupMenu)
                            ->actions()
                            .contains(entry));
        // The Tools menu's entries come from the tools manager, after the script's main block.
        EXPECT_EQ(e.AfterScript, parent == "ToolsMenu");
    }
    // Both lists are sorted, so order does not matter, but a name on only one side fails the
    // comparison.
    inWindow.sort();
    inTable.sort();
    EXPECT_EQ(inWindow, inTable);
}

TEST_F(MainFormTest, TitleFollowsSharedStateAndStatusPanels) {
    // Before any change the caption has no version.
    EXPECT_EQ(form->windowTitle(), "Vellumix");
    // Panel 2 shows the typing mode, and insert mode is where the editor starts.
    EXPECT_EQ(form->StatusText(2), "Einfügen");

    // The first typed character brings the full title and "Geändert" (unnamed: no "*").
    type("x");
    // The first change adds the version to the title, while the unnamed file still gets no "*".
    EXPECT_EQ(form->windowTitle(), "Vellumix 1.0.0");
    EXPECT_EQ(form->StatusText(3), "Geändert");
    EXPECT_TRUE(share.Modified());

    // Named and modified: the name without its folder, "*", " - ".
    share.SetFileName("/some/folder/seite.html");
    // Only the file name is shown, with its folder dropped, followed by "*" because the document
    // is modified.
    EXPECT_EQ(form->windowTitle(), "seite.html* - Vellumix 1.0.0");
    share.SetHotKey("Strg+Alt+H");
    EXPECT_EQ(form->windowTitle(), "[Strg+Alt+H] seite.html* - Vellumix 1.0.0");
    share.SetHotKey("");

    // Back to the save point: no "*", panel 3 emptied.
    form->SynEdit->Document().SetModified(false);
    QApplication::processEvents();
    EXPECT_FALSE(share.Modified());
    EXPECT_EQ(form->windowTitle(), "seite.html - Vellumix 1.0.0");
    EXPECT_EQ(form->StatusText(3), "");
}

TEST_F(MainFormTest, CaretAndSelectionPanelsCountLineBreaksAsTwo) {
    // Positions count each line break as two, so "ab" is 0–1, "cdé" is 4–6, "f" is 9, and the end
    // is 10.
    form->SynEdit->Document().LoadText("ab\ncdé\r\nf");
    form->SynEdit->SetSelection(4, 3);  // "dé\r" … selection crosses the break
    QApplication::processEvents();
    // The caret stands at the end of the selection: line 2, column 4.
    EXPECT_EQ(form->StatusText(0), "     2:  4");
    EXPECT_EQ(form->StatusText(1), "4 - 3");
    form->SynEdit->SetSelStart(10);
    QApplication::processEvents();
    EXPECT_EQ(form->StatusText(0), "     3:  2");
    EXPECT_EQ(form->StatusText(1), "10 - 0");
    // Insert toggles overwrite mode.
    form->SynEdit->setFocus();
    // A real Insert key press goes through the editor and toggles overwrite mode.
    QTest::keyClick(form->SynEdit, Qt::Key_Insert);
    EXPECT_EQ(form->StatusText(2), "Überschreiben");
}

// A line too long for colours is shown plain, and the status bar says so.
TEST_F(MainFormTest, ALineTooLongForColoursIsNamedInTheStatusBar) {
    QByteArray huge = "  ";
    // The loop runs while the size is at most PlainLineBytes, so the final line is strictly longer
    // than that limit.
    while (huge.size() <= TSynLexerAdapter::PlainLineBytes)
        huge += "Wert := Wert + 1; ";
    form->SynEdit->Document().LoadUtf8("begin\r\n" + huge + "\r\nend.\r\n");
    form->ViewManager()->SelectSyntax(QStringLiteral("SynPas"));
    // Selecting the syntax alone does not show the notice; it appears only once styling has
    // reached the long line.
    EXPECT_EQ(form->StatusText(4), "");
    form->ViewManager()->Lexer()->StyleTo(form->SynEdit->Document().ByteLength());
    EXPECT_EQ(form->StatusText(4), "Zeilen über 1 MB ohne Hervorhebung");
}

TEST_F(MainFormTest, EditCommandsGoToTheFocusedControl) {
    type("abc");
    // The output input line only exists while a program runs: show it as a run does.
    form->ScriptEditorOutputUpdate(nullptr, "läuft\r\n", true);
    ASSERT_TRUE(form->OutputEdit->hasFocus());
    QTest::keyClicks(form->OutputEdit, "xyz");
    // Undo acts on the focused input line, so its text empties while the editor keeps "abc".
    form->MenuItem("UndoMenu")->trigger();
    EXPECT_EQ(form->OutputEdit->text(), "");
    EXPECT_EQ(form->SynEdit->Document().Text(), "abc");
    // Redo always acts on the editor.
    form->SynEdit->undo();
    EXPECT_EQ(form->SynEdit->Document().Text(), "");
    // Redo acts on the editor even though the input line still has focus.
    form->MenuItem("RedoMenu")->trigger();
    EXPECT_EQ(form->SynEdit->Document().Text(), "abc");
    // Select all and copy in the input line, paste in the editor.
    QTest::keyClicks(form->OutputEdit, "eingabe");
    // Select all and Copy go to the focused input line, so the clipboard holds its text.
    form->MenuItem("SelectAllMenu")->trigger();
    form->MenuItem("CopyMenu")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "eingabe");
    form->SynEdit->setFocus();
    form->SynEdit->SetSelStart(3);
    form->MenuItem("PasteMenu")->trigger();
    EXPECT_EQ(form->SynEdit->Document().Text(), "abceingabe");
    // Undo in the editor, and the Edit menu follows its state.
    form->MenuItem("UndoMenu")->trigger();
    EXPECT_EQ(form->SynEdit->Document().Text(), "abc");
    // The Edit menu's enabled states are refreshed here: Redo is enabled after the undo, and Paste
    // is enabled because the clipboard holds text.
    form->CheckEditMenuStatus();
    EXPECT_TRUE(form->MenuItem("RedoMenu")->isEnabled());
    EXPECT_TRUE(form->MenuItem("PopupPasteMenu")->isEnabled());
}

TEST_F(MainFormTest, CloseWhileConsoleRunsAsksAndCancelKeepsBoth) {
    int kills = 0;
    // The kill is replaced by a counter, so no real process is stopped and each kill can be
    // counted.
    form->KillConsoleApp = [&] { ++kills; };
    EXPECT_TRUE(form->FormCloseQuery());  // nothing running, unmodified: no question
    EXPECT_TRUE(prompts->Asked.isEmpty());

    form->ScriptEditorOutputUpdate(nullptr, "x", true);
    // The question must come even with the output panel hidden.
    form->HideOutputMenuClick();  // also while the panel is hidden
    prompts->Answer(mrCancel);
    // Cancel keeps the window open and does not kill the program.
    EXPECT_FALSE(form->FormCloseQuery());
    EXPECT_EQ(kills, 0);
    prompts->Answer(mrOk);
    // OK closes the window and kills the program exactly once; each of the two attempts asked
    // once.
    EXPECT_TRUE(form->FormCloseQuery());
    EXPECT_EQ(kills, 1);
    ASSERT_EQ(prompts->Asked.size(), 2);
    EXPECT_EQ(prompts->Asked[0].Text, "Konsolenanwendung läuft noch und wird abgebrochen beim Beenden.");
    EXPECT_EQ(prompts->Asked[0].Caption, "Bestätigen");
    EXPECT_EQ(prompts->Asked[0].Buttons, TMsgDlgButtons(mbOK | mbCancel));
}

TEST_F(MainFormTest, CommandLineWordForTheSyntaxListCountsOnlyInSmallLetters) {
    // Only the lowercase word is taken as the request for the syntax list: no file is named and no
    // prompt is raised.
    form->OpenCommandLine({"*highlighter*"});
    EXPECT_TRUE(prompts->Asked.isEmpty());
    EXPECT_EQ(share.FileName(), "");
    // In capitals it is a file name like any other: missing, so the warning and an empty document.
    form->OpenCommandLine({"*HIGHLIGHTER*", "weiteres Argument"});
    // The capitalised word is treated as a file name, resolved against the current folder; the
    // second argument does not change which file is used.
    EXPECT_EQ(share.FileName(), QDir::current().absoluteFilePath("*HIGHLIGHTER*"));
    ASSERT_EQ(prompts->Messages().size(), 1);
    EXPECT_TRUE(prompts->Messages()[0].startsWith("Die Datei \"" + share.FileName() + "\" konnte nicht gefunden"));
    // The missing file still becomes the document's name, so the title shows it without its folder
    // and with no "*".
    EXPECT_EQ(form->windowTitle(), "*HIGHLIGHTER* - Vellumix 1.0.0");
}

TEST_F(MainFormTest, CommandLineFileWithLineAndColumnPutsTheCaretThereUnlessTheWholeNameIsAFile) {
    QTemporaryDir dir;
    // The lambda returns true only when the file opened and every byte was written.
    auto write = [&](const QString& Name, const QByteArray& Bytes) {
        QFile file(dir.filePath(Name));
        return file.open(QIODevice::WriteOnly) && file.write(Bytes) == Bytes.size();
    };
    ASSERT_TRUE(write("a.c", "eins\nzwei\ndrei\nvier\n"));
    ASSERT_TRUE(write("zeit", "x\ny\nz\n"));
    // Both "zeit" and "zeit:2" exist, so a test can check that the whole name wins over splitting
    // off a line number.
    ASSERT_TRUE(write("zeit:2", "Datei mit Doppelpunkt\n"));
    struct Case {
        QString Argument;
        QString File; // opened
        int Line;     // caret, from 0
        int Col;
    };
    const Case cases[] = {
        {"a.c:3:2", "a.c", 2, 1},   {"a.c:2", "a.c", 1, 0},
        {"a.c:99:99", "a.c", 4, 0}, // beyond the end: the last line
        {"a.c:2:99", "a.c", 1, 4},  // beyond the line: its end
        {"zeit:2", "zeit:2", 0, 0}, // a file of the whole name wins
        {"zeit:3:1", "zeit", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Argument.toStdString());
        // Full paths are passed, so a name is split only at its trailing ":line" or ":line:col"
        // part.
        form->OpenCommandLine({dir.filePath(c.Argument)});
        EXPECT_EQ(share.FileName(), dir.filePath(c.File));
        EXPECT_EQ(form->SynEdit->CaretLine(), c.Line);
        EXPECT_EQ(form->SynEdit->CaretCol(), c.Col);
    }
    // None of these cases may raise a prompt.
    EXPECT_TRUE(prompts->Asked.isEmpty());
    // Neither the whole name nor the part before the position exists: a new file of the whole name.
    form->OpenCommandLine({dir.filePath("neu.c:4")});
    EXPECT_EQ(share.FileName(), dir.filePath("neu.c:4"));
    EXPECT_EQ(prompts->Messages().size(), 1);
}
