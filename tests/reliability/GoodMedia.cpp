#include "GoodMedia.h"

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

}  // namespace zorvel::reliability
