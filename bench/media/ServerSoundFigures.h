#pragma once

#include <string>
#include <vector>

#include "BenchFiles.h"
#include "SoundServer.h"

namespace zorvel::bench {

// With a private sound server of that kind and a null sink whose monitor is
// recorded, for each file: the first sound after PLAY, STOP then PLAY, resume
// and a seek while playing, after the device stood 0 to 10 s; the last sound
// after PAUSE and STOP; the position read against the position heard. Each
// beside a plain playbin into the same server measured the same way, and
// judged against its limit. Also the peak memory of a process playing an MP3
// through that server. `plugins` says which GStreamer plugins the run has.
void ReportServerSound(testing::SoundServerKind kind, const std::vector<BenchFile>& files,
                       const std::string& mp3, const std::string& plugins);

}  // namespace zorvel::bench
