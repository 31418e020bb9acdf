// The frame walk against the decoder: for MP3s that change rate, version and
// channels, uneven VBR, free format, junk (free-format headers made to slow a
// parser down among it), tags and cut frames, and random damage to them, and
// sound around holes of gigabytes, the length the walk counts must be what
// GStreamer decodes, within a frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include "FileParts.h"
#include "Mp3Duration.h"
#include "Mp3Sources.h"
#include "Mutator.h"
#include "TestMedia.h"

namespace zorvel::testing {
namespace {

std::string Junk(std::size_t bytes, unsigned seed) {
    std::mt19937 random(seed);
    std::string junk(bytes, '\0');
    for (char& c : junk) {
        c = static_cast<char>(random());
    }
    return junk;
}

std::string SyncSafe(std::uint32_t size) {
    std::string out;
    for (const int shift : {21, 14, 7, 0}) {
        out += static_cast<char>((size >> shift) & 0x7F);
    }
    return out;
}

std::string LittleEndian32(std::uint32_t value) {
    std::string out;
    for (int i = 0; i < 4; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return out;
}

// An ID3v2.4 tag with a title and room to spare, as taggers leave it.
std::string Id3v2() {
    const std::string title = std::string("\x03", 1) + "Tones";
    const std::string frame =
        "TIT2" + SyncSafe(static_cast<std::uint32_t>(title.size())) + std::string(2, '\0') + title;
    const std::string body = frame + std::string(2048, '\0');
    return std::string("ID3\x04\x00\x00", 6) + SyncSafe(static_cast<std::uint32_t>(body.size())) +
           body;
}

std::string Id3v1() {
    return "TAG" + std::string("Tones") + std::string(120, ' ');
}

// An APEv2 tag with its header and one item.
std::string ApeTag() {
    const std::string value = "Tones";
    const std::string item = LittleEndian32(static_cast<std::uint32_t>(value.size())) +
                             LittleEndian32(0) + "Title" + std::string(1, '\0') + value;
    const auto size = static_cast<std::uint32_t>(item.size() + 32);
    auto part = [&](std::uint32_t flags) {
        return "APETAGEX" + LittleEndian32(2000) + LittleEndian32(size) + LittleEndian32(1) +
               LittleEndian32(flags) + std::string(8, '\0');
    };
    return part(0xA0000000) + item + part(0x80000000);
}

// How long a frame of this source lasts: 1152 samples, 576 for layer III
// below 32 kHz.
double FrameMs(const Mp3Source& source) {
    const bool halfFrames = !source.byFfmpeg && source.sampleRate < 32000;
    return (halfFrames ? 576.0 : 1152.0) * 1000.0 / source.sampleRate;
}

struct WalkCase {
    std::string name;
    std::vector<Mp3Source> parts;  // joined in this order
    std::string before{};          // bytes before the first part
    std::string between{};         // bytes between the parts
    std::string after{};           // bytes after the last part
    std::size_t cutShort = 0;      // bytes taken off the end

    std::string Bytes() const {
        std::string bytes = before;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            bytes += (i > 0 ? between : "") + ReadBytes(MakeMp3(parts[i]));
        }
        bytes += after;
        bytes.resize(bytes.size() - std::min(cutShort, bytes.size()));
        return bytes;
    }
    double LongestFrameMs() const {
        double longest = 0.0;
        for (const Mp3Source& part : parts) {
            longest = std::max(longest, FrameMs(part));
        }
        return longest;
    }
};

Mp3Source Tone(int rate, int channels = 2, double seconds = 2.0,
               const std::string& options = "-t -V 4") {
    return {.sound = "sine 440",
            .seconds = seconds,
            .sampleRate = rate,
            .channels = channels,
            .options = options};
}

Mp3Source Silence(double seconds, const std::string& options) {
    return {.seconds = seconds, .options = options};
}

Mp3Source Noise(double seconds, const std::string& options) {
    return {.sound = "whitenoise", .seconds = seconds, .options = options};
}

// Layer II, as ffmpeg writes it.
Mp3Source Mp2(int rate, double seconds) {
    return {.sound = "sine 440",
            .seconds = seconds,
            .sampleRate = rate,
            .byFfmpeg = true,
            .options = "-c:a mp2 -b:a 192k -f mp2"};
}

// Free format, as lame writes it at a rate no header can say.
Mp3Source FreeFormat(int rate, int channels, int kbps) {
    return Tone(rate, channels, 4, "-t --freeformat -b " + std::to_string(kbps));
}

// Headers of every kind of free-format frame, every four bytes, that the
// parser must search past (FreeFormatHeaderCycle), long enough that it does
// so with its buffer full. A byte before them keeps the first out of step
// with the frame before: taken, mpg123 would fail on it. (So would it on
// those the parser takes unconfirmed where it drains its last, short pull:
// what follows them is longer than a pull.)
std::string FreeFormatHeaders() {
    std::string headers(1, '\0');
    for (int i = 0; i < 300; ++i) {
        headers += FreeFormatHeaderCycle();
    }
    return headers;
}

// Random bytes with a real header's four bytes strewn through them: a
// parser must not take them for frames.
std::string JunkWithLookalikes(std::size_t bytes, const Mp3Source& source, unsigned seed) {
    const std::string header = ReadBytes(MakeMp3(source)).substr(0, 4);
    std::string junk = Junk(bytes, seed);
    for (std::size_t at = 37; at + header.size() < junk.size(); at += 211) {
        junk.replace(at, header.size(), header);
    }
    return junk;
}

// Below 64 KiB, GStreamer's parser drains a file from its start without
// looking ahead; the longer files make it confirm what it finds.
std::vector<WalkCase> Cases() {
    return {
        {.name = "44k_then_48k", .parts = {Tone(44100), Tone(48000)}},
        {.name = "44k_then_48k_long", .parts = {Tone(44100, 2, 20), Tone(48000, 2, 20)}},
        {.name = "22k_intro_then_44k", .parts = {Tone(22050, 2, 3), Tone(44100, 2, 12)}},
        {.name = "8k_mono_then_32k_stereo", .parts = {Tone(8000, 1, 8), Tone(32000, 2, 8)}},
        {.name = "48k_then_12k_then_44k", .parts = {Tone(48000), Tone(12000, 1), Tone(44100)}},
        {.name = "16k_cbr_then_24k_vbr",
         .parts = {Tone(16000, 1, 6, "-t -b 32"), Tone(24000, 2, 6)}},
        {.name = "layer_2_then_layer_3", .parts = {Mp2(48000, 6), Tone(48000, 2, 6)}},
        {.name = "vbr_silence_then_noise", .parts = {Silence(5, "-t -V 2"), Noise(5, "-t -V 2")}},
        {.name = "cbr_32k_quiet_then_320k_loud",
         .parts = {Silence(5, "-t --cbr -b 32 --resample 44.1"), Noise(5, "-t --cbr -b 320")}},
        {.name = "junk_before", .parts = {Tone(44100)}, .before = Junk(1500, 1)},
        {.name = "lookalikes_before_long",
         .parts = {Tone(44100, 2, 12)},
         .before = JunkWithLookalikes(20000, Tone(44100, 2, 12), 4)},
        {.name = "junk_after", .parts = {Tone(44100)}, .after = Junk(5000, 2)},
        {.name = "junk_between_rates",
         .parts = {Tone(44100), Tone(22050)},
         .between = Junk(4000, 3)},
        {.name = "junk_between_rates_long",
         .parts = {Tone(44100, 2, 12), Tone(22050, 2, 12)},
         .between = Junk(4000, 3)},
        {.name = "id3v2_id3v1_ape",
         .parts = {Tone(48000)},
         .before = Id3v2(),
         .after = ApeTag() + Id3v1()},
        {.name = "id3v2_and_rate_change_long",
         .parts = {Tone(32000, 2, 10), Tone(11025, 1, 10)},
         .before = Id3v2(),
         .after = Id3v1()},
        {.name = "cut_mid_frame", .parts = {Tone(44100)}, .cutShort = 100},
        {.name = "rate_change_cut_mid_frame",
         .parts = {Tone(44100, 2, 8), Tone(16000, 2, 8)},
         .cutShort = 50},
        {.name = "free_format", .parts = {FreeFormat(44100, 2, 400)}},
        {.name = "free_format_rate_changes",
         .parts = {FreeFormat(44100, 2, 400), FreeFormat(44100, 2, 256)}},
        {.name = "free_format_16k_mono_then_cbr",
         .parts = {FreeFormat(16000, 1, 96), Tone(44100, 2, 4, "-t -b 128")}},
        {.name = "free_format_headers_between",
         .parts = {Tone(44100), Tone(44100, 2, 8, "-t -b 128")},
         .between = FreeFormatHeaders()},
        {.name = "free_format_headers_rate_change",
         .parts = {Tone(22050, 2, 4), Tone(48000, 2, 8, "-t -b 128")},
         .between = FreeFormatHeaders()},
        {.name = "free_format_headers_after",
         .parts = {Tone(44100, 2, 12)},
         .after = FreeFormatHeaders() + std::string(70000, '\0')},
    };
}

struct Compared {
    double walkMs = 0.0;
    int decodedMs = 0;
};

Compared WalkAndDecode(const std::string& path) {
    const auto ns = Mp3DurationFromFrames(path);
    return {ns ? static_cast<double>(*ns) / 1e6 : 0.0, DecodedMilliseconds(path)};
}

// A frame, and 1 ms for the decoded length's rounding after resampling to
// 44.1 kHz.
double Tolerance(const WalkCase& c) {
    return c.LongestFrameMs() + 1.0;
}

// Every kind of file, whole: the walk counts every frame at its own rate.
TEST(FrameWalkDifferentialTest, TheWalkCountsWhatIsDecoded) {
    for (const WalkCase& c : Cases()) {
        const std::string path = WriteBytes(c.name + ".mp3", c.Bytes());
        const Compared length = WalkAndDecode(path);
        std::printf("%-32s walk %9.1f ms, decoded %6d ms\n", c.name.c_str(), length.walkMs,
                    length.decodedMs);
        EXPECT_NEAR(length.walkMs, length.decodedMs, Tolerance(c)) << c.name;
    }
}

// The same files damaged at random (seeded, so a failure names a mutant that
// can be made again): the walk follows the parser through every change, and
// what the decoder drops around the damage. (Of 5 061 mutants in four longer
// runs, 5 differed by more, -1202 to +108 ms: there mpg123 resynchronises
// within damaged frames that the parser handed it whole, which only its own
// parsing could tell.)
TEST(FrameWalkDifferentialTest, DamagedFilesCountWhatIsDecoded) {
    constexpr int kMutantsPerFile = 12;
    std::mt19937_64 random(1);
    int compared = 0;
    int refused = 0;
    for (const WalkCase& c : Cases()) {
        const std::string original = c.Bytes();
        const reliability::Bytes bytes(original.begin(), original.end());
        for (int i = 0; i < kMutantsPerFile; ++i) {
            const auto kind = reliability::kAllMutations[static_cast<std::size_t>(i) %
                                                         std::size(reliability::kAllMutations)];
            const reliability::Mutant mutant = reliability::Mutate(bytes, kind, random);
            const std::string path =
                WriteBytes("mutant.mp3", std::string(mutant.bytes.begin(), mutant.bytes.end()));
            Compared length;
            try {
                length = WalkAndDecode(path);
            } catch (const std::runtime_error&) {
                ++refused;  // GStreamer decodes nothing: the device would not open it
                continue;
            }
            ++compared;
            EXPECT_NEAR(length.walkMs, length.decodedMs, Tolerance(c))
                << c.name << ", " << mutant.description;
        }
    }
    std::printf("%d mutants compared, %d refused by GStreamer\n", compared, refused);
    EXPECT_GT(compared, refused * 4);
}

// A tone, a hole of some 2 GiB, the same tone. Past 256 MiB the walk samples
// windows of the file, and around such a hole it was off by -26, -52 and
// +84 ms at these sizes (a window that did not go on in step from the frame
// of a later-placed one, or priced a stretch between windows that meet). The
// holes take no room, and go with the files.
TEST(FrameWalkDifferentialTest, SoundAroundAHugeHoleCountsWhatIsDecoded) {
    const std::string tone = MakeMp3(Tone(44100, 2, 1, "-t --cbr"));
    for (const std::uint64_t hole : {2152510640ULL, 2152615369ULL, 2151882266ULL}) {
        const std::string path = FileParts(TestFolder() + "/tone-hole-tone.mp3")
                                     .Copy(tone)
                                     .Hole(hole)
                                     .Copy(tone)
                                     .Finish();
        const Compared length = WalkAndDecode(path);
        std::filesystem::remove(path);
        std::printf("hole of %llu bytes: walk %.1f ms, decoded %d ms\n",
                    static_cast<unsigned long long>(hole), length.walkMs, length.decodedMs);
        // The decoded length's rounding; the sampled walk counts every frame.
        EXPECT_NEAR(length.walkMs, length.decodedMs, 1.0) << hole;
    }
}

}  // namespace
}  // namespace zorvel::testing
