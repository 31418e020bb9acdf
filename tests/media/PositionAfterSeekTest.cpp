// The device through the desktop's own output on each kind of private sound
// server: after every seek, however it is made and however soon the position
// is read, the position moves on from the seek's target.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "Sanitized.h"
#include "ServerFixture.h"

namespace zorvel::testing {
namespace {

using std::chrono::milliseconds;

// A new server stream starts once it holds its second; a loaded machine, or
// a sanitizer build, takes a while to give it that.
constexpr milliseconds kMovesWithin(kSanitized ? 2000 : 1000);
constexpr int kSeeks = 100;

struct SeekWay {
    const char* name;
    // Seeks `player` to `ms` and leaves it playing.
    std::function<void(TMediaPlayer& player, std::int32_t ms)> seek;
};

const SeekWay kSeekWays[] = {
    {"while playing", [](TMediaPlayer& player, std::int32_t ms) { player.Seek(ms); }},
    {"paused, then resumed",
     [](TMediaPlayer& player, std::int32_t ms) {
         player.Pause();
         player.Seek(ms);
         player.Pause();
     }},
    // The seek bar's own order.
    {"stopped, then played",
     [](TMediaPlayer& player, std::int32_t ms) {
         player.Stop();
         player.Seek(ms);
         player.Play();
     }},
};

class PositionAfterSeek : public ServerFixture {
protected:
    // Reads the position every 5 ms from the seek on, until it has moved 100 ms
    // past the target; false when it has not within kMovesWithin.
    bool MovesOnFrom(std::int32_t target, std::int32_t* last) {
        const auto deadline = Clock::now() + kMovesWithin;
        do {
            *last = player->Position();
            if (*last >= target + 100) {
                return true;
            }
            std::this_thread::sleep_for(milliseconds(5));
        } while (Clock::now() < deadline);
        return false;
    }
};

TEST_P(PositionAfterSeek, MovesOnAfterEverySeekHoweverSoonItIsRead) {
    OpenFile(TestMedia({MediaKind::Wav, 30}));
    player->Play();
    ASSERT_EQ(player->Mode(), MediaMode::Playing) << player->LastError();
    int stood = 0;
    for (int i = 0; i < kSeeks; ++i) {
        const SeekWay& way = kSeekWays[static_cast<std::size_t>(i) % std::size(kSeekWays)];
        // Spread over the file, never near its end.
        const std::int32_t target = 500 + (i * 7919) % 24000;
        way.seek(*player, target);
        std::int32_t last = 0;
        if (!MovesOnFrom(target, &last)) {
            ++stood;
            ADD_FAILURE() << "seek " << i << " to " << target << " ms " << way.name
                          << ": the position stood at " << last << "; last error \""
                          << player->LastError() << "\"";
        }
        // Played on for a while, the server comes to hold up to a second of
        // sound before the next seek flushes it.
        std::this_thread::sleep_for(milliseconds((i * 337) % 1300));
    }
    EXPECT_EQ(stood, 0) << "of " << kSeeks << " seeks";
}

INSTANTIATE_TEST_SUITE_P(Servers, PositionAfterSeek, ::testing::ValuesIn(kEveryServer),
                         ServerTestName);

}  // namespace
}  // namespace zorvel::testing
