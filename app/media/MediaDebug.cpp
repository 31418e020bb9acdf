/*
 * Defines the media device's debug category and registers it with GStreamer.
 */
#include "MediaDebug.h"

GST_DEBUG_CATEGORY(zorvel_debug);

namespace zorvel {

void InitMediaDebug() {
    GST_DEBUG_CATEGORY_INIT(zorvel_debug, "zorvel", 0, "the player's media device");
}

}  // namespace zorvel
