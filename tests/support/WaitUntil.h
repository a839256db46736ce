#pragma once
// Waiting for a state with a ceiling: a test fails, not hangs, when the state never comes.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <functional>

// Polls Condition until it holds or TimeoutMs passed; events of the calling program keep flowing.
// Long enough by default for a loaded machine; it returns as soon as the state is there.
inline bool WaitUntil(const std::function<bool()>& Condition, int TimeoutMs = 30000) {
    QDeadlineTimer deadline(TimeoutMs);
    while (!Condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(30);
    }
    return true;
}
