#include "ChildProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "Environment.h"

namespace zorvel::testing {

namespace {

using Clock = std::chrono::steady_clock;
using Pipes = ChildOptions::Pipes;
constexpr int kReportFd = 3;
constexpr auto kGrace = std::chrono::seconds(3);
// A killed process ends at once unless the kernel holds it.
constexpr auto kKilledLimit = std::chrono::seconds(60);

std::vector<char*> PointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& s : strings) {
        pointers.push_back(s.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

void CloseAll(std::initializer_list<int> fds) {
    for (const int fd : fds) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

// The descriptors the child is given, as the caller opened them, and the
// caller's ends of its pipes.
struct Descriptors {
    int input = -1;      // becomes stdin
    int output = -1;     // becomes stdout (-1: the caller's)
    int errors = -1;     // becomes stderr (-1: the caller's)
    int report = -1;     // becomes descriptor 3 (-1: none)
    int toChild = -1;    // the caller's end of its stdin
    int fromChild = -1;  // the caller's end of its stdout or descriptor 3

    void CloseChildsEnds() const {
        CloseAll({input, output == errors ? -1 : output, errors, report});
    }
};

Descriptors Connect(const ChildOptions& options) {
    Descriptors fds;
    if (!options.logPath.empty()) {
        fds.errors = open(options.logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fds.errors < 0) {
            throw std::runtime_error("ChildProcess: cannot open " + options.logPath);
        }
    }
    int pipeEnds[2] = {-1, -1};
    if (options.pipes == Pipes::kStdio) {
        // A socket for stdin, so writing to a child that died gives EPIPE
        // (MSG_NOSIGNAL) instead of killing the caller with SIGPIPE.
        int socketEnds[2] = {-1, -1};
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, socketEnds) != 0 ||
            pipe2(pipeEnds, O_CLOEXEC) != 0) {
            CloseAll({fds.errors, socketEnds[0], socketEnds[1]});
            throw std::runtime_error("ChildProcess: no pipe");
        }
        fds.toChild = socketEnds[0];
        fds.input = socketEnds[1];
        fds.fromChild = pipeEnds[0];
        fds.output = pipeEnds[1];
        return fds;
    }
    fds.input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    fds.output = fds.errors;
    if (options.pipes == Pipes::kFd3) {
        if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
            fds.CloseChildsEnds();
            throw std::runtime_error("ChildProcess: no pipe");
        }
        fds.fromChild = pipeEnds[0];
        fds.report = pipeEnds[1];
    }
    return fds;
}

// Between fork and exec only async-signal-safe calls.
[[noreturn]] void FailInChild(const char* what) {
    const ssize_t ignored = write(STDERR_FILENO, what, std::strlen(what));
    static_cast<void>(ignored);
    _exit(127);
}

// `fd` as `target`, kept open across exec.
bool Place(int fd, int target) {
    return fd == target ? fcntl(target, F_SETFD, 0) == 0 : dup2(fd, target) >= 0;
}

[[noreturn]] void BecomeChild(const ChildOptions& options, const Descriptors& fds, pid_t parent,
                              char* const* argv, char* const* envp) {
    prctl(PR_SET_PDEATHSIG, options.parentDeathSignal);
    if (getppid() != parent) {
        _exit(127);  // the caller ended before the signal was asked for
    }
    if (options.ownGroup) {
        setpgid(0, 0);
    }
    // Signals the caller holds back (to take them as events) are the child's to take.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (!Place(fds.input, STDIN_FILENO) || (fds.output >= 0 && !Place(fds.output, STDOUT_FILENO)) ||
        (fds.errors >= 0 && !Place(fds.errors, STDERR_FILENO)) ||
        (fds.report >= 0 && !Place(fds.report, kReportFd))) {
        FailInChild("child: dup2 failed\n");
    }
    if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) {
        FailInChild("child: chdir failed\n");
    }
    if (options.runAs) {
        const auto id = *options.runAs;
        if (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(id)) != 0 || setuid(id) != 0) {
            FailInChild("child: dropping privileges failed\n");
        }
    }
    execvpe(argv[0], argv, envp);
    FailInChild("child: exec failed\n");
}

// Whatever a child of its own group leaves behind comes back to this process
// when the child ends, so that it is ended and reaped here too.
void AdoptOrphans() {
    static const bool adopted = prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
    static_cast<void>(adopted);
}

double Seconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

}  // namespace

std::string ChildExit::Describe() const {
    if (signalled) {
        return std::string("killed by signal ") + std::to_string(signal) + " (" +
               strsignal(signal) + ")";
    }
    return "exit code " + std::to_string(code);
}

ChildProcess::ChildProcess(const ChildOptions& options) {
    if (options.argv.empty()) {
        throw std::invalid_argument("ChildProcess: no program");
    }
    const Descriptors fds = Connect(options);
    input_ = fds.toChild;
    lines_ = fds.fromChild;
    if (options.ownGroup) {
        AdoptOrphans();
    }
    auto argvStrings = options.argv;
    auto envStrings = EnvironmentWith(options.extraEnv);
    auto argv = PointersTo(argvStrings);
    auto envp = PointersTo(envStrings);

    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        BecomeChild(options, fds, parent, argv.data(), envp.data());
    }
    fds.CloseChildsEnds();
    if (pid_ < 0) {
        CloseAll({input_, lines_});
        throw std::runtime_error("ChildProcess: fork failed");
    }
    if (options.ownGroup) {
        // Also here, so a Stop() straight after the start reaches the group.
        setpgid(pid_, pid_);
        group_ = pid_;
    }
}

ChildProcess::~ChildProcess() {
    Stop();
    CloseInput();
    CloseAll({lines_});
}

bool ChildProcess::WriteLine(const std::string& line) {
    if (input_ < 0) {
        return false;
    }
    const std::string data = line + '\n';
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = send(input_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

ReadResult ChildProcess::ReadLine(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (const auto end = buffer_.find('\n'); end != std::string::npos) {
            ReadResult result{ReadResult::kLine, buffer_.substr(0, end)};
            buffer_.erase(0, end + 1);
            return result;
        }
        if (lines_ < 0) {
            return {ReadResult::kClosed, {}};
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return {ReadResult::kTimedOut, {}};
        }
        pollfd watched{lines_, POLLIN, 0};
        const int ready = poll(&watched, 1, static_cast<int>(left.count()));
        if (ready <= 0) {
            continue;  // interrupted, or the deadline check above ends the wait
        }
        char chunk[4096];
        const std::size_t got = ReadSome(chunk, sizeof chunk);
        if (got == 0) {
            close(lines_);
            lines_ = -1;
            continue;
        }
        buffer_.append(chunk, got);
    }
}

std::size_t ChildProcess::ReadSome(char* into, std::size_t most) {
    for (;;) {
        const ssize_t n = lines_ < 0 ? 0 : read(lines_, into, most);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        return n > 0 ? static_cast<std::size_t>(n) : 0;
    }
}

std::optional<ChildExit> ChildProcess::WaitForExit(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        if (auto ended = Reap()) {
            return ended;
        }
        if (Clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

ChildExit ChildProcess::Finish(std::chrono::milliseconds limit) {
    CloseInput();
    if (auto ended = WaitForExit(limit)) {
        return *ended;
    }
    return Kill();
}

ChildExit ChildProcess::Kill() {
    if (Left()) {
        Signal(SIGKILL);
        ReapAll(kKilledLimit);
    }
    return exit_.value_or(ChildExit{});
}

void ChildProcess::Stop() {
    if (!Left()) {
        return;
    }
    Signal(SIGTERM);
    Signal(SIGCONT);
    if (!ReapAll(kGrace)) {
        Signal(SIGKILL);
        ReapAll(kGrace);
    }
}

// Whether anything of the child (of its group, when it has one) may still be running.
bool ChildProcess::Left() {
    if (pid_ > 0) {
        return true;
    }
    int status = 0;
    return group_ > 0 && (waitpid(-group_, &status, WNOHANG) >= 0 || errno != ECHILD);
}

void ChildProcess::Signal(int signal) {
    if (group_ > 0) {
        kill(-group_, signal);
    } else if (pid_ > 0) {
        kill(pid_, signal);
    }
}

bool ChildProcess::ReapAll(std::chrono::milliseconds limit) {
    if (group_ <= 0 && pid_ <= 0) {
        return true;
    }
    const pid_t which = group_ > 0 ? -group_ : pid_;
    const auto deadline = Clock::now() + limit;
    for (;;) {
        int status = 0;
        rusage usage{};
        const pid_t done = wait4(which, &status, WNOHANG, &usage);
        if (done > 0 && done == pid_) {
            Record(status, usage);
        }
        if (done < 0 && errno == ECHILD) {
            return true;
        }
        if (done > 0 || (done < 0 && errno == EINTR)) {
            continue;
        }
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::optional<ChildExit> ChildProcess::Reap() {
    if (pid_ <= 0) {
        return exit_;
    }
    int status = 0;
    rusage usage{};
    pid_t done = 0;
    do {
        done = wait4(pid_, &status, WNOHANG, &usage);
    } while (done < 0 && errno == EINTR);
    if (done != pid_) {
        return std::nullopt;
    }
    Record(status, usage);
    return exit_;
}

void ChildProcess::Record(int status, const rusage& usage) {
    pid_ = -1;
    ChildExit ended;
    if (WIFSIGNALED(status)) {
        ended.signalled = true;
        ended.signal = WTERMSIG(status);
    } else {
        ended.code = WEXITSTATUS(status);
    }
    ended.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    ended.peakRssMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    exit_ = ended;
}

void ChildProcess::CloseInput() {
    CloseAll({input_});
    input_ = -1;
}

std::optional<std::string> OutputOf(ChildOptions options, std::chrono::milliseconds limit) {
    options.pipes = ChildOptions::Pipes::kStdio;
    const auto deadline = Clock::now() + limit;
    const auto left = [&] {
        return std::max(
            std::chrono::milliseconds(0),
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
    };
    ChildProcess child(options);
    std::string output;
    ReadResult read = child.ReadLine(left());
    for (; read.kind == ReadResult::kLine; read = child.ReadLine(left())) {
        output += read.line + '\n';
    }
    if (read.kind == ReadResult::kTimedOut || !child.Finish(left()).Clean()) {
        return std::nullopt;
    }
    return output;
}

double CpuSecondsSoFar(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // "pid (name) state ppid ...": the name may hold spaces; utime and stime
    // are the 12th and 13th fields after its ')'.
    const auto name = line.rfind(')');
    if (name == std::string::npos) {
        return -1.0;
    }
    std::istringstream fields(line.substr(name + 2));
    std::string field;
    unsigned long long utime = 0;
    unsigned long long stime = 0;
    for (int i = 0; i < 11 && fields >> field; ++i) {
    }
    if (!(fields >> utime >> stime)) {
        return -1.0;
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace zorvel::testing
