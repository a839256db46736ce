// Driving another program's window from a script run by vellumix-script: found by program name and
// by title, brought to the front and typed into.

#include "X11TestSupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

// The script runs in a separate vellumix-script process; each Tools.ShowMessage there ends up as
// one line on its standard output, which is compared below.
TEST(ScriptToolsX11, ScriptFindsAWindowByNameAndTitleAndTypesIntoIt) {
    TX11InputLock lock;
    ASSERT_TRUE(lock.Locked);
    const QString name = QStringLiteral("vxskript%1").arg(getpid());
    const QString title = QStringLiteral("Vellumix Skriptziel %1").arg(getpid());
    TTargetWindow target(name, title);
    ASSERT_NE(target.WindowId, 0u);
    // Our own window has the focus first: the keys reach the target only when the script activated it.
    QWidget own;
    own.show();
    own.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return own.isActiveWindow(); }, 5000));

    QTemporaryDir dir;
    QFile script(dir.filePath("drive.pas"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // %1 is the program name in upper case, so the first two lookups only match if FindApp drops
    // the folder and ignores case; the title with a trailing space and the wrong title must both
    // give 0.
    script.write(QStringLiteral("var h : LongWord;\n"
                                "begin\n"
                                "  Tools.ShowMessage(IntToStr(Tools.FindApp('/usr/bin/%1', '')));\n"
                                "  Tools.ShowMessage(IntToStr(Tools.FindApp('%1', '%2')));\n"
                                "  Tools.ShowMessage(IntToStr(Tools.FindApp('', '%2')));\n"
                                "  Tools.ShowMessage(IntToStr(Tools.FindApp('%1', 'anderer Titel')));\n"
                                "  Tools.ShowMessage(IntToStr(Tools.FindApp('%1', '%2 ')));\n"
                                "  h := Tools.FindApp('', '%2');\n"
                                "  Tools.InvokeKeystroke(h, 'Strg+S');\n"
                                "end.\n")
                     .arg(name.toUpper(), title)
                     .toUtf8());
    script.close();
    QProcess runner;
    runner.start(QStringLiteral(VX_BIN_DIR "/vellumix-script"), {script.fileName()});
    ASSERT_TRUE(runner.waitForFinished(30000));
    EXPECT_EQ(runner.exitCode(), 0) << runner.readAllStandardError().toStdString();
    const QString id = QString::number(target.WindowId);
    // Five lines in script order: three finds of the target, then the two lookups that must fail.
    EXPECT_EQ(QString::fromUtf8(runner.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
              QStringList({id, id, id, "0", "0"}))
        << "the name without folder and case; the title exactly";

    // The target reports key and modifier codes in hex; waiting for the Control release means the
    // whole keystroke has arrived before its lines are checked.
    ASSERT_FALSE(target.WaitForLine(QStringLiteral("release %1 ").arg(int(Qt::Key_Control), 0, 16)).isEmpty())
        << target.Lines.join('\n').toStdString();
    EXPECT_TRUE(target.Lines.contains(
        QStringLiteral("press %1 %2").arg(int(Qt::Key_S), 0, 16).arg(int(Qt::ControlModifier), 0, 16)))
        << target.Lines.join('\n').toStdString();
}
