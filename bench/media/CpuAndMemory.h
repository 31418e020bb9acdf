#pragma once

#include <string>

namespace zorvel::bench {

// The benchmark's child mode: plays the file to its end with the device
// ("fakesink": a real-time fake output; "default": the desktop's output).
int PlayToTheEnd(const std::string& path, const std::string& output);

// CPU of playing 20 s (device against gst-launch's playbin with the same
// sink) and the peak resident memory of a process playing an MP3.
void ReportCpuAndMemory(const std::string& mp3, const std::string& avi);

}  // namespace zorvel::bench
