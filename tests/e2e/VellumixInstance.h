#pragma once
// The built program as a user meets it: started as a child process with a home and XDG folders of its
// own, its windows found on the X server, driven with real key presses (XTest through xdotool), and
// ended. Used by the end-to-end tests and by the screenshot run.
//
// There is no window manager on the test server, so the driver does what one would do for the user:
// it gives the keyboard focus to the window the keys are meant for.

#include "support/WaitUntil.h"

#include <QColor>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <signal.h>

// Runs xdotool; true when it succeeded. Its standard output, trimmed, goes to Output.
inline bool RunXdotool(const QStringList& Arguments, QString* Output = nullptr) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), Arguments);
    if (!p.waitForFinished(vxE2ETimeout) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    if (Output) *Output = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return true;
}

// xdotool's output, or an empty text when it failed.
inline QString Xdotool(const QStringList& Arguments) {
    QString out;
    return RunXdotool(Arguments, &out) ? out : QString();
}

inline QByteArray ReadFileBytes(const QString& Path) {
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteFileBytes(const QString& Path, const QByteArray& Bytes) {
    QFile f(Path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(Bytes) == Bytes.size();
}

class TVellumixInstance {
public:
    // The program built beside the tests, with its data files.
    static QString ProgramPath() { return QStringLiteral(VX_BIN_DIR "/vellumix"); }

    TVellumixInstance() {
        for (const char* sub : {"home", "config", "data", "cache", "state", "runtime", "docs"})
            QDir(FRoot.path()).mkpath(QString::fromLatin1(sub));
        QFile::setPermissions(path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~TVellumixInstance() { End(); }

    TVellumixInstance(const TVellumixInstance&) = delete;
    TVellumixInstance& operator=(const TVellumixInstance&) = delete;

    // Folders the program sees as the user's: home, XDG config home (where the user script goes).
    QString Home() const { return path("home"); }
    QString ConfigHome() const { return path("config"); }
    // Where the program keeps the unsaved work of its documents (XDG state home).
    QString RecoveryFolder() const { return path("state") + QStringLiteral("/vellumix/recovery"); }
    // A folder for the test's documents.
    QString Documents() const { return path("docs"); }
    QString DocumentPath(const QString& Name) const { return QDir(Documents()).filePath(Name); }

    // Starts the program with Arguments and waits until its main window is shown. False when it did
    // not come up; Error() tells why. With a ShellCommand, /bin/sh runs it with the program as "$0" and
    // the arguments as "$@" (for limits set with ulimit, or arguments that are not UTF-8); the command
    // ends with exec, so the process stays the program's. A start that shows a box before the window
    // names the box's title with FirstWindow: MainWindow is the box then.
    bool Start(const QStringList& Arguments = {}, const QString& ShellCommand = QString(),
               const QString& FirstWindow = QStringLiteral("Vellumix")) {
        if (!Launch(Arguments, ShellCommand)) return false;
        MainWindow = WaitForWindow(FirstWindow);
        if (!MainWindow.isEmpty()) return true;
        FError = QStringLiteral("no window \"%1\" appeared").arg(FirstWindow);
        return false;
    }

    // Starts the program as Start does, without waiting for its main window (a window that comes
    // before it, such as a script's stop window, is the test's to answer); WaitForMainWindow then.
    bool Launch(const QStringList& Arguments = {}, const QString& ShellCommand = QString()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), Home());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), ConfigHome());
        env.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), path("cache"));
        env.insert(QStringLiteral("XDG_STATE_HOME"), path("state"));
        env.remove(QStringLiteral("VELLUMIX_RECOVERY"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("runtime"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM")); // the real X server, as for the user
        env.remove(QStringLiteral("SESSION_MANAGER"));
        env.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("0"));
        FProcess.setProcessEnvironment(env);
        FProcess.setWorkingDirectory(Documents());
        FProcess.setProcessChannelMode(QProcess::ForwardedChannels);
        if (ShellCommand.isEmpty())
            FProcess.start(ProgramPath(), Arguments);
        else
            FProcess.start(QStringLiteral("/bin/sh"),
                           QStringList{QStringLiteral("-c"), ShellCommand, ProgramPath()} + Arguments);
        if (!FProcess.waitForStarted(vxE2ETimeout)) {
            FError = QStringLiteral("start failed: ") + FProcess.errorString();
            return false;
        }
        MainWindow.clear();
        return true;
    }

    bool WaitForMainWindow() {
        MainWindow = WaitForWindow(QStringLiteral("Vellumix"));
        return !MainWindow.isEmpty();
    }

    QString Error() const { return FError; }
    bool Running() const { return FProcess.state() == QProcess::Running; }
    qint64 Pid() const { return FProcess.processId(); }

    // Visible windows of this process whose title matches the regular expression, in stacking order.
    QStringList Windows(const QString& TitlePattern) const {
        if (!Running()) return {};
        const QString out =
            Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                     QString::number(Pid()), QStringLiteral("--name"), TitlePattern});
        // xdotool also lists windows that carry no process id or no title (yet): check both here.
        const QRegularExpression title(TitlePattern);
        QStringList windows;
        for (const QString& w : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (Xdotool({QStringLiteral("getwindowpid"), w}) == QString::number(Pid()) &&
                title.match(WindowTitle(w)).hasMatch())
                windows << w;
        return windows;
    }

    // Waits for a visible window whose title matches TitlePattern and that is not in Except; its id,
    // or an empty text.
    QString WaitForWindow(const QString& TitlePattern, const QStringList& Except = {}) const {
        QString found;
        WaitUntil([&] {
            for (const QString& w : Windows(TitlePattern))
                if (!Except.contains(w)) {
                    found = w;
                    return true;
                }
            return !Running();
        });
        return found;
    }

    // Waits until no visible window of this process matches TitlePattern.
    bool WaitForWindowGone(const QString& TitlePattern) const {
        return WaitUntil([&] { return Windows(TitlePattern).isEmpty(); });
    }

    static QString WindowTitle(const QString& Window) {
        return Xdotool({QStringLiteral("getwindowname"), Window});
    }

    // Waits until the main window's title matches Pattern (the title shows the file and its "*").
    bool WaitForTitle(const QString& Pattern) const {
        const QRegularExpression re(Pattern);
        return WaitUntil([&] { return re.match(WindowTitle(MainWindow)).hasMatch(); });
    }

    // Gives Window the keyboard focus, as a window manager would on a click, and waits until it has it.
    static bool Focus(const QString& Window) {
        return WaitUntil(
            [&] {
                RunXdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), Window});
                return Xdotool({QStringLiteral("getwindowfocus")}) == Window;
            },
            10000);
    }

    // Key presses (xdotool names: "ctrl+s", "Return", "alt+F4") to the window, which gets the focus
    // first.
    static bool Keys(const QString& Window, const QStringList& KeyNames) {
        if (!Focus(Window)) return false;
        return RunXdotool(
            QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("20")} + KeyNames);
    }
    // Position and size of Window on the screen; an empty rectangle when it is unknown.
    static QRect Geometry(const QString& Window) {
        QRect r;
        const QString out = Xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), Window});
        for (const QString& line : out.split(QLatin1Char('\n'))) {
            const QString key = line.section(QLatin1Char('='), 0, 0);
            const int value = line.section(QLatin1Char('='), 1).toInt();
            if (key == QLatin1String("X"))
                r.moveLeft(value);
            else if (key == QLatin1String("Y"))
                r.moveTop(value);
            else if (key == QLatin1String("WIDTH"))
                r.setWidth(value);
            else if (key == QLatin1String("HEIGHT"))
                r.setHeight(value);
        }
        return r;
    }
    // A click with the mouse Button (1 left, 3 right) at X, Y inside the window; negative values count
    // from the right or bottom edge. Count 2 is a double-click.
    static bool Click(const QString& Window, int X, int Y, int Button = 1, int Count = 1) {
        const QRect r = Geometry(Window);
        if (r.isEmpty()) return false;
        // No "--sync": it waits in vain when the pointer is already there. The server handles the
        // move before the click anyway.
        return RunXdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), Window,
                           QString::number(X < 0 ? r.width() + X : X),
                           QString::number(Y < 0 ? r.height() + Y : Y)}) &&
               RunXdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(Count),
                           QStringLiteral("--delay"), QStringLiteral("60"), QString::number(Button)});
    }
    // The screen area of Window (with whatever lies on top of it, such as an open menu, and Extra),
    // once two grabs a moment apart agree.
    static QImage GrabStable(const QString& Window, const QRect& Extra = QRect()) {
        QScreen* screen = QGuiApplication::primaryScreen();
        QImage last;
        QImage current;
        WaitUntil(
            [&] {
                QRect area = Geometry(Window);
                if (Extra.isValid()) area = area.united(Extra);
                current = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
                const bool same = !last.isNull() && current == last;
                last = current;
                QThread::msleep(250);
                return same;
            },
            10000);
        return current;
    }
    // The rows of a window's picture that hold the output panel's text (navy), as bands from their
    // first to their last row, top to bottom. Lines of text may touch and form one band.
    static QList<QPair<int, int>> OutputTextBands(const QImage& Shot) {
        QList<QPair<int, int>> bands;
        int bandStart = -1;
        for (int y = 0; y <= Shot.height(); ++y) {
            bool navy = false;
            for (int x = 0; y < Shot.height() && x < Shot.width() && !navy; ++x) {
                const QColor c(Shot.pixel(x, y));
                navy = c.blue() > 90 && c.red() < 40 && c.green() < 40;
            }
            if (navy && bandStart < 0) bandStart = y;
            if (!navy && bandStart >= 0) {
                bands.append({bandStart, y - 1});
                bandStart = -1;
            }
        }
        return bands;
    }
    // Types Text (characters of the keyboard map) into the window.
    static bool Type(const QString& Window, const QString& Text) {
        if (!Focus(Window)) return false;
        return RunXdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), Text});
    }

    // Waits for the program to end by itself; its exit code, or -1 when it is still running or crashed.
    int WaitForExit(int TimeoutMs = vxE2ETimeout) {
        if (!FProcess.waitForFinished(TimeoutMs)) return -1;
        return FProcess.exitStatus() == QProcess::NormalExit ? FProcess.exitCode() : -1;
    }

    // Sends Signal to the program ("kill -KILL", "kill -TERM") and waits until it has ended; true when
    // it ended through that signal.
    bool Kill(int Signal) {
        if (FProcess.state() == QProcess::NotRunning) return false;
        ::kill(pid_t(FProcess.processId()), Signal);
        if (!FProcess.waitForFinished(vxE2ETimeout)) return false;
        return FProcess.exitStatus() == QProcess::CrashExit;
    }

    // Ends the program if it still runs: politely first, then for sure.
    void End() {
        if (FProcess.state() == QProcess::NotRunning) return;
        FProcess.terminate();
        if (!FProcess.waitForFinished(5000)) {
            FProcess.kill();
            FProcess.waitForFinished(5000);
        }
    }

    QString MainWindow;

private:
    QString path(const char* Sub) const { return QDir(FRoot.path()).filePath(QString::fromLatin1(Sub)); }

    QTemporaryDir FRoot;
    QProcess FProcess;
    QString FError;
};
