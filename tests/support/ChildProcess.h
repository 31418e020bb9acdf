#pragma once

// A program a test or a benchmark runs beside itself, so that whatever it does
// (crash, hang, abort) stays out of the caller: the probe and the sessions of
// the reliability suite, the X server, bus and window manager of a private
// desktop, the sound server, the benchmark's measured players.

#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zorvel::testing {

struct ChildOptions {
    // What the caller is connected to: nothing; the child's stdin (WriteLine)
    // and stdout (ReadLine, ReadSome); or its descriptor 3 (ReadLine), where a
    // server tells once it is ready (Xvfb's -displayfd 3, dbus-daemon's
    // --print-address=3).
    enum class Pipes { kNone, kStdio, kFd3 };

    std::vector<std::string> argv;      // argv[0]: a path, or a name looked up in PATH
    std::vector<std::string> extraEnv;  // "NAME=value", over the caller's
    std::string workingDirectory;       // empty: the caller's
    std::optional<uid_t> runAs;         // drop to this uid (and gid) before exec
    Pipes pipes = Pipes::kNone;
    // Where its stderr, and its stdout unless that is piped, are appended;
    // empty: the caller's. Unless piped, its stdin is /dev/null.
    std::string logPath;
    // A process group of its own: Stop and Kill end the group and whatever
    // it left behind (orphans come back to the caller to be reaped).
    bool ownGroup = false;
    // Sent to the child when the thread that started it ends, so that a
    // killed caller leaves nothing running.
    int parentDeathSignal = SIGKILL;
};

// How a child ended.
struct ChildExit {
    bool signalled = false;
    int code = 0;    // exit code when not signalled
    int signal = 0;  // signal number when signalled
    // What it and the children it reaped used: user + system CPU, and the
    // largest resident set.
    double cpuSeconds = 0.0;
    double peakRssMiB = 0.0;

    bool Clean() const { return !signalled && code == 0; }
    std::string Describe() const;
};

struct ReadResult {
    enum Kind { kLine, kClosed, kTimedOut };
    Kind kind = kClosed;
    std::string line;
};

// The child is stopped (Stop) when this is destroyed.
class ChildProcess {
public:
    explicit ChildProcess(const ChildOptions& options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // A line to its stdin (Pipes::kStdio); false when it has gone.
    bool WriteLine(const std::string& line);
    // Its next line, waiting at most `timeout`.
    ReadResult ReadLine(std::chrono::milliseconds timeout);
    // What has come of its output so far, waiting until some comes; 0 once
    // it is closed. For output that is not lines; not mixed with ReadLine.
    std::size_t ReadSome(char* into, std::size_t most);

    // Its end, if it ends within `limit`.
    std::optional<ChildExit> WaitForExit(std::chrono::milliseconds limit);
    // Closes its stdin and waits at most `limit` for it to end; kills it after that.
    ChildExit Finish(std::chrono::milliseconds limit);
    // Kills it at once and reaps it.
    ChildExit Kill();
    // Asks it to end (SIGTERM, and SIGCONT should it stand stopped); kills it
    // after a grace period.
    void Stop();

    bool Running() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }

private:
    bool Left();
    void Signal(int signal);
    // Reaps the child, and in its group whatever is left; true once nothing
    // of it is left.
    bool ReapAll(std::chrono::milliseconds limit);
    std::optional<ChildExit> Reap();
    void Record(int status, const rusage& usage);
    void CloseInput();

    pid_t pid_ = -1;
    pid_t group_ = -1;  // its process group, when it has one of its own
    int input_ = -1;    // its stdin, for WriteLine
    int lines_ = -1;    // what ReadLine reads
    std::string buffer_;
    std::optional<ChildExit> exit_;
};

// The CPU a running process has used so far, user and system, in seconds
// (its /proc stat); -1 when it cannot be read.
double CpuSecondsSoFar(pid_t pid);

// Runs a program to its end with its stdout piped (options.pipes is set
// here) and returns what it printed; nothing when it fails, or when it takes
// longer than `limit` (it is then ended).
std::optional<std::string> OutputOf(ChildOptions options, std::chrono::milliseconds limit);

}  // namespace zorvel::testing
