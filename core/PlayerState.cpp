#include "PlayerState.h"

namespace zorvel {

bool FileLoaded = false;
bool Seeking = false;
bool UpdatingBar = false;
std::int32_t MediaLength = 0;
std::string BannerText;
std::int32_t BannerX = 0;

void ResetPlayerState() {
    FileLoaded = false;
    Seeking = false;
    UpdatingBar = false;
    MediaLength = 0;
    ReleaseBannerText();
    BannerX = 0;
}

void ReleaseBannerText() {
    std::string().swap(BannerText);
}

}  // namespace zorvel
