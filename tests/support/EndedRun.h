#pragma once
// The identity of a run of a program that has ended: a child process that is gone and reaped. Recovery
// files named for it belong to nobody any more.

#include "platform/ProcessIdentity.h"

#include <sys/wait.h>
#include <unistd.h>

inline TProcessIdentity EndedRun() {
    int ends[2];
    if (pipe(ends) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(ends[1]); // the end of the pipe's writing side is the signal to go
        char c;
        [[maybe_unused]] const ssize_t n = read(ends[0], &c, 1);
        _exit(0);
    }
    const TProcessIdentity run = ProcessOf(pid);
    close(ends[1]);
    close(ends[0]);
    waitpid(pid, nullptr, 0);
    return run;
}
