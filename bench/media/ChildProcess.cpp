#include "ChildProcess.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace zorvel::bench {

namespace {

// Forks; the child points its output at `output` and its errors at `errors`
// (-1: leaves them), then runs argv.
pid_t Start(const std::vector<std::string>& argv, int output, int errors) {
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        if (output >= 0) {
            dup2(output, STDOUT_FILENO);
        }
        if (errors >= 0) {
            dup2(errors, STDERR_FILENO);
        }
        execvp(args[0], args.data());
        _exit(127);
    }
    return child;
}

}  // namespace

pid_t Spawn(const std::vector<std::string>& argv, bool keepOutput) {
    if (keepOutput) {
        return Start(argv, -1, -1);
    }
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t child = Start(argv, null, null);
    close(null);
    return child;
}

pid_t SpawnReading(const std::vector<std::string>& argv, int& output) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        throw std::runtime_error("no pipe");
    }
    const pid_t child = Start(argv, fds[1], -1);
    close(fds[1]);
    output = fds[0];
    return child;
}

ChildUsage WaitFor(pid_t child) {
    int status = 0;
    rusage usage{};
    ChildUsage result;
    if (wait4(child, &status, 0, &usage) != child) {
        return result;
    }
    result.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    result.peakRssMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    result.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
}

std::string SelfPath() {
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

}  // namespace zorvel::bench
