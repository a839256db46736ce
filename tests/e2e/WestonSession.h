#pragma once
// A Wayland desktop of the test's own: weston with its headless backend (no screen, no input devices),
// on a socket in a runtime folder of its own, with XWayland when asked. Where weston is missing or
// does not come up, Error() says why and the test skips.

#include "support/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <unistd.h>

class TWestonSession {
public:
    explicit TWestonSession(bool XWayland) {
        if (QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty()) {
            FError = QStringLiteral("weston is not installed");
            return;
        }
        QFile::setPermissions(FRuntime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        static int count = 0;
        const QString name = QStringLiteral("vx-wl-%1-%2").arg(getpid()).arg(++count);
        FSocket = QDir(FRuntime.path()).filePath(name);
        FLog = QDir(FRuntime.path()).filePath(QStringLiteral("weston.log"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), FRuntime.path());
        for (const char* unset : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"})
            env.remove(QString::fromLatin1(unset));
        FWeston.setProcessEnvironment(env);
        FWeston.setProcessChannelMode(QProcess::MergedChannels);
        // The pixman renderer draws the windows, so the desktop can be photographed.
        QStringList arguments{QStringLiteral("--backend=headless-backend.so"),
                              QStringLiteral("--socket=") + name,
                              QStringLiteral("--idle-time=0"),
                              QStringLiteral("--use-pixman"),
                              QStringLiteral("--width=1280"),
                              QStringLiteral("--height=900"),
                              QStringLiteral("--log=") + FLog};
        if (XWayland) arguments << QStringLiteral("--xwayland");
        FWeston.start(QStringLiteral("weston"), arguments);
        if (!FWeston.waitForStarted(vxE2ETimeout) ||
            !WaitUntil([&] { return QFileInfo::exists(FSocket) || !running(); }) || !running()) {
            FError = QStringLiteral("weston did not start: ") + log();
            return;
        }
        if (XWayland) {
            // weston names the X display it opened for XWayland in its log.
            const QRegularExpression listening(QStringLiteral("xserver listening on display (:\\d+)"));
            WaitUntil([&] {
                FXDisplay = listening.match(log()).captured(1);
                return !FXDisplay.isEmpty() || !running();
            });
            if (FXDisplay.isEmpty()) FError = QStringLiteral("weston started no XWayland: ") + log();
        }
    }
    ~TWestonSession() {
        if (FWeston.state() == QProcess::NotRunning) return;
        FWeston.terminate();
        if (!FWeston.waitForFinished(10000)) {
            FWeston.kill();
            FWeston.waitForFinished(5000);
        }
    }
    TWestonSession(const TWestonSession&) = delete;
    TWestonSession& operator=(const TWestonSession&) = delete;

    // Empty while weston runs; otherwise why it does not.
    QString Error() const { return FError; }
    // WAYLAND_DISPLAY for the programs on this desktop (an absolute path: their runtime folder may be
    // another).
    QString Socket() const { return FSocket; }
    // DISPLAY of XWayland; empty without it.
    QString XDisplay() const { return FXDisplay; }
    QString RuntimeFolder() const { return FRuntime.path(); }

private:
    bool running() const { return FWeston.state() != QProcess::NotRunning; }
    QString log() const {
        QFile f(FLog);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir FRuntime;
    QProcess FWeston;
    QString FSocket;
    QString FLog;
    QString FXDisplay;
    QString FError;
};

// Sets (or, with a null value, removes) environment variables for the life of the object; the
// programs a test starts meanwhile see them.
class TScopedEnvironment {
public:
    TScopedEnvironment() = default;
    ~TScopedEnvironment() {
        for (auto it = FSaved.crbegin(); it != FSaved.crend(); ++it)
            if (it->second.isNull())
                qunsetenv(it->first.constData());
            else
                qputenv(it->first.constData(), it->second);
    }
    TScopedEnvironment(const TScopedEnvironment&) = delete;
    TScopedEnvironment& operator=(const TScopedEnvironment&) = delete;

    void Set(const char* Name, const QString& Value) {
        FSaved.append({QByteArray(Name), qEnvironmentVariableIsSet(Name) ? qgetenv(Name) : QByteArray()});
        if (Value.isNull())
            qunsetenv(Name);
        else
            qputenv(Name, Value.toLocal8Bit());
    }

private:
    QList<std::pair<QByteArray, QByteArray>> FSaved;
};
