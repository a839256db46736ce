#include "console/ProcessThread.h"

#include "console/CommandLine.h"
#include "platform/ChildProcess.h"
#include "ui/Exceptions.h"

#include <QObject>
#include <QStringDecoder>

namespace {
// Output is decoded in the locale's encoding with one decoder per run, so a character whose bytes
// arrive in two reads comes out whole.
class TOutputDecoder : public QStringDecoder {
public:
    TOutputDecoder() : QStringDecoder(QStringConverter::System) {}
    // Bytes of an unfinished character are held back until the next chunk.
    bool HoldsIncompleteCharacter() const { return state.remainingChars != 0; }
};

QString echoText(const QString& Text) {
    return QLatin1String("\r\n>>> ") + Text + QLatin1String("\r\n");
}
} // namespace

TProcessThread::TProcessThread(const QString& CommandLine, const QString& EchoText,
                               TOutputUpdateEvent OnOutputUpdate)
    : FOnOutputUpdate(std::move(OnOutputUpdate)), FContext(std::make_unique<QObject>()) {
    FProcess = StartChildProcess(SplitCommandLine(CommandLine), &FStartError);
    if (!FProcess) return;
    echo(echoText(EchoText), true);
    FThread = std::thread([this] { run(); });
}

TProcessThread::~TProcessThread() {
    if (FThread.joinable()) {
        if (!FEnded) Kill();
        FStopRequested = true;
        FTerminated = true;
        FProcess->CancelRead();
        serveUntil(std::nullopt);
        FThread.join();
    }
}

void TProcessThread::Kill() {
    if (!FProcess) return;
    // Once stopped, stays stopped: a second Kill after the program has gone must not clear the flag
    // that the reader may be about to read.
    if (FKilled) {
        FProcess->Kill();
        return;
    }
    // Set before the signal, so the reader always sees it once the pipe ends because of it.
    FKilled = true;
    if (!FProcess->Kill()) {
        FKilled = false;
        return;
    }
    // What a flood of output still has queued would only delay the end the user asked for.
    FDropOutput = true;
    {
        std::lock_guard lock(FMutex);
        std::erase_if(FQueue, [](const TDelivery& D) { return !D.Final; });
    }
    FChanged.notify_all();
    FProcess->CancelRead();
}

void TProcessThread::WriteInput(const QByteArray& Bytes) {
    if (FProcess && !FEnded) FProcess->WriteInput(Bytes);
}

bool TProcessThread::WaitFor(int Milliseconds) {
    if (!FThread.joinable()) return true;
    return serveUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(Milliseconds));
}

void TProcessThread::run() {
    TOutputDecoder decoder;
    char buffer[BufferSize];
    while (!FTerminated) {
        // Blocks until output arrives; no polling, no sleeping.
        const qint64 bytesRead = FProcess->ReadOutput(buffer, BufferSize);
        if (bytesRead <= 0) break;
        if (FOnOutputUpdate && !FDropOutput)
            deliver(decoder.decode(QByteArrayView(buffer, bytesRead)), false);
    }
    FTerminated = true;
    const quint32 exitCode = FProcess->WaitForExitCode();
    QString final;
    // A character cut off by the end of the output is shown as such rather than dropped.
    if (decoder.HoldsIncompleteCharacter() && !FDropOutput) final += QChar(QChar::ReplacementCharacter);
    if (FKilled)
        final += echoText(QStringLiteral("Konsolenanwendung abgebrochen."));
    else
        final += echoText(QStringLiteral("Konsolenanwendung beendet mit ExitCode %1.").arg(exitCode));
    FEnded = true;
    deliver(final, true);
    std::lock_guard lock(FMutex);
    FReaderDone = true;
    FChanged.notify_all();
}

void TProcessThread::echo(const QString& Text, bool Running) {
    if (FOnOutputUpdate) RunGuarded([&] { FOnOutputUpdate(this, Text, Running); });
}

// Reader side of the hand-over: queue the text for the user-interface thread and ask it to show what
// is queued. The reader goes on reading meanwhile, each piece into a delivery of its own, until the
// queue is full; the final piece is waited for until everything has been shown.
void TProcessThread::deliver(QString Text, bool Final) {
    std::unique_lock lock(FMutex);
    if (!Final) FChanged.wait(lock, [this] { return FQueue.size() < QueueDepth; });
    FQueue.push_back(TDelivery{std::move(Text), Final});
    const bool post = !FServeQueued;
    FServeQueued = true;
    lock.unlock();
    FChanged.notify_all(); // a user-interface thread waiting in WaitFor or the destructor serves it
    if (post)
        QMetaObject::invokeMethod(
            FContext.get(), [this] { serve(); }, Qt::QueuedConnection);
    if (Final) {
        lock.lock();
        FChanged.wait(lock, [this] { return FQueue.empty() && !FServing; });
    }
}

// User-interface side: show the queued pieces, each as a delivery of its own, for a few milliseconds
// at most before the window gets its turn again.
void TProcessThread::serve() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(8);
    for (;;) {
        TDelivery delivery;
        {
            std::lock_guard lock(FMutex);
            if (FServing) return;
            if (FQueue.empty()) {
                FServeQueued = false;
                return;
            }
            FServing = true;
            delivery = std::move(FQueue.front());
            FQueue.pop_front();
        }
        FChanged.notify_all(); // room for the reader
        if (delivery.Final) FProcess->CloseInput();
        if (delivery.Final || !FDropOutput) echo(delivery.Text, !delivery.Final && !FStopRequested);
        {
            std::lock_guard lock(FMutex);
            FServing = false;
        }
        FChanged.notify_all();
        if (std::chrono::steady_clock::now() >= until) {
            QMetaObject::invokeMethod(
                FContext.get(), [this] { serve(); }, Qt::QueuedConnection);
            return;
        }
    }
}

bool TProcessThread::serveUntil(std::optional<std::chrono::steady_clock::time_point> Deadline) {
    std::unique_lock lock(FMutex);
    for (;;) {
        if (!FQueue.empty() && !FServing) {
            lock.unlock();
            serve();
            lock.lock();
            continue;
        }
        if (FReaderDone) return true;
        if (!Deadline)
            FChanged.wait(lock);
        else if (FChanged.wait_until(lock, *Deadline) == std::cv_status::timeout)
            return FReaderDone;
    }
}
