#pragma once
// Script calls that can always be stopped. A call of the user script (its main block, or a procedure
// run by a menu entry, a shortcut or a trigger character) runs on the user-interface thread; when it
// takes longer than a moment, a small window "Skript läuft: <name>" with "Abbrechen" (also Esc) comes
// up and keeps the program alive while the script runs on: the engine calls back every few
// milliseconds, and only that window takes input meanwhile, so the document cannot change under the
// script. "Abbrechen" stops the script through the engine ("Skript abgebrochen."), and what the call
// changed in the text is undone as one step: the text is exactly as before the call.

#include "pascal/Engine.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>

class QLabel;
class QPushButton;
class TTextDocument;

// Settings of the script host, kept in one place; the values are the program's defaults.
struct TScriptSettings {
    // Script data (strings, dynamic arrays) a call may hold at once, in bytes.
    quint64 MemoryLimit = vx::pascal::Engine::kDefaultMemoryLimit;
    // How long a call runs before its stop window comes up.
    int StopWindowDelayMs = 500;
};
// The one instance the host reads.
TScriptSettings& ScriptSettings();

// The stop window: "Skript läuft: <name>" and "Abbrechen"; Esc and closing it cancel too.
class TScriptStopWindow : public QDialog {
    Q_OBJECT
public:
    explicit TScriptStopWindow(QWidget* Parent);
    void SetScriptName(const QString& Name);
    QLabel* MessageLabel;
    QPushButton* CancelBtn;
};

class TScriptCalls : public QObject {
    Q_OBJECT
public:
    // Engine: the user script's (its poll handler becomes this object's). Owner: the main window, over
    // which the stop window stands once it is shown.
    TScriptCalls(vx::pascal::Engine& Engine, QWidget* Owner);
    ~TScriptCalls() override;
    TScriptCalls(const TScriptCalls&) = delete;
    TScriptCalls& operator=(const TScriptCalls&) = delete;

    // Runs Call (the engine's RunMain or Call) as the call Name on Document: everything it changes in
    // the text is one undo step, taken back when the user stops the call. A call made while another
    // runs (a host routine calling back into the script) belongs to the outer one.
    vx::pascal::RunResult Run(const QString& Name, TTextDocument& Document,
                              const std::function<vx::pascal::RunResult()>& Call);
    bool Running() const { return FDepth > 0; }
    // The stop window while it is shown; nullptr otherwise.
    TScriptStopWindow* StopWindow() const;

signals:
    // Around every outermost call: the recovery journal keeps the text from before it.
    void CallStarting();
    void CallEnded();
    // The stop window came up (for tests and measurements).
    void StopWindowShown(TScriptStopWindow* Window);

private:
    void poll();
    void showStopWindow();

    vx::pascal::Engine& FEngine;
    QPointer<QWidget> FOwner;
    QPointer<TScriptStopWindow> FWindow;
    QString FName;
    int FDepth = 0;
    bool FStopped = false;
    // When the call began, and when the program last waited for input during it (a dialog of the
    // script's): the stop window counts from the later of the two.
    std::chrono::steady_clock::time_point FStart;
    std::chrono::steady_clock::time_point FLastIdle;
};
