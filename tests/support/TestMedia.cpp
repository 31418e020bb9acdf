#include "TestMedia.h"

#include "TempFolder.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <stdexcept>
#include <vector>

#include <unistd.h>

#include "MediaEncoders.h"

namespace zorvel::testing {
namespace {

void PutLE(std::ofstream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

struct KindFacts {
    MediaKind kind;
    const char* name;
    const char* extension;
    bool video;
};

constexpr KindFacts kKindFacts[] = {
    {MediaKind::Wav, "wav", "wav", false},
    {MediaKind::CbrMp3, "cbr-mp3", "mp3", false},
    {MediaKind::CbrMp3NoHeader, "cbr-mp3-noheader", "mp3", false},
    {MediaKind::VbrMp3Xing, "vbr-mp3-xing", "mp3", false},
    {MediaKind::VbrMp3NoHeader, "vbr-mp3-noheader", "mp3", false},
    {MediaKind::AviMjpeg, "avi-mjpeg", "avi", true},
    {MediaKind::AviMpeg4, "avi-mpeg4", "avi", true},
    {MediaKind::AviVideoOnly, "avi-video-only", "avi", true},
    {MediaKind::Mp3Id3Cover, "mp3-id3-cover", "mp3", false},
    {MediaKind::WavPcm8, "wav-pcm8", "wav", false},
    {MediaKind::WavPcm24, "wav-pcm24", "wav", false},
    {MediaKind::WavPcm32, "wav-pcm32", "wav", false},
    {MediaKind::WavFloat, "wav-float", "wav", false},
    {MediaKind::WavAlaw, "wav-alaw", "wav", false},
    {MediaKind::WavMulaw, "wav-mulaw", "wav", false},
    {MediaKind::WavImaAdpcm, "wav-ima-adpcm", "wav", false},
    {MediaKind::WavImaAdpcmExt, "wav-ima-adpcm-extensible", "wav", false},
    {MediaKind::WavMsAdpcm, "wav-ms-adpcm", "wav", false},
    {MediaKind::WavGsm, "wav-gsm", "wav", false},
    {MediaKind::WavSurround51, "wav-surround51", "wav", false},
    {MediaKind::Flac, "flac", "flac", false},
    {MediaKind::OggVorbis, "ogg-vorbis", "ogg", false},
    {MediaKind::OggOpus, "ogg-opus", "opus", false},
    {MediaKind::M4aAac, "m4a-aac", "m4a", false},
    {MediaKind::AviMjpegPcm, "avi-mjpeg-pcm", "avi", true},
    {MediaKind::AviH264Ac3, "avi-h264-ac3", "avi", true},
    {MediaKind::MkvVp8Vorbis, "mkv-vp8-vorbis", "mkv", true},
    {MediaKind::SunAu, "sun-au", "au", false},
    {MediaKind::Wave64, "wave64", "w64", false},
    {MediaKind::Mmf, "mmf", "mmf", false},
    {MediaKind::OggChained, "ogg-chained", "ogg", false},
    {MediaKind::Mp3RateChange, "mp3-rate-change", "mp3", false},
    {MediaKind::MpegPsMp2, "mpeg-ps-mp2", "vob", true},
    {MediaKind::MpegTsAac, "mpeg-ts-aac", "ts", true},
};

const KindFacts& FactsOf(MediaKind kind) {
    for (const KindFacts& facts : kKindFacts) {
        if (facts.kind == kind) {
            return facts;
        }
    }
    throw std::logic_error("a media kind without facts");
}

std::string FileNameFor(const MediaRecipe& recipe) {
    const KindFacts& facts = FactsOf(recipe.kind);
    std::string name = std::string(facts.name) + "-" + std::to_string(recipe.seconds) + "s-" +
                       std::to_string(recipe.sampleRate) + "-" + std::to_string(recipe.channels) +
                       "ch";
    if (facts.video) {
        name += "-" + std::to_string(recipe.videoWidth) + "x" + std::to_string(recipe.videoHeight) +
                "@" + std::to_string(recipe.videoFps);
    }
    return name + "." + facts.extension;
}

}  // namespace

const char* KindName(MediaKind kind) {
    return FactsOf(kind).name;
}

void WriteToneWav(const std::string& path, int seconds, int sampleRate, int channels) {
    std::ofstream out(path, std::ios::binary);
    const auto frames =
        static_cast<std::uint32_t>(seconds) * static_cast<std::uint32_t>(sampleRate);
    const auto blockAlign = static_cast<std::uint32_t>(channels) * 2;
    const std::uint32_t dataBytes = frames * blockAlign;
    out.write("RIFF", 4);
    PutLE(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    PutLE(out, 16, 4);
    PutLE(out, 1, 2);
    PutLE(out, static_cast<std::uint32_t>(channels), 2);
    PutLE(out, static_cast<std::uint32_t>(sampleRate), 4);
    PutLE(out, static_cast<std::uint32_t>(sampleRate) * blockAlign, 4);
    PutLE(out, blockAlign, 2);
    PutLE(out, 16, 2);
    out.write("data", 4);
    PutLE(out, dataBytes, 4);
    // Phase-continuous, so no click marks the change of second.
    double phase = 0.0;
    std::vector<char> second(static_cast<std::size_t>(sampleRate) * blockAlign);
    for (int s = 0; s < seconds; ++s) {
        const double step = 2.0 * std::numbers::pi * ToneAt(s) / sampleRate;
        std::size_t at = 0;
        for (int i = 0; i < sampleRate; ++i) {
            const auto value = static_cast<std::int16_t>(std::lround(12000.0 * std::sin(phase)));
            phase = std::fmod(phase + step, 2.0 * std::numbers::pi);
            for (int c = 0; c < channels; ++c) {
                const auto bits = static_cast<std::uint16_t>(value);
                second[at++] = static_cast<char>(bits & 0xFF);
                second[at++] = static_cast<char>(bits >> 8);
            }
        }
        out.write(second.data(), static_cast<std::streamsize>(second.size()));
    }
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::string MakeMedia(const MediaRecipe& recipe, const std::string& folder) {
    const std::string path = folder + "/" + FileNameFor(recipe);
    if (std::filesystem::exists(path)) {
        return path;
    }
    // Made under a temporary name, so an interrupted run leaves no half file.
    const std::string partial = path + ".part" + std::to_string(getpid());
    if (recipe.kind == MediaKind::Wav) {
        WriteToneWav(partial, recipe.seconds, recipe.sampleRate, recipe.channels);
    } else {
        const std::string wav = partial + ".wav";
        WriteToneWav(wav, recipe.seconds, recipe.sampleRate, recipe.channels);
        EncodeMedia(recipe, wav, partial);
        std::filesystem::remove(wav);
    }
    std::filesystem::rename(partial, path);
    return path;
}

const std::string& TestFolder() {
    static const TempFolder folder("zorvel-test");
    static const std::string path = folder.Path().string();
    return path;
}

std::string TestMedia(const MediaRecipe& recipe) {
    return MakeMedia(recipe, TestFolder());
}

}  // namespace zorvel::testing
