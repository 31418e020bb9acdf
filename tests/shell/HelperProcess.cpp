/*
 * Runs a program through fork and exec in its own process group and later ends that group. The
 * constructor sets pid_ and group_ to the same number; pid_ drops to -1 once the helper is reaped,
 * while group_ stays until Stop(), so processes the helper left behind can still be signalled and
 * reaped. Waiting is done by polling with WNOHANG against a steady-clock deadline.
 */
#include "HelperProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace zorvel::testing {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kReportFd = 3;
constexpr auto kGrace = std::chrono::seconds(3);

// Between fork and exec only async-signal-safe calls.
[[noreturn]] void StartInChild(char* const* argv, int log, int report) {
    // This setting survives the exec, so it goes on applying to the helper program.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    setpgid(0, 0);
    const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (nothing < 0 || dup2(nothing, STDIN_FILENO) < 0 || dup2(log, STDOUT_FILENO) < 0 ||
        dup2(log, STDERR_FILENO) < 0 || (report >= 0 && dup2(report, kReportFd) < 0)) {
        // 126 marks a failed descriptor setup and 127 a failed exec; both reach the caller as
        // ordinary exit codes. _exit skips the parent's atexit handlers and stdio buffers.
        _exit(126);
    }
    execvp(argv[0], argv);
    _exit(127);
}

// Takes a status from waitpid: 15 gives {true, 15}, 0x7F00 gives {false, 127}.
HelperExit Ended(int status) {
    return WIFSIGNALED(status) ? HelperExit{true, WTERMSIG(status)}
                               : HelperExit{false, WEXITSTATUS(status)};
}

// Whatever a helper leaves behind comes back to this process when the
// helper ends, so that it is ended and reaped here too.
void AdoptOrphans() {
    // The static makes the call run once per process, however many helpers are started.
    static const bool adopted = prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
    static_cast<void>(adopted);
}

}  // namespace

std::string HelperExit::Describe() const {
    return signalled ? "killed by signal " + std::to_string(code)
                     : "exit code " + std::to_string(code);
}

HelperProcess::HelperProcess(const Options& options) {
    if (options.argv.empty()) {
        throw std::invalid_argument("HelperProcess: no program");
    }
    // execvp wants mutable, null-terminated pointers. They point into this copy, which must not
    // change afterwards, and are built before the fork because allocating in the child is not
    // async-signal-safe.
    std::vector<std::string> strings = options.argv;
    std::vector<char*> argv;
    for (std::string& arg : strings) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    AdoptOrphans();
    const int log = open(options.logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log < 0) {
        throw std::runtime_error("HelperProcess: cannot open " + options.logPath);
    }
    int reportPipe[2] = {-1, -1};
    if (options.reportsOnFd3 && pipe2(reportPipe, O_CLOEXEC) != 0) {
        close(log);
        throw std::runtime_error("HelperProcess: pipe failed");
    }
    pid_ = fork();
    if (pid_ == 0) {
        StartInChild(argv.data(), log, reportPipe[1]);
    }
    close(log);
    if (reportPipe[1] >= 0) {
        // While this process held a write end, ReadReport() would never see end of file when the
        // helper ends.
        close(reportPipe[1]);
    }
    report_ = reportPipe[0];
    // A throwing constructor runs no destructor, so the read end is closed by hand.
    if (pid_ < 0) {
        if (report_ >= 0) {
            close(report_);
        }
        throw std::runtime_error("HelperProcess: fork failed");
    }
    // Also here, so a Stop() straight after the start reaches the group.
    setpgid(pid_, pid_);
    group_ = pid_;
}

HelperProcess::~HelperProcess() {
    Stop();
    if (report_ >= 0) {
        close(report_);
    }
}

std::string HelperProcess::ReadReport(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    std::string line;
    while (report_ >= 0 && Clock::now() < deadline) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd ready{report_, POLLIN, 0};
        // The cast rounds down, so one is added: 2.7 ms left waits 3 ms, and 0.4 ms waits 1
        // instead of spinning.
        if (poll(&ready, 1, static_cast<int>(left.count()) + 1) <= 0) {
            continue;
        }
        char c = 0;
        const ssize_t n = read(report_, &c, 1);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // End of file, a read error or the newline ends the line; the newline is not kept.
        if (n <= 0 || c == '\n') {
            break;
        }
        line += c;
    }
    return line;
}

std::optional<HelperExit> HelperProcess::WaitForExit(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        // Checked before the deadline, so a limit of 0 still polls once.
        if (auto ended = Reap()) {
            return ended;
        }
        if (Clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void HelperProcess::Stop() {
    // Makes a second Stop() harmless, and keeps kill() from getting 0, which would signal this
    // process's own group.
    if (group_ <= 0) {
        return;
    }
    if (GroupLeft()) {
        kill(-group_, SIGTERM);
        if (!ReapGroup(kGrace)) {
            kill(-group_, SIGKILL);
            ReapGroup(kGrace);
        }
    }
    group_ = -1;
}

bool HelperProcess::GroupLeft() {
    // The waitpid below discards the status it collects, so it may run only once the helper itself
    // has been reaped.
    if (pid_ > 0) {
        return true;
    }
    int status = 0;
    // 0 means a child still runs, and a positive result that one was just reaped and others may
    // follow; only ECHILD means none are left.
    return waitpid(-group_, &status, WNOHANG) >= 0 || errno != ECHILD;
}

bool HelperProcess::ReapGroup(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(-group_, &status, WNOHANG);
        if (done == pid_) {
            pid_ = -1;
            exit_ = Ended(status);
        }
        if (done < 0 && errno == ECHILD) {
            return true;
        }
        // Something was reaped or the call was interrupted, so look again at once without
        // sleeping.
        if (done > 0 || (done < 0 && errno == EINTR)) {
            continue;
        }
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::optional<HelperExit> HelperProcess::Reap() {
    // A pid can be reaped only once, so later calls are answered from exit_.
    if (pid_ <= 0) {
        return exit_;
    }
    int status = 0;
    pid_t done = 0;
    do {
        done = waitpid(pid_, &status, WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done != pid_) {
        return std::nullopt;
    }
    pid_ = -1;
    exit_ = Ended(status);
    return exit_;
}

}  // namespace zorvel::testing
