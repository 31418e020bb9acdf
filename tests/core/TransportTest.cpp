/*
 * Checks what the open, play, pause, stop and exit commands do to the device, the global player
 * state and the bar. Opening is tested for success, cancel and failure, including a failure after
 * a good open, which leaves the old file's data beside a closed device. A table then runs play,
 * pause and stop in the three states no file, loaded and stale. Expected call lists include calls
 * that failed, since the fake logs them before it throws.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "PlayerCoreFixture.h"

namespace zorvel::testing {
namespace {

using Calls = std::vector<std::string>;

// The space and the # show that the path reaches the device and the banner unaltered.
TEST_F(PlayerCoreTest, OpenLoadsTheFileInTheFixedOrder) {
    Open("/music/a b#1.mp3", 5000);
    EXPECT_EQ(device.TakeCalls(), (Calls{"SetFileName /music/a b#1.mp3", "Open", "Length"}));
    EXPECT_TRUE(FileLoaded);
    EXPECT_EQ(MediaLength, 5000);
    EXPECT_EQ(BannerText, "/music/a b#1.mp3");
    EXPECT_EQ(BannerX, -350);
    EXPECT_EQ(bar.Max(), 5000);
    EXPECT_EQ(bar.Position(), 0);
    EXPECT_FALSE(Seeking);
}

TEST_F(PlayerCoreTest, CancelledDialogChangesNothingEvenWhilePlaying) {
    LoadedAndPlayingAt(400);
    // A value unlike the start position, so a banner reset by the cancelled open would show.
    BannerX = 17;
    Cancel();
    EXPECT_TRUE(device.TakeCalls().empty());
    EXPECT_TRUE(device.open);
    EXPECT_EQ(BannerX, 17);
    EXPECT_EQ(bar.Position(), 400);
    EXPECT_EQ(BannerText, "/music/a.mp3");
}

// The failure comes before the length is read, so the state is still that of program start, with a
// bar maximum of 1.
TEST_F(PlayerCoreTest, FailedFirstOpenLeavesNoFileWithTheMediaLayersText) {
    try {
        OpenFailing("/tmp/missing.mp3", "Resource not found.");
        FAIL() << "open should fail";
    } catch (const EMCIDeviceError& error) {
        EXPECT_STREQ(error.what(), "Resource not found.");
    }
    EXPECT_EQ(device.TakeCalls(), (Calls{"SetFileName /tmp/missing.mp3", "Open"}));
    EXPECT_FALSE(FileLoaded);
    EXPECT_EQ(MediaLength, 0);
    EXPECT_EQ(BannerText, "");
    EXPECT_EQ(BannerX, 0);
    EXPECT_EQ(bar.Max(), 1);
}

// The device already holds the new name while the banner, length and bar still describe the old
// file. FileLoaded stays true, so later commands reach the closed device and fail.
TEST_F(PlayerCoreTest, FailedOpenAfterAGoodOneLeavesTheStaleState) {
    LoadedAndPlayingAt(400);
    BannerX = -120;
    EXPECT_THROW(OpenFailing("/music/broken.mp3", "Could not determine type of stream."),
                 EMCIDeviceError);
    EXPECT_FALSE(device.open);
    EXPECT_EQ(device.fileName, "/music/broken.mp3");
    EXPECT_TRUE(FileLoaded);
    EXPECT_EQ(MediaLength, 1000);
    EXPECT_EQ(BannerText, "/music/a.mp3");
    EXPECT_EQ(BannerX, -120);
    EXPECT_EQ(bar.Max(), 1000);
    EXPECT_EQ(bar.Position(), 400);
}

// Opening again needs no reset first: the bar's maximum shrinks from 1000 to 300 and the device
// accepts Play.
TEST_F(PlayerCoreTest, LaterGoodOpenBringsEverythingBack) {
    Stale();
    Open("/music/c.wav", 300);
    EXPECT_TRUE(device.open);
    EXPECT_EQ(BannerText, "/music/c.wav");
    EXPECT_EQ(bar.Max(), 300);
    EXPECT_NO_THROW(PlayCommand(device));
}

// What PLAY, PAUSE and STOP do in each of the core's states.
enum class CoreState { NoFile, Loaded, Stale };

// Runs one case in a fresh fixture.
struct CommandRunner : PlayerCoreTest {
    using PlayerCoreTest::device;
    using PlayerCoreTest::SetUp;
    using PlayerCoreTest::TearDown;
    // GoogleTest declares this pure virtual, so the runner needs a body before it can be created
    // as a plain object.
    void TestBody() override {}
    // These wrappers take no arguments, which lets one member pointer type in CommandCase hold any
    // of the three commands.
    void Play() { PlayCommand(device); }
    void Pause() { PauseCommand(device); }
    void Stop() { StopCommand(device, bar); }
    // NoFile needs no action because SetUp has just reset the state. The log is drained so that a
    // case sees its own command's calls.
    void Enter(CoreState state) {
        if (state == CoreState::Loaded) {
            Open("/music/a.mp3", 1000);
        } else if (state == CoreState::Stale) {
            Stale();
        }
        device.TakeCalls();
    }
};

// One row of the table: calls is the full expected log, and raises tells whether the command must
// throw.
struct CommandCase {
    const char* name;
    CoreState state;
    void (CommandRunner::*command)();
    Calls calls;
    bool raises;
    friend void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }
};

class CommandTable : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandTable, DoesWhatTheStateAllows) {
    const auto& c = GetParam();
    CommandRunner runner;
    // GoogleTest does not manage this inner fixture, so SetUp and TearDown are called by hand;
    // they reset the global state around the case.
    runner.SetUp();
    runner.Enter(c.state);
    bool raised = false;
    try {
        (runner.*c.command)();
    } catch (const EMCIDeviceError& error) {
        // Noted rather than asserted here, so the call log and the Seeking flag are checked after
        // a failure as well.
        raised = true;
        EXPECT_STREQ(error.what(), "No MCI device open");
    }
    EXPECT_EQ(raised, c.raises);
    EXPECT_EQ(runner.device.TakeCalls(), c.calls);
    EXPECT_FALSE(Seeking);
    runner.TearDown();
}

// StopLoaded expects just Seek 0 and Stop because the bar is already at 0 and its reset raises no
// event. StopStale ends at Seek 0, where the closed device throws.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandTable,
    ::testing::Values(
        CommandCase{"PlayNoFile", CoreState::NoFile, &CommandRunner::Play, {}, false},
        CommandCase{"PauseNoFile", CoreState::NoFile, &CommandRunner::Pause, {}, false},
        CommandCase{"StopNoFile", CoreState::NoFile, &CommandRunner::Stop, {}, false},
        CommandCase{"PlayLoaded", CoreState::Loaded, &CommandRunner::Play, {"Play"}, false},
        CommandCase{"PauseLoaded", CoreState::Loaded, &CommandRunner::Pause, {"Pause"}, false},
        CommandCase{
            "StopLoaded", CoreState::Loaded, &CommandRunner::Stop, {"Seek 0", "Stop"}, false},
        CommandCase{"PlayStale", CoreState::Stale, &CommandRunner::Play, {"Play"}, true},
        CommandCase{"PauseStale", CoreState::Stale, &CommandRunner::Pause, {"Pause"}, true},
        CommandCase{"StopStale", CoreState::Stale, &CommandRunner::Stop, {"Seek 0"}, true}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// Closing the window sends the device nothing, not even Stop, although a file is playing.
TEST_F(PlayerCoreTest, ExitOnlyClosesTheWindow) {
    LoadedAndPlayingAt(200);
    ExitCommand(window);
    EXPECT_EQ(window.closes, 1);
    EXPECT_TRUE(device.TakeCalls().empty());
}

TEST_F(PlayerCoreTest, ExitWorksWithNoFile) {
    ExitCommand(window);
    EXPECT_EQ(window.closes, 1);
}

}  // namespace
}  // namespace zorvel::testing
