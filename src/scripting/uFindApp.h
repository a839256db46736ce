#pragma once
// Finding and driving other programs for scripts: start one, find its window, bring a window to the
// front, type a key combination into it, open a file with the desktop's default application. Every
// failure is silent: a window that is not found is 0, a program that does not start is not reported.

#include "platform/DesktopWindows.h"
#include "platform/Processes.h"

#include <QString>

// What the window search looks for: a window of ProcessId (0: of any process) whose title is Caption
// (empty: any title). Window receives the first match.
struct TFindAppInfo {
    quint32 ProcessId = 0;
    QString Caption;
    quint32 Window = 0;
};

// A visible top-level window of a running program whose executable is named like the file name of
// AFileName (folder ignored, letter case ignored) and whose title is exactly ACaption (any title
// when empty). With an empty AFileName, any program's window with that title. 0 when none.
quint32 FindApp(const QString& AFileName, const QString& ACaption);
// The same search over given processes and windows (topmost first).
quint32 FindAppIn(const QList<TProcessEntry>& Processes, const QList<TDesktopWindow>& Windows,
                  const QString& AFileName, const QString& ACaption);

// Makes the window the active window in front of the others.
void BringAppToFront(quint32 Handle);

// Brings the window to the front, waits 100 ms for it to take the keyboard, then types the key
// combination of the shortcut text (German notation, "Strg+S").
void InvokeKeystroke(quint32 Handle, const QString& Shortcut);

// Starts the program of a command line, split into program and arguments like a shell would but
// without one (nothing is expanded), and does not wait for it.
void RunApp(const QString& Command);

// Carries out Verb on FileName: "open", "edit" and the empty verb open it with the desktop's default
// application (the desktop knows no separate editor); other verbs do nothing.
void ShellExecute(const QString& Verb, const QString& FileName);
