#pragma once

#include <string>

namespace zorvel::bench {

// With a private PulseAudio server and a null sink whose monitor is recorded:
// the first sound after PLAY, for the device after standing opened, stopped or
// paused, against a freshly started playbin measured the same way. Also the
// peak memory of a process playing an MP3 through that server.
void ReportPulseFirstSound(const std::string& wav, const std::string& mp3);

}  // namespace zorvel::bench
