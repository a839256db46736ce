#pragma once
// A main window with scripted prompts and a temporary folder, for the document commands as the user
// reaches them through the menus.

#include "shell/frmMain.h"
#include "support/VxTest.h"
#include "ui/Prompts.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class IOWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        form = std::make_unique<TMainForm>(share);
    }
    void TearDown() override { form.reset(); }

    QString path(const QString& Name) const { return dir.filePath(Name); }
    void write(const QString& Name, const QByteArray& Bytes) {
        QFile file(path(Name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(Bytes);
    }
    QByteArray read(const QString& Name) const {
        QFile file(path(Name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<fehlt>");
    }
    void click(const char* Entry) { form->MenuItem(QString::fromLatin1(Entry))->trigger(); }
    // "Backup erstellen" fails: one error box with Text, and the status bar keeps what it showed.
    void expectBackupFailure(const QString& Text) {
        form->SetStatusText(4, "vorher");
        prompts.Asked.clear();
        click("BackupMenu");
        ASSERT_EQ(prompts.Asked.size(), 1);
        EXPECT_EQ(prompts.Asked[0].Text, Text);
        EXPECT_EQ(prompts.Asked[0].Type, mtError);
        EXPECT_EQ(form->StatusText(4), "vorher");
    }

    QTemporaryDir dir;
    TShare share;
    TScriptedPrompts prompts;
    TScopedPrompts scope{prompts};
    std::unique_ptr<TMainForm> form;
};
