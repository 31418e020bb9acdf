#pragma once

// One round of the sound cases on one file, measured in a process of its own
// so that a player that crashes costs that round, not the benchmark. The
// child sends each figure as it is measured, one text line each.

#include <string>

#include "SoundTable.h"

namespace zorvel::bench {

// The null sink the parent's server plays into, whose monitor the child records.
inline constexpr const char* kBenchSink = "bench";

// The child's side (bench_media --sound-round FILE LATENCY_MS): measures
// every case against the monitor of kBenchSink on the server PULSE_SERVER
// names, recorded with that latency, and writes its lines to standard output.
int MeasureSoundRound(const std::string& path, int recorderLatencyMs);

// The parent's side: runs the child and adds its figures to the table.
// Returns how the round ended: empty when well, else what went wrong.
std::string RunSoundRound(const std::string& path, int recorderLatencyMs, SoundTable& table);

}  // namespace zorvel::bench
