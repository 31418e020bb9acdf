#include "Banner.h"

#include <gtest/gtest.h>

#include <vector>

#include "PlayerCoreFixture.h"

namespace zorvel::testing {
namespace {

class BannerTest : public PlayerCoreTest {
protected:
    // Runs `ticks` banner ticks and returns the x of each draw.
    std::vector<int> Ticks(int ticks) {
        surface.draws.clear();
        for (int i = 0; i < ticks; ++i) {
            BannerTick(surface);
        }
        std::vector<int> xs;
        for (const auto& draw : surface.draws) {
            EXPECT_EQ(draw.y, 23);
            xs.push_back(draw.x);
        }
        return xs;
    }
};

TEST_F(BannerTest, DrawsNothingBeforeAFileIsLoaded) {
    EXPECT_TRUE(Ticks(5).empty());
    EXPECT_THROW(OpenFailing("/x.mp3", "Resource not found."), EMCIDeviceError);
    EXPECT_TRUE(Ticks(5).empty());
}

TEST_F(BannerTest, RunsFromMinus349To550ThenWrapsToMinus350) {
    Open("/music/a.mp3");
    const auto xs = Ticks(903);
    ASSERT_EQ(xs.size(), 903u);
    EXPECT_EQ(xs.front(), -349);
    EXPECT_EQ(xs[899], 550);
    EXPECT_EQ(xs[900], -350);
    EXPECT_EQ(xs[901], -349);
    for (std::size_t i = 1; i < 900; ++i) {
        ASSERT_EQ(xs[i], xs[i - 1] + 1);
    }
    EXPECT_EQ(surface.draws.front().text, "/music/a.mp3");
}

TEST_F(BannerTest, FailedOpenKeepsTheOldTextRunningFromWhereItWas) {
    Open("/music/a.mp3");
    Ticks(10);
    EXPECT_THROW(OpenFailing("/music/bad.mp3", "Stream contains no data."), EMCIDeviceError);
    Ticks(1);
    EXPECT_EQ(surface.draws.back(), (DrawCall{-339, 23, "/music/a.mp3"}));
}

TEST_F(BannerTest, GoodOpenRestartsWithTheNewPathAndKeepsRunningWhenStopped) {
    Open("/music/a.mp3");
    Ticks(10);
    Open("/music/b.wav");
    StopCommand(device, bar);
    Ticks(1);
    EXPECT_EQ(surface.draws.back(), (DrawCall{-349, 23, "/music/b.wav"}));
}

}  // namespace
}  // namespace zorvel::testing
