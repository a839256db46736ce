// POSIX implementation: posix_spawnp with three pipes (input, output, and one that wakes the reader),
// the child leading a process group of its own.

#include "platform/ChildProcess.h"

#include "common/SystemErrors.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

void closeFd(int& Fd) {
    if (Fd >= 0) ::close(Fd);
    Fd = -1;
}

// A close-on-exec pipe whose ends lie above the three standard descriptors, so that the child's
// dup2 onto 0, 1 and 2 always produces a fresh descriptor without close-on-exec.
bool makePipe(int (&Fds)[2]) {
    if (::pipe2(Fds, O_CLOEXEC) != 0) return false;
    for (int& fd : Fds) {
        if (fd > 2) continue;
        const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
        ::close(fd);
        fd = moved;
    }
    if (Fds[0] < 0 || Fds[1] < 0) {
        closeFd(Fds[0]);
        closeFd(Fds[1]);
        return false;
    }
    return true;
}

// write() that turns a broken pipe into EPIPE only: SIGPIPE would end this whole program otherwise.
ssize_t writeWithoutSigpipe(int Fd, const char* Data, size_t Size) {
    sigset_t pipeSet, oldMask, pending;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    sigpending(&pending);
    const bool wasPending = sigismember(&pending, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSet, &oldMask);
    const ssize_t written = ::write(Fd, Data, Size);
    const int error = errno;
    if (written < 0 && error == EPIPE && !wasPending) {
        const timespec noWait{};
        while (sigtimedwait(&pipeSet, nullptr, &noWait) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    errno = error;
    return written;
}

QString startErrorText(int Error) {
    switch (Error) {
    case ENOENT:
        return QStringLiteral("Das Programm wurde nicht gefunden.");
    case EACCES:
    case EPERM:
        return QStringLiteral("Das Programm darf nicht ausgeführt werden.");
    case ENOEXEC:
        return QStringLiteral("Die Datei ist kein ausführbares Programm.");
    default:
        return SystemErrorText(Error);
    }
}

class TPosixChildProcess final : public TChildProcess {
public:
    TPosixChildProcess(pid_t Pid, int InWrite, int OutRead, const int (&Wake)[2])
        : FPid(Pid), FInWrite(InWrite), FOutRead(OutRead), FWakeRead(Wake[0]), FWakeWrite(Wake[1]) {}

    ~TPosixChildProcess() override {
        CloseInput();
        closeFd(FOutRead);
        closeFd(FWakeRead);
        closeFd(FWakeWrite);
        // Never leave a zombie behind: a child nobody waited for is stopped and reaped here.
        std::lock_guard lock(FMutex);
        if (!FReaped) {
            killGroup();
            int status = 0;
            while (::waitpid(FPid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }

    qint64 ReadOutput(char* Buffer, qint64 Size) override {
        while (FOutRead >= 0) {
            pollfd fds[2] = {{FOutRead, POLLIN, 0}, {FWakeRead, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                closeFd(FOutRead);
                return -1;
            }
            if (fds[1].revents != 0) break;
            if (fds[0].revents == 0) continue;
            const ssize_t n = ::read(FOutRead, Buffer, size_t(Size));
            if (n > 0) return n;
            if (n < 0 && errno == EINTR) continue;
            closeFd(FOutRead);
            return n < 0 ? -1 : 0;
        }
        closeFd(FOutRead);
        return 0;
    }

    void CancelRead() override {
        // The wake pipe stays readable from now on, so every later poll returns at once as well.
        const char wake = 1;
        if (FWakeWrite >= 0) {
            [[maybe_unused]] const ssize_t written = ::write(FWakeWrite, &wake, 1);
        }
    }

    void WriteInput(const QByteArray& Bytes) override {
        if (FInWrite < 0 || Bytes.isEmpty()) return;
        FPendingInput += Bytes;
        flushInput();
    }

    void CloseInput() override {
        if (FInputNotifier) {
            // May run inside the notifier's own signal: it goes once that has returned.
            FInputNotifier->setEnabled(false);
            FInputNotifier->disconnect();
            FInputNotifier->deleteLater();
            FInputNotifier = nullptr;
        }
        FPendingInput.clear();
        closeFd(FInWrite);
    }

    bool Kill() override {
        std::lock_guard lock(FMutex);
        // Once reaped, the process id may belong to someone else: never signal it again.
        if (FReaped) return false;
        siginfo_t info{};
        const bool running =
            ::waitid(P_PID, id_t(FPid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
        const bool signalled = killGroup();
        return running && signalled;
    }

    quint32 WaitForExitCode() override {
        // Wait without reaping, so that Kill can still signal the group meanwhile; reap under the lock.
        siginfo_t info{};
        while (::waitid(P_PID, id_t(FPid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
        }
        std::lock_guard lock(FMutex);
        if (!FReaped) {
            int status = 0;
            pid_t r;
            while ((r = ::waitpid(FPid, &status, 0)) < 0 && errno == EINTR) {
            }
            FReaped = true;
            if (r == FPid)
                FExitCode =
                    WIFSIGNALED(status) ? quint32(128 + WTERMSIG(status)) : quint32(WEXITSTATUS(status));
        }
        return FExitCode;
    }

private:
    bool killGroup() {
        // The child leads its own group; should it have left the group, it is signalled alone.
        return ::kill(-FPid, SIGKILL) == 0 || ::kill(FPid, SIGKILL) == 0;
    }

    void flushInput() {
        while (!FPendingInput.isEmpty() && FInWrite >= 0) {
            const ssize_t n =
                writeWithoutSigpipe(FInWrite, FPendingInput.constData(), size_t(FPendingInput.size()));
            if (n > 0) {
                FPendingInput.remove(0, n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // The program reads slower than the user sends: go on when the pipe has room again.
                if (!FInputNotifier) {
                    FInputNotifier = new QSocketNotifier(FInWrite, QSocketNotifier::Write);
                    QObject::connect(FInputNotifier, &QSocketNotifier::activated, [this] { flushInput(); });
                }
                FInputNotifier->setEnabled(true);
                return;
            } else {
                CloseInput(); // the program closed its input or has ended
                return;
            }
        }
        if (FInputNotifier) FInputNotifier->setEnabled(false);
    }

    const pid_t FPid;
    int FInWrite;
    int FOutRead;
    int FWakeRead;
    int FWakeWrite;
    std::mutex FMutex; // guards FReaped and FExitCode against Kill from another thread
    bool FReaped = false;
    quint32 FExitCode = 0;
    QByteArray FPendingInput;
    QSocketNotifier* FInputNotifier = nullptr;
};

} // namespace

std::unique_ptr<TChildProcess> StartChildProcess(const QStringList& Arguments, QString* ErrorText) {
    auto fail = [&](int Error) -> std::unique_ptr<TChildProcess> {
        if (ErrorText)
            *ErrorText =
                Error == 0 ? QStringLiteral("Es wurde kein Programm angegeben.") : startErrorText(Error);
        return nullptr;
    };
    if (Arguments.isEmpty() || Arguments.first().isEmpty()) return fail(0);

    int in[2] = {-1, -1}, out[2] = {-1, -1}, wake[2] = {-1, -1};
    auto closeAll = [&] {
        for (int* fds : {in, out, wake}) {
            closeFd(fds[0]);
            closeFd(fds[1]);
        }
    };
    if (!makePipe(in) || !makePipe(out) || !makePipe(wake)) {
        const int error = errno;
        closeAll();
        return fail(error);
    }

    std::vector<QByteArray> encoded;
    encoded.reserve(size_t(Arguments.size()));
    for (const QString& a : Arguments)
        encoded.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& a : encoded)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Descriptors that other code opened without close-on-exec stay with us, not with the child.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t noSignals, allSignals;
    sigemptyset(&noSignals);
    sigfillset(&allSignals);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    posix_spawnattr_setsigdefault(&attributes, &allSignals);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    const int error = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        closeAll();
        return fail(error);
    }
    // From here on only the child holds the output's writing end, so the pipe ends when it and all
    // it started have gone; the input's reading end is the child's alone as well.
    closeFd(in[0]);
    closeFd(out[1]);
    ::fcntl(in[1], F_SETFL, ::fcntl(in[1], F_GETFL) | O_NONBLOCK);
    return std::make_unique<TPosixChildProcess>(pid, in[1], out[0], wake);
}
