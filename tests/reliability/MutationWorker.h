#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "ChildProcess.h"

namespace zorvel::reliability {

// How one mutated file ended in the probe.
enum class MutantEnding {
    kPlayed,     // opened and went through play, seek, pause, stop, close
    kRefused,    // the open failed with EMCIDeviceError
    kLateError,  // an operation after a good open raised: our bug
    kForeign,    // something other than EMCIDeviceError escaped: our bug
    kCrashed,    // the probe died
    kHung,       // no reply within the bound
    kUnusable,   // after it, a good file no longer played: our bug
};

const char* EndingName(MutantEnding ending);

struct MutantResult {
    MutantEnding ending = MutantEnding::kPlayed;
    std::string detail;  // error text, signal, ...
    long milliseconds = 0;
};

// One probe child that takes mutated files one after another; a new child
// replaces one that crashed or hung.
class MutationWorker {
public:
    MutationWorker(std::filesystem::path goodWav, std::string logPath,
                   std::chrono::milliseconds bound);

    MutantResult Run(const std::filesystem::path& mutant);
    // Plays the good file and checks its tone; false when the device is
    // no longer usable (the worker then starts a fresh child).
    bool StillPlays(std::string& detail);
    // Ends the child as the program ends (so leak checks at exit run);
    // empty when it ended cleanly, else how it ended.
    std::string Finish();

private:
    testing::ChildProcess& Probe();

    std::filesystem::path goodWav_;
    std::string logPath_;
    std::chrono::milliseconds bound_;
    std::unique_ptr<testing::ChildProcess> probe_;
};

}  // namespace zorvel::reliability
