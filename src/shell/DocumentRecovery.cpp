#include "shell/DocumentRecovery.h"

#include "document/RecoveryJournal.h"
#include "document/TextView.h"
#include "io/Recovery.h"
#include "io/uIO.h"
#include "platform/StateFolder.h"
#include "platform/TerminationSignals.h"
#include "scripting/ScriptCalls.h"
#include "ui/Prompts.h"

TDocumentRecovery::TDocumentRecovery(TIO& IO, TTextView& View, TScriptCalls& Calls,
                                     std::function<void()> StopConsole)
    : FIO(IO), FStopConsole(std::move(StopConsole)) {
    QString error;
    const QString folder = RecoveryFolder(&error);
    FJournal = std::make_unique<TRecoveryJournal>(IO.Document(), IO.File(), &View, folder, WriteRecoveryFile);
    FOffers = std::make_unique<TRecoveryOffers>(folder, *FJournal);
    IO.SetRecovery(FOffers.get(), &View);
    // Writing the journal fails (a full disk, say): the user hears of it once.
    const auto tell = [this](const QString& Message) {
        if (FFailureTold) return;
        FFailureTold = true;
        Prompts().MessageDlg(QStringLiteral("Ungesicherte Änderungen können nicht zur Wiederherstellung "
                                            "aufbewahrt werden.\r\n\r\n") +
                                 Message,
                             mtWarning, mbOK);
    };
    if (folder.isEmpty()) tell(error);
    connect(FJournal.get(), &TRecoveryJournal::Failed, this, tell);
    // A kill during a script call leaves the text from before the call.
    connect(&Calls, &TScriptCalls::CallStarting, this, [this] { FJournal->Hold(); });
    connect(&Calls, &TScriptCalls::CallEnded, this, [this] { FJournal->Release(); });
    FSignals = std::make_unique<TTerminationSignals>();
    connect(FSignals.get(), &TTerminationSignals::Requested, this, &TDocumentRecovery::terminate);
}

TDocumentRecovery::~TDocumentRecovery() {
    FIO.SetRecovery(nullptr, nullptr);
    FSignals.reset();
    FOffers.reset();
    FJournal.reset();
}

void TDocumentRecovery::CleanExit() {
    FJournal->Discard();
}

// A logout, a shutdown or the user at a terminal ends the program: the unsaved text is kept first,
// then the program ends as the signal would have ended it, without any question.
void TDocumentRecovery::terminate(int Signal) {
    if (FStopConsole) FStopConsole();
    FJournal->WriteNow();
    TTerminationSignals::EndBy(Signal);
}
