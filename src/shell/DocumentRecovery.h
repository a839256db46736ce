#pragma once
// The window's protection of unsaved work: the recovery journal of its document, held while a script
// call runs; the offer of the recoveries of runs that ended when a document is opened; and the end of
// the program on SIGTERM, SIGHUP or SIGINT with the journal written first.

#include <QObject>
#include <functional>
#include <memory>

class TIO;
class TTextView;
class TScriptCalls;
class TRecoveryJournal;
class TRecoveryOffers;
class TTerminationSignals;

class TDocumentRecovery : public QObject {
    Q_OBJECT
public:
    // IO: the document manager of the window's document; View: its view (for the caret); Calls: the
    // script's calls; StopConsole ends a running console program when the program ends on a signal.
    TDocumentRecovery(TIO& IO, TTextView& View, TScriptCalls& Calls, std::function<void()> StopConsole);
    // The journal goes with its file: a clean end.
    ~TDocumentRecovery() override;

    TRecoveryJournal* Journal() const { return FJournal.get(); }
    TRecoveryOffers* Offers() const { return FOffers.get(); }

    // The window closes after the user was asked: what is unsaved now was given up.
    void CleanExit();

private:
    void terminate(int Signal);

    TIO& FIO;
    std::function<void()> FStopConsole;
    std::unique_ptr<TRecoveryJournal> FJournal;
    std::unique_ptr<TRecoveryOffers> FOffers;
    std::unique_ptr<TTerminationSignals> FSignals;
    bool FFailureTold = false;
};
