#pragma once
// A D-Bus session bus of the test's own (dbus-daemon in a temporary folder), so services a test
// plays (the desktop portal) meet nothing of the machine's session.

#include "support/WaitUntil.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

class TPrivateSessionBus {
public:
    TPrivateSessionBus() {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
            FError = QStringLiteral("dbus-daemon is not installed");
            return;
        }
        const QString socket = QDir(FFolder.path()).filePath(QStringLiteral("bus"));
        FDaemon.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                       QStringLiteral("--address=unix:path=") + socket});
        if (!FDaemon.waitForStarted(vxE2ETimeout) || !WaitUntil([&] {
                return QFileInfo(socket).exists() || FDaemon.state() == QProcess::NotRunning;
            }) ||
            !QFileInfo(socket).exists()) {
            FError = QStringLiteral("dbus-daemon did not start: ") +
                     QString::fromLocal8Bit(FDaemon.readAllStandardError());
            return;
        }
        FAddress = QStringLiteral("unix:path=") + socket;
    }
    ~TPrivateSessionBus() {
        FDaemon.terminate();
        if (!FDaemon.waitForFinished(5000)) FDaemon.kill();
        FDaemon.waitForFinished(5000);
    }
    TPrivateSessionBus(const TPrivateSessionBus&) = delete;
    TPrivateSessionBus& operator=(const TPrivateSessionBus&) = delete;

    // The bus's address; empty when it did not start (Error tells why).
    QString Address() const { return FAddress; }
    QString Error() const { return FError; }

private:
    QTemporaryDir FFolder;
    QProcess FDaemon;
    QString FAddress;
    QString FError;
};
