// The program started where it cannot show its window: one line on stderr
// that says why, and exit status 1 (not Qt's abort and its advice to
// reinstall). A platform that needs no display still starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ChildProcess.h"
#include "TempFolder.h"

namespace zorvel::testing {
namespace {

using namespace std::chrono_literals;

// Generous, for a sanitizer build on a loaded machine.
constexpr auto kExitLimit = 30s;
// A program that refuses to start ends within milliseconds.
constexpr auto kStillRunning = 3s;

// An X display number that no server holds.
std::string UnusedDisplay() {
    for (int number = 977;; ++number) {
        const std::string n = std::to_string(number);
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + n) &&
            !std::filesystem::exists("/tmp/.X" + n + "-lock")) {
            return ":" + n;
        }
    }
}

struct StartCase {
    const char* name;
    friend void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }
    std::vector<std::string> environment;  // "NAME=value" set, "-NAME" unset
    std::vector<std::string> arguments;
    // Its one line on stderr and status 1; empty: it starts and runs.
    std::string line;
};

class StartWithoutDisplayTest : public ::testing::TestWithParam<StartCase> {
protected:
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
                argv.push_back(variable);
            }
        }
        argv.push_back(ZORVEL_PLAYER);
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

    TempFolder folder{"zorvel-start"};
};

TEST_P(StartWithoutDisplayTest, SaysWhyOrStarts) {
    const StartCase& c = GetParam();
    ChildProcess player = Start(c);
    if (c.line.empty()) {
        EXPECT_FALSE(player.WaitForExit(kStillRunning)) << Stderr();
        player.Stop();
        return;
    }
    const auto ended = player.WaitForExit(kExitLimit);
    ASSERT_TRUE(ended) << "still running";
    EXPECT_FALSE(ended->signalled) << ended->Describe() << "\n" << Stderr();
    EXPECT_EQ(ended->code, 1) << Stderr();
    EXPECT_EQ(Stderr(), "zorvel: " + c.line + "\n");
}

const std::string kWrongDisplay = UnusedDisplay();

INSTANTIATE_TEST_SUITE_P(
    Environments, StartWithoutDisplayTest,
    ::testing::Values(
        StartCase{"NoDisplayAtAll",
                  {"-DISPLAY", "-WAYLAND_DISPLAY", "-QT_QPA_PLATFORM"},
                  {},
                  "no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)"},
        StartCase{"EmptyDisplays",
                  {"DISPLAY=", "WAYLAND_DISPLAY=", "-QT_QPA_PLATFORM"},
                  {},
                  "no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)"},
        StartCase{"AnXDisplayThatDoesNotAnswer",
                  {"DISPLAY=" + kWrongDisplay, "-WAYLAND_DISPLAY", "-QT_QPA_PLATFORM"},
                  {},
                  "no display found (cannot connect to DISPLAY \"" + kWrongDisplay + "\")"},
        StartCase{"X11AskedOnTheCommandLine",
                  {"DISPLAY=" + kWrongDisplay, "-WAYLAND_DISPLAY", "QT_QPA_PLATFORM=offscreen"},
                  {"-platform", "xcb"},
                  "no display found (cannot connect to DISPLAY \"" + kWrongDisplay + "\")"},
        StartCase{"X11AskedWithOnlyAWaylandDisplay",
                  {"-DISPLAY", "WAYLAND_DISPLAY=wayland-977", "QT_QPA_PLATFORM=xcb"},
                  {},
                  "no display found (DISPLAY is not set)"},
        StartCase{"OffscreenNeedsNone",
                  {"-DISPLAY", "-WAYLAND_DISPLAY", "QT_QPA_PLATFORM=offscreen"},
                  {},
                  ""},
        StartCase{"OffscreenOnTheCommandLine",
                  {"-DISPLAY", "-WAYLAND_DISPLAY", "-QT_QPA_PLATFORM"},
                  {"-platform", "offscreen"},
                  ""},
        StartCase{"OffscreenAsAFallback",
                  {"-DISPLAY", "-WAYLAND_DISPLAY", "QT_QPA_PLATFORM=wayland;offscreen"},
                  {},
                  ""}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace zorvel::testing
