#pragma once
// A program run as a child process and measured as the kernel saw it: wall time, processor time and
// peak memory. Plain C++ (no Qt), beside BenchReport.h.
//
// The peak memory the kernel reports for a child is at least that of the process that started it
// (the child begins as a copy of it), so the benchmark does not start its children itself: it starts
// itself once more, small, before it has done anything, and that process starts the child and reports
// back. A benchmark that uses RunChild therefore begins its main() with
//
//   if (int status; vxbench::ChildStarter(argc, argv, status)) return status;
//
//   const TChildRun vim = RunChild({"vim", "-es", "-u", "NONE", "-c", "w! out", "-c", "q", "in"});
//   if (vim.Status == 0) Print("%.3f s, %.0f MB\n", vim.Seconds, vim.PeakMb);

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vxbench {

struct TChildRun {
    double Seconds = 0;
    double CpuSeconds = 0; // user and system time
    double PeakMb = 0;     // peak resident size
    int Status = -1;       // exit status; -1 when it could not start or did not exit normally
};

namespace detail {
constexpr const char* starterArgument = "--vx-start-child";

// Starts Arguments (Arguments[0] looked up in PATH); fills the processor time, peak and status.
inline TChildRun spawnAndWait(char* const* Arguments, bool Quiet) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (Quiet)
        for (int fd = 0; fd <= 2; ++fd)
            posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
    TChildRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid;
    const int spawned = posix_spawnp(&pid, Arguments[0], &actions, nullptr, Arguments, environ);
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
} // namespace detail

// The small starting process: true when this process is one (Status is then its exit status).
// Arguments: the starter argument, "quiet" or "loud", a file descriptor for the report, the command.
inline bool ChildStarter(int argc, char** argv, int& Status) {
    if (argc < 5 || std::strcmp(argv[1], detail::starterArgument) != 0) return false;
    const TChildRun run = detail::spawnAndWait(argv + 4, std::strcmp(argv[2], "quiet") == 0);
    char report[128];
    const int n = std::snprintf(report, sizeof report, "%.6f %.6f %.3f %d\n", run.Seconds, run.CpuSeconds,
                                run.PeakMb, run.Status);
    Status = write(std::atoi(argv[3]), report, size_t(n)) == n ? 0 : 1;
    return true;
}

// Runs Arguments[0] (looked up in PATH) with the rest as its arguments, started by a small copy of
// this program, which also times it; its standard input, output and error go to /dev/null unless Quiet
// is false.
inline TChildRun RunChild(const std::vector<std::string>& Arguments, bool Quiet = true) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    std::vector<std::string> all = {"/proc/self/exe", detail::starterArgument, Quiet ? "quiet" : "loud",
                                    std::to_string(fds[1])};
    all.insert(all.end(), Arguments.begin(), Arguments.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const TChildRun starter = detail::spawnAndWait(argv.data(), false);
    TChildRun run;
    close(fds[1]);
    char report[128] = {};
    const ssize_t n = read(fds[0], report, sizeof report - 1);
    close(fds[0]);
    if (starter.Status != 0 || n <= 0 ||
        std::sscanf(report, "%lf %lf %lf %d", &run.Seconds, &run.CpuSeconds, &run.PeakMb, &run.Status) != 4)
        return TChildRun{};
    return run;
}

} // namespace vxbench
