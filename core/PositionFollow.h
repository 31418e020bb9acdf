#pragma once

#include "MediaDevice.h"
#include "SeekBar.h"

namespace zorvel {

// Once a second: move the bar to the device's position.
void PositionTick(MediaDevice& device, SeekBar& bar);
// The bar's change event: stop, seek to the bar's position and play.
void SeekHandler(MediaDevice& device, const SeekBar& bar);

}  // namespace zorvel
