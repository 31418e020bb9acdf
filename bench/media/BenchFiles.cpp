#include "BenchFiles.h"

#include <cstdio>
#include <filesystem>

#include "FileParts.h"
#include "Mp3Duration.h"

namespace zorvel::bench {
namespace {

using testing::MediaKind;
using testing::MediaRecipe;

const std::string& Folder() {
    static const std::string folder = [] {
        const std::string path =
            (std::filesystem::temp_directory_path() / "zorvel-bench-media").string();
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

std::string Make(const MediaRecipe& recipe) {
    std::fprintf(stderr, "making or finding %s %d s...\n", testing::KindName(recipe.kind),
                 recipe.seconds);
    return testing::MakeMedia(recipe, Folder());
}

MediaRecipe OneMinute(MediaKind kind) {
    MediaRecipe recipe;
    recipe.kind = kind;
    recipe.seconds = 60;
    return recipe;
}

MediaRecipe ThreeHours(MediaKind kind) {
    MediaRecipe recipe;
    recipe.kind = kind;
    recipe.seconds = 3 * 3600;
    recipe.sampleRate = 8000;
    recipe.channels = 1;
    recipe.videoWidth = 64;
    recipe.videoHeight = 48;
    recipe.videoFps = 1;
    return recipe;
}

// Frames of a headerless MP3 follow each other freely: 180 copies of a
// 1-minute file are a 3-hour file with the same tones.
std::string Joined(const std::string& piece, int times, const std::string& label) {
    const std::string path =
        Folder() + "/joined-" + label + "-" + std::filesystem::path(piece).filename().string();
    if (!std::filesystem::exists(path)) {
        const std::string partial = path + ".part";
        testing::FileParts(partial).Copy(piece, times).Finish();
        std::filesystem::rename(partial, path);
    }
    return path;
}

std::string Joined180Times(const std::string& oneMinute) {
    return Joined(oneMinute, 180, "3h");
}

// Copies of `piece` that make at most (or, `past`, just over) `bytes`.
std::string JoinedTo(const std::string& piece, std::uint64_t bytes, bool past,
                     const std::string& label) {
    const std::uint64_t size = std::filesystem::file_size(piece);
    const auto times = static_cast<int>(bytes / size + (past ? 1 : 0));
    return Joined(piece, times, label);
}

}  // namespace

std::vector<FilePair> LengthPairs() {
    std::vector<FilePair> pairs;
    for (const MediaKind kind : {MediaKind::Wav, MediaKind::CbrMp3, MediaKind::VbrMp3Xing,
                                 MediaKind::VbrMp3NoHeader, MediaKind::AviMjpeg}) {
        const std::string name = testing::KindName(kind);
        pairs.push_back(
            {name, {"1 min", Make(OneMinute(kind))}, {"3 h 8k mono", Make(ThreeHours(kind))}});
    }
    const std::string oneMinute = Make(OneMinute(MediaKind::VbrMp3NoHeader));
    pairs.push_back({"vbr-mp3-noheader 44.1k",
                     {"1 min", oneMinute},
                     {"3 h 44.1k stereo (joined)", Joined180Times(oneMinute)}});
    return pairs;
}

HeaderlessFiles HeaderlessMp3s() {
    HeaderlessFiles files;
    for (const MediaKind kind : {MediaKind::CbrMp3NoHeader, MediaKind::VbrMp3NoHeader}) {
        const std::string name = testing::KindName(kind);
        const std::string oneMinute = Make(OneMinute(kind));
        files.walked.push_back({name + " 1 min", oneMinute});
        files.walked.push_back({name + " 3 h 8k mono", Make(ThreeHours(kind))});
        files.walked.push_back({name + " 3 h joined", Joined180Times(oneMinute)});
    }
    const std::string cbrMinute = Make(OneMinute(MediaKind::CbrMp3NoHeader));
    files.wholeWalkLimit = {"cbr-mp3-noheader 256 MiB, walked whole",
                            JoinedTo(cbrMinute, Mp3WalkLimits{}.whole, false, "256mib")};
    files.pastTheLimit = {"cbr-mp3-noheader 320 MiB, sampled",
                          JoinedTo(cbrMinute, std::uint64_t{320} << 20, true, "320mib")};
    MediaRecipe shortOne;
    shortOne.kind = MediaKind::VbrMp3NoHeader;
    shortOne.seconds = 2;
    files.shortOne = {"vbr-mp3-noheader 2 s", Make(shortOne)};
    const std::string zeros = Folder() + "/vbr-2s-then-1gib-of-zeros.mp3";
    if (!std::filesystem::exists(zeros)) {
        testing::FileParts(zeros).Copy(files.shortOne.path).Hole(std::uint64_t{1} << 30).Finish();
    }
    files.shortThenZeros = {"the same + 1 GiB of zeros", zeros};
    MediaRecipe threeSeconds;
    threeSeconds.kind = MediaKind::CbrMp3NoHeader;
    threeSeconds.seconds = 3;
    const std::string sound = Make(threeSeconds);
    for (const std::uint64_t mib : {std::uint64_t{64}, std::uint64_t{256}}) {
        const std::string size = std::to_string(mib) + " MiB";
        const std::string plain =
            mib == 256 ? files.wholeWalkLimit.path
                       : JoinedTo(cbrMinute, mib << 20, false, std::to_string(mib) + "mib");
        const std::string strewn =
            Folder() + "/cbr-3s-then-free-format-headers-" + std::to_string(mib) + "mib.mp3";
        if (!std::filesystem::exists(strewn)) {
            const std::string partial = strewn + ".part";
            testing::FileParts(partial)
                .Copy(sound)
                .FreeFormatHeaders((mib << 20) - std::filesystem::file_size(sound))
                .Finish();
            std::filesystem::rename(partial, strewn);
        }
        files.strewnWithHeaders.push_back({{"cbr-mp3-noheader " + size, plain},
                                           {"3 s of it, free-format headers to " + size, strewn}});
    }
    return files;
}

std::string CpuMp3() {
    MediaRecipe recipe;
    recipe.kind = MediaKind::CbrMp3;
    recipe.seconds = 20;
    return Make(recipe);
}

std::string Cpu720pAvi() {
    MediaRecipe recipe;
    recipe.kind = MediaKind::AviMpeg4;
    recipe.seconds = 20;
    recipe.videoWidth = 1280;
    recipe.videoHeight = 720;
    recipe.videoFps = 25;
    return Make(recipe);
}

std::vector<BenchFile> SoundFiles() {
    const struct {
        MediaKind kind;
        const char* label;
    } kinds[] = {
        {MediaKind::CbrMp3, "MP3, CBR 128 kbit/s"},
        {MediaKind::Wav, "WAV, PCM 16-bit"},
        {MediaKind::AviMpeg4, "AVI, MPEG-4 320x240 + MP3"},
        {MediaKind::SunAu, "Sun AU, PCM 16-bit"},
    };
    std::vector<BenchFile> files;
    for (const auto& [kind, label] : kinds) {
        MediaRecipe recipe;
        recipe.kind = kind;
        recipe.seconds = 30;
        recipe.videoWidth = 320;
        recipe.videoHeight = 240;
        recipe.videoFps = 25;
        files.push_back({label, Make(recipe)});
    }
    return files;
}

}  // namespace zorvel::bench
