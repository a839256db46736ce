// The editor object for scripts on the real main window: menus, shortcuts, trigger characters,
// syntax-conditional shortcuts, undo, Save.

#include "ScriptWindow.h"
#include "common/ShortcutText.h"
#include "scripting/uScriptEditor.h"
#include "ui/MenuItems.h"

#include <QAction>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {
QString script(const QString& Procedures, const QString& Main) {
    return Procedures + QStringLiteral("\r\nbegin\r\n") + Main + QStringLiteral("\r\nend.\r\n");
}

// Runs one registration in the main block and reports its exception's class and message.
QString tryText(const QString& Statement) {
    return QStringLiteral("  try\r\n    ") + Statement +
           QStringLiteral(";\r\n  except\r\n    on E: Exception do Tools.ShowMessage(E.ClassName + ': ' + "
                          "E.Message);\r\n"
                          "  end;");
}

QString shortcutText(const QAction* A) {
    return ShortCutToText(KeySequenceToShortCut(A->shortcut()));
}

class ScriptEditorTest : public ScriptWindowTest {
protected:
    void type(const QString& Text) {
        Form->SynEdit->setFocus();
        QTest::keyClicks(Form->SynEdit, Text);
        QApplication::processEvents();
    }
};
} // namespace

TEST_F(ScriptEditorTest, RegisteredMenusEntriesAndShortcutsCallTheirProcedures) {
    Start(script(
        QStringLiteral("var Calls : Integer;\r\n"
                       "procedure InsertDate;\r\nbegin\r\n  Calls := Calls + 1;\r\n"
                       "  Editor.SelText := 'D' + IntToStr(Calls);\r\nend;\r\n"
                       "procedure Other;\r\nbegin\r\nend;"),
        QStringLiteral("  Editor.RegisterMenu('', 'ScriptsMenu', 'Skripte');\r\n"
                       "  Editor.RegisterScript('ScriptsMenu', 'Datum', 'Strg+Umsch+D', 'InsertDate');\r\n"
                       "  Editor.RegisterScript('ToolsMenu', 'Anderes', 'kein Kürzel', 'Other');\r\n") +
            tryText("Editor.RegisterScript('NoSuchMenu', 'x', '', 'Other')") +
            tryText("Editor.RegisterMenu('NoSuchMenu', 'XMenu', 'x')") +
            tryText("Editor.RegisterScript('ScriptsMenu', 'Nochmal', '', 'InsertDate')") +
            tryText("Editor.RegisterScript('ScriptsMenu', 'Ungültig', '', 'Mit Blank')") +
            tryText("Editor.RegisterMenu('ScriptsMenu', 'FileMenu', 'Doppelt')")));
    // The check before the run saw every failure coming, in one warning box.
    EXPECT_EQ(
        Prompts.Messages(),
        QStringList(
            {"Warnungen beim Compilieren des Scriptes!\r\n"
             "Warnung in Zeile 13, Spalte 49: Tastenkürzel \"kein Kürzel\" ist ungültig: der Menüeintrag "
             "bekommt keines\r\n"
             "Warnung in Zeile 15, Spalte 27: Menü \"NoSuchMenu\" nicht gefunden.\r\n"
             "Warnung in Zeile 19, Spalte 25: Menü NoSuchMenu nicht gefunden.\r\n"
             "Warnung in Zeile 23, Spalte 57: Eine Komponente mit der Bezeichnung InsertDateScriptMenu "
             "existiert "
             "bereits (Zeile 12)\r\n"
             "Warnung in Zeile 27, Spalte 58: \"Mit BlankScriptMenu\" ist kein gültiger Komponentenname\r\n"
             "Warnung in Zeile 31, Spalte 40: Eine Komponente mit der Bezeichnung FileMenu existiert "
             "bereits: ein "
             "Menüeintrag des Programms\r\n",
             "EMenuNotFound: Menü \"NoSuchMenu\" nicht gefunden.",
             "EMenuNotFound: Menü NoSuchMenu nicht gefunden.",
             "EComponentError: Eine Komponente mit der Bezeichnung InsertDateScriptMenu existiert bereits",
             "EComponentError: \"Mit BlankScriptMenu\" ist kein gültiger Komponentenname",
             "EComponentError: Eine Komponente mit der Bezeichnung FileMenu existiert bereits"}));
    EXPECT_EQ(Prompts.Asked[0].Type, mtWarning);

    // A new top-level menu after the window's own, with one entry; nothing added by the failed calls.
    const QList<QAction*> top = MenuEntries(Form->menuBar());
    ASSERT_EQ(top.last()->objectName(), "ScriptsMenu");
    EXPECT_EQ(top.last()->text(), "Skripte");
    const QList<QAction*> entries = MenuEntries(top.last());
    ASSERT_EQ(entries.size(), 1);
    QAction* date = entries[0];
    EXPECT_EQ(date->objectName(), "InsertDateScriptMenu");
    EXPECT_EQ(date->text(), "Datum");
    EXPECT_EQ(shortcutText(date), "Strg+Umsch+D");
    EXPECT_EQ(MenuTag(date), TextToShortCut("Strg+Umsch+D"));
    // Appended to the Tools menu, without a shortcut since its text does not parse.
    QAction* other = Form->MenuItem("OtherScriptMenu");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(MenuEntries(Form->MenuItem("ToolsMenu")).first(), other)
        << "before the tools manager's entries";
    EXPECT_TRUE(other->shortcut().isEmpty());

    // Click and shortcut both run the procedure; globals live on between calls.
    date->trigger();
    Form->SynEdit->setFocus();
    QTest::keyClick(Form->SynEdit, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_EQ(Form->SynEdit->Document().Text(), "D1D2");
    EXPECT_EQ(Prompts.Asked.size(), 6) << "no error on the way";
}

TEST_F(ScriptEditorTest, ProcedureOfThreeStepsIsUndoneByOneUndoAndAFailureStillClosesTheGroup) {
    Start(
        script(QStringLiteral("procedure ThreeSteps;\r\nbegin\r\n  Editor.SelText := 'a';\r\n"
                              "  Editor.SelText := 'b';\r\n  Editor.Text := Editor.Text + 'c';\r\nend;\r\n"
                              "procedure Fails;\r\nvar i : Integer;\r\nbegin\r\n  Editor.SelText := 'x';\r\n"
                              "  i := 0;\r\n  i := 1 div i;\r\nend;"),
               QStringLiteral("  Editor.RegisterMenu('', 'ScriptsMenu', 'Skripte');\r\n"
                              "  Editor.RegisterScript('ScriptsMenu', 'Drei', '', 'ThreeSteps');\r\n"
                              "  Editor.RegisterScript('ScriptsMenu', 'Fehler', '', 'Fails');")));
    type("Text ");
    Form->MenuItem("ThreeStepsScriptMenu")->trigger();
    EXPECT_EQ(Form->SynEdit->Document().Text(), "Text abc");
    Form->SynEdit->undo();
    EXPECT_EQ(Form->SynEdit->Document().Text(), "Text ");

    Form->MenuItem("FailsScriptMenu")->trigger();
    ASSERT_EQ(Prompts.Asked.size(), 1);
    EXPECT_EQ(Prompts.Asked[0].Type, mtError);
    EXPECT_TRUE(Prompts.Asked[0].Text.contains("Laufzeitfehler")) << Prompts.Asked[0].Text.toStdString();
    EXPECT_EQ(Form->SynEdit->UpdateCount(), 0) << "repaints restored";
    EXPECT_EQ(Form->SynEdit->Document().Text(), "Text x");
    Form->SynEdit->undo();
    EXPECT_EQ(Form->SynEdit->Document().Text(), "Text ");
    type("y");
    Form->SynEdit->undo();
    EXPECT_EQ(Form->SynEdit->Document().Text(), "Text ")
        << "the group was closed: typing is a step of its own";
}

TEST_F(ScriptEditorTest, TriggerCharacterRunsOnlyUnderItsSyntaxAndTheFirstRegistrationWins) {
    Start(script(QStringLiteral("procedure OpenTag;\r\nbegin\r\n  Editor.SelText := '<tag>';\r\nend;\r\n"
                                "procedure Second;\r\nbegin\r\n  Editor.SelText := 'zwei';\r\nend;"),
                 QStringLiteral("  Editor.RegisterActiveCharScript('<', 'SynHTML', 'OpenTag');\r\n"
                                "  Editor.RegisterActiveCharScript('<', 'SynHTML', 'Second');")));
    type("a<");
    EXPECT_EQ(Form->SynEdit->Document().Text(), "a<") << "plain text: typed as usual";
    Form->ScriptEditor()->SyntaxChanged("SynHTML");
    type("<b");
    EXPECT_EQ(Form->SynEdit->Document().Text(), "a<<tag>b");
    Form->ScriptEditor()->SyntaxChanged("synhtml");
    type("<");
    EXPECT_EQ(Form->SynEdit->Document().Text(), "a<<tag>b<") << "the syntax name counts letter for letter";
}

TEST_F(ScriptEditorTest, ConditionalShortcutsFollowTheSyntaxAndEntriesStayClickable) {
    Start(script(QStringLiteral("procedure P;\r\nbegin\r\n  Editor.SelText := 'p';\r\nend;"),
                 QStringLiteral("  Editor.RegisterMenu('', 'HtmlMenu', 'HTML');\r\n"
                                "  Editor.RegisterMenu('HtmlMenu', 'HtmlSubMenu', 'Mehr');\r\n"
                                "  Editor.RegisterScript('HtmlSubMenu', 'Absatz', 'Strg+Umsch+P', 'P');\r\n"
                                "  Editor.SetSyntaxConditionalShortcut('SynHTML', 'HtmlMenu');\r\n"
                                "  Editor.SetSyntaxConditionalShortcut('SynCSS', 'EditMenu');\r\n") +
                     tryText("Editor.SetSyntaxConditionalShortcut('SynHTML', 'NoMenu')")));
    EXPECT_EQ(Prompts.Messages(),
              QStringList({"Warnungen beim Compilieren des Scriptes!\r\n"
                           "Warnung in Zeile 12, Spalte 52: Menü \"NoMenu\" nicht gefunden.\r\n",
                           "EMenuNotFound: Menü \"NoMenu\" nicht gefunden."}));
    QAction* p = Form->MenuItem("PScriptMenu");
    QAction* undo = Form->MenuItem("UndoMenu");
    EXPECT_TRUE(p->shortcut().isEmpty()) << "off at once";
    EXPECT_EQ(shortcutText(undo), "") << "the window's own Undo loses Strg+Z";

    Form->ScriptEditor()->SyntaxChanged("SynHTML");
    EXPECT_EQ(shortcutText(p), "Strg+Umsch+P");
    QTest::keyClick(Form->SynEdit, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Form->SynEdit->Document().Text(), "p");

    Form->ScriptEditor()->SyntaxChanged("SynCSS");
    EXPECT_TRUE(p->shortcut().isEmpty());
    EXPECT_EQ(shortcutText(undo), "") << "tag 0: its designed shortcut never comes back";
    EXPECT_TRUE(p->isEnabled());
    p->trigger();
    EXPECT_EQ(Form->SynEdit->Document().Text(), "pp");
}

TEST_F(ScriptEditorTest, SaveReportsWhetherTheDocumentWasSaved) {
    Start(script(QStringLiteral("procedure S;\r\nbegin\r\n  if Editor.Save then Tools.ShowMessage('ja')"
                                " else Tools.ShowMessage('nein');\r\nend;"),
                 QStringLiteral("  Editor.RegisterMenu('', 'ScriptsMenu', 'Skripte');\r\n"
                                "  Editor.RegisterScript('ScriptsMenu', 'Speichern', '', 'S');\r\n"
                                "  if Editor.Save then Tools.ShowMessage('beim Start gespeichert');\r\n"
                                "  Tools.ShowMessage('Datei: ' + Editor.FileName);")));
    EXPECT_EQ(Prompts.Messages(), QStringList({"Datei: "})) << "no save handler yet, no document";
    type("x");
    Prompts.AnswerText(false); // the Save As dialog is cancelled
    Form->MenuItem("SScriptMenu")->trigger();
    ASSERT_GE(Prompts.Asked.size(), 3);
    EXPECT_EQ(Prompts.Asked[1].Kind, "save");
    EXPECT_EQ(Prompts.Messages().last(), "nein");
}

TEST_F(ScriptEditorTest, AScriptShortcutTakesTheKeyFromTheWindowsEntryAndNoKeyEverBelongsToTwoEntries) {
    Start(script(
        QStringLiteral("var K : String;\r\n"
                       "procedure Mine; begin Editor.SelText := 'S'; end;\r\n"
                       "procedure Go; begin Editor.SelText := 'G'; end;\r\n"
                       "procedure Opened; begin Editor.SelText := 'O'; end;\r\n"
                       "procedure Late; begin Editor.RegisterScript('', 'Spät', K, 'Opened'); end;\r\n"
                       "procedure Html; begin Editor.SelText := 'h'; end;\r\n"
                       "procedure Css; begin Editor.SelText := 'c'; end;"),
        QStringLiteral("  Editor.RegisterMenu('', 'ScriptsMenu', 'Skripte');\r\n"
                       "  Editor.RegisterScript('ScriptsMenu', 'Eigenes Speichern', 'Strg+S', 'Mine');\r\n"
                       "  K := 'Strg+G';\r\n"
                       "  Editor.RegisterScript('ScriptsMenu', 'Gehe', K, 'Go');\r\n"
                       "  K := 'Strg+O';\r\n"
                       "  Editor.RegisterScript('ScriptsMenu', 'Später', '', 'Late');\r\n"
                       "  Editor.RegisterMenu('', 'HtmlMenu', 'HTML');\r\n"
                       "  Editor.RegisterMenu('', 'CssMenu', 'CSS');\r\n"
                       "  Editor.RegisterScript('HtmlMenu', 'h', 'Strg+Umsch+D', 'Html');\r\n"
                       "  Editor.RegisterScript('CssMenu', 'c', 'Strg+Umsch+D', 'Css');\r\n"
                       "  Editor.SetSyntaxConditionalShortcut('SynHTML', 'HtmlMenu');\r\n"
                       "  Editor.SetSyntaxConditionalShortcut('SynCSS', 'CssMenu');")));
    // Only the constant shortcut could be checked; the two conditional ones never work at once.
    EXPECT_EQ(
        Prompts.Messages(),
        QStringList({"Warnungen beim Compilieren des Scriptes!\r\n"
                     "Warnung in Zeile 10, Spalte 61: Tastenkürzel Strg+S ersetzt das von SaveMenu: der "
                     "Menüeintrag des Programms bleibt ohne Tastenkürzel\r\n"}));
    const auto keyOwners = [&] {
        QMap<QString, QStringList> owners;
        for (QAction* a : AllMenuItems(Form->menuBar()))
            if (!a->shortcut().isEmpty()) owners[shortcutText(a)] << a->objectName();
        return owners;
    };
    const auto press = [&](Qt::Key Key, Qt::KeyboardModifiers Modifiers) {
        Form->SynEdit->setFocus();
        QTest::keyClick(Form->SynEdit, Key, Modifiers);
        QApplication::processEvents();
    };
    const auto eachKeyOnce = [&] {
        for (const auto& [key, entries] : keyOwners().asKeyValueRange())
            EXPECT_EQ(entries.size(), 1) << key.toStdString() << ": " << entries.join(' ').toStdString();
    };

    // The window's entries keep their place, without the key; the script's entries have it.
    EXPECT_TRUE(Form->MenuItem("SaveMenu")->shortcut().isEmpty());
    EXPECT_EQ(shortcutText(Form->MenuItem("MineScriptMenu")), "Strg+S");
    EXPECT_TRUE(Form->MenuItem("ProcListMenu")->shortcut().isEmpty())
        << "made after the main block, still loses it";
    EXPECT_EQ(shortcutText(Form->MenuItem("GoScriptMenu")), "Strg+G");
    EXPECT_EQ(shortcutText(Form->MenuItem("SaveAsMenu")), "Strg+Umsch+S") << "other keys stay";
    eachKeyOnce();
    press(Qt::Key_S, Qt::ControlModifier);
    press(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(Form->SynEdit->Document().Text(), "SG");

    // A registration at any later time takes its key too.
    Form->MenuItem("LateScriptMenu")->trigger();
    EXPECT_TRUE(Form->MenuItem("OpenMenu")->shortcut().isEmpty());
    eachKeyOnce();
    press(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(Form->SynEdit->Document().Text(), "SGO");

    // One key for two syntaxes: the entry switched on last has it.
    for (const char* syntax : {"SynHTML", "SynCSS", "SynHTML"}) {
        Form->ScriptEditor()->SyntaxChanged(syntax);
        eachKeyOnce();
        press(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    }
    EXPECT_EQ(Form->SynEdit->Document().Text(), "SGOhch");
    EXPECT_EQ(Prompts.Asked.size(), 1) << "no open or save dialog came up";
}
