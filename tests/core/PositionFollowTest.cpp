/*
 * Drives the open, stop, tick and drag paths against a fake device and checks the exact order of
 * the calls it receives. A bar move raises the change event, which runs the seek handler, which
 * gives the device Stop, Seek and Play unless UpdatingBar is set. The global flags Seeking and
 * UpdatingBar decide whether a move came from playback or from the user, so several tests set them
 * by hand. TakeCalls empties the log as it returns it, so a test drains the setup calls before the
 * step it checks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayerCoreFixture.h"

namespace zorvel::testing {
namespace {

using Calls = std::vector<std::string>;

// Open writes 0 to a bar standing at 600, a real change, so the handler adds Stop, Seek 0 and Play
// after the three loading calls.
TEST_F(PlayerCoreTest, SecondOpenWithTheBarAwayFromZeroStartsTheNewFileThroughTheSeekHandler) {
    LoadedAndPlayingAt(600);
    Open("/music/b.mp3", 2000);
    EXPECT_EQ(device.TakeCalls(),
              (Calls{"SetFileName /music/b.mp3", "Open", "Length", "Stop", "Seek 0", "Play"}));
    EXPECT_EQ(bar.Position(), 0);
    EXPECT_EQ(bar.Max(), 2000);
    EXPECT_FALSE(Seeking);
}

// Writing 0 to a bar already at 0 raises no event, so nothing starts the second file.
TEST_F(PlayerCoreTest, OpenWithTheBarAtZeroLeavesTheNewFileStopped) {
    Open("/music/a.mp3");
    Open("/music/b.mp3");
    EXPECT_EQ(device.TakeCalls(), (Calls{"SetFileName /music/a.mp3", "Open", "Length",
                                         "SetFileName /music/b.mp3", "Open", "Length"}));
}

TEST_F(PlayerCoreTest, OpenMovingTheBarWhileTheTickFlagIsSetDoesNotSeek) {
    LoadedAndPlayingAt(600);
    UpdatingBar = true;
    Open("/music/b.mp3", 2000);
    EXPECT_EQ(device.TakeCalls(), (Calls{"SetFileName /music/b.mp3", "Open", "Length"}));
    EXPECT_EQ(bar.Position(), 0);
}

// The bar reset inside StopCommand runs the handler, whose Play restarts the device. The last Stop
// has to follow that reset, or the file would go on playing.
TEST_F(PlayerCoreTest, StopWithTheBarAwayFromZeroRunsTheSeekHandlerInside) {
    LoadedAndPlayingAt(600);
    StopCommand(device, bar);
    EXPECT_EQ(device.TakeCalls(), (Calls{"Seek 0", "Stop", "Seek 0", "Play", "Stop"}));
    EXPECT_EQ(bar.Position(), 0);
    EXPECT_EQ(device.position, 0);
}

TEST_F(PlayerCoreTest, StopWhileTheTickFlagIsSetOnlySeeksAndStops) {
    LoadedAndPlayingAt(600);
    UpdatingBar = true;
    StopCommand(device, bar);
    EXPECT_EQ(device.TakeCalls(), (Calls{"Seek 0", "Stop"}));
    EXPECT_EQ(bar.Position(), 0);
}

// The positions cover a repeat (250), the top of the range (1000) and a jump back to 0. Six ticks
// give six Position calls and no Seek.
TEST_F(PlayerCoreTest, TickMovesTheBarToThePositionAndNeverSeeks) {
    Open("/music/a.mp3", 1000);
    device.TakeCalls();
    for (const std::int32_t position : {10, 250, 250, 999, 1000, 0}) {
        device.position = position;
        Tick();
        EXPECT_EQ(bar.Position(), position);
        EXPECT_FALSE(UpdatingBar);
    }
    EXPECT_EQ(device.TakeCalls(), Calls(6, "Position"));
}

TEST_F(PlayerCoreTest, TickClampsAPositionBeyondTheBar) {
    Open("/music/a.mp3", 1000);
    device.position = 1500;
    Tick();
    EXPECT_EQ(bar.Position(), 1000);
}

// The flag is raised before the check for a file and stays up when there is none, which the later
// tests of ignored moves rely on.
TEST_F(PlayerCoreTest, TickWithNoFileLeavesTheTickFlagSetAndTouchesNothing) {
    Tick();
    EXPECT_TRUE(UpdatingBar);
    EXPECT_TRUE(device.TakeCalls().empty());
}

// With Seeking set, the tick does not even ask for the position, yet it still lowers its own flag.
TEST_F(PlayerCoreTest, TickLeavesTheBarAloneWhileASeekIsAtWork) {
    Open("/music/a.mp3", 1000);
    device.TakeCalls();
    Seeking = true;
    device.position = 300;
    Tick();
    EXPECT_EQ(bar.Position(), 0);
    EXPECT_TRUE(device.TakeCalls().empty());
    EXPECT_FALSE(UpdatingBar);
}

TEST_F(PlayerCoreTest, UserMoveStopsSeeksAndPlaysWhateverTheMode) {
    LoadedAndPlayingAt(100);
    PauseCommand(device);
    device.TakeCalls();
    bar.NotifyUserScroll(700);
    EXPECT_EQ(device.TakeCalls(), (Calls{"Stop", "Seek 700", "Play"}));
    EXPECT_FALSE(Seeking);
}

// A user scroll raises the event without comparing positions, so the second 450 repeats the whole
// seek.
TEST_F(PlayerCoreTest, EndOfDragAtAnUnchangedPositionStillSeeks) {
    LoadedAndPlayingAt(100);
    bar.NotifyUserScroll(450);
    bar.NotifyUserScroll(450);
    EXPECT_EQ(device.TakeCalls(), (Calls{"Stop", "Seek 450", "Play", "Stop", "Seek 450", "Play"}));
}

// The bar clamps 5000 to its maximum of 1000 before the handler reads it.
TEST_F(PlayerCoreTest, MoveToTheEndSeeksToTheLength) {
    LoadedAndPlayingAt(100);
    bar.NotifyUserScroll(5000);
    EXPECT_EQ(device.TakeCalls(), (Calls{"Stop", "Seek 1000", "Play"}));
}

// No tick has run yet, so UpdatingBar is clear and the move reaches the device: Stop is logged,
// then the seek throws.
TEST_F(PlayerCoreTest, MoveInTheFirstSecondWithNoFileFailsAndTheNextFileIsStillFollowed) {
    try {
        bar.NotifyUserScroll(1);
        FAIL() << "the seek should fail on a closed device";
    } catch (const EMCIDeviceError& error) {
        EXPECT_STREQ(error.what(), "No MCI device open");
    }
    EXPECT_EQ(device.TakeCalls(), (Calls{"Stop"}));
    // An error must not leave the bar deaf to playback.
    EXPECT_FALSE(Seeking);
    Open("/music/a.mp3", 1000);
    PlayCommand(device);
    device.position = 320;
    Tick();
    EXPECT_EQ(bar.Position(), 320);
}

TEST_F(PlayerCoreTest, MoveAfterTheFirstTickWithNoFileIsIgnored) {
    Tick();
    bar.NotifyUserScroll(1);
    EXPECT_TRUE(device.TakeCalls().empty());
    EXPECT_EQ(bar.Position(), 1);
}

// The first tick leaves UpdatingBar set and Open does not clear it, so the scroll to 500 moves the
// bar alone. The next tick finds a file, brings the bar back to 0 and clears the flag, after which
// the same scroll seeks.
TEST_F(PlayerCoreTest, MoveBetweenAnOpenAndTheNextTickIsIgnoredThenTheTickTakesOver) {
    Tick();
    Open("/music/a.mp3", 1000);
    device.TakeCalls();
    bar.NotifyUserScroll(500);
    EXPECT_TRUE(device.TakeCalls().empty());
    device.position = 0;
    Tick();
    EXPECT_EQ(bar.Position(), 0);
    bar.NotifyUserScroll(500);
    EXPECT_EQ(device.TakeCalls(), (Calls{"Position", "Stop", "Seek 500", "Play"}));
}

// FileLoaded survives the failed open, so the tick still asks the closed device and gets 0,
// pulling the bar from 400 to 0.
TEST_F(PlayerCoreTest, StaleStateTickReadsTheClosedDeviceAndAMoveFails) {
    Stale();
    Tick();
    EXPECT_EQ(device.TakeCalls(), Calls{"Position"});
    EXPECT_EQ(bar.Position(), 0);
    EXPECT_THROW(bar.NotifyUserScroll(300), EMCIDeviceError);
    EXPECT_FALSE(Seeking);
}

}  // namespace
}  // namespace zorvel::testing
