// Completion: what the list offers where the caret stands (words, tags, attributes, CSS, keywords,
// script members), and the keys that open, filter, choose and close it.

#include "scripting/uScriptInterfaces.h"
#include "support/VxTest.h"
#include "ui/SynEdit.h"
#include "view/Completion.h"
#include "view/SynLexerAdapter.h"
#include "view/highlighters/HighlighterSet.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {
using Sci = QsciScintillaBase;
using Completion::TContext;

class CompletionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fresh editor per test, with a lexer adapter and a completion bound to it. The raw
        // pointers below are set here and never deleted by the fixture.
        editor = std::make_unique<TSynEdit>();
        editor->resize(600, 400);
        editor->show();
        lexer = new TSynLexerAdapter(editor.get());
        lexer->SetBaseLook(editor->font(), editor->color(), editor->paper());
        completion = new TCompletion(editor.get(), lexer, editor.get());
        // The script interface declarations become script members, which the ScriptMember cases
        // ("Editor.", "Tools.") and the declaration call tip rely on.
        for (const auto& [object, declaration] : ScriptInterfaceDeclarations())
            completion->ScriptMembers.push_back(Completion::ScriptMemberOf(object, declaration));
    }
    // Text with "|" where the caret goes, shown with the syntax named ("" for none).
    void load(const char* Syntax, QString Text) {
        // Line breaks become "\r\n" before the caret is located, so the caret index already counts
        // the added "\r" characters.
        Text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        const qsizetype caret = Text.indexOf(QLatin1Char('|'));
        // With the "|" removed, the saved index points at the character that followed it, which is
        // where the caret goes.
        editor->Document().LoadText(Text.remove(caret, 1));
        // An empty syntax name sets no lexer, so the text stays plain and only words are offered.
        if (*Syntax) {
            lexer->SetHighlighter(set.ByName(QString::fromLatin1(Syntax)));
            editor->setLexer(lexer);
        }
        editor->SetSelStart(int(caret));
        // Styling the whole text first gives the completion tokens to work out where the caret
        // stands.
        lexer->StyleTo(editor->SendScintilla(Sci::SCI_GETLENGTH));
    }
    void press(Qt::Key Key, const QString& Text = QString()) {
        // sendEvent delivers both events at once, without the event loop, so the list's state can
        // be checked right after each press.
        QKeyEvent down(QEvent::KeyPress, Key, Qt::NoModifier, Text);
        QApplication::sendEvent(editor.get(), &down);
        QKeyEvent up(QEvent::KeyRelease, Key, Qt::NoModifier, Text);
        QApplication::sendEvent(editor.get(), &up);
    }
    void type(const QString& Text) {
        // For letters, digits, '.' and ' ', the upper-case character code equals the Qt::Key
        // value. The event text keeps the original case, so that is what gets typed.
        for (QChar c : Text)
            press(Qt::Key(c.toUpper().unicode()), QString(c));
    }
    // What the list holds for Typed once the worker has indexed the words around the view.
    std::vector<std::string> candidatesWithIndex(const QString& Typed) {
        // Show opens the list by command and waits up to 10 seconds for the index of the lines
        // around the view. The typed text then only filters a finished list.
        completion->Show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !completion->IndexPending(); }, 10000));
        type(Typed);
        return completion->Candidates();
    }
    // SCI_AUTOCACTIVE is nonzero while Scintilla's autocompletion list is open.
    bool listShown() const { return editor->SendScintilla(Sci::SCI_AUTOCACTIVE) != 0; }
    QString text() const { return editor->Document().Text(); }

    THighlighterSet set;
    std::unique_ptr<TSynEdit> editor;
    TSynLexerAdapter* lexer = nullptr;
    TCompletion* completion = nullptr;
};

struct TListCase {
    const char* Syntax;
    const char* Text; // "|" marks the caret
    TContext Context;
    const char* Contains; // items the list must hold, separated by blanks
    const char* Lacks;    // items it must not hold
};

const TListCase listCases[] = {
    {"", "Kaffeetasse Kaffeebohne Tee\nKaf|", TContext::Words, "Kaffeebohne Kaffeetasse", "Tee Kaf"},
    {"SynHtmlMulti", "<p>Absatz</p>\n<di|", TContext::HtmlElement, "div dialog", "dl Absatz"},
    {"SynHtmlMulti", "<img src=\"a.png\" al|>", TContext::HtmlAttribute, "alt", "align div"},
    {"SynHtmlMulti", "<a hr|", TContext::HtmlAttribute, "href hreflang", ""},
    {"SynCss", "p { backgr| }", TContext::CssProperty, "background background-color", "block"},
    {"SynCss", "p { display: inl| }", TContext::CssValue, "inline inline-block inline-flex", "inherit"},
    {"SynHtmlMulti", "<style>\np { colo| }\n</style>", TContext::CssProperty, "color", ""},
    {"SynJs", "var funktion;\nfun|", TContext::Words, "function funktion", ""},
    {"SynPas", "begin\n  Editor.Sel|\nend.", TContext::ScriptMember, "SelLength SelStart SelText", "Save"},
    {"SynPas", "begin\n  Tools.Ex|\nend.", TContext::ScriptMember,
     "ExtractFileBase ExtractFileExt ExtractFileName ExtractFilePath", "Save"},
};

class CompletionListTest : public CompletionTest, public ::testing::WithParamInterface<TListCase> {};

TEST_P(CompletionListTest, OffersWhatFitsTheCaretsPlace) {
    const TListCase& c = GetParam();
    load(c.Syntax, QString::fromUtf8(c.Text));
    // Candidates overwrites the preset Words with the context it finds at the caret.
    TContext context = TContext::Words;
    const std::vector<std::string> items = completion->Candidates(&context);
    EXPECT_EQ(int(context), int(c.Context)) << c.Text;
    auto has = [&](const std::string& Item) {
        return std::find(items.begin(), items.end(), Item) != items.end();
    };
    for (const QString& item : QString::fromLatin1(c.Contains).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        EXPECT_TRUE(has(item.toStdString())) << c.Text << ": " << item.toStdString();
    for (const QString& item : QString::fromLatin1(c.Lacks).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        EXPECT_FALSE(has(item.toStdString())) << c.Text << ": " << item.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Places, CompletionListTest, ::testing::ValuesIn(listCases));

TEST_F(CompletionTest, ThreeCharactersOpenTheListEnterWithoutChoosingBreaksTheLine) {
    load("", "Kaffeetasse Kaffeebohne\n|");
    // Two typed characters are not enough; the third opens the list.
    type(QStringLiteral("Ka"));
    EXPECT_FALSE(listShown());
    type(QStringLiteral("f"));
    EXPECT_TRUE(listShown());
    // Opened by typing, the list has nothing selected, so Return closes it and breaks the line;
    // "Kaf" stays as typed.
    press(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_FALSE(listShown());
    EXPECT_EQ(text(), QStringLiteral("Kaffeetasse Kaffeebohne\r\nKaf\r\n"));
}

TEST_F(CompletionTest, ArrowsThenEnterOrTabChoose) {
    load("", "Kaffeetasse Kaffeebohne\n|");
    type(QStringLiteral("Kaf"));
    ASSERT_TRUE(listShown());
    // The list starts on Kaffeebohne, the first of the two matches, so Down moves to Kaffeetasse.
    press(Qt::Key_Down);
    press(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_FALSE(listShown());
    EXPECT_EQ(text(), QStringLiteral("Kaffeetasse Kaffeebohne\r\nKaffeetasse"));

    // Typing filters; Tab takes the item shown.
    type(QStringLiteral(" Kaffeeb"));
    ASSERT_TRUE(listShown());
    // After " Kaffeeb" only Kaffeebohne still matches, and Tab puts it in place of the typed
    // prefix.
    press(Qt::Key_Tab, QStringLiteral("\t"));
    EXPECT_EQ(text(), QStringLiteral("Kaffeetasse Kaffeebohne\r\nKaffeetasse Kaffeebohne"));
}

TEST_F(CompletionTest, EscClosesTheListForThatWordAndTheCommandOpensItAgain) {
    load("", "Kaffeetasse Kaffeebohne\n|");
    type(QStringLiteral("Kaf"));
    ASSERT_TRUE(listShown());
    press(Qt::Key_Escape);
    EXPECT_FALSE(listShown());
    // After Esc, further typing on the same word keeps the list closed.
    type(QStringLiteral("f"));
    EXPECT_FALSE(listShown());
    completion->Show();
    ASSERT_TRUE(listShown());
    // Opened by the command, Enter chooses at once.
    press(Qt::Key_Return, QStringLiteral("\r"));
    // Return takes the first item, Kaffeebohne, whereas after automatic opening it only broke the
    // line.
    EXPECT_EQ(text(), QStringLiteral("Kaffeetasse Kaffeebohne\r\nKaffeebohne"));
}

TEST_F(CompletionTest, SwitchedOffTheListWaitsForTheCommand) {
    // With Automatic off, even four typed characters do not open the list; only Show does.
    completion->Automatic = false;
    load("", "Kaffeetasse\n|");
    type(QStringLiteral("Kaff"));
    EXPECT_FALSE(listShown());
    completion->Show();
    EXPECT_TRUE(listShown());
}

TEST_F(CompletionTest, AScriptMemberChosenShowsItsDeclaration) {
    load("SynPas", "begin\n  |\nend.");
    // "Editor." puts the caret in the ScriptMember context, and the list is open right after the
    // dot.
    type(QStringLiteral("Editor."));
    ASSERT_TRUE(listShown());
    type(QStringLiteral("Sav"));
    press(Qt::Key_Tab, QStringLiteral("\t"));
    EXPECT_TRUE(text().contains(QStringLiteral("Editor.Save")));
    // Choosing a script member opens a call tip with its declaration.
    EXPECT_TRUE(editor->SendScintilla(Sci::SCI_CALLTIPACTIVE));
}

TEST_F(CompletionTest, WordsOfAHugeTextComeFromAWorker) {
    QString big;
    for (int i = 0; i < 2000; ++i)
        big += QStringLiteral("zeile%1 wortlaut%1\n").arg(i);
    completion->WindowLines = 500;
    load("", big + QStringLiteral("|"));
    // Only the words on screen at first; the index of the lines around follows from the worker.
    const std::vector<std::string> items = candidatesWithIndex(QStringLiteral("wortlaut15"));
    EXPECT_NE(std::find(items.begin(), items.end(), "wortlaut1500"), items.end());
    // Lines farther than the window from the view are not read.
    EXPECT_EQ(std::find(items.begin(), items.end(), "wortlaut150"), items.end());
}

// On a line of megabytes only the words near the caret are read, on screen as for the index.
TEST_F(CompletionTest, OnALongLineTheWordsNearTheCaretAreOffered) {
    QString line;
    for (int i = 0; i < 20000; ++i)
        line += QStringLiteral("wort%1 ").arg(i);
    // The text is one line of about 180 KB. The last 5000 bytes hold roughly the last 450 words,
    // all of the form wort19xxx.
    completion->ScreenBytes = 2000;
    completion->WindowBytes = 5000;
    load("", line + QStringLiteral("|"));
    const std::vector<std::string> items = candidatesWithIndex(QStringLiteral("wort199"));
    EXPECT_NE(std::find(items.begin(), items.end(), "wort19990"), items.end());
    // "wort199" is a prefix of both. wort19990 lies near the caret, while wort1990 lies about 160
    // KB before it, far outside WindowBytes.
    EXPECT_EQ(std::find(items.begin(), items.end(), "wort1990"), items.end());
}
} // namespace
