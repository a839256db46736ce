// The view manager inside the main window: its menu entries, the syntax list at start-up, and the
// editor's look under every highlighter.

#include "shell/base/Prompts.h"
#include "shell/frmMain.h"
#include "support/VxTest.h"
#include "view/uViewManager.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <gtest/gtest.h>

namespace {
using Sci = QsciScintillaBase;

class MainWindowViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        scope = std::make_unique<TScopedPrompts>(prompts);
        form = std::make_unique<TMainForm>(share);
        form->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        form.reset();
        scope.reset();
    }

    TShare share;
    TScriptedPrompts prompts;
    std::unique_ptr<TScopedPrompts> scope;
    std::unique_ptr<TMainForm> form;
};
} // namespace

TEST_F(MainWindowViewTest, HighlighterArgumentShowsTheSyntaxListUnnamed) {
    form->OpenCommandLine({QStringLiteral("*highlighter*")});
    TSynEdit* editor = form->SynEdit;
    EXPECT_EQ(editor->LinesCount(), 20);
    EXPECT_EQ(editor->Lines(0), QStringLiteral("verfügbare Highlighter"));
    EXPECT_EQ(editor->Lines(3), QStringLiteral("* SynNon (.txt, .log)"));
    EXPECT_EQ(editor->Lines(19), QStringLiteral("* SynJsErbMulti (.js.erb)"));
    EXPECT_TRUE(share.FileName().isEmpty());
    EXPECT_FALSE(editor->Modified());
}

TEST_F(MainWindowViewTest, HighlighterArgumentCountsLetterCase) {
    form->OpenCommandLine({QStringLiteral("*HIGHLIGHTER*")});
    EXPECT_NE(form->SynEdit->Lines(0), QStringLiteral("verfügbare Highlighter"));
}

TEST_F(MainWindowViewTest, ViewMenuEntriesReachTheViewManager) {
    TViewManager* view = form->ViewManager();
    ASSERT_NE(view, nullptr);
    form->MenuItem(QStringLiteral("IncFontMenu"))->trigger();
    EXPECT_EQ(view->FontSize(), 12);
    form->MenuItem(QStringLiteral("DecFontMenu"))->trigger();
    form->MenuItem(QStringLiteral("DecFontMenu"))->trigger();
    EXPECT_EQ(view->FontSize(), 8);
    form->MenuItem(QStringLiteral("NormalFontMenu"))->trigger();
    EXPECT_EQ(view->FontSize(), 10);

    QAction* wrap = form->MenuItem(QStringLiteral("WordWrapMenu"));
    EXPECT_FALSE(wrap->isChecked());
    wrap->trigger();
    EXPECT_TRUE(wrap->isChecked());
    EXPECT_EQ(form->SynEdit->wrapMode(), QsciScintilla::WrapWord);
    wrap->trigger();
    EXPECT_FALSE(wrap->isChecked());
    EXPECT_EQ(form->SynEdit->wrapMode(), QsciScintilla::WrapNone);

    QAction* special = form->MenuItem(QStringLiteral("ShowSpecialCharsMenu"));
    special->trigger();
    EXPECT_TRUE(special->isChecked());
    EXPECT_TRUE(form->SynEdit->eolVisibility());

    // Scripts find the syntax entries by name; a click selects the syntax.
    form->MenuItem(QStringLiteral("SynRubyMenu"))->trigger();
    EXPECT_EQ(view->SyntaxName(), QStringLiteral("SynRuby"));
    share.SetFileName(QStringLiteral("/tmp/seite.php"));
    EXPECT_EQ(view->SyntaxName(), QStringLiteral("SynHtmlMulti"));
    EXPECT_TRUE(form->MenuItem(QStringLiteral("SynHtmlMultiMenu"))->isChecked());
}

TEST_F(MainWindowViewTest, EditorFontAndColoursSurviveEveryHighlighter) {
    TSynEdit* editor = form->SynEdit;
    char face[64] = {};
    editor->SendScintilla(Sci::SCI_STYLEGETFONT, 0, static_cast<void*>(face));
    const QByteArray family = face;
    const long gutterSize = editor->SendScintilla(Sci::SCI_STYLEGETSIZEFRACTIONAL, Sci::STYLE_LINENUMBER);
    ASSERT_GT(gutterSize, 0);  // a size in points, or the line numbers would not show
    for (QAction* item : form->MenuItem(QStringLiteral("ViewMenu"))->menu()->actions()) {
        if (!item->objectName().startsWith(QLatin1String("Syn")))
            continue;
        SCOPED_TRACE(item->objectName().toStdString());
        item->trigger();
        std::fill(std::begin(face), std::end(face), '\0');
        editor->SendScintilla(Sci::SCI_STYLEGETFONT, 0, static_cast<void*>(face));
        EXPECT_EQ(QByteArray(face), family);
        EXPECT_EQ(editor->SendScintilla(Sci::SCI_STYLEGETSIZE, 0), 10);
        EXPECT_EQ(editor->SendScintilla(Sci::SCI_STYLEGETBACK, 0), 0xFFFFFF);
        EXPECT_EQ(editor->SendScintilla(Sci::SCI_GETCARETLINEBACK), 0xB9FFFF);
        EXPECT_EQ(editor->SendScintilla(Sci::SCI_STYLEGETSIZEFRACTIONAL, Sci::STYLE_LINENUMBER), gutterSize);
    }
}
