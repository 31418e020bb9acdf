#include "FrameWalkFigures.h"

#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>

#include "DeviceTimings.h"
#include "FileParts.h"
#include "Mp3Duration.h"
#include "Stats.h"

namespace zorvel::bench {
namespace {

constexpr int kRounds = 15;
constexpr std::uint64_t kEveryFrame = std::numeric_limits<std::uint64_t>::max();

struct Walk {
    double ms = 0.0;
    double mibRead = 0.0;
    double lengthMs = 0.0;
};

Walk MedianWalk(const std::string& path, Mp3WalkLimits budget) {
    Mp3DurationFromFrames(path, budget);  // warms the page cache
    std::vector<double> times;
    Walk walk;
    for (int i = 0; i < kRounds; ++i) {
        const std::uint64_t readBefore = testing::BytesReadByThisProcess();
        const auto start = Clock::now();
        const std::optional<std::int64_t> ns = Mp3DurationFromFrames(path, budget);
        times.push_back(MsSince(start));
        walk.mibRead =
            static_cast<double>(testing::BytesReadByThisProcess() - readBefore) / (1 << 20);
        walk.lengthMs = static_cast<double>(ns.value_or(-1)) / 1e6;
    }
    walk.ms = Median(times);
    return walk;
}

}  // namespace

void ReportFrameWalk(const HeaderlessFiles& files) {
    Heading(
        "frame walk of headerless MP3s, median of 15: with the 16 MiB budget against a walk "
        "over every frame");
    std::printf("%-36s %9s %8s %11s %8s %16s\n", "file", "ms", "MiB read", "every frame",
                "MiB read", "length error ms");
    std::vector<BenchFile> walked = files.walked;
    walked.push_back(files.shortThenZeros);
    for (const BenchFile& file : walked) {
        const Walk bounded = MedianWalk(file.path, {});
        const Walk every = MedianWalk(file.path, {kEveryFrame, 0});
        std::printf("%-36s %9.2f %8.1f %11.2f %8.1f %+16.1f   (of %.0f)\n", file.label.c_str(),
                    bounded.ms, bounded.mibRead, every.ms, every.mibRead,
                    bounded.lengthMs - every.lengthMs, every.lengthMs);
    }

    Heading("OPEN + length, median of 15 (ms)");
    for (const BenchFile* file : {&files.shortOne, &files.shortThenZeros}) {
        std::printf("%-36s %9.1f\n", file->label.c_str(), OpenAndLengthMs(file->path));
    }
}

}  // namespace zorvel::bench
