#pragma once
// Waiting for something the program does in its own time (another thread, another process, the X
// server), with a ceiling, so that a test fails instead of hanging when the program misbehaves.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <functional>

// Long enough for a loaded machine; every wait polls and returns as soon as the state is there.
constexpr int vxE2ETimeout = 30000;

// Polls Condition until it holds or TimeoutMs passed; events of the calling program keep flowing.
inline bool WaitUntil(const std::function<bool()>& Condition, int TimeoutMs = vxE2ETimeout) {
    QDeadlineTimer deadline(TimeoutMs);
    while (!Condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(30);
    }
    return true;
}
