#include "PrivateDesktop.h"

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "XConnection.h"

namespace zorvel::testing {

namespace {

// Generous: the first start of a server or a manager on a loaded machine.
constexpr auto kStartLimit = std::chrono::seconds(30);

// The manager has taken the screen once its check window names itself.
bool ManagerRunning(XConnection& x) {
    const auto check = x.Items(x.Root(), "_NET_SUPPORTING_WM_CHECK");
    return !check.empty() && x.Items(check[0], "_NET_SUPPORTING_WM_CHECK") == check;
}

// A manager names itself before its start is over, and a window mapped
// meanwhile may be left unmanaged (openbox 3.6 does). It is ready once it
// frames a window of ours.
bool ManagerFramesWindows(XConnection& x, std::chrono::steady_clock::time_point deadline) {
    const xcb_window_t probe = x.CreatePlainWindow("zorvel-desktop-probe");
    bool framed = false;
    while (!framed && std::chrono::steady_clock::now() < deadline) {
        const auto retry = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!framed && std::chrono::steady_clock::now() < retry) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            framed = !x.Items(probe, "WM_STATE").empty();
        }
        if (!framed) {
            x.MapAgain(probe);
        }
    }
    x.Destroy(probe);
    return framed;
}

}  // namespace

PrivateDesktop::PrivateDesktop(const std::vector<std::string>& windowManager)
    : folder_("zorvel-desktop") {
    try {
        Start(windowManager);
    } catch (...) {
        TearDown();
        throw;
    }
}

PrivateDesktop::~PrivateDesktop() {
    TearDown();
}

void PrivateDesktop::Start(const std::vector<std::string>& windowManager) {
    for (const char* sub : {"home", "config", "cache", "runtime"}) {
        std::filesystem::create_directory(folder_.Path() / sub);
    }
    chmod((folder_.Path() / "runtime").c_str(), 0700);
    SetEnvironment("HOME", folder_.Path() / "home");
    SetEnvironment("XDG_CONFIG_HOME", folder_.Path() / "config");
    SetEnvironment("XDG_CACHE_HOME", folder_.Path() / "cache");
    SetEnvironment("XDG_RUNTIME_DIR", folder_.Path() / "runtime");
    // No accessibility bus: it would outlive the desktop.
    SetEnvironment("NO_AT_BRIDGE", "1");
    StartServer();
    StartBus();
    if (!windowManager.empty()) {
        StartWindowManager(windowManager);
    }
}

void PrivateDesktop::TearDown() {
    manager_.reset();
    bus_.reset();
    server_.reset();
    while (!environment_.empty()) {
        environment_.pop_back();
    }
}

std::string PrivateDesktop::LogPath(const std::string& name) const {
    return folder_.Path() / (name + ".log");
}

ChildOptions PrivateDesktop::Helper(const std::vector<std::string>& argv,
                                    const std::string& name) const {
    ChildOptions options;
    options.argv = argv;
    options.logPath = LogPath(name);
    options.ownGroup = true;
    // Let it clean up after itself (an X server its lock file and socket).
    options.parentDeathSignal = SIGTERM;
    return options;
}

std::string PrivateDesktop::Logs() const {
    std::ostringstream all;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
        if (entry.path().extension() == ".log") {
            std::ostringstream text;
            text << std::ifstream(entry.path()).rdbuf();
            all << "--- " << entry.path().filename().string() << "\n" << text.str();
        }
    }
    return all.str();
}

void PrivateDesktop::SetEnvironment(const std::string& name, const std::string& value) {
    environment_.push_back(std::make_unique<EnvironmentOverride>(name, value));
}

std::string PrivateDesktop::StartReporting(std::unique_ptr<ChildProcess>& helper,
                                           const std::vector<std::string>& argv,
                                           const std::string& name) {
    ChildOptions options = Helper(argv, name);
    options.pipes = ChildOptions::Pipes::kFd3;
    helper = std::make_unique<ChildProcess>(options);
    const ReadResult report = helper->ReadLine(kStartLimit);
    if (report.kind != ReadResult::kLine || report.line.empty()) {
        throw std::runtime_error(argv[0] + " did not start:\n" + Logs());
    }
    return report.line;
}

void PrivateDesktop::StartServer() {
    // -displayfd: the server picks a free display and tells its number once
    // it takes clients.
    display_ = ":" + StartReporting(server_,
                                    {"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24",
                                     "-nolisten", "tcp", "-noreset"},
                                    "xvfb");
    SetEnvironment("DISPLAY", display_);
}

// As on a desktop session: the toolkit looks for the bus, and some window
// managers keep their settings behind it.
void PrivateDesktop::StartBus() {
    SetEnvironment(
        "DBUS_SESSION_BUS_ADDRESS",
        StartReporting(bus_, {"dbus-daemon", "--session", "--nofork", "--print-address=3"}, "bus"));
}

void PrivateDesktop::StartWindowManager(const std::vector<std::string>& command) {
    manager_ = std::make_unique<ChildProcess>(Helper(command, "wm"));
    XConnection x(display_);
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    while (!ManagerRunning(x)) {
        if (manager_->WaitForExit(std::chrono::milliseconds(0)) ||
            std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error(command[0] + " did not take the screen:\n" + Logs());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!ManagerFramesWindows(x, deadline)) {
        throw std::runtime_error(command[0] + " frames no window:\n" + Logs());
    }
}

}  // namespace zorvel::testing
