/*
 * Checks that a player without an open file behaves the same however it got there: never opened,
 * closed, or left by an open that failed. Each test brings the player into one of these states and
 * hands it to ExpectClosedDeviceRules, which tries the operations one by one.
 */
#include <functional>

#include "Exception.h"
#include "PlayerFixture.h"

namespace zorvel::testing {
namespace {

struct Operation {
    const char* name;
    std::function<void(TMediaPlayer&)> run;
};

// Operations 3, 5, 6, 7 and 8 raise on a closed device; 4 reads 0; 9 is harmless.
void ExpectClosedDeviceRules(TMediaPlayer& player) {
    const Operation raising[] = {
        {"Length", [](TMediaPlayer& p) { p.Length(); }},
        {"Seek", [](TMediaPlayer& p) { p.Seek(10); }},
        {"Play", [](TMediaPlayer& p) { p.Play(); }},
        {"Pause", [](TMediaPlayer& p) { p.Pause(); }},
        {"Stop", [](TMediaPlayer& p) { p.Stop(); }},
    };
    for (const Operation& operation : raising) {
        SCOPED_TRACE(operation.name);
        try {
            operation.run(player);
            // This failure does not end the test, so the remaining operations are still tried. An
            // exception of another type is not caught here and fails the test.
            ADD_FAILURE() << "no error raised";
        } catch (const EMCIDeviceError& error) {
            EXPECT_STREQ(error.what(), "No MCI device open");
        }
    }
    EXPECT_EQ(player.Position(), 0);
    EXPECT_EQ(player.Mode(), MediaMode::NotOpen);
    EXPECT_NO_THROW(player.Close());
}

class ClosedDeviceTest : public PlayerFixture {};

TEST_F(ClosedDeviceTest, NeverOpened) {
    ExpectClosedDeviceRules(player);
}

TEST_F(ClosedDeviceTest, AfterClose) {
    OpenFile(Media(MediaKind::Wav, 2));
    player.Close();
    ExpectClosedDeviceRules(player);
}

// The stale state: a failed open after a good one leaves the device closed.
TEST_F(ClosedDeviceTest, AfterAFailedOpenThatFollowedAGoodOne) {
    OpenFile(Media(MediaKind::Wav, 2));
    player.Play();
    // The first file is still playing here, so the failing open has a live sink to give up. The
    // name of the missing file stays set afterwards.
    player.SetFileName(TestFolder() + "/missing.wav");
    EXPECT_THROW(player.Open(), EMCIDeviceError);
    EXPECT_EQ(player.FileName(), TestFolder() + "/missing.wav");
    EXPECT_EQ(capture.LiveSinks(), 0) << "the earlier file is closed";
    ExpectClosedDeviceRules(player);

    OpenFile(Media(MediaKind::Wav, 2));  // a later good open brings it back
    EXPECT_EQ(player.Mode(), MediaMode::Stopped);
    EXPECT_EQ(player.Length(), 2000);
}

}  // namespace
}  // namespace zorvel::testing
