#include "scripting/ScriptCalls.h"

#include "document/TextDocument.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

TScriptSettings& ScriptSettings() {
    static TScriptSettings settings;
    return settings;
}

// ---- TScriptStopWindow ----

TScriptStopWindow::TScriptStopWindow(QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("ScriptStopWindow"));
    setWindowTitle(QStringLiteral("Skript läuft"));
    // Only this window takes input while the script runs.
    setWindowModality(Qt::ApplicationModal);
    setMinimumWidth(320);
    auto* layout = new QVBoxLayout(this);
    MessageLabel = new QLabel(this);
    MessageLabel->setObjectName(QStringLiteral("MessageLabel"));
    layout->addWidget(MessageLabel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    CancelBtn = new QPushButton(QStringLiteral("Abbrechen"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setDefault(true);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    // Esc and the window's close button reject the dialog as the button does.
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TScriptStopWindow::SetScriptName(const QString& Name) {
    MessageLabel->setText(QStringLiteral("Skript läuft: %1").arg(Name));
}

// ---- TScriptCalls ----

TScriptCalls::TScriptCalls(vx::pascal::Engine& Engine, QWidget* Owner) : FEngine(Engine), FOwner(Owner) {
    FEngine.SetPollHandler([this] { poll(); }, 5);
    // A dialog of the script's (a message, an input line) waits for the user: that is no script that
    // hangs, so the stop window counts from when the waiting ended.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (FDepth > 0) FLastIdle = std::chrono::steady_clock::now();
        });
}

TScriptCalls::~TScriptCalls() {
    FEngine.SetPollHandler({});
    delete FWindow;
}

TScriptStopWindow* TScriptCalls::StopWindow() const {
    return FWindow && FWindow->isVisible() ? FWindow.data() : nullptr;
}

vx::pascal::RunResult TScriptCalls::Run(const QString& Name, TTextDocument& Document,
                                        const std::function<vx::pascal::RunResult()>& Call) {
    if (FDepth > 0) return Call();
    FDepth = 1;
    FName = Name;
    FStopped = false;
    FStart = FLastIdle = std::chrono::steady_clock::now();
    emit CallStarting();
    bool changed = false;
    const auto noteChange = [&changed] { changed = true; };
    QObject guard; // ends the three connections with the call
    connect(&Document, &TTextDocument::Changed, &guard, noteChange);
    connect(&Document, &TTextDocument::BulkChanged, &guard, noteChange);
    connect(&Document, &TTextDocument::Loaded, &guard, noteChange);
    const auto end = [&] {
        Document.EndUndoGroup();
        if (FWindow) FWindow->hide();
        FDepth = 0;
        emit CallEnded();
    };
    Document.BeginUndoGroup();
    vx::pascal::RunResult result;
    try {
        result = Call();
    } catch (...) {
        end();
        throw;
    }
    end();
    // Stopped by the user: what the call did to the text goes again.
    if (result.aborted && FStopped && changed) Document.Undo();
    return result;
}

void TScriptCalls::showStopWindow() {
    if (!FWindow) {
        // Over the main window once it is shown; at start-up (the main block) on its own.
        QWidget* parent = FOwner && FOwner->isVisible() ? FOwner.data() : nullptr;
        FWindow = new TScriptStopWindow(parent);
        connect(FWindow, &QDialog::rejected, this, [this] {
            if (FDepth == 0) return;
            FStopped = true;
            FEngine.Interrupt();
        });
    } else if (FOwner && FOwner->isVisible() && FWindow->parentWidget() != FOwner) {
        FWindow->setParent(FOwner, FWindow->windowFlags());
    }
    FWindow->SetScriptName(FName);
    FWindow->show();
    FWindow->raise();
    FWindow->activateWindow();
    emit StopWindowShown(FWindow);
}

void TScriptCalls::poll() {
    if (FDepth == 0) return;
    if (!FWindow || !FWindow->isVisible()) {
        const auto since = std::max(FStart, FLastIdle);
        if (std::chrono::steady_clock::now() - since <
            std::chrono::milliseconds(ScriptSettings().StopWindowDelayMs))
            return;
        showStopWindow();
    }
    // The windows paint, the stop window takes its keys and clicks; every other window is blocked.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
