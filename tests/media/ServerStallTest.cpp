// The sound server's PulseAudio side stops answering (SIGSTOP) while the
// device stands paused, and PLAY comes meanwhile. Once the server answers
// again, the sound goes on from where it paused; or PLAY's bound runs out,
// says so, and nothing plays later. It never jumps ahead by the stall.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "Exception.h"
#include "ServerFixture.h"

namespace zorvel::testing {
namespace {

using std::chrono::milliseconds;

class ServerStall : public ServerFixture {
protected:
    // Plays a long file into the middle of its third second and pauses it
    // there; returns where it stood.
    std::int32_t PauseInTheThirdSecond() {
        OpenFile(TestMedia({MediaKind::Wav, 30}));
        player->Play();
        PlayUntilTheMiddleOfASecond(2);
        player->Pause();
        EXPECT_EQ(player->Mode(), MediaMode::Paused) << player->LastError();
        return player->Position();
    }

    // Freezes the server, and has it answer again after `stall`.
    std::future<void> StallFor(milliseconds stall) {
        server->FreezePulseServer();
        return std::async(std::launch::async, [this, stall] {
            std::this_thread::sleep_for(stall);
            server->ThawPulseServer();
        });
    }
};

TEST_P(ServerStall, PlayWhileTheServerStallsGoesOnFromThePauseOnceItAnswers) {
    const std::int32_t stood = PauseInTheThirdSecond();
    std::future<void> thawed = StallFor(milliseconds(2000));
    EXPECT_NO_THROW(player->Play());
    thawed.get();
    EXPECT_EQ(player->Mode(), MediaMode::Playing) << player->LastError();
    // The monitor stood with the server, and what it gives as it comes back
    // tells no time: it is heard afresh, once it flows again.
    const std::int32_t resumedAt = player->Position();
    EXPECT_NEAR(resumedAt, stood, 300) << "the sound went on from elsewhere than the pause";
    ASSERT_NO_FATAL_FAILURE(Listen());
    std::int32_t from = 0;
    const Heard heard = Hear([&] { from = player->Position(); }, milliseconds(1500));
    EXPECT_LT(from, stood + 2000) << "the position ran on with the stall";
    ExpectTheFileFrom(heard.recording, heard.at, from, 1000);
}

TEST_P(ServerStall, PlayThatOutwaitsItsBoundSaysSoAndNothingPlaysLater) {
    PauseInTheThirdSecond();
    std::future<void> thawed = StallFor(milliseconds(6000));
    try {
        player->Play();
        ADD_FAILURE() << "PLAY returned while the server stood stopped";
    } catch (const EMCIDeviceError& error) {
        EXPECT_STREQ(error.what(), "The media device did not respond within 5 s.");
    }
    EXPECT_EQ(player->Mode(), MediaMode::NotOpen);
    thawed.get();
    ASSERT_NO_FATAL_FAILURE(Listen());
    const Heard after = Hear([] {}, milliseconds(2000));
    EXPECT_FALSE(FirstSound(after)) << "the given-up PLAY played once the server answered";
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerStall, ::testing::ValuesIn(kEveryServer), ServerTestName);

}  // namespace
}  // namespace zorvel::testing
