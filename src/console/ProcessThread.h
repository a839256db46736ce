#pragma once
// One run of a console program: the program is started at once, a worker thread reads its output with
// blocking reads and hands every chunk to the thread that created the runner (the user-interface
// thread), waiting until that thread has shown it.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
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
    // unless the program had already ended by itself.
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
    std::atomic<bool> FKilled{false};
    std::atomic<bool> FEnded{false};

    std::mutex FMutex; // guards the hand-over below
    std::condition_variable FChanged;
    std::optional<TDelivery> FPending;
    bool FServing = false;
    bool FReaderDone = false;
};
