// The walk on big files, built cheaply from parts (one encoded piece copied
// many times, holes for zeros): up to 256 MiB it walks every frame and the
// length is exact; beyond, it reads windows within its budget, and the
// length holds within 1 % whatever the bit rate does, while zeros and junk
// count nothing.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "FileParts.h"
#include "Mp3Duration.h"
#include "Mp3Sources.h"
#include "TestMedia.h"

namespace zorvel::testing {
namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

struct Part {
    std::vector<Mp3Source> sounds{};  // joined in this order, when holeBytes and junkBytes are 0
    int times = 1;                    // copies of them
    std::uint64_t holeBytes = 0;
    std::uint64_t junkBytes = 0;
};

Part Sound(const Mp3Source& source, int times = 1) {
    return {.sounds = {source}, .times = times};
}
// `each` copies of one sound, then `each` of the other, `times` over.
Part ByTurns(const Mp3Source& first, const Mp3Source& second, int each, int times) {
    std::vector<Mp3Source> sounds(static_cast<std::size_t>(each), first);
    sounds.insert(sounds.end(), static_cast<std::size_t>(each), second);
    return {.sounds = sounds, .times = times};
}
Part Zeros(std::uint64_t bytes) {
    return {.holeBytes = bytes};
}
Part Junk(std::uint64_t bytes) {
    return {.junkBytes = bytes};
}

// Sounds as lame makes them without a length header: a tone at 128 kbit/s
// or VBR, silence at 32 kbit/s (a quiet intro, at 44.1 or 22.05 kHz), noise
// at 320 kbit/s (a loud body).
Mp3Source Tone(double seconds, const std::string& options) {
    return {.sound = "sine 440", .seconds = seconds, .options = options};
}
Mp3Source Quiet(double seconds, int rate = 44100) {
    // lame would resample 32 kbit/s to 16 kHz: the rate stays as asked.
    const std::string resample = rate == 44100 ? "44.1" : "22.05";
    return {
        .seconds = seconds, .sampleRate = rate, .options = "-t --cbr -b 32 --resample " + resample};
}
Mp3Source Loud(double seconds) {
    return {.sound = "whitenoise", .seconds = seconds, .options = "-t --cbr -b 320"};
}
Mp3Source Vbr(const std::string& sound, double seconds) {
    return {.sound = sound, .seconds = seconds, .options = "-t -V 2"};
}

struct BigFile {
    const char* name;
    std::vector<Part> parts;
    double toleranceShare;  // of the length; 1e-9: the same sample count
};

void PrintTo(const BigFile& file, std::ostream* out) {
    *out << file.name;
}

// Builds the file in the test's folder; the length its frames have, from
// the walk of each piece (which the differential test holds to the decoder).
struct Built {
    std::string path;
    double expectedMs = 0.0;
};

// The sounds of a part, joined once into one piece, and their length.
struct Piece {
    std::string path;
    double ms = 0.0;
};

Piece MakePiece(const std::string& name, const std::vector<Mp3Source>& sounds) {
    Piece piece;
    std::string bytes;
    for (const Mp3Source& sound : sounds) {
        const std::string path = MakeMp3(sound);
        const auto ns = Mp3DurationFromFrames(path);
        if (!ns) {
            throw std::runtime_error("no frames in " + path);
        }
        piece.ms += static_cast<double>(*ns) / 1e6;
        bytes += ReadBytes(path);
    }
    piece.path = WriteBytes(name + ".mp3", bytes);
    return piece;
}

Built Build(const BigFile& big) {
    FileParts file(TestFolder() + "/" + big.name + ".mp3");
    Built built;
    int index = 0;
    for (const Part& part : big.parts) {
        ++index;
        if (part.holeBytes > 0) {
            file.Hole(part.holeBytes);
        } else if (part.junkBytes > 0) {
            file.Junk(part.junkBytes, 5);
        } else {
            const Piece piece =
                MakePiece(std::string(big.name) + "-part" + std::to_string(index), part.sounds);
            built.expectedMs += piece.ms * part.times;
            file.Copy(piece.path, part.times);
        }
    }
    built.path = file.Finish();
    return built;
}

struct Walked {
    double ms = 0.0;
    std::uint64_t bytesRead = 0;
};

Walked Walk(const std::string& path) {
    const std::uint64_t before = BytesReadByThisProcess();
    const auto ns = Mp3DurationFromFrames(path);
    return {ns ? static_cast<double>(*ns) / 1e6 : 0.0, BytesReadByThisProcess() - before};
}

void ExpectLength(const Walked& walked, const Built& built, double share) {
    const double off = walked.ms - built.expectedMs;
    std::printf("length %.1f s, off by %+.1f ms (%+.4f %%), %.1f MiB read\n",
                built.expectedMs / 1000, off, 100.0 * off / built.expectedMs,
                static_cast<double>(walked.bytesRead) / kMiB);
    EXPECT_NEAR(walked.ms, built.expectedMs, std::max(0.01, share * built.expectedMs));
}

class WalkedWholeTest : public ::testing::TestWithParam<BigFile> {};

// The frames of the 98 MB file are a quiet intro of 1.6 MB (400 s) and a
// loud body, and those of the 40 MB one a 75 s intro at 22.05 kHz before a
// 44.1 kHz body: a sampled walk missed 85 s of the first, and a walk that
// followed the first frame's rate only counted the intro of the second.
const BigFile kWalkedWhole[] = {
    {"quiet_intro_then_loud_98_mb", {Sound(Quiet(25), 16), Sound(Loud(30), 80)}, 1e-9},
    {"intro_at_22_khz_then_44_khz_for_40_minutes",
     {Sound(Quiet(25, 22050), 3), Sound(Tone(60, "-t -b 128"), 40)},
     1e-9},
    {"junk_between_two_sounds",
     {Sound(Tone(2, "-t -V 4")), Junk(32 * kMiB), Sound(Tone(3, "-t -V 4"))},
     1e-9},
    {"vbr_for_2_hours", {Sound(Tone(60, "-t -V 4"), 120)}, 1e-9},
};

TEST_P(WalkedWholeTest, EveryFrameCountsOnce) {
    const Built built = Build(GetParam());
    const auto size = std::filesystem::file_size(built.path);
    ASSERT_LE(size, Mp3WalkLimits{}.whole);
    const Walked walked = Walk(built.path);
    EXPECT_LE(walked.bytesRead, size + kMiB) << walked.bytesRead / kMiB << " MiB read";
    ExpectLength(walked, built, GetParam().toleranceShare);
    std::filesystem::remove(built.path);
}

INSTANTIATE_TEST_SUITE_P(BigFiles, WalkedWholeTest, ::testing::ValuesIn(kWalkedWhole),
                         [](const auto& param) { return std::string(param.param.name); });

class SampledTest : public ::testing::TestWithParam<BigFile> {};

// Past 256 MiB (here 300 MB of 320 kbit/s, two hours), with a quiet 32 kbit/s
// intro of 0.3 to 2 MB (75 to 500 s), such as priced the stretch between two
// windows at their average bit rate and erred by -2.5 % to +5.4 %.
const BigFile kSampled[] = {
    {"zeros_after_the_sound", {Sound(Tone(2, "-t -V 4")), Zeros(kGiB)}, 1e-9},
    {"zeros_between_two_sounds",
     {Sound(Tone(2, "-t -V 4")), Zeros(kGiB), Sound(Tone(3, "-t -V 4"))},
     1e-9},
    {"junk_and_zeros_between_two_sounds",
     {Sound(Tone(2, "-t -V 4")), Junk(8 * kMiB), Zeros(kGiB), Sound(Tone(3, "-t -V 4"))},
     1e-9},
    {"cbr_throughout", {Sound(Tone(60, "-t -b 128"), 290)}, 1e-4},
    {"quiet_intro_of_0_3_mb", {Sound(Quiet(25), 3), Sound(Loud(30), 250)}, 0.01},
    {"quiet_intro_of_1_2_mb", {Sound(Quiet(25), 12), Sound(Loud(30), 250)}, 0.01},
    {"quiet_intro_of_2_mb", {Sound(Quiet(25), 20), Sound(Loud(30), 250)}, 0.01},
    {"quiet_outro_of_1_6_mb", {Sound(Loud(30), 250), Sound(Quiet(25), 16)}, 0.01},
    {"quiet_middle_of_8_mb",
     {Sound(Loud(30), 125), Sound(Quiet(25), 80), Sound(Loud(30), 125)},
     0.01},
    {"intro_at_22_khz_then_loud", {Sound(Quiet(25, 22050), 20), Sound(Loud(30), 250)}, 0.01},
    // Digital silence and white noise by turns: the windows stand for their
    // strata as they are. (Faster turns cost more: by minutes, the estimate
    // spread over -2.8 % to +2.2 % with other placements of the windows.)
    {"vbr_silence_and_noise_by_turns_of_10_minutes",
     {ByTurns(Vbr("", 60), Vbr("whitenoise", 60), 10, 33)},
     0.01},
};

TEST_P(SampledTest, ReadsWithinTheBudgetAndHoldsTheLength) {
    const Built built = Build(GetParam());
    ASSERT_GT(std::filesystem::file_size(built.path), Mp3WalkLimits{}.whole);
    const Walked walked = Walk(built.path);
    EXPECT_LE(walked.bytesRead, Mp3WalkLimits{}.sampled + kMiB)
        << walked.bytesRead / kMiB << " MiB read";
    ExpectLength(walked, built, GetParam().toleranceShare);
    std::filesystem::remove(built.path);
}

INSTANTIATE_TEST_SUITE_P(BigFiles, SampledTest, ::testing::ValuesIn(kSampled),
                         [](const auto& param) { return std::string(param.param.name); });

Mp3Source FreeFormat(int kbps) {
    return {
        .sound = "sine 440", .seconds = 2, .options = "-t --freeformat -b " + std::to_string(kbps)};
}

// Sound on both sides of a hole of gigabytes, wherever the hole ends: CBR,
// VBR and free-format sound, around 24 hole sizes from 1 to 6 GiB. The
// windows met the sound's edges at other places for each size, and a frame
// or two went missing or came in too many (-52 to +85 ms) for a quarter of
// the sizes; between free-format sounds at two rates, for half of them.
TEST(HugeHoleTest, TheSoundAroundItCountsWhereverItEnds) {
    const Mp3Source sounds[] = {Tone(1, "-t --cbr"), Vbr("sine 440", 1), FreeFormat(400),
                                FreeFormat(256)};
    const std::pair<int, int> around[] = {{0, 0}, {1, 1}, {0, 1}, {2, 3}, {3, 2}, {1, 0}};
    for (std::uint64_t i = 0; i < 24; ++i) {
        const std::uint64_t hole = kGiB + i * (5 * kGiB / 24) + i * i * 7919;
        const auto [before, after] = around[i % std::size(around)];
        const Built built = Build(
            {"sound_hole_sound", {Sound(sounds[before]), Zeros(hole), Sound(sounds[after])}, 1e-9});
        const Walked walked = Walk(built.path);
        std::filesystem::remove(built.path);
        // The decoded length's rounding: the stretches of sound between the
        // windows are priced, not counted.
        EXPECT_NEAR(walked.ms, built.expectedMs, 1.0)
            << "sounds " << before << " and " << after << " around " << hole << " bytes";
    }
}

}  // namespace
}  // namespace zorvel::testing
