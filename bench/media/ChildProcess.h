#pragma once

// Child processes whose CPU time and peak memory the benchmark reads.

#include <sys/types.h>

#include <string>
#include <vector>

namespace zorvel::bench {

struct ChildUsage {
    double cpuSeconds = 0.0;  // user + system
    double peakRssMiB = 0.0;
    bool succeeded = false;
    int signal = 0;  // the signal that ended it, if one did
};

// Starts argv[0] (looked up in PATH) with the arguments; its output goes to
// /dev/null unless keepOutput.
pid_t Spawn(const std::vector<std::string>& argv, bool keepOutput = false);
// Starts it with its standard output into a pipe whose reading end `output`
// receives; its errors go where ours do.
pid_t SpawnReading(const std::vector<std::string>& argv, int& output);
ChildUsage WaitFor(pid_t child);

// This benchmark's own program, to run it as a child.
std::string SelfPath();

}  // namespace zorvel::bench
