#pragma once
// One run of a console program: the program is started at once, a worker thread reads its output with
// blocking reads and hands every chunk, as a delivery of its own, to the thread that created the runner
// (the user-interface thread). The worker reads on while that thread shows what came before, at most
// QueueDepth chunks ahead; waiting for each chunk to be shown would make a fast program wait for the
// window's every turn.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class QObject;
class TChildProcess;

// How console output reaches the output panel: the delivering runner (a TProcessThread), the text,
// and whether the program is still running (false with the last delivery of a run). A runner is given
// its handler when it is created and calls only that one.
using TOutputUpdateEvent = std::function<void(void* Sender, const QString& Text, bool Running)>;

class TProcessThread {
public:
    static constexpr int BufferSize = 4000;
    // Pieces read ahead of the panel at most (one delivery each).
    static constexpr size_t QueueDepth = 16;

    // Starts the program of CommandLine (split without a shell, see SplitCommandLine). On success the
    // echo of EchoText is delivered at once on the calling thread and the reader starts; on failure
    // nothing is delivered and StartError() says why. Deliveries reach the calling thread through its
    // event loop; none is made while OnOutputUpdate is empty.
    TProcessThread(const QString& CommandLine, const QString& EchoText, TOutputUpdateEvent OnOutputUpdate);
    // Tells the reader to stop and waits for it, serving its deliveries meanwhile, so the two never
    // wait for each other. A program still running is stopped first; programs it left behind outside
    // its process group do not keep us waiting.
    ~TProcessThread();
    TProcessThread(const TProcessThread&) = delete;
    TProcessThread& operator=(const TProcessThread&) = delete;

    bool Started() const { return FProcess != nullptr; }
    const QString& StartError() const { return FStartError; }
    // The output has ended and the final message is delivered or on its way; true as well for a
    // runner whose program never started.
    bool Ended() const { return !FProcess || FEnded; }
    bool Killed() const { return FKilled; }

    // Stops the program and its process group. The run then ends with "Konsolenanwendung abgebrochen."
    // at once, unless the program had already ended by itself: output not shown yet is dropped, and
    // the pipe is not read to its end (programs left behind outside the group that still write to it
    // find it closed).
    void Kill();
    // Writes Bytes, unchanged, to the program's standard input.
    void WriteInput(const QByteArray& Bytes);
    // Waits at most Milliseconds for the reader to finish, serving its deliveries meanwhile. True when
    // it has finished.
    bool WaitFor(int Milliseconds);

private:
    struct TDelivery {
        QString Text;
        bool Final = false;
    };

    void run();
    void echo(const QString& Text, bool Running);
    void deliver(QString Text, bool Final);
    void serve();
    bool serveUntil(std::optional<std::chrono::steady_clock::time_point> Deadline);

    TOutputUpdateEvent FOnOutputUpdate;
    std::unique_ptr<TChildProcess> FProcess;
    QString FStartError;
    std::unique_ptr<QObject> FContext; // lives in the creating thread; deliveries are queued to it
    std::thread FThread;
    std::atomic<bool> FTerminated{false}; // the reader was told to stop (or has stopped reading)
    std::atomic<bool> FStopRequested{false}; // the runner is being freed: what is shown now ends the run
    std::atomic<bool> FKilled{false};
    std::atomic<bool> FDropOutput{false}; // stopped by Kill: nothing more of the output is shown
    std::atomic<bool> FEnded{false};

    std::mutex FMutex; // guards the hand-over below
    std::condition_variable FChanged;
    std::deque<TDelivery> FQueue; // read, not shown yet
    bool FServing = false;
    bool FServeQueued = false; // a call of serve is on its way through the event loop
    bool FReaderDone = false;
};
