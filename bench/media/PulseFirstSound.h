#pragma once

#include <string>
#include <vector>

#include "BenchFiles.h"

namespace zorvel::bench {

// With a private PulseAudio server and a null sink whose monitor is recorded,
// for each file: the first sound after PLAY, STOP then PLAY, resume and a seek
// while playing, after the device stood 0 to 10 s; the last sound after PAUSE
// and STOP; the position read against the position heard. Each beside a plain
// playbin measured the same way, and judged against its limit. Also the peak
// memory of a process playing an MP3 through that server. `plugins` says
// which GStreamer plugins the run has.
void ReportPulseFirstSound(const std::vector<BenchFile>& files, const std::string& mp3,
                           const std::string& plugins);

}  // namespace zorvel::bench
