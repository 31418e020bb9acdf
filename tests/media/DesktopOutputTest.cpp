// The device through the desktop's own output, a private sound server of each
// kind whose null sink is taken in small steps, as a sound card takes it: the
// position keeps with the time the server plays, also after a seek.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ServerFixture.h"

namespace zorvel::testing {
namespace {

using std::chrono::milliseconds;

class DesktopOutput : public ServerFixture {
protected:
    // Reads the position every 50 ms for `span` while it plays: once it has
    // started to move (a new server stream starts once it holds its second,
    // which a loaded machine takes a while to give it), it must move on at
    // every read and keep with the time gone by since `from`.
    void ExpectThePositionToFollow(std::int32_t from, milliseconds span) {
        const auto start = Clock::now();
        std::int32_t last = player->Position();
        bool moving = false;
        while (Clock::now() - start < span) {
            std::this_thread::sleep_for(milliseconds(50));
            const std::int32_t position = player->Position();
            const auto gone = static_cast<std::int32_t>(
                std::chrono::duration_cast<milliseconds>(Clock::now() - start).count());
            if (moving || gone > 300) {
                EXPECT_GT(position, last) << "the position stood still at " << position;
            }
            moving = moving || position > last;
            EXPECT_NEAR(position, from + gone, 150) << gone << " ms after the start";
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

INSTANTIATE_TEST_SUITE_P(Servers, DesktopOutput, ::testing::ValuesIn(kEveryServer), ServerTestName);

}  // namespace
}  // namespace zorvel::testing
