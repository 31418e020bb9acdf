#pragma once

#include <string>
#include <vector>

#include "BenchFiles.h"

namespace zorvel::bench {

// OPEN + length of one file, after a warming open: the median of 15, in ms.
double OpenAndLengthMs(const std::string& path);

// Open + length, seek and wait, stop/seek/play cycles and play-to-first-sample,
// on each pair of 1-minute and 3-hour files.
void ReportDeviceTimings(const std::vector<FilePair>& pairs);

}  // namespace zorvel::bench
