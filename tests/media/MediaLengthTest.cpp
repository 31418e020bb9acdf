#include <gtest/gtest.h>

#include <cstdlib>

#include "PlayerFixture.h"

namespace zorvel::testing {
namespace {

class MediaLengthTest : public PlayerFixture, public ::testing::WithParamInterface<MediaKind> {};

// The length is what is heard: every decoded sample counted, to the nearest
// millisecond, for headerless MP3s as well.
TEST_P(MediaLengthTest, LengthIsTheDecodedSoundExactly) {
    const std::string path = Media(GetParam(), 4);
    OpenFile(path);
    const int decoded = DecodedMilliseconds(path);
    EXPECT_LE(std::abs(player.Length() - decoded), 1) << "decoded " << decoded;
    EXPECT_GE(player.Length(), 4000);
    EXPECT_LE(player.Length(), 4060);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, MediaLengthTest, ::testing::ValuesIn(kEveryKind), KindTestName);

}  // namespace
}  // namespace zorvel::testing
