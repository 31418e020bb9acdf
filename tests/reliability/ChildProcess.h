#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace zorvel::reliability {

struct ChildOptions {
    std::vector<std::string> argv;      // argv[0] is the program's path
    std::string workingDirectory;       // empty: the parent's
    std::optional<uid_t> runAs;         // drop to this uid (and gid) before exec
    std::vector<std::string> extraEnv;  // "NAME=value", over the parent's
    std::string stderrPath;             // empty: share the parent's stderr
};

// How a child ended.
struct ChildExit {
    bool signalled = false;
    int code = 0;    // exit code when not signalled
    int signal = 0;  // signal number when signalled
    std::string Describe() const;
};

struct ReadResult {
    enum Kind { kLine, kClosed, kTimedOut };
    Kind kind = kClosed;
    std::string line;
};

// A program run in its own process, talked to by lines over stdin/stdout, so
// that whatever it does (crash, hang, abort) stays out of the caller.
// The child dies with the parent.
class ChildProcess {
public:
    explicit ChildProcess(const ChildOptions& options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // False when the child has gone (its stdin is closed).
    bool WriteLine(const std::string& line);
    // The next line of the child's stdout, waiting at most `timeout`.
    ReadResult ReadLine(std::chrono::milliseconds timeout);
    // Closes the child's stdin and waits at most `timeout` for it to end;
    // kills it after that.
    ChildExit Finish(std::chrono::milliseconds timeout);
    // Kills the child at once and reaps it.
    ChildExit Kill();
    bool Running() const { return pid_ > 0; }

private:
    std::optional<ChildExit> Reap(bool block);
    void CloseInput();

    pid_t pid_ = -1;
    int input_ = -1;   // the child's stdin
    int output_ = -1;  // the child's stdout
    std::string buffer_;
    std::optional<ChildExit> exit_;
};

}  // namespace zorvel::reliability
