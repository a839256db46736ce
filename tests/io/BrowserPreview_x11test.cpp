// "Im Browser ansehen" through the desktop's real opener: xdg-open, with a browser of the test's own
// that notes the file it got and what the file held at that moment.

#include "io/BrowserPreview.h"
#include "shell/frmMain.h"
#include "support/RawFiles.h"
#include "support/VxTest.h"
#include "ui/Prompts.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

TEST(BrowserPreviewDesktop, XdgOpenGetsTheCopyOfTheModifiedPage) {
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        GTEST_SKIP() << "xdg-open is not installed (xdg-utils)";
    QTemporaryDir dir;
    const QString log = dir.filePath("browser.log");
    // The browser: a desktop entry for HTML pages whose program is a script.
    const QString browser = dir.filePath("browser.sh");
    ASSERT_TRUE(WriteRawFile(QFile::encodeName(browser),
                             "#!/bin/sh\n{ echo \"$1\"; cat \"${1#file://}\"; } > '" +
                                 QFile::encodeName(log) + ".part'\nmv '" + QFile::encodeName(log) +
                                 ".part' '" + QFile::encodeName(log) + "'\n"));
    QFile(browser).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir(dir.path()).mkpath("data/applications");
    ASSERT_TRUE(WriteRawFile(QFile::encodeName(dir.filePath("data/applications/vx-browser.desktop")),
                             "[Desktop Entry]\nType=Application\nName=VX\nMimeType=text/html;\nExec=" +
                                 QFile::encodeName(browser) + " %u\n"));
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(
        WriteRawFile(config + "/mimeapps.list", "[Default Applications]\ntext/html=vx-browser.desktop\n"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
    qunsetenv("BROWSER");
    qunsetenv("XDG_CURRENT_DESKTOP");

    const QString page = dir.filePath("seite.html");
    // A page the desktop recognises by its content, as xdg-open asks `file` for the kind.
    ASSERT_TRUE(
        WriteRawFile(QFile::encodeName(page), "<!DOCTYPE html>\r\n<html><body><p>alt</p></body></html>\r\n"));
    TShare share;
    TScriptedPrompts prompts;
    TScopedPrompts scope(prompts);
    QString copy;
    {
        TMainForm form(share);
        form.show();
        form.IO()->OpenFile(page);
        form.SynEdit->SetCaretPosition(32);
        form.SynEdit->SetSelText(QStringLiteral("neu "));
        ASSERT_TRUE(form.SynEdit->Document().Modified());
        form.MenuItem("BrowserMenu")->trigger();
        ASSERT_EQ(form.BrowserPreview()->Copies().size(), 1);
        copy = form.BrowserPreview()->Copies().first();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(log); }, 15000))
            << "the browser was not started";
        const QList<QByteArray> lines = ReadRawFile(QFile::encodeName(log)).split('\n');
        // xdg-open hands a local file over by its path.
        const QString got = QString::fromUtf8(lines.value(0));
        EXPECT_EQ(got.startsWith("file://") ? QUrl(got).toLocalFile() : got, copy);
        EXPECT_EQ(lines.value(2), "<html><body><p>neu alt</p></body></html>\r");
        EXPECT_EQ(QFileInfo(copy).absolutePath(), QFileInfo(page).absolutePath());
        // The page on disk is as it was; the document still modified.
        EXPECT_EQ(ReadRawFile(QFile::encodeName(page)),
                  "<!DOCTYPE html>\r\n<html><body><p>alt</p></body></html>\r\n");
        EXPECT_TRUE(form.SynEdit->Document().Modified());
        prompts.Answer(mrNo); // do not save on closing
        form.close();
        EXPECT_FALSE(QFileInfo::exists(copy)) << "the copy goes when the window closes";
    }
    QFile::remove(QString::fromLocal8Bit(config) + "/mimeapps.list");
}
