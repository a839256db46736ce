#pragma once
// Work that runs on a thread of its own while the window stays responsive: the searches in files.
// What the work reports for the output panel waits in a queue that the user-interface thread empties
// a piece at a time, so a search with a million hits neither floods the event queue nor stalls the
// window; while too much is waiting, the work waits for the window. Stop ends the work soon; the
// owner's end stops it and waits for it.

#include <QObject>
#include <QString>
#include <QTimer>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class TBackgroundWork : public QObject {
    Q_OBJECT
public:
    explicit TBackgroundWork(QObject* Parent = nullptr);
    ~TBackgroundWork() override;

    // Runs Work on its own thread. When Work has returned and all it posted was handed on through
    // Output, Done runs on the user-interface thread; Running() is true until then. Only one work at a
    // time: Start stops the one before, waits for it and drops its Done. An exception that escapes
    // Work is posted as its message.
    void Start(std::function<void()> Work, std::function<void()> Done);
    bool Running() const { return FThread.joinable(); }
    // Asks the work to end: OnStop is called (on this thread) and Stopped() turns true. The work's
    // output that is still waiting is handed on all the same.
    void Stop();
    bool Stopped() const;
    std::function<void()> OnStop;

    // From the work's thread: text for the output panel. Waits while much is waiting to be shown,
    // unless the work was stopped.
    void Post(const QString& Text);

signals:
    // Text the work posted, on the user-interface thread, a piece at a time.
    void Output(const QString& Text);

private:
    void deliver();

    std::thread FThread;
    mutable std::mutex FMutex;
    std::condition_variable FRoom;
    QString FPending;
    bool FReturned = false;
    bool FStopped = false;
    std::function<void()> FDone;
    QTimer FTimer;
};
