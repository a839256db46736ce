#pragma once
// SIGTERM (what a logout or shutdown sends), SIGHUP and SIGINT no longer end the program on the spot:
// the handler only notes the signal (async-signal-safe: a byte into a pipe), and Requested tells the
// main loop, which keeps the unsaved work and then ends the program with EndBy. A second signal, or a
// main loop that does not answer within a few seconds, ends it at once as before.

#include <QObject>

class TTerminationSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers while at least one object lives (every object hears of every signal);
    // after the last one the default handling is back.
    explicit TTerminationSignals(QObject* Parent = nullptr);
    ~TTerminationSignals() override;
    TTerminationSignals(const TTerminationSignals&) = delete;
    TTerminationSignals& operator=(const TTerminationSignals&) = delete;

    // Ends the process as Signal does by default (the parent sees the signal).
    [[noreturn]] static void EndBy(int Signal);

signals:
    // On the main thread, once per signal noted.
    void Requested(int Signal);

private:
    static void readPipe();
};
