#include "search/BackgroundWork.h"

#include "ui/Exceptions.h"

namespace {
// Text (in UTF-16 units) waiting for the window beyond which the work waits, and the most the window
// takes in one go: a few hundred lines of output a tick keep it responsive.
constexpr qsizetype waitingLimit = qsizetype(1) << 20;
constexpr qsizetype pieceLimit = qsizetype(64) << 10;
constexpr int tickMilliseconds = 25;
} // namespace

TBackgroundWork::TBackgroundWork(QObject* Parent) : QObject(Parent) {
    FTimer.setInterval(tickMilliseconds);
    connect(&FTimer, &QTimer::timeout, this, &TBackgroundWork::deliver);
}

TBackgroundWork::~TBackgroundWork() {
    FTimer.stop();
    Stop();
    if (FThread.joinable()) FThread.join();
}

void TBackgroundWork::Start(std::function<void()> Work, std::function<void()> Done) {
    if (Running()) {
        // The work before is given up: what it found so far is shown, its continuation is not run.
        Stop();
        FThread.join();
        FDone = nullptr;
        deliver();
    }
    {
        std::lock_guard lock(FMutex);
        FPending.clear();
        FReturned = false;
        FStopped = false;
    }
    FDone = std::move(Done);
    FThread = std::thread([this, Work = std::move(Work)] {
        try {
            Work();
        } catch (const std::exception& E) {
            Post(ExceptionMessage(E) + QLatin1Char('\n'));
        }
        std::lock_guard lock(FMutex);
        FReturned = true;
    });
    FTimer.start();
}

void TBackgroundWork::Stop() {
    {
        std::lock_guard lock(FMutex);
        if (FStopped) return;
        FStopped = true;
    }
    FRoom.notify_all();
    if (OnStop) OnStop();
}

bool TBackgroundWork::Stopped() const {
    std::lock_guard lock(FMutex);
    return FStopped;
}

void TBackgroundWork::Post(const QString& Text) {
    std::unique_lock lock(FMutex);
    FRoom.wait(lock, [this] { return FStopped || FPending.size() < waitingLimit; });
    FPending += Text;
}

void TBackgroundWork::deliver() {
    QString piece;
    bool finished;
    {
        std::lock_guard lock(FMutex);
        if (FPending.size() > pieceLimit) {
            // Whole lines where there are any.
            qsizetype end = FPending.lastIndexOf(QLatin1Char('\n'), pieceLimit);
            end = end < 0 ? pieceLimit : end + 1;
            piece = FPending.left(end);
            FPending.remove(0, end);
        } else {
            piece.swap(FPending);
        }
        finished = FReturned && FPending.isEmpty();
    }
    FRoom.notify_all();
    if (!piece.isEmpty()) emit Output(piece);
    if (!finished || !FThread.joinable()) return;
    FTimer.stop();
    FThread.join();
    const std::function<void()> done = std::move(FDone);
    FDone = nullptr;
    if (done) done();
}
