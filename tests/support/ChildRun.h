#pragma once
// Runs a piece of a test in a child process, for what must not touch the test process itself: a
// limit on file sizes (a full disk), another user (a file this one may not read). The child's answer
// comes back through a pipe.

#include <QByteArray>
#include <csignal>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

struct TChildLimits {
    // Files may not grow beyond this many bytes (0: no limit). SIGXFSZ is ignored, as a careful
    // program has it, so the system answers with a short write and then EFBIG.
    rlim_t FileSize = 0;
    // The child runs as "nobody".
    bool AsNobody = false;
};

// Body's answer, or "<Kind abgebrochen>" when the child did not end normally, "<kein Limit>" or
// "<kein Wechsel zu nobody>" when the limits could not be set.
inline QByteArray RunInChild(const TChildLimits& Limits, const std::function<QByteArray()>& Body) {
    int fds[2];
    if (::pipe(fds) != 0) return "<keine Pipe>";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        QByteArray answer;
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{Limits.FileSize, Limits.FileSize};
        const passwd* nobody = ::getpwnam("nobody");
        if (Limits.FileSize && ::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            answer = "<kein Limit>";
        else if (Limits.AsNobody && (!nobody || ::setgroups(0, nullptr) != 0 ||
                                     ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0))
            answer = "<kein Wechsel zu nobody>";
        else
            answer = Body();
        for (qsizetype done = 0; done < answer.size();) {
            const ssize_t n = ::write(fds[1], answer.constData() + done, size_t(answer.size() - done));
            if (n <= 0) break;
            done += n;
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray answer;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status)) return "<Kind abgebrochen>";
    return answer;
}
