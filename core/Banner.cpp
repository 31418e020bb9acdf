#include "Banner.h"

#include "PlayerState.h"

namespace zorvel {

void BannerTick(Surface& surface) {
    if (!FileLoaded) {
        return;
    }
    BannerX = BannerX + 1;
    if (BannerX > kBannerLastX) {
        BannerX = kBannerStartX;
    }
    surface.DrawText(BannerX, kBannerTop, BannerText);
}

}  // namespace zorvel
