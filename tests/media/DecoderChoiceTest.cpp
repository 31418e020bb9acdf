/*
 * Opens one file of each listed kind and compares the decoders found in the pipeline with the
 * expected list, once after opening and again during playback. PipelineSpy wraps the real-time
 * sink's factory and is handed to the player, which is how the test sees the elements.
 */
#include "PipelineSpy.h"
#include "PlayerFixture.h"

namespace zorvel::testing {
namespace {

// The decoders in the pipeline once a file is open: the light MP3 decoder,
// and never one for a picture.
struct DecoderCase {
    MediaKind kind;
    std::vector<std::string> decoders;
};

void PrintTo(const DecoderCase& c, std::ostream* out) {
    *out << KindName(c.kind);
}

class DecoderChoiceTest : public ::testing::TestWithParam<DecoderCase> {};

TEST_P(DecoderChoiceTest, OnlyTheLightSoundDecoderIsPlugged) {
    // Declared before the player, so it is destroyed after it and outlives the pipeline it
    // watches.
    PipelineSpy spy(RealTimeSink());
    TMediaPlayer player(spy.Factory());
    player.SetFileName(TestMedia({GetParam().kind, 2}));
    player.Open();
    // The whole list is compared, so a second decoder fails as surely as a wrong one; for plain
    // WAV the list must be empty.
    EXPECT_EQ(spy.Decoders(), GetParam().decoders);
    player.Play();
    // Gives playback 200 ms in which a decoder plugged late would show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(spy.Decoders(), GetParam().decoders) << "nothing more plugged while playing";
    for (const ElementInfo& element : spy.Elements()) {
        // Finding "avdec_" at position 0 means that the factory name starts with it, the prefix of
        // the libav decoders.
        EXPECT_EQ(element.factory.rfind("avdec_", 0), std::string::npos) << element.factory;
        EXPECT_EQ(element.klass.find("Video"), std::string::npos) << element.factory;
    }
}

const std::vector<std::string> kMpg123 = {"mpg123audiodec"};

INSTANTIATE_TEST_SUITE_P(EveryKind, DecoderChoiceTest,
                         ::testing::Values(DecoderCase{MediaKind::Wav, {}},
                                           DecoderCase{MediaKind::CbrMp3, kMpg123},
                                           DecoderCase{MediaKind::VbrMp3NoHeader, kMpg123},
                                           DecoderCase{MediaKind::AviMjpeg, kMpg123},
                                           DecoderCase{MediaKind::AviMpeg4, kMpg123}),
                         [](const auto& row) { return TestNameOf(row.param.kind); });

}  // namespace
}  // namespace zorvel::testing
