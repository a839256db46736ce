// POSIX implementation: the self-pipe hand-over.

#include "platform/TerminationSignals.h"

#include <QList>
#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr int handled[] = {SIGTERM, SIGHUP, SIGINT};
// The time the main loop has to keep the unsaved work before SIGALRM ends the program.
constexpr unsigned graceSeconds = 5;

int pipeEnds[2] = {-1, -1};
volatile sig_atomic_t pending = 0;

void onSignal(int Signal) {
    const int saved = errno;
    if (pending) {
        // Asked twice: the user (or the system) means it.
        signal(Signal, SIG_DFL);
        raise(Signal);
    }
    pending = Signal;
    const unsigned char byte = static_cast<unsigned char>(Signal);
    [[maybe_unused]] const ssize_t n = write(pipeEnds[1], &byte, 1);
    // A main loop that is stuck cannot answer: the default action of SIGALRM ends the program then.
    alarm(graceSeconds);
    errno = saved;
}
} // namespace

namespace {
QList<TTerminationSignals*> listeners;
QSocketNotifier* notifier = nullptr;
} // namespace

TTerminationSignals::TTerminationSignals(QObject* Parent) : QObject(Parent) {
    listeners << this;
    if (listeners.size() > 1) return;
    if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return; // the default handling stays
    pending = 0;
    notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, &TTerminationSignals::readPipe);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int s : handled)
        sigaddset(&action.sa_mask, s);
    action.sa_flags = SA_RESTART;
    for (int s : handled)
        sigaction(s, &action, nullptr);
}

TTerminationSignals::~TTerminationSignals() {
    listeners.removeOne(this);
    if (!listeners.isEmpty()) return;
    for (int s : handled)
        signal(s, SIG_DFL);
    delete notifier;
    notifier = nullptr;
    for (int& fd : pipeEnds) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

void TTerminationSignals::readPipe() {
    unsigned char byte = 0;
    while (pipeEnds[0] >= 0 && read(pipeEnds[0], &byte, 1) == 1) {
        // The main loop answers: the work is kept now, however long writing takes.
        alarm(0);
        // A listener may go while another one answers.
        QList<QPointer<TTerminationSignals>> now;
        for (TTerminationSignals* listener : listeners)
            now << listener;
        for (const QPointer<TTerminationSignals>& listener : now)
            if (listener) emit listener->Requested(int(byte));
    }
}

void TTerminationSignals::EndBy(int Signal) {
    signal(Signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, Signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(Signal);
    std::_Exit(128 + Signal); // a signal that does not end the process by default
}
