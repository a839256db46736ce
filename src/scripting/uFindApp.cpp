#include "scripting/uFindApp.h"

#include "common/ShortcutText.h"
#include "common/std/FileNames.h"
#include "common/std/StrUtils.h"
#include "console/CommandLine.h"
#include "platform/ShellOpen.h"

#include <QThread>

namespace {

// The first visible window that matches Info, as the window enumeration meets them.
void enumerateWindows(const QList<TDesktopWindow>& Windows, TFindAppInfo& Info) {
    for (const TDesktopWindow& window : Windows) {
        const quint32 pid = Info.ProcessId != 0 ? window.ProcessId : 0;
        if (pid == Info.ProcessId && (Info.Caption.isEmpty() || window.Title == Info.Caption)) {
            Info.Window = window.Id;
            return;
        }
    }
}

// The executable's name: the part after the folder.
QString appName(const QString& FileName) {
    return QString::fromStdU16String(vx::ExtractFileName(FileName.toStdU16String()));
}

QString lowerCase(const QString& S) {
    return QString::fromStdU16String(vx::AnsiLowerCase(S.toStdU16String()));
}

} // namespace

quint32 FindAppIn(const QList<TProcessEntry>& Processes, const QList<TDesktopWindow>& Windows,
                  const QString& AFileName, const QString& ACaption) {
    const QString name = appName(AFileName);
    TFindAppInfo info;
    info.Caption = ACaption;
    if (name.isEmpty()) {
        enumerateWindows(Windows, info);
        return info.Window;
    }
    const QString wanted = lowerCase(name);
    // Every process of that name is asked; a later one that has a matching window wins.
    quint32 found = 0;
    for (const TProcessEntry& process : Processes) {
        if (lowerCase(process.ExeName) != wanted) continue;
        info.ProcessId = process.ProcessId;
        info.Window = 0;
        enumerateWindows(Windows, info);
        if (info.Window != 0) found = info.Window;
    }
    return found;
}

quint32 FindApp(const QString& AFileName, const QString& ACaption) {
    // The process list is only needed when there is a name to look for.
    const bool byName = !appName(AFileName).isEmpty();
    return FindAppIn(byName ? RunningProcesses() : QList<TProcessEntry>(), VisibleTopLevelWindows(),
                     AFileName, ACaption);
}

void BringAppToFront(quint32 Handle) {
    ActivateDesktopWindow(Handle);
}

void InvokeKeystroke(quint32 Handle, const QString& Shortcut) {
    const TShortCut keys = TextToShortCut(Shortcut);
    ActivateDesktopWindow(Handle);
    // The window needs a moment to take the keyboard focus (the window manager answers asynchronously).
    QThread::msleep(100);
    if (keys != 0) TypeKeyCombination(keys);
}

void RunApp(const QString& Command) {
    StartDetachedProgram(SplitCommandLine(Command));
}

void ShellExecute(const QString& Verb, const QString& FileName) {
    const QString verb = Verb.toLower();
    if (verb.isEmpty() || verb == QLatin1String("open") || verb == QLatin1String("edit"))
        OpenWithDefaultApplication(FileName);
}
