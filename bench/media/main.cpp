// Speed and memory figures of the media device, printed as medians and ratios.
// Usage: bench_media [timings] [walk] [cpu] [pulse]   (none: all four)
// Child mode, used by the cpu part: bench_media --play FILE fakesink|default

#include <cstdio>
#include <cstring>
#include <exception>

#include "BenchFiles.h"
#include "CpuAndMemory.h"
#include "DeviceTimings.h"
#include "FrameWalkFigures.h"
#include "PulseFirstSound.h"

int main(int argc, char** argv) {
    using namespace zorvel::bench;
    try {
        if (argc == 4 && std::strcmp(argv[1], "--play") == 0) {
            return PlayToTheEnd(argv[2], argv[3]);
        }
        const auto wanted = [&](const char* part) {
            if (argc == 1) {
                return true;
            }
            for (int i = 1; i < argc; ++i) {
                if (std::strcmp(argv[i], part) == 0) {
                    return true;
                }
            }
            return false;
        };
        if (wanted("timings")) {
            ReportDeviceTimings(LengthPairs());
        }
        if (wanted("walk")) {
            ReportFrameWalk(HeaderlessMp3s());
        }
        if (wanted("cpu")) {
            ReportCpuAndMemory(CpuMp3(), Cpu720pAvi());
        }
        if (wanted("pulse")) {
            ReportPulseFirstSound(FirstSoundWav(), CpuMp3());
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_media: %s\n", error.what());
        return 1;
    }
    return 0;
}
