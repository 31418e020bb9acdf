#pragma once

#include <string>
#include <vector>

#include "BenchFiles.h"
#include "SoundServer.h"

namespace zorvel::bench {

// How the sound figures are taken: on which server, and with what latency
// the monitor's recorder asks for. 20 ms gives the finest times; on PipeWire
// it also lowers the graph's quantum to 512 frames while it records. 60 ms
// leaves PipeWire's quantum where the player alone puts it (2048, as on a
// desktop where nothing else plays), at the cost of coarser times.
inline constexpr int kFineRecorderMs = 20;
inline constexpr int kPlayerAloneRecorderMs = 60;

struct SoundSetting {
    testing::SoundServerKind server;
    int recorderLatencyMs;
};

// With a private sound server and a null sink whose monitor is recorded, for
// each file: the first sound after PLAY, STOP then PLAY, resume
// and a seek while playing, after the device stood 0 to 10 s; the last sound
// after PAUSE and STOP; the position read against the position heard. Each
// beside a plain playbin into the same server measured the same way, and
// judged against its limit. Also the peak memory of a process playing an MP3
// through that server. `plugins` says which GStreamer plugins the run has.
void ReportServerSound(SoundSetting setting, const std::vector<BenchFile>& files,
                       const std::string& mp3, const std::string& plugins);

}  // namespace zorvel::bench
