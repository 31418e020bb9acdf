#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "CaptureSink.h"
#include "FileParts.h"
#include "Mp3Duration.h"
#include "MpegFrameHeader.h"
#include "TestMedia.h"

namespace zorvel::testing {
namespace {

std::string ReadAll(const std::string& path) {
    std::string bytes(std::filesystem::file_size(path), '\0');
    std::ifstream(path, std::ios::binary)
        .read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = TestFolder() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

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
    const std::string mp3 = ReadAll(path);
    const auto first = ParseMpegFrameHeader(reinterpret_cast<const std::uint8_t*>(mp3.data()));
    ASSERT_TRUE(first.has_value());
    std::string lookalikes;
    for (int i = 0; i < 10; ++i) {
        lookalikes +=
            mp3.substr(0, 4) + std::string(static_cast<std::size_t>(first->frameBytes - 4), '\0');
    }
    const auto size = static_cast<std::uint32_t>(lookalikes.size());
    std::string id3v2 = {'I', 'D', '3', 4, 0, 0};
    for (const int shift : {21, 14, 7, 0}) {
        id3v2 += static_cast<char>((size >> shift) & 0x7F);
    }
    id3v2 += lookalikes;
    const std::string id3v1 = "TAG" + std::string(125, 'x');
    const std::string tagged = WriteFile("tagged.mp3", id3v2 + mp3 + id3v1);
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
    const std::string mp3 = ReadAll(TestMedia({MediaKind::VbrMp3NoHeader, 2}));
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
        EXPECT_FALSE(Mp3DurationFromFrames(WriteFile(c.name, c.bytes)).has_value()) << c.name;
    }
    EXPECT_FALSE(Mp3DurationFromFrames(TestFolder() + "/missing.mp3").has_value());
}

TEST(Mp3DurationTest, ATruncatedFileCountsTheFramesThatAreThere) {
    const std::string mp3 = ReadAll(TestMedia({MediaKind::VbrMp3NoHeader, 4}));
    const auto whole = Mp3DurationFromFrames(WriteFile("whole.mp3", mp3));
    const auto half = Mp3DurationFromFrames(WriteFile("half.mp3", mp3.substr(0, mp3.size() / 2)));
    ASSERT_TRUE(whole && half);
    EXPECT_GT(*half, *whole / 4);
    EXPECT_LT(*half, *whole);
}

// Random damage anywhere in a file: the walk always ends, and never claims
// much more than the bytes could hold.
TEST(Mp3DurationTest, RandomDamageNeverBreaksTheWalk) {
    const std::string original = ReadAll(TestMedia({MediaKind::VbrMp3NoHeader, 1}));
    std::mt19937 random(3);
    for (int round = 0; round < 300; ++round) {
        std::string damaged = original;
        const int flips = 1 + static_cast<int>(random() % 64);
        for (int i = 0; i < flips; ++i) {
            damaged[random() % damaged.size()] = static_cast<char>(random());
        }
        if (round % 3 == 0) {
            damaged.resize(random() % damaged.size());
        }
        const auto ns = Mp3DurationFromFrames(WriteFile("damaged.mp3", damaged));
        if (ns) {
            EXPECT_LT(*ns, 60'000'000'000) << "round " << round;
        }
    }
}

// Files far bigger than the walk's budget: it reads no more than that, and
// the length stays that of the frames (exact where the sound ends within the
// windows it reads, estimated in between).
struct Part {
    MediaRecipe sound;  // when holeBytes and junkBytes are 0
    int times = 1;      // copies of the sound
    std::uint64_t holeBytes = 0;
    std::uint64_t junkBytes = 0;
};

struct BigFile {
    const char* name;
    std::vector<Part> parts;
    double toleranceMs;  // 0.01: the same sample count
};

void PrintTo(const BigFile& file, std::ostream* out) {
    *out << file.name;
}

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

const BigFile kBigFiles[] = {
    {"zeros_after_the_sound", {{{MediaKind::VbrMp3NoHeader, 2}}, {{}, 1, kGiB}}, 0.01},
    {"zeros_between_two_sounds",
     {{{MediaKind::VbrMp3NoHeader, 2}}, {{}, 1, kGiB}, {{MediaKind::VbrMp3NoHeader, 3}}},
     0.01},
    {"junk_between_two_sounds",
     {{{MediaKind::VbrMp3NoHeader, 2}}, {{}, 1, 0, 32 * kMiB}, {{MediaKind::VbrMp3NoHeader, 3}}},
     0.01},
    {"cbr_for_43_minutes", {{{MediaKind::CbrMp3NoHeader, 10}, 256}}, 1.0},
    {"vbr_for_2_hours", {{{MediaKind::VbrMp3NoHeader, 60}, 128}}, 2000.0},
};

class Mp3DurationBigFileTest : public ::testing::TestWithParam<BigFile> {};

TEST_P(Mp3DurationBigFileTest, ReadsNoMoreThanTheBudgetAndKeepsTheLength) {
    FileParts file(TestFolder() + "/" + GetParam().name + ".mp3");
    double expectedMs = 0.0;
    for (const Part& part : GetParam().parts) {
        if (part.holeBytes > 0) {
            file.Hole(part.holeBytes);
        } else if (part.junkBytes > 0) {
            file.Junk(part.junkBytes, 5);
        } else {
            const std::string sound = TestMedia(part.sound);
            const auto ns = Mp3DurationFromFrames(sound);
            ASSERT_TRUE(ns.has_value());
            expectedMs += static_cast<double>(*ns) / 1e6 * part.times;
            file.Copy(sound, part.times);
        }
    }
    const std::string path = file.Finish();

    const std::uint64_t readBefore = BytesReadByThisProcess();
    const auto ns = Mp3DurationFromFrames(path);
    const std::uint64_t read = BytesReadByThisProcess() - readBefore;
    EXPECT_LE(read, kMp3WalkBudget + kMiB) << read / kMiB << " MiB read";
    ASSERT_TRUE(ns.has_value());
    EXPECT_NEAR(static_cast<double>(*ns) / 1e6, expectedMs, GetParam().toleranceMs);
}

INSTANTIATE_TEST_SUITE_P(Mp3Duration, Mp3DurationBigFileTest, ::testing::ValuesIn(kBigFiles),
                         [](const ::testing::TestParamInfo<BigFile>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace zorvel::testing
