/*
 * Runs a program through fork and execve and trades text lines with it over its stdin and stdout.
 * The constructor makes both channels before forking; the child wires them to its standard
 * descriptors, while the parent keeps one end of each. Output gathers in a buffer that lasts
 * between reads. The child is reaped in one place, which clears the pid and stores the ending for
 * later calls.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "Environment.h"

namespace zorvel::reliability {

namespace {

using Clock = std::chrono::steady_clock;

// The pointers reach into the strings, so these must outlive the result and stay unchanged; execve
// needs the closing null.
std::vector<char*> PointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& s : strings) {
        pointers.push_back(s.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

[[noreturn]] void FailInChild(const char* what) {
    // Only async-signal-safe calls between fork and exec.
    const ssize_t ignored = write(STDERR_FILENO, what, std::strlen(what));
    static_cast<void>(ignored);
    // _exit skips the exit handlers and stdio buffers copied from the parent, which exit would run
    // and flush a second time.
    _exit(127);
}

[[noreturn]] void BecomeChild(const ChildOptions& options, int input, int output, int errorFile,
                              char* const* argv, char* const* envp) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (dup2(input, STDIN_FILENO) < 0 || dup2(output, STDOUT_FILENO) < 0) {
        FailInChild("child: dup2 failed\n");
    }
    if (errorFile >= 0 && dup2(errorFile, STDERR_FILENO) < 0) {
        FailInChild("child: dup2 failed\n");
    }
    // Done before the user changes, so the folder is entered with the parent's rights. A relative
    // argv[0] is then resolved from this folder.
    if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) {
        FailInChild("child: chdir failed\n");
    }
    if (options.runAs) {
        const auto id = *options.runAs;
        // The uid goes last: once root is given up, the process may no longer change its groups or
        // gid.
        if (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(id)) != 0 || setuid(id) != 0) {
            FailInChild("child: dropping privileges failed\n");
        }
    }
    execve(argv[0], argv, envp);
    FailInChild("child: exec failed\n");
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
    // A socket for stdin, so writing to a child that died gives EPIPE
    // (MSG_NOSIGNAL) instead of killing the caller with SIGPIPE.
    int inputPair[2];
    int outputPipe[2];
    // Close-on-exec keeps these descriptors out of programs started from other threads; a stray
    // copy of a write end would hold back end of file.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, inputPair) != 0) {
        throw std::runtime_error("socketpair failed");
    }
    if (pipe2(outputPipe, O_CLOEXEC) != 0) {
        close(inputPair[0]);
        close(inputPair[1]);
        throw std::runtime_error("pipe failed");
    }
    int errorFile = -1;
    if (!options.stderrPath.empty()) {
        errorFile =
            open(options.stderrPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }
    // Everything that allocates is done before the fork, because the child of a threaded parent
    // may find the heap locked.
    auto argvStrings = options.argv;
    auto envStrings = testing::EnvironmentWith(options.extraEnv);
    auto argv = PointersTo(argvStrings);
    auto envp = PointersTo(envStrings);

    pid_ = fork();
    if (pid_ == 0) {
        BecomeChild(options, inputPair[1], outputPipe[1], errorFile, argv.data(), envp.data());
    }
    // Without this the parent's own copy of the write end would keep ReadLine from ever seeing end
    // of file.
    close(inputPair[1]);
    close(outputPipe[1]);
    if (errorFile >= 0) {
        close(errorFile);
    }
    if (pid_ < 0) {
        close(inputPair[0]);
        close(outputPipe[0]);
        throw std::runtime_error("fork failed");
    }
    input_ = inputPair[0];
    output_ = outputPipe[0];
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        Kill();
    }
    CloseInput();
    if (output_ >= 0) {
        close(output_);
    }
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
        // One read may bring several lines or a piece of one: from "ok", a newline and "ne" this
        // returns "ok" and keeps "ne". Buffered lines come out first, even with a timeout of zero
        // or after stdout closed.
        if (const auto end = buffer_.find('\n'); end != std::string::npos) {
            ReadResult result{ReadResult::kLine, buffer_.substr(0, end)};
            buffer_.erase(0, end + 1);
            return result;
        }
        if (output_ < 0) {
            return {ReadResult::kClosed, {}};
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return {ReadResult::kTimedOut, {}};
        }
        pollfd watched{output_, POLLIN, 0};
        const int ready = poll(&watched, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            continue;  // the deadline check above ends the wait
        }
        char chunk[4096];
        const ssize_t n = read(output_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // End of file and read errors both count as closed; the next pass returns kClosed, and an
        // unfinished last line stays in the buffer.
        if (n <= 0) {
            close(output_);
            output_ = -1;
            continue;
        }
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

ChildExit ChildProcess::Finish(std::chrono::milliseconds timeout) {
    CloseInput();
    const auto deadline = Clock::now() + timeout;
    // waitpid takes no timeout, so this polls every 5 ms. Output is not read meanwhile: a child
    // blocked on a full pipe runs into the bound and is killed.
    while (pid_ > 0 && Clock::now() < deadline) {
        if (auto ended = Reap(false)) {
            return *ended;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return pid_ > 0 ? Kill() : exit_.value_or(ChildExit{});
}

ChildExit ChildProcess::Kill() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        // A child that had already ended still reports its own exit status, as the signal changes
        // nothing for it.
        if (auto ended = Reap(true)) {
            return *ended;
        }
    }
    return exit_.value_or(ChildExit{});
}

std::optional<ChildExit> ChildProcess::Reap(bool block) {
    int status = 0;
    pid_t done;
    do {
        done = waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done != pid_) {
        return std::nullopt;
    }
    // The system may reuse a reaped pid, so it is forgotten here and cannot be signalled later.
    pid_ = -1;
    ChildExit ended;
    if (WIFSIGNALED(status)) {
        ended.signalled = true;
        ended.signal = WTERMSIG(status);
    } else {
        ended.code = WEXITSTATUS(status);
    }
    exit_ = ended;
    return ended;
}

void ChildProcess::CloseInput() {
    if (input_ >= 0) {
        close(input_);
        input_ = -1;
    }
}

}  // namespace zorvel::reliability
