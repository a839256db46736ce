/*
 * Drives the main window's output panel through its own methods and menu actions: script output
 * shows it, F2 (OutputMenuClick) toggles it, a dragged splitter closes it, the input line sends
 * lines and walks its history, message lines jump to their place, and output is trimmed to a
 * scrollback limit. Each test gets a fresh, shown and active TMainForm built under scoped scripted
 * prompts. SendConsoleInput is replaced, so sent lines are only collected in sent. The focus
 * checks rely on the form being the active window.
 */
#include "scripting/uScriptEditor.h"
#include "shell/frmMain.h"
#include "support/VxTest.h"
#include "ui/OutputView.h"
#include "ui/Prompts.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {
class OutputPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        scope = std::make_unique<TScopedPrompts>(prompts);
        form = std::make_unique<TMainForm>(share);
        form->show();
        // Keyboard focus exists only in the active window, so without this no hasFocus check could
        // pass.
        QApplication::setActiveWindow(form.get());
        QApplication::processEvents();
        // Lines entered in the input line land in sent instead of reaching a program.
        form->SendConsoleInput = [this](const QString& Text) { sent << Text; };
    }
    QAction* outputMenu() { return form->MenuItem("OutputMenu"); }
    void key(int Key, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
        QTest::keyClick(form->OutputEdit, Qt::Key(Key), Mods);
    }

    // Destruction runs in reverse order (sent, form, scope, prompts, share), so the form goes
    // before the objects it was given.
    TShare share;
    TScriptedPrompts prompts;
    std::unique_ptr<TScopedPrompts> scope;
    std::unique_ptr<TMainForm> form;
    QStringList sent;
};
} // namespace

TEST_F(OutputPanelTest, OutputShowsPanelFocusesInputAndFinalReportHidesIt) {
    EXPECT_FALSE(form->OutputPanel->isVisible());
    // The last argument true marks a program as running. The "\r\n" endings come out as "\n", as
    // the check below shows.
    form->ScriptEditorOutputUpdate(nullptr, "\r\n>>> ls\r\n", true);
    EXPECT_TRUE(outputMenu()->isChecked());
    EXPECT_TRUE(form->OutputPanel->isVisible());
    EXPECT_GE(form->OutputPanel->height(), 100);
    EXPECT_TRUE(form->OutputEdit->hasFocus());
    form->ScriptEditorOutputUpdate(nullptr, "a.txt\r\n", true);
    EXPECT_EQ(form->OutputMemo->toPlainText(), "\n>>> ls\na.txt\n");

    // Hidden panel, final report: the panel shows again, the input line goes, the editor has the focus.
    form->HideOutputMenuClick();
    EXPECT_FALSE(form->OutputPanel->isVisible());
    EXPECT_FALSE(outputMenu()->isChecked());
    // false marks the final report of a finished program.
    form->ScriptEditorOutputUpdate(nullptr, "\r\nExitCode: 0\r\n", false);
    EXPECT_TRUE(form->OutputPanel->isVisible());
    EXPECT_FALSE(form->OutputEdit->isVisible());
    EXPECT_TRUE(form->SynEdit->hasFocus());
    // The text survives hiding; "Ausgabe leeren" empties it.
    EXPECT_TRUE(form->OutputMemo->toPlainText().endsWith("ExitCode: 0\n"));
    form->MenuItem("ClearOutputMenu")->trigger();
    EXPECT_EQ(form->OutputMemo->toPlainText(), "");
}

TEST_F(OutputPanelTest, F2TogglesAndFocusGoesToInputOnlyWhileRunning) {
    form->OutputMenuClick();
    EXPECT_TRUE(form->OutputPanel->isVisible());
    EXPECT_TRUE(form->SynEdit->hasFocus());  // no program: the focus stays
    form->OutputMenuClick();
    EXPECT_FALSE(form->OutputPanel->isVisible());
    // Output with true marks a program as running. The next two toggles hide and reshow the panel,
    // and this time the input line takes the focus.
    form->ScriptEditorOutputUpdate(nullptr, "x", true);
    form->SynEdit->setFocus();
    form->OutputMenuClick();
    form->OutputMenuClick();
    EXPECT_TRUE(form->OutputEdit->hasFocus());
    // A third toggle hides the panel, and the focus goes back to the editor.
    form->OutputMenuClick();
    EXPECT_TRUE(form->SynEdit->hasFocus());
}

TEST_F(OutputPanelTest, SplitterDraggedBelowMinimumHidesPanel) {
    form->OutputMenuClick();
    ASSERT_TRUE(form->OutputPanel->isVisible());
    // Drag the splitter handle down until the panel would be 40 pixels high: it snaps shut.
    QWidget* handle = form->OutputSplitter->handle(1);
    const QPoint start(handle->width() / 2, handle->height() / 2);
    // Moving down by the panel height minus 40 leaves the panel 40 pixels high.
    const QPoint end = start + QPoint(0, form->OutputPanel->height() - 40);
    auto send = [&](QEvent::Type Type, QPoint At, Qt::MouseButtons Buttons) {
        // The events are sent straight to the handle, with the global position from mapToGlobal.
        QMouseEvent e(Type, At, handle->mapToGlobal(At), Qt::LeftButton, Buttons, Qt::NoModifier);
        QApplication::sendEvent(handle, &e);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    send(QEvent::MouseMove, end, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, end, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_FALSE(form->OutputPanel->isVisible());
    EXPECT_FALSE(outputMenu()->isChecked());
    // Shown again, it is at least 100 pixels high.
    form->OutputMenuClick();
    EXPECT_GE(form->OutputPanel->height(), 100);
}

TEST_F(OutputPanelTest, EnterSendsLinesAndUpDownWalkTheHistory) {
    // Empty output with a running program still shows the panel and focuses the input line.
    form->ScriptEditorOutputUpdate(nullptr, "", true);
    ASSERT_TRUE(form->OutputEdit->hasFocus());
    // Up with an empty history changes nothing.
    QTest::keyClicks(form->OutputEdit, "ab");
    form->OutputEdit->setCursorPosition(1);
    key(Qt::Key_Up);
    EXPECT_EQ(form->OutputEdit->text(), "ab");
    EXPECT_EQ(form->OutputEdit->cursorPosition(), 1);
    form->OutputEdit->clear();

    // The empty line is sent as "\r\n" and kept in the history too.
    for (const char* line : {"eins", "", "drei"}) {
        QTest::keyClicks(form->OutputEdit, line);
        key(Qt::Key_Return);
    }
    EXPECT_EQ(sent, QStringList({"eins\r\n", "\r\n", "drei\r\n"}));
    EXPECT_EQ(form->InputHistory(), QStringList({"eins", "", "drei"}));
    // After entering, the index is one past the newest entry, that is, the history size.
    EXPECT_EQ(form->HistoryIndex(), 3);
    EXPECT_EQ(form->OutputEdit->text(), "");

    QStringList walked;
    // From index 3, Up gives 2 "drei", 1 "", 0 "eins", then stays at 0. Down gives 1 and 2, then
    // stays at 2.
    for (int k : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}) {
        key(k);
        walked << form->OutputEdit->text();
    }
    // Up stops at the oldest; Down stops at the newest without emptying the line.
    EXPECT_EQ(walked, QStringList({"drei", "", "eins", "eins", "", "drei", "drei"}));
    // The cursor sits at the end of "drei".
    EXPECT_EQ(form->OutputEdit->cursorPosition(), 4);

    // Shift+Up and Ctrl+Down are no history keys.
    key(Qt::Key_Up, Qt::ShiftModifier);
    key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(form->OutputEdit->text(), "drei");
    // The modified keys left the index at 2.
    EXPECT_EQ(form->HistoryIndex(), 2);
}

TEST_F(OutputPanelTest, MessagesLeadToTheirPlaceInTheDocumentOrInANewInstance) {
    QTemporaryDir dir;
    // The folder name contains a space, so message paths with spaces are exercised.
    ASSERT_TRUE(QDir(dir.path()).mkpath("Meine Quellen"));
    for (const QString& name : {QStringLiteral("doc.c"), QStringLiteral("Meine Quellen/b.c")}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("eins\nzwei\ndrei\nvier\n");
    }
    form->OpenCommandLine({dir.filePath("doc.c")});
    ASSERT_EQ(share.FileName(), dir.filePath("doc.c"));
    QStringList instances;
    // New instances are only recorded as their argument, not started.
    form->OpenNewInstance = [&](const QString& Argument) { instances << Argument; };

    // A console run names the document beside it; search results name a file below their folder.
    form->ScriptEditorOutputUpdate(nullptr, "\r\n>>> cc doc.c\r\n", true);
    form->ScriptEditorOutputUpdate(nullptr, "doc.c:3:2: error: x\r\nnichts\r\n", true);
    form->ScriptEditorOutputUpdate(nullptr, "\r\n>>> fertig\r\n", false);
    // A path relative to dir.path() that is not the open document, so it leads to a new instance
    // with "path:2:4".
    form->AppendOutput("Meine Quellen/b.c:2:4: zwei\n", dir.path());

    form->MenuItem("NextMessageMenu")->trigger();
    EXPECT_EQ(form->SynEdit->CaretLine(), 2);
    EXPECT_EQ(form->SynEdit->CaretCol(), 1);
    EXPECT_TRUE(form->SynEdit->hasFocus());
    EXPECT_TRUE(instances.isEmpty());
    form->MenuItem("NextMessageMenu")->trigger();
    EXPECT_EQ(instances, QStringList({dir.filePath("Meine Quellen/b.c") + ":2:4"}));
    form->MenuItem("NextMessageMenu")->trigger();
    EXPECT_EQ(form->StatusText(4), "keine weitere Meldung");
    // After "keine weitere Meldung", moving back leads to the doc.c message again without another
    // instance.
    form->SynEdit->SetSelStart(0);
    form->MenuItem("PrevMessageMenu")->trigger();
    EXPECT_EQ(form->SynEdit->CaretLine(), 2);
    EXPECT_EQ(instances.size(), 1);

    // Enter on a message line in the panel.
    form->OutputMemo->setFocus();
    // The output ends in a line break, so the last message is on the second-to-last line.
    const int last = form->OutputMemo->LineCount() - 2;
    ASSERT_EQ(form->OutputMemo->text(last), "Meine Quellen/b.c:2:4: zwei");
    form->OutputMemo->setCursorPosition(last, 3);
    // Return on that line opens the same target as NextMessageMenu did.
    QTest::keyClick(form->OutputMemo, Qt::Key_Return);
    EXPECT_EQ(instances.size(), 2);
    EXPECT_EQ(instances.last(), instances.first());
}

TEST_F(OutputPanelTest, ScrollbackLimitIsTheUserScriptsSetting) {
    // The defaults are 200000 lines and 64 MiB.
    EXPECT_EQ(form->OutputMemo->ScrollbackLines(), 200000);
    EXPECT_EQ(form->OutputMemo->ScrollbackBytes(), 64 * 1024 * 1024);
    form->ScriptEditor()->SetOutputScrollback(50, 2 * 1024 * 1024);
    EXPECT_EQ(form->OutputMemo->ScrollbackLines(), 50);
    EXPECT_EQ(form->OutputMemo->ScrollbackBytes(), 2 * 1024 * 1024);
    for (int i = 1; i <= 60; ++i)
        form->ScriptEditorOutputUpdate(nullptr, QStringLiteral("Zeile %1\r\n").arg(i), true);
    EXPECT_EQ(form->OutputMemo->text(0), "[… ältere Ausgabe verworfen …]");
    EXPECT_EQ(form->OutputMemo->text(1), "Zeile 12");
}
