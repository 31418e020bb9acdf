#include "PlayerFixture.h"

namespace zorvel::testing {
namespace {

// Each kind of file, from open to the end and round again, judged by the sound.
class PlaybackTest : public PlayerFixture, public ::testing::WithParamInterface<MediaKind> {};

TEST_P(PlaybackTest, OpenPlaySeekPlayToTheEndAndRewind) {
    OpenFile(Media(GetParam(), 3));
    EXPECT_EQ(player.Mode(), MediaMode::Stopped);
    EXPECT_EQ(player.Position(), 0);
    Sleep(100);
    EXPECT_EQ(capture.Frames(), 0u) << "a newly opened device must stand still";

    player.Play();
    EXPECT_EQ(player.Mode(), MediaMode::Playing);
    std::vector<std::int16_t> heard = Hear(0.4);
    EXPECT_EQ(ToneAround(heard, 0.2), ToneAt(0));

    capture.Clear();
    player.Seek(1500);
    EXPECT_EQ(player.Mode(), MediaMode::Playing);
    heard = Hear(0.3);
    EXPECT_EQ(ToneAround(heard, 0.2), ToneAt(1));

    ASSERT_TRUE(WaitUntilStopped(std::chrono::seconds(5)));
    EXPECT_EQ(player.Position(), player.Length());
    const std::size_t atEnd = capture.Frames();
    Sleep(100);
    EXPECT_EQ(capture.Frames(), atEnd) << "nothing plays after the end";

    capture.Clear();
    player.Play();  // at the end: rewinds first
    heard = Hear(0.3);
    EXPECT_EQ(ToneAround(heard, 0.15), ToneAt(0));
    EXPECT_LT(player.Position(), 1000);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, PlaybackTest, ::testing::ValuesIn(kEveryKind), KindTestName);

}  // namespace
}  // namespace zorvel::testing
