#include "GoodMedia.h"

#include "FileParts.h"
#include "TestMedia.h"

namespace zorvel::reliability {

std::vector<GoodFile> GenerateGoodFiles(const std::filesystem::path& folder, int seconds) {
    using testing::MediaKind;
    static constexpr std::pair<MediaKind, const char*> kKinds[] = {
        {MediaKind::Wav, "wav"},
        {MediaKind::CbrMp3, "mp3-cbr"},
        {MediaKind::CbrMp3NoHeader, "mp3-cbr-noheader"},
        {MediaKind::VbrMp3Xing, "mp3-vbr-xing"},
        {MediaKind::VbrMp3NoHeader, "mp3-vbr-noheader"},
        {MediaKind::AviMjpeg, "avi-mjpeg"},
        {MediaKind::AviMpeg4, "avi-mpeg4"},
    };
    std::filesystem::create_directories(folder);
    std::vector<GoodFile> files;
    for (const auto& [kind, name] : kKinds) {
        testing::MediaRecipe recipe;
        recipe.kind = kind;
        recipe.seconds = seconds;
        files.push_back({name, testing::MakeMedia(recipe, folder.string())});
    }
    return files;
}

namespace {

std::filesystem::path Mp3(testing::MediaKind kind, int seconds,
                          const std::filesystem::path& folder) {
    testing::MediaRecipe recipe;
    recipe.kind = kind;
    recipe.seconds = seconds;
    std::filesystem::create_directories(folder);
    return testing::MakeMedia(recipe, folder.string());
}

}  // namespace

SoundThenZeros MakeSoundThenZeros(const std::filesystem::path& folder) {
    SoundThenZeros files;
    files.sound = Mp3(testing::MediaKind::VbrMp3NoHeader, 2, folder);
    files.withZeros = testing::FileParts((folder / "sound-then-a-gigabyte-of-zeros.mp3").string())
                          .Copy(files.sound.string())
                          .Hole(std::uint64_t{1} << 30)
                          .Finish();
    return files;
}

std::filesystem::path MakeSoundThenFreeFormatHeaders(const std::filesystem::path& folder,
                                                     std::uint64_t bytes) {
    const auto sound =
        Mp3(testing::MediaKind::CbrMp3NoHeader, kSoundBeforeHeadersMs / 1000, folder);
    const std::uint64_t soundBytes = std::filesystem::file_size(sound);
    return testing::FileParts((folder / "sound-then-free-format-headers.mp3").string())
        .Copy(sound.string())
        .FreeFormatHeaders(bytes > soundBytes ? bytes - soundBytes : 0)
        .Finish();
}

std::filesystem::path MakeJoinedMp3(const std::filesystem::path& folder) {
    const auto first = Mp3(testing::MediaKind::CbrMp3, kJoinedFirstPartMs / 1000, folder);
    const auto second = Mp3(testing::MediaKind::CbrMp3NoHeader, 6, folder);
    return testing::FileParts((folder / "joined.mp3").string())
        .Copy(first.string())
        .Copy(second.string())
        .Finish();
}

}  // namespace zorvel::reliability
