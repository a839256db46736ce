#pragma once
// A program run as a child process and measured as the kernel saw it: wall time, processor time and
// peak memory. Plain C++ (no Qt), beside BenchReport.h.
//
//   const TChildRun vim = RunChild({"vim", "-es", "-u", "NONE", "-c", "w! out", "-c", "q", "in"});
//   if (vim.Status == 0) Print("%.3f s, %.0f MB\n", vim.Seconds, vim.PeakMb);

#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace vxbench {

struct TChildRun {
    double Seconds = 0;
    double CpuSeconds = 0; // user and system time
    double PeakMb = 0;     // peak resident size
    int Status = -1;       // exit status; -1 when it could not start or did not exit normally
};

// Runs Arguments[0] (looked up in PATH) with the rest as its arguments; its standard input, output and
// error go to /dev/null unless Quiet is false.
inline TChildRun RunChild(const std::vector<std::string>& Arguments, bool Quiet = true) {
    std::vector<char*> argv;
    for (const std::string& a : Arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (Quiet)
        for (int fd = 0; fd <= 2; ++fd)
            posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
    TChildRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.CpuSeconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                     (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.PeakMb = usage.ru_maxrss / 1024.0;
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace vxbench
