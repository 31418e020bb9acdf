#pragma once

#include <cstdint>
#include <string>

namespace zorvel {

// The player state: one set for the whole program, all zero at start, read
// and written only by the event handlers.
extern bool FileLoaded;           // a file has been opened successfully, ever
extern bool Seeking;              // the seek handler is at work
extern bool UpdatingBar;          // the position tick is moving the bar
extern std::int32_t MediaLength;  // length reported after the last good open
extern std::string BannerText;    // path of the last opened file
extern std::int32_t BannerX;      // left edge of the banner text, in pixels

// Puts the state back as it stands at program start.
void ResetPlayerState();
// Frees the banner text; done once at shutdown.
void ReleaseBannerText();

}  // namespace zorvel
