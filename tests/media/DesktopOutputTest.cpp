// The device through the desktop's own output, a private sound server of each
// kind whose null sink is taken in small steps, as a sound card takes it: the
// position keeps with the time the server plays, also after a seek; and the
// server names the stream after the program, not after its file.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Pactl.h"
#include "Sanitized.h"
#include "ServerFixture.h"

namespace zorvel::testing {
namespace {

using std::chrono::milliseconds;

// Under the sanitizers on a loaded machine the position ran up to 157 ms
// behind the time gone by.
constexpr milliseconds kStartsWithin(kSanitized ? 1000 : 500);
constexpr int kKeepsWithinMs = kSanitized ? 200 : 100;

class DesktopOutput : public ServerFixture {
protected:
    // Reads the position while it plays: it starts to move within
    // kStartsWithin (a new server stream starts once it holds its second, which a
    // loaded machine takes a while to give it) from where it stood, then moves
    // on for `span`, keeping with the time gone by since then. (As the server
    // first plays, libpulse's clock turns from an estimate to the sound card's
    // count and may stand a moment; so it only has to move on each 200 ms.)
    void ExpectThePositionToFollow(std::int32_t from, milliseconds span) {
        const std::int32_t stood = player->Position();
        EXPECT_NEAR(stood, from, 100);
        const auto asked = Clock::now();
        std::int32_t last = stood;
        while (last == stood && Clock::now() - asked < kStartsWithin) {
            std::this_thread::sleep_for(milliseconds(5));
            last = player->Position();
        }
        ASSERT_GT(last, stood) << "the position stood still at " << stood;
        const auto start = Clock::now();
        const std::int32_t started = last;
        while (Clock::now() - start < span) {
            std::this_thread::sleep_for(milliseconds(200));
            const std::int32_t position = player->Position();
            const auto gone = static_cast<std::int32_t>(
                std::chrono::duration_cast<milliseconds>(Clock::now() - start).count());
            EXPECT_GT(position, last) << "the position stood still at " << position;
            EXPECT_NEAR(position, started + gone, kKeepsWithinMs) << gone << " ms after it started";
            last = position;
        }
    }
};

TEST_P(DesktopOutput, ThePositionFollowsWhatTheServerPlaysAlsoAfterASeek) {
    OpenFile(TestMedia({MediaKind::Wav, 8}));
    player->Play();
    ASSERT_EQ(player->Mode(), MediaMode::Playing) << player->LastError();
    ExpectThePositionToFollow(0, milliseconds(2500));
    player->Seek(5000);
    ExpectThePositionToFollow(5000, milliseconds(2000));
}

TEST_P(DesktopOutput, TheServerShowsTheProgramsNameIconAndRole) {
    OpenFile(TestMedia({MediaKind::Wav, 4}));
    player->Play();
    ASSERT_EQ(player->Mode(), MediaMode::Playing) << player->LastError();
    std::string streams;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (streams.find("application.name") == std::string::npos && Clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(100));
        streams = Pactl(server->Address(), {"list", "sink-inputs"}).value_or("");
    }
    EXPECT_NE(streams.find("application.name = \"ZORVEL PLAYER\""), std::string::npos) << streams;
    EXPECT_NE(streams.find("application.icon_name = \"zorvel\""), std::string::npos) << streams;
    EXPECT_NE(streams.find("media.role = \"music\""), std::string::npos) << streams;
}

INSTANTIATE_TEST_SUITE_P(Servers, DesktopOutput, ::testing::ValuesIn(kEveryServer), ServerTestName);

}  // namespace
}  // namespace zorvel::testing
