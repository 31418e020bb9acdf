#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace zorvel::testing {

// How a helper ended: its exit code, or the signal that ended it.
struct HelperExit {
    bool signalled = false;
    int code = 0;  // the exit code, or the signal's number
    bool Clean() const { return !signalled && code == 0; }
    std::string Describe() const;
};

// A program a test starts beside itself (an X server, a window manager, the
// player), in a process group of its own, its output going to a log file.
// It is told to end when the test process dies; on destruction it and
// whatever it started (its process group, and what that left behind) are
// ended and reaped.
class HelperProcess {
public:
    struct Options {
        std::vector<std::string> argv;  // argv[0] is looked up in PATH
        std::string logPath;
        // The helper writes one line to its descriptor 3 once it is ready
        // (Xvfb's -displayfd 3, dbus-daemon's --print-address=3).
        bool reportsOnFd3 = false;
    };

    explicit HelperProcess(const Options& options);
    ~HelperProcess();
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    // The line written to descriptor 3, waiting at most `limit` (empty: none
    // came, or the helper ended first).
    std::string ReadReport(std::chrono::milliseconds limit);
    // Its end, if it ends by itself within `limit`.
    std::optional<HelperExit> WaitForExit(std::chrono::milliseconds limit);
    // Asks its whole group to end, and forces it after a grace period.
    void Stop();

private:
    std::optional<HelperExit> Reap();
    // Whether anything of the helper's process group may still be running.
    bool GroupLeft();
    // Reaps the helper and what it left; true once nothing of it is left.
    bool ReapGroup(std::chrono::milliseconds limit);

    pid_t pid_ = -1;
    pid_t group_ = -1;
    int report_ = -1;
    std::optional<HelperExit> exit_;
};

}  // namespace zorvel::testing
