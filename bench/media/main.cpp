// Speed and memory figures of the media device, printed as medians and ratios.
// Usage: bench_media [--no-pulse]   (child mode: bench_media --play FILE OUTPUT)

#include <cstdio>
#include <cstring>
#include <exception>

#include "BenchFiles.h"
#include "CpuAndMemory.h"
#include "DeviceTimings.h"
#include "PulseFirstSound.h"

int main(int argc, char** argv) {
    using namespace zorvel::bench;
    try {
        if (argc == 4 && std::strcmp(argv[1], "--play") == 0) {
            return PlayToTheEnd(argv[2], argv[3]);
        }
        const bool pulse = !(argc == 2 && std::strcmp(argv[1], "--no-pulse") == 0);
        const std::vector<FilePair> pairs = LengthPairs();
        const std::string mp3 = CpuMp3();
        const std::string avi = Cpu720pAvi();
        const std::string wav = FirstSoundWav();
        ReportDeviceTimings(pairs);
        ReportCpuAndMemory(mp3, avi);
        if (pulse) {
            ReportPulseFirstSound(wav, mp3);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_media: %s\n", error.what());
        return 1;
    }
    return 0;
}
