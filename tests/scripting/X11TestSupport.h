#pragma once
// Support for tests on the X server: a lock that keeps the tests that press keys from running at the
// same time (the keyboard and its modifiers are shared by every client), and a window of another
// process: this test program started again under a name of its own, showing one window that reports
// its key presses and focus changes on standard output and takes commands on standard input.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

// Held while a test sends key presses to the X server.
class TX11InputLock {
public:
    TX11InputLock()
        : FLock(QDir::temp().filePath(
              QStringLiteral("vellumix-x11-input-%1.lock")
                  .arg(QString::fromLocal8Bit(qgetenv("DISPLAY")).remove(QLatin1Char(':'))))) {
        FLock.setStaleLockTime(0);
        Locked = FLock.tryLock(120000);
    }
    bool Locked = false;

private:
    QLockFile FLock;
};

// The gtest name of the window process; it only runs when started by TTargetWindow.
#define VX_TARGET_WINDOW_TEST "DISABLED_TargetWindowProcess.Run"

class TTargetWindow {
public:
    // Starts the window process as an executable named ExeName with a window titled Title.
    TTargetWindow(const QString& ExeName, const QString& Title) : Title(Title) {
        const QString program = FFolder.filePath(ExeName);
        // A link of our own name, so that no other test program's windows count as this one's.
        if (::link(QFile::encodeName(QCoreApplication::applicationFilePath()).constData(),
                   QFile::encodeName(program).constData()) != 0)
            QFile::copy(QCoreApplication::applicationFilePath(), program);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VX_TARGET_TITLE"), Title);
        FProcess.setProcessEnvironment(env);
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcess.start(program, {QStringLiteral("--gtest_also_run_disabled_tests"),
                                 QStringLiteral("--gtest_filter=" VX_TARGET_WINDOW_TEST)});
        const QString ready = WaitForLine(QStringLiteral("ready "));
        WindowId = ready.mid(6).toUInt();
    }
    ~TTargetWindow() {
        FProcess.kill();
        FProcess.waitForFinished(5000);
    }

    // Waits (at most ten seconds) for the next output line starting with Prefix; lines before it are
    // kept in Lines. Empty when none came.
    QString WaitForLine(const QString& Prefix) {
        for (int waited = 0; waited < 10000; waited += 10) {
            while (FProcess.canReadLine()) {
                const QString line = QString::fromUtf8(FProcess.readLine()).trimmed();
                Lines << line;
                if (line.startsWith(Prefix)) return line;
            }
            FProcess.waitForReadyRead(10);
            QCoreApplication::processEvents();
        }
        return QString();
    }

    void Command(const QByteArray& Text) {
        FProcess.write(Text + '\n');
        FProcess.waitForBytesWritten(1000);
    }

    quint32 Pid() const { return quint32(FProcess.processId()); }

    const QString Title;
    quint32 WindowId = 0;
    QStringList Lines;

private:
    QTemporaryDir FFolder;
    QProcess FProcess;
};
