// The program started where it cannot show its window: one line on stderr
// that says why, and exit status 1 (not Qt's abort and its advice to
// reinstall). A platform that needs no display still starts. Where Qt's
// first platform cannot show it (a Wayland display that does not answer, no
// wayland plugin installed) and a later one can (an X server), it starts on
// that one without Qt's warnings about the first; where a Wayland
// compositor answers, it starts there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

#include "ChildProcess.h"
#include "PrivateCompositor.h"
#include "PrivateDesktop.h"
#include "TempFolder.h"
#include "TopLevelWatch.h"

namespace zorvel::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Generous, for a sanitizer build on a loaded machine.
constexpr auto kExitLimit = 30s;
constexpr auto kShowLimit = 60s;
// A program that refuses to start ends within milliseconds.
constexpr auto kStillRunning = 3s;

// An X display number that no server holds.
std::string UnusedDisplay() {
    for (int number = 977;; ++number) {
        const std::string n = std::to_string(number);
        if (!fs::exists("/tmp/.X11-unix/X" + n) && !fs::exists("/tmp/.X" + n + "-lock")) {
            return ":" + n;
        }
    }
}

// What the program does.
enum class Shows {
    kLine,       // its one line, status 1
    kRuns,       // keeps running (a platform with no display)
    kOnX,        // maps its window on the private X server
    kOnWayland,  // shows its window on the private compositor
};

struct StartCase {
    const char* name = "";
    friend void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }
    // "NAME=value" set, "-NAME" unset; ${X} is the private X server's
    // display, ${WAYLAND} the compositor's socket, ${RUNTIME} its runtime
    // folder (or, without one, a folder of the test's own).
    std::vector<std::string> environment{};
    std::vector<std::string> arguments{};
    Shows shows = Shows::kLine;
    std::string line{};  // for kLine
    bool xServer = false;
    bool compositor = false;
    // Run as a copy whose qt.conf names a plugin folder without Qt's wayland
    // platform plugins, as where qt6-wayland is not installed.
    bool noWaylandPlugin = false;
};

// Qt's words where it tries a platform that cannot start before one that can.
const char* const kQtPlatformWarnings[] = {
    "Could not find the Qt platform plugin", "Could not load the Qt platform plugin",
    "Failed to create wl_display", "could not connect to display"};

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

// The program, copied beside a qt.conf whose plugin folder holds Qt's own
// plugins but for its wayland platforms.
std::string CopyWithoutWaylandPlugin(const fs::path& folder) {
    const fs::path qtPlugins = ZORVEL_QT_PLUGINS;
    const fs::path plugins = folder / "plugins";
    fs::create_directories(plugins / "platforms");
    for (const auto& entry : fs::directory_iterator(qtPlugins)) {
        if (entry.path().filename() != "platforms") {
            fs::create_directory_symlink(entry.path(), plugins / entry.path().filename());
        }
    }
    for (const auto& entry : fs::directory_iterator(qtPlugins / "platforms")) {
        if (entry.path().filename().string().rfind("libqwayland", 0) != 0) {
            fs::create_symlink(entry.path(), plugins / "platforms" / entry.path().filename());
        }
    }
    const fs::path program = folder / "bin" / "zorvel";
    fs::create_directories(program.parent_path());
    fs::copy_file(ZORVEL_PLAYER, program);
    std::ofstream(folder / "bin" / "qt.conf") << "[Paths]\nPlugins=" << plugins.string() << "\n";
    return program.string();
}

class StartWithoutDisplayTest : public ::testing::TestWithParam<StartCase> {
protected:
    void SetUp() override {
        const StartCase& c = GetParam();
        if (c.xServer) {
            desktop = std::make_unique<PrivateDesktop>();
        }
        if (c.compositor) {
            compositor = std::make_unique<PrivateCompositor>();
        }
        fs::create_directory(folder.Path() / "runtime");
        fs::permissions(folder.Path() / "runtime", fs::perms::owner_all);
    }

    std::string Expand(const std::string& text) const {
        std::string expanded = text;
        if (desktop) {
            expanded = Replaced(expanded, "${X}", desktop->Display());
        }
        if (compositor) {
            expanded = Replaced(expanded, "${WAYLAND}", compositor->Socket());
        }
        return Replaced(
            expanded, "${RUNTIME}",
            compositor ? compositor->RuntimeDir() : (folder.Path() / "runtime").string());
    }

    // The player under `env`, its stderr into a file of the test's own.
    ChildProcess Start(const StartCase& c) {
        // env takes its -u options before the variables it sets.
        std::vector<std::string> argv = {"env"};
        for (const std::string& variable : c.environment) {
            if (variable.front() == '-') {
                argv.insert(argv.end(), {"-u", variable.substr(1)});
            }
        }
        for (const std::string& variable : c.environment) {
            if (variable.front() != '-') {
                argv.push_back(Expand(variable));
            }
        }
        if (c.shows == Shows::kOnWayland) {
            // libwayland writes every request the program makes to stderr.
            argv.emplace_back("WAYLAND_DEBUG=client");
        }
        argv.push_back(c.noWaylandPlugin ? CopyWithoutWaylandPlugin(folder.Path() / "copy")
                                         : ZORVEL_PLAYER);
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        ChildOptions options;
        options.argv = argv;
        options.logPath = StderrPath();
        options.workingDirectory = folder.Path();
        return ChildProcess(options);
    }
    std::string StderrPath() const { return folder.Path() / "stderr"; }
    std::string Stderr() const {
        std::ifstream file(StderrPath());
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    std::string Logs() const {
        return Stderr() + (desktop ? desktop->Logs() : "") +
               (compositor ? "--- weston\n" + compositor->Log() : "");
    }

    // Once the program has given its window a title and a picture on the
    // compositor, as its protocol log tells.
    bool ShownOnWayland(ChildProcess& player) {
        const std::regex title(R"(xdg_toplevel@\d+\.set_title\("ZORVEL PLAYER"\))");
        const std::regex picture(R"(wl_surface@\d+\.attach\(wl_buffer@\d+)");
        const auto deadline = std::chrono::steady_clock::now() + kShowLimit;
        while (std::chrono::steady_clock::now() < deadline && !player.WaitForExit(0ms)) {
            const std::string text = Stderr();
            std::smatch named;
            if (std::regex_search(text, named, title) &&
                std::regex_search(text.substr(static_cast<std::size_t>(named.position(0))),
                                  picture)) {
                return true;
            }
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    void ExpectNoQtPlatformWarning() const {
        const std::string text = Stderr();
        for (const char* warning : kQtPlatformWarnings) {
            EXPECT_EQ(text.find(warning), std::string::npos) << warning << "\n" << Logs();
        }
    }

    TempFolder folder{"zorvel-start"};
    std::unique_ptr<PrivateDesktop> desktop;
    std::unique_ptr<PrivateCompositor> compositor;
};

TEST_P(StartWithoutDisplayTest, SaysWhyOrStarts) {
    const StartCase& c = GetParam();
    std::unique_ptr<XConnection> x;
    std::unique_ptr<TopLevelWatch> watch;
    if (desktop) {
        x = std::make_unique<XConnection>(desktop->Display());
        watch = std::make_unique<TopLevelWatch>(*x);
    }
    ChildProcess player = Start(c);
    switch (c.shows) {
        case Shows::kLine: {
            const auto ended = player.WaitForExit(kExitLimit);
            ASSERT_TRUE(ended) << "still running";
            EXPECT_FALSE(ended->signalled) << ended->Describe() << "\n" << Stderr();
            EXPECT_EQ(ended->code, 1) << Stderr();
            EXPECT_EQ(Stderr(), "zorvel: " + Expand(c.line) + "\n");
            return;
        }
        case Shows::kRuns:
            EXPECT_FALSE(player.WaitForExit(kStillRunning)) << Stderr();
            break;
        case Shows::kOnX:
            ASSERT_NE(watch->WaitForMapped("ZORVEL PLAYER", kShowLimit), XCB_WINDOW_NONE) << Logs();
            ExpectNoQtPlatformWarning();
            break;
        case Shows::kOnWayland:
            ASSERT_TRUE(ShownOnWayland(player)) << Logs();
            if (watch) {
                EXPECT_EQ(watch->WaitForMapped("ZORVEL PLAYER", 1s), XCB_WINDOW_NONE);
            }
            ExpectNoQtPlatformWarning();
            break;
    }
    player.Stop();
}

const std::string kWrongDisplay = UnusedDisplay();
// The variables a session may hold, unset unless a case sets them.
const std::vector<std::string> kNoSession = {"-DISPLAY", "-WAYLAND_DISPLAY", "-WAYLAND_SOCKET",
                                             "-QT_QPA_PLATFORM", "-XDG_SESSION_TYPE"};

std::vector<std::string> Session(const std::vector<std::string>& set) {
    std::vector<std::string> environment = kNoSession;
    environment.insert(environment.end(), set.begin(), set.end());
    return environment;
}

INSTANTIATE_TEST_SUITE_P(
    Environments, StartWithoutDisplayTest,
    ::testing::Values(
        StartCase{.name = "NoDisplayAtAll",
                  .environment = Session({}),
                  .line = "no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)"},
        StartCase{.name = "EmptyDisplays",
                  .environment = Session({"DISPLAY=", "WAYLAND_DISPLAY="}),
                  .line = "no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)"},
        StartCase{.name = "AnXDisplayThatDoesNotAnswer",
                  .environment = Session({"DISPLAY=" + kWrongDisplay}),
                  .line = "no display found (cannot connect to DISPLAY \"" + kWrongDisplay + "\")"},
        StartCase{.name = "X11AskedOnTheCommandLine",
                  .environment = Session({"DISPLAY=" + kWrongDisplay, "QT_QPA_PLATFORM=offscreen"}),
                  .arguments = {"-platform", "xcb"},
                  .line = "no display found (cannot connect to DISPLAY \"" + kWrongDisplay + "\")"},
        StartCase{.name = "X11AskedWithOnlyAWaylandDisplay",
                  .environment = Session({"WAYLAND_DISPLAY=wayland-977", "QT_QPA_PLATFORM=xcb"}),
                  .line = "no display found (DISPLAY is not set)"},
        StartCase{
            .name = "AWaylandDisplayThatDoesNotAnswer",
            .environment = Session({"WAYLAND_DISPLAY=wayland-977", "XDG_RUNTIME_DIR=${RUNTIME}"}),
            .line = "no display found (cannot connect to WAYLAND_DISPLAY \"wayland-977\"; "
                    "DISPLAY is not set)"},
        StartCase{
            .name = "NoWaylandPluginAndNoX",
            .environment = Session({"WAYLAND_DISPLAY=${WAYLAND}", "XDG_RUNTIME_DIR=${RUNTIME}"}),
            .line = "no display found (the Qt platform plugin \"wayland\" is not "
                    "installed; DISPLAY is not set)",
            .compositor = true,
            .noWaylandPlugin = true},
        StartCase{.name = "OffscreenNeedsNone",
                  .environment = Session({"QT_QPA_PLATFORM=offscreen"}),
                  .shows = Shows::kRuns},
        StartCase{.name = "OffscreenOnTheCommandLine",
                  .environment = Session({}),
                  .arguments = {"-platform", "offscreen"},
                  .shows = Shows::kRuns},
        StartCase{.name = "OffscreenAsAFallback",
                  .environment = Session({"QT_QPA_PLATFORM=wayland;offscreen"}),
                  .shows = Shows::kRuns},
        StartCase{.name = "ADeadWaylandDisplayBesideX",
                  .environment = Session({"DISPLAY=${X}", "WAYLAND_DISPLAY=wayland-977",
                                          "XDG_RUNTIME_DIR=${RUNTIME}"}),
                  .shows = Shows::kOnX,
                  .xServer = true},
        StartCase{.name = "NoWaylandPluginBesideX",
                  .environment = Session({"DISPLAY=${X}", "WAYLAND_DISPLAY=${WAYLAND}",
                                          "XDG_RUNTIME_DIR=${RUNTIME}"}),
                  .shows = Shows::kOnX,
                  .xServer = true,
                  .compositor = true,
                  .noWaylandPlugin = true},
        StartCase{
            .name = "AWaylandCompositor",
            .environment = Session({"WAYLAND_DISPLAY=${WAYLAND}", "XDG_RUNTIME_DIR=${RUNTIME}"}),
            .shows = Shows::kOnWayland,
            .compositor = true},
        StartCase{.name = "AWaylandCompositorBesideX",
                  .environment = Session({"DISPLAY=${X}", "WAYLAND_DISPLAY=${WAYLAND}",
                                          "XDG_RUNTIME_DIR=${RUNTIME}"}),
                  .shows = Shows::kOnWayland,
                  .xServer = true,
                  .compositor = true}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace zorvel::testing
