#include "BenchFiles.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace zorvel::bench {
namespace {

using testing::MediaKind;
using testing::MediaSpec;

const std::string& Folder() {
    static const std::string folder = [] {
        const std::string path =
            (std::filesystem::temp_directory_path() / "zorvel-bench-media").string();
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

std::string Make(const MediaSpec& spec) {
    std::fprintf(stderr, "making or finding %s %d s...\n", testing::KindName(spec.kind),
                 spec.seconds);
    return testing::MakeMedia(spec, Folder());
}

MediaSpec OneMinute(MediaKind kind) {
    MediaSpec spec;
    spec.kind = kind;
    spec.seconds = 60;
    return spec;
}

MediaSpec ThreeHours(MediaKind kind) {
    MediaSpec spec;
    spec.kind = kind;
    spec.seconds = 3 * 3600;
    spec.sampleRate = 8000;
    spec.channels = 1;
    spec.videoWidth = 64;
    spec.videoHeight = 48;
    spec.videoFps = 1;
    return spec;
}

// Frames of a headerless MP3 follow each other freely: 180 copies of a
// 1-minute file are a 3-hour file with the same tones.
std::string Joined180Times(const std::string& oneMinute) {
    const std::string path =
        Folder() + "/joined-3h-" + std::filesystem::path(oneMinute).filename().string();
    if (std::filesystem::exists(path)) {
        return path;
    }
    std::string bytes(std::filesystem::file_size(oneMinute), '\0');
    std::ifstream(oneMinute, std::ios::binary)
        .read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const std::string partial = path + ".part";
    {
        std::ofstream out(partial, std::ios::binary);
        for (int i = 0; i < 180; ++i) {
            out << bytes;
        }
    }
    std::filesystem::rename(partial, path);
    return path;
}

}  // namespace

std::vector<FilePair> LengthPairs() {
    std::vector<FilePair> pairs;
    for (const MediaKind kind : {MediaKind::Wav, MediaKind::CbrMp3, MediaKind::VbrMp3Xing,
                                 MediaKind::VbrMp3NoHeader, MediaKind::AviMjpeg}) {
        const std::string name = testing::KindName(kind);
        pairs.push_back({name,
                         {name + " 1 min", Make(OneMinute(kind))},
                         {name + " 3 h 8k mono", Make(ThreeHours(kind))}});
    }
    const std::string oneMinute = Make(OneMinute(MediaKind::VbrMp3NoHeader));
    pairs.push_back({"vbr-mp3-noheader 44.1k",
                     {"1 min", oneMinute},
                     {"3 h 44.1k stereo (joined)", Joined180Times(oneMinute)}});
    return pairs;
}

std::string CpuMp3() {
    MediaSpec spec;
    spec.kind = MediaKind::CbrMp3;
    spec.seconds = 20;
    return Make(spec);
}

std::string Cpu720pAvi() {
    MediaSpec spec;
    spec.kind = MediaKind::AviMpeg4;
    spec.seconds = 20;
    spec.videoWidth = 1280;
    spec.videoHeight = 720;
    spec.videoFps = 25;
    return Make(spec);
}

std::string FirstSoundWav() {
    MediaSpec spec;
    spec.kind = MediaKind::Wav;
    spec.seconds = 10;
    return Make(spec);
}

}  // namespace zorvel::bench
