#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "AdpcmBlock.h"
#include "TestMedia.h"
#include "WavLayout.h"

namespace zorvel::testing {
namespace {

struct WavCase {
    MediaKind kind;
    std::uint16_t format;
    int channels;
};

// The format is the codec's, under its own tag or in the extensible form,
// as each tool writes it.
TEST(WavLayoutTest, TheFormatIsTheCodecsWhateverTheFmtChunksForm) {
    const WavCase cases[] = {
        {MediaKind::Wav, 1, 2},
        {MediaKind::WavPcm24, 1, 2},
        {MediaKind::WavSurround51, 1, 6},
        {MediaKind::WavFloat, 3, 2},
        {MediaKind::WavMsAdpcm, 2, 1},
        {MediaKind::WavImaAdpcm, 0x11, 1},
        {MediaKind::WavImaAdpcmExt, 0x11, 1},
    };
    for (const WavCase& c : cases) {
        const int rate = c.channels == 1 ? 22050 : 44100;
        const auto wav = ReadWavLayout(TestMedia({c.kind, 1, rate, c.channels}));
        ASSERT_TRUE(wav.has_value()) << KindName(c.kind);
        EXPECT_EQ(wav->format, c.format) << KindName(c.kind);
        EXPECT_EQ(wav->channels, c.channels) << KindName(c.kind);
    }
}

// A sub-format GUID of another family names no format tag: the extensible
// tag stays, and nothing takes it for ADPCM.
TEST(WavLayoutTest, AForeignSubFormatGuidStaysExtensible) {
    const std::string original = TestMedia({MediaKind::WavImaAdpcmExt, 1, 22050, 1});
    const std::string foreign = TestFolder() + "/foreign-guid.wav";
    std::filesystem::copy_file(original, foreign,
                               std::filesystem::copy_options::overwrite_existing);
    {
        // The fmt chunk's body starts at 20; its GUID's last byte is at 20 + 39.
        std::fstream file(foreign, std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(20 + 39);
        file.put('\x00');
    }
    const auto wav = ReadWavLayout(foreign);
    ASSERT_TRUE(wav.has_value());
    EXPECT_EQ(wav->format, kWavExtensible);
    EXPECT_FALSE(CountAdpcmBlock(*wav).has_value());
}

// sox's IMA ADPCM at 22.05 kHz mono: 256-byte blocks of 505 samples, which
// GStreamer's reader before 1.27 counts as 252.
TEST(WavLayoutTest, AnImaAdpcmBlockCountsAsTheDecoderAndTheReaderHaveIt) {
    for (const MediaKind kind : {MediaKind::WavImaAdpcm, MediaKind::WavImaAdpcmExt}) {
        const auto wav = ReadWavLayout(TestMedia({kind, 1, 22050, 1}));
        ASSERT_TRUE(wav.has_value());
        const auto count = CountAdpcmBlock(*wav);
        ASSERT_TRUE(count.has_value()) << KindName(kind);
        EXPECT_EQ(count->decoded, 505U) << KindName(kind);
        EXPECT_EQ(count->misread, 252U) << KindName(kind);
    }
}

}  // namespace
}  // namespace zorvel::testing
