// Folding in the window: the levels the lexer adapter sets while it styles, the Ansicht entries, the
// fold margin setting, and the commands that reach hidden text opening its folds.

#include "search/uSearchManager.h"
#include "shell/frmMain.h"
#include "support/VxTest.h"
#include "ui/Prompts.h"
#include "view/SynLexerAdapter.h"
#include "view/uViewManager.h"

#include <QAction>
#include <QApplication>
#include <gtest/gtest.h>

namespace {
using Sci = QsciScintillaBase;

// Levels: 0, 0 (starts a fold), 1, 1 (starts a fold), 2, 2, 1, 0.
const char* const pascalSource = "procedure A;\r\nbegin\r\n  if X then\r\n  begin\r\n    Ziel := 1;\r\n"
                                 "  end;\r\nend;\r\n\r\n";

class FoldingTest : public ::testing::Test {
protected:
    void SetUp() override {
        scope = std::make_unique<TScopedPrompts>(prompts);
        form = std::make_unique<TMainForm>(share);
        form->show();
        form->SynEdit->Document().LoadText(QString::fromLatin1(pascalSource));
        form->ViewManager()->SelectSyntax(QStringLiteral("SynPas"));
        QApplication::processEvents();
    }
    void TearDown() override {
        form.reset();
        scope.reset();
    }
    long sci(unsigned Message, long W = 0) const { return form->SynEdit->SendScintilla(Message, W); }
    bool visible(int Line) const { return sci(Sci::SCI_GETLINEVISIBLE, Line) != 0; }
    void trigger(const char* Name) { form->MenuItem(QString::fromLatin1(Name))->trigger(); }

    TShare share;
    TScriptedPrompts prompts;
    std::unique_ptr<TScopedPrompts> scope;
    std::unique_ptr<TMainForm> form;
};

TEST_F(FoldingTest, StylingSetsTheLevelsOfTheLines) {
    form->ViewManager()->Lexer()->StyleTo(sci(Sci::SCI_GETLENGTH));
    const int expected[] = {0, 0, 1, 1, 2, 2, 1, 0};
    const bool headers[] = {false, true, false, true, false, false, false, false};
    for (int line = 0; line < 8; ++line) {
        SCOPED_TRACE(line);
        EXPECT_EQ(sci(Sci::SCI_GETFOLDLEVEL, line) & Sci::SC_FOLDLEVELNUMBERMASK,
                  Sci::SC_FOLDLEVELBASE + expected[line]);
        EXPECT_EQ((sci(Sci::SCI_GETFOLDLEVEL, line) & Sci::SC_FOLDLEVELHEADERFLAG) != 0, headers[line]);
    }
    // A syntax without folding leaves no levels behind.
    form->ViewManager()->SelectSyntax(QStringLiteral("SynNon"));
    for (int line = 0; line < 8; ++line)
        EXPECT_EQ(sci(Sci::SCI_GETFOLDLEVEL, line), Sci::SC_FOLDLEVELBASE);
}

// A line too long for colours is not read for folds either: it lies in the fold around it and opens
// none, whatever it holds.
TEST_F(FoldingTest, ALineShownPlainKeepsTheLevelItStartsWith) {
    QByteArray huge = "    ";
    while (huge.size() <= TSynLexerAdapter::PlainLineBytes)
        huge += "begin Ziel := 1; ";
    form->SynEdit->Document().LoadUtf8(QByteArray(pascalSource).replace("    Ziel := 1;", huge));
    form->ViewManager()->Lexer()->StyleTo(sci(Sci::SCI_GETLENGTH));
    const int expected[] = {0, 0, 1, 1, 2, 2, 1, 0};
    for (int line = 0; line < 8; ++line) {
        SCOPED_TRACE(line);
        EXPECT_EQ(sci(Sci::SCI_GETFOLDLEVEL, line) & Sci::SC_FOLDLEVELNUMBERMASK,
                  Sci::SC_FOLDLEVELBASE + expected[line]);
        EXPECT_EQ((sci(Sci::SCI_GETFOLDLEVEL, line) & Sci::SC_FOLDLEVELHEADERFLAG) != 0,
                  line == 1 || line == 3);
    }
}

TEST_F(FoldingTest, FoldAllUnfoldAllAndToggleNeverChangeTheText) {
    const QString text = form->SynEdit->Document().Text();
    form->SynEdit->SetCaretPosition(sci(Sci::SCI_POSITIONFROMLINE, 4));
    trigger("FoldAllMenu");
    EXPECT_TRUE(visible(1));
    EXPECT_FALSE(visible(2));
    EXPECT_FALSE(visible(4));
    // The caret went to a line that can be seen.
    EXPECT_TRUE(visible(form->SynEdit->CaretLine()));
    EXPECT_EQ(form->SynEdit->Document().Text(), text);
    trigger("UnfoldAllMenu");
    for (int line = 0; line < 8; ++line)
        EXPECT_TRUE(visible(line));

    // The caret inside "begin ... end": the fold of the inner "begin" closes, then opens again.
    form->SynEdit->SetCaretPosition(sci(Sci::SCI_POSITIONFROMLINE, 4));
    trigger("ToggleFoldMenu");
    EXPECT_FALSE(visible(4));
    EXPECT_TRUE(visible(3));
    EXPECT_TRUE(visible(form->SynEdit->CaretLine()));
    trigger("ToggleFoldMenu");
    EXPECT_TRUE(visible(4));
    EXPECT_FALSE(form->SynEdit->isModified());
    EXPECT_EQ(form->SynEdit->Document().Text(), text);
}

TEST_F(FoldingTest, WhatSelectsHiddenTextOpensItsFolds) {
    trigger("FoldAllMenu");
    ASSERT_FALSE(visible(4));
    // Search (and with it replace, the procedure list, scripts and jumps to a line) selects through the view.
    const int at = int(form->SynEdit->Document().Text().indexOf(QStringLiteral("Ziel")));
    form->SynEdit->SetSelection(at, 4);
    EXPECT_TRUE(visible(4));
    EXPECT_EQ(form->SynEdit->SelText(), QStringLiteral("Ziel"));

    trigger("FoldAllMenu");
    form->SynEdit->SetSelStart(at);
    EXPECT_TRUE(visible(4));
}

TEST_F(FoldingTest, TheMarginIsASettingAndHidingItOpensEveryFold) {
    QAction* margin = form->MenuItem(QStringLiteral("FoldMarginMenu"));
    EXPECT_TRUE(margin->isChecked());
    EXPECT_GT(sci(Sci::SCI_GETMARGINWIDTHN, 2), 0);
    trigger("FoldAllMenu");
    margin->trigger();
    EXPECT_FALSE(margin->isChecked());
    EXPECT_EQ(sci(Sci::SCI_GETMARGINWIDTHN, 2), 0);
    for (int line = 0; line < 8; ++line)
        EXPECT_TRUE(visible(line));
    // Without the margin no levels are worked out; shown again, the text gives them anew.
    form->SynEdit->Document().LoadText(QStringLiteral("begin\r\n  A;\r\nend;\r\n"));
    form->ViewManager()->Lexer()->StyleTo(sci(Sci::SCI_GETLENGTH));
    EXPECT_EQ(sci(Sci::SCI_GETFOLDLEVEL, 0), Sci::SC_FOLDLEVELBASE);
    margin->trigger();
    EXPECT_GT(sci(Sci::SCI_GETMARGINWIDTHN, 2), 0);
    form->ViewManager()->Lexer()->StyleTo(sci(Sci::SCI_GETLENGTH));
    EXPECT_EQ(sci(Sci::SCI_GETFOLDLEVEL, 0), Sci::SC_FOLDLEVELBASE | Sci::SC_FOLDLEVELHEADERFLAG);
}
} // namespace
