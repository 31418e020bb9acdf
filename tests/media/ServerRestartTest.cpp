// The sound server's PulseAudio side dies while a file plays (PulseAudio
// itself, or pipewire-pulse with PipeWire running on) and is started again,
// as after a crash. While it is gone, the device's failure is recorded, not
// raised; once it is back, PLAY (or PAUSE to resume) plays on from where the
// sound stopped, with no new OPEN.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ServerFixture.h"

namespace zorvel::testing {
namespace {

using std::chrono::milliseconds;

class ServerRestart : public ServerFixture {
protected:
    // Plays a long file into the middle of its third second; returns the position.
    std::int32_t PlayIntoTheThirdSecond() {
        OpenFile(TestMedia({MediaKind::Wav, 30}));
        player->Play();
        return PlayUntilTheMiddleOfASecond(2);
    }

    // As the window's position tick would while the server is gone: nothing raises.
    void AskTheDeviceFor(milliseconds span) {
        const auto end = Clock::now() + span;
        while (Clock::now() < end) {
            EXPECT_NO_THROW(player->Position());
            EXPECT_NO_THROW(player->Mode());
            std::this_thread::sleep_for(milliseconds(50));
        }
    }

    // Back with a fresh recorder: the old one's connection died with the server.
    void BringTheServerBack() {
        server->RestartPulseServer();
        ASSERT_NO_FATAL_FAILURE(Listen());
    }

    // `resume` once the server is back plays on from where the sound stopped,
    // at `stood`: the tone of its second first, and the next second's in its place.
    void ExpectToPlayOnFrom(std::int32_t stood, const std::function<void()>& resume) {
        const Heard heard = Hear([&] { EXPECT_NO_THROW(resume()); }, milliseconds(4000));
        const auto first = FirstSound(heard);
        ASSERT_TRUE(first) << "nothing was heard once the server was back; the device's "
                           << "last error: " << player->LastError();
        ExpectTheFileFrom(heard.recording, *first, stood, 1500, 300);
    }
};

TEST_P(ServerRestart, WhileTheServerIsGoneTheFailureIsRecordedAndNoCallRaises) {
    PlayIntoTheThirdSecond();
    server->KillPulseServer();
    AskTheDeviceFor(milliseconds(500));
    EXPECT_NO_THROW(player->Play());
    EXPECT_NO_THROW(player->Pause());
    EXPECT_NO_THROW(player->Pause());
    AskTheDeviceFor(milliseconds(500));
    const auto deadline = Clock::now() + milliseconds(5000);
    while (player->LastError().empty() && Clock::now() < deadline) {
        AskTheDeviceFor(milliseconds(100));
    }
    EXPECT_FALSE(player->LastError().empty()) << "the failure was not recorded";
}

TEST_P(ServerRestart, PlayOnceTheServerIsBackGoesOnWhereTheSoundStopped) {
    const std::int32_t stood = PlayIntoTheThirdSecond();
    server->KillPulseServer();
    AskTheDeviceFor(milliseconds(500));
    ASSERT_NO_FATAL_FAILURE(BringTheServerBack());
    ExpectToPlayOnFrom(stood, [&] { player->Play(); });
}

TEST_P(ServerRestart, PauseOnceTheServerIsBackResumesWhereItWasPaused) {
    PlayIntoTheThirdSecond();
    player->Pause();
    const std::int32_t stood = player->Position();
    server->KillPulseServer();
    AskTheDeviceFor(milliseconds(500));
    ASSERT_NO_FATAL_FAILURE(BringTheServerBack());
    ExpectToPlayOnFrom(stood, [&] { player->Pause(); });
}

// The server gone before PLAY: the failure is recorded in the sink's own words,
// the same whether PLAY comes at once or after the device stood.
TEST_P(ServerRestart, TheFailureIsToldAlikeAfterAStandOrNone) {
    std::vector<std::string> recorded;
    for (const int standMs : {0, 600}) {
        SCOPED_TRACE(standMs);
        OpenFile(TestMedia({MediaKind::Wav, 30}));
        server->KillPulseServer();
        std::this_thread::sleep_for(milliseconds(standMs));
        EXPECT_NO_THROW(player->Play());
        AskTheDeviceFor(milliseconds(300));
        recorded.push_back(player->LastError());
        EXPECT_NE(recorded.back(), "") << "the failure was not recorded";
        player->Close();
        ASSERT_NO_FATAL_FAILURE(BringTheServerBack());
    }
    EXPECT_EQ(recorded[0], recorded[1]);
}

// The first call after the server died meets the loss itself: it is done on
// how the device stood all the same.
TEST_P(ServerRestart, ASeekOrStopThatMeetsTheLossIsDoneOnHowTheDeviceStood) {
    struct Case {
        const char* name;
        std::function<void(TMediaPlayer&)> call;
        MediaMode mode;          // after the call
        std::int32_t playsFrom;  // after the server is back, on PLAY
    };
    const Case cases[] = {
        {"seek", [](TMediaPlayer& p) { p.Seek(6500); }, MediaMode::Paused, 6500},
        {"stop", [](TMediaPlayer& p) { p.Stop(); }, MediaMode::Stopped, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayIntoTheThirdSecond();
        server->KillPulseServer();
        std::this_thread::sleep_for(milliseconds(400));
        EXPECT_NO_THROW(c.call(*player));
        EXPECT_EQ(player->Mode(), c.mode);
        if (c.mode == MediaMode::Stopped) {
            EXPECT_NO_THROW(player->Pause());
            EXPECT_EQ(player->Mode(), MediaMode::Stopped) << "PAUSE played a stopped device";
        }
        ASSERT_NO_FATAL_FAILURE(BringTheServerBack());
        // STOP's own seek to 0 comes before it, as the window makes it.
        ExpectToPlayOnFrom(c.playsFrom, [&] {
            if (c.mode == MediaMode::Stopped) {
                player->Seek(0);
            }
            player->Play();
        });
        player->Close();
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerRestart, ::testing::ValuesIn(kEveryServer), ServerTestName);

}  // namespace
}  // namespace zorvel::testing
