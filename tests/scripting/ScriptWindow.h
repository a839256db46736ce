#pragma once
// A main window started with a user script of the test's choosing: the script is written to the
// per-user configuration folder of the test run (where the window finds it first) and replaced by an
// empty script again afterwards.

#include "shell/frmMain.h"
#include "ui/Prompts.h"

#include <QApplication>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

inline QString UserScriptPath() {
    return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/org.vellumix/Vellumix.pas");
}

inline void WriteUserScript(const QString& Source) {
    QFile file(UserScriptPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(Source.toUtf8());
}

class ScriptWindowTest : public ::testing::Test {
protected:
    void TearDown() override {
        Form.reset();
        WriteUserScript(QStringLiteral("begin\r\nend.\r\n"));
    }
    // Starts the window on Source (null: the user has no script); the prompts record what start-up asked.
    void Start(const QString& Source) {
        Form.reset();
        if (Source.isNull())
            QFile::remove(UserScriptPath());
        else
            WriteUserScript(Source);
        Form = std::make_unique<TMainForm>(Share);
        Form->show();
        QApplication::setActiveWindow(Form.get());
        QApplication::processEvents();
    }

    TShare Share;
    TScriptedPrompts Prompts;
    TScopedPrompts Scope{Prompts};
    std::unique_ptr<TMainForm> Form;
};
