/*
 * Holds Mp3DurationFromFrames to known answers: it agrees with the decoder on streams without a
 * length header, ignores tags around the frames, and gives no value when there is nothing to
 * count. Most tests read a generated MP3 as bytes, alter a copy in memory, write that under a new
 * name and walk it, so the generated original stays untouched. The walk answers in nanoseconds, or
 * with nothing, while the decoder and the player count milliseconds.
 */
#include <gtest/gtest.h>

#include <random>

#include "CaptureSink.h"
#include "Mp3Duration.h"
#include "Mp3Sources.h"
#include "MpegFrameHeader.h"
#include "TestMedia.h"

namespace zorvel::testing {
namespace {

TEST(Mp3DurationTest, FrameWalkMatchesTheDecodedSound) {
    for (const MediaKind kind : {MediaKind::VbrMp3NoHeader, MediaKind::CbrMp3NoHeader}) {
        const std::string path = TestMedia({kind, 3});
        const auto ns = Mp3DurationFromFrames(path);
        ASSERT_TRUE(ns.has_value()) << KindName(kind);
        EXPECT_NEAR(static_cast<double>(*ns) / 1e6, DecodedMilliseconds(path), 1.0);
    }
}

// Tags before and after the frames are not sound: an ID3v2 tag holding what
// looks like ten frames of the same stream, and an ID3v1 tag at the end.
TEST(Mp3DurationTest, TagsAroundTheFramesAddNothing) {
    const std::string path = TestMedia({MediaKind::VbrMp3NoHeader, 3});
    const std::string mp3 = ReadBytes(path);
    const auto first = ParseMpegFrameHeader(reinterpret_cast<const std::uint8_t*>(mp3.data()));
    ASSERT_TRUE(first.has_value());
    std::string lookalikes;
    for (int i = 0; i < 10; ++i) {
        // The real first header is followed by zeros up to the frame length it states, so each
        // copy ends exactly where the next begins and a walk that entered the tag would count all
        // ten.
        lookalikes +=
            mp3.substr(0, 4) + std::string(static_cast<std::size_t>(first->frameBytes - 4), '\0');
    }
    const auto size = static_cast<std::uint32_t>(lookalikes.size());
    std::string id3v2 = {'I', 'D', '3', 4, 0, 0};
    // ID3v2 stores its size in four bytes of 7 bits each, highest first, with the top bit clear:
    // 4180 becomes 0, 0, 32, 84, as 32 * 128 + 84 = 4180. The ten header bytes are not part of it.
    for (const int shift : {21, 14, 7, 0}) {
        id3v2 += static_cast<char>((size >> shift) & 0x7F);
    }
    id3v2 += lookalikes;
    // An ID3v1 tag is 128 bytes at the end: the 3 of "TAG" and 125 more.
    const std::string id3v1 = "TAG" + std::string(125, 'x');
    const std::string tagged = WriteBytes("tagged.mp3", id3v2 + mp3 + id3v1);
    const auto plain = Mp3DurationFromFrames(path);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(Mp3DurationFromFrames(tagged), plain);

    // The device takes the same way for a tagged file.
    TMediaPlayer player(RealTimeSink());
    player.SetFileName(tagged);
    player.Open();
    EXPECT_EQ(player.Length(), DecodedMilliseconds(path));
}

TEST(Mp3DurationTest, DamagedInputsEndWithoutALength) {
    const std::string mp3 = ReadBytes(TestMedia({MediaKind::VbrMp3NoHeader, 2}));
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty.mp3", ""},
        {"zeros.mp3", std::string(100000, '\0')},
        {"sync-bytes.mp3", std::string(100000, '\xff')},
        {"header-only.mp3", mp3.substr(0, 4)},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Mp3DurationFromFrames(WriteBytes(c.name, c.bytes)).has_value()) << c.name;
    }
    EXPECT_FALSE(Mp3DurationFromFrames(TestFolder() + "/missing.mp3").has_value());
}

TEST(Mp3DurationTest, ATruncatedFileCountsTheFramesThatAreThere) {
    const std::string mp3 = ReadBytes(TestMedia({MediaKind::VbrMp3NoHeader, 4}));
    const auto whole = Mp3DurationFromFrames(WriteBytes("whole.mp3", mp3));
    const auto half = Mp3DurationFromFrames(WriteBytes("half.mp3", mp3.substr(0, mp3.size() / 2)));
    ASSERT_TRUE(whole && half);
    // At a variable bit rate half the bytes need not hold half the time, so the lower bound is
    // only a quarter.
    EXPECT_GT(*half, *whole / 4);
    EXPECT_LT(*half, *whole);
}

// Random damage anywhere in a file: the walk always ends, and never claims
// much more than the bytes could hold.
TEST(Mp3DurationTest, RandomDamageNeverBreaksTheWalk) {
    const std::string original = ReadBytes(TestMedia({MediaKind::VbrMp3NoHeader, 1}));
    // The fixed seed gives the same damage on each run, so a round number in a failure can be
    // reproduced.
    std::mt19937 random(3);
    for (int round = 0; round < 300; ++round) {
        std::string damaged = original;
        const int flips = 1 + static_cast<int>(random() % 64);
        for (int i = 0; i < flips; ++i) {
            damaged[random() % damaged.size()] = static_cast<char>(random());
        }
        // Rounds 0, 3, 6 and so on also lose their tail; the new size may be anything from 0 to
        // one byte less than before.
        if (round % 3 == 0) {
            damaged.resize(random() % damaged.size());
        }
        const auto ns = Mp3DurationFromFrames(WriteBytes("damaged.mp3", damaged));
        // Finding no length is a fair answer for damaged bytes; a length that is given must stay
        // below 60 s, for a source of 1 s.
        if (ns) {
            EXPECT_LT(*ns, 60'000'000'000) << "round " << round;
        }
    }
}

}  // namespace
}  // namespace zorvel::testing
