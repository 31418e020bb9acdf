#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "Environment.h"
#include "TempFolder.h"

namespace zorvel::testing {

// A desktop of a test's own: an X server (Xvfb) on a free display, a session
// bus and, if asked, a window manager. While it stands the
// environment points every client started from the test at it, with a home
// folder of its own so that no user setting reaches them.
class PrivateDesktop {
public:
    // windowManager: the manager's command line; empty for none.
    explicit PrivateDesktop(const std::vector<std::string>& windowManager = {});
    ~PrivateDesktop();
    PrivateDesktop(const PrivateDesktop&) = delete;
    PrivateDesktop& operator=(const PrivateDesktop&) = delete;

    const std::string& Display() const { return display_; }
    // A log file in the desktop's folder, for a helper started beside it.
    std::string LogPath(const std::string& name) const;
    // A program started beside the desktop (a server, a manager, the player):
    // its output into the log `name`, in a process group of its own that is
    // ended with it, and told to end should the test process die.
    ChildOptions Helper(const std::vector<std::string>& argv, const std::string& name) const;
    // Every log written so far, for a failure's message.
    std::string Logs() const;

private:
    void Start(const std::vector<std::string>& windowManager);
    void TearDown();
    void SetEnvironment(const std::string& name, const std::string& value);
    // Starts a helper that writes a line to its descriptor 3 once it is
    // ready, and returns that line.
    std::string StartReporting(std::unique_ptr<ChildProcess>& helper,
                               const std::vector<std::string>& argv, const std::string& name);
    void StartServer();
    void StartBus();
    void StartWindowManager(const std::vector<std::string>& command);

    TempFolder folder_;  // made first, removed last
    // What the desktop set in the environment, put back last first.
    std::vector<std::unique_ptr<EnvironmentOverride>> environment_;
    std::string display_;
    std::unique_ptr<ChildProcess> server_;
    std::unique_ptr<ChildProcess> bus_;
    std::unique_ptr<ChildProcess> manager_;
};

}  // namespace zorvel::testing
