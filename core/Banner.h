#pragma once

#include <cstdint>

#include "Surface.h"

namespace zorvel {

inline constexpr std::int32_t kBannerStartX = -350;
inline constexpr std::int32_t kBannerLastX = 550;
inline constexpr int kBannerTop = 23;

// Every 100 ms: move the file name one pixel right and draw it.
void BannerTick(Surface& surface);

}  // namespace zorvel
