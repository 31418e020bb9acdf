#include <filesystem>

#include "FileParts.h"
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

// The picture nobody sees is dropped as the sound goes: the file is read a
// little ahead of what is heard, never into memory as a whole.
TEST_F(PlayerFixture, AFileWithAPictureIsReadOnlyAheadOfItsSound) {
    MediaRecipe recipe{.kind = MediaKind::AviMpeg4, .seconds = 30};
    recipe.videoWidth = 320;
    recipe.videoHeight = 240;
    recipe.videoFps = 25;
    const std::string path = TestMedia(recipe);
    const auto size = std::filesystem::file_size(path);
    const std::uint64_t before = BytesReadByThisProcess();
    OpenFile(path);
    player.Play();
    Hear(1.0);
    const std::uint64_t read = BytesReadByThisProcess() - before;
    // A second heard, the output's two seconds and the demuxer's queue.
    EXPECT_LT(read, size / 4) << read << " of " << size << " bytes read";
}

}  // namespace
}  // namespace zorvel::testing
