#include "FrameWalkFigures.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <vector>

#include "DeviceTimings.h"
#include "FileParts.h"
#include "Mp3Duration.h"
#include "Stats.h"

namespace zorvel::bench {
namespace {

constexpr int kRounds = 15;
constexpr int kDiskRounds = 5;
constexpr Mp3WalkLimits kEveryFrame{std::numeric_limits<std::uint64_t>::max(), 0};
constexpr double kMiB = 1 << 20;

enum class From { PageCache, Disk };

// The file's pages leave the page cache, so that the next read comes from
// the disk (no root needed, unlike dropping every cache).
void DropFromPageCache(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        fdatasync(fd);
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        close(fd);
    }
}

// Median time of `rounds` runs of `run`, each after the file was read once
// (from the page cache) or dropped from it (from the disk).
template <typename Run>
double MedianMs(const std::string& path, From from, int rounds, Run run) {
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        if (from == From::Disk) {
            DropFromPageCache(path);
        } else if (i == 0) {
            run();
        }
        const auto start = Clock::now();
        run();
        times.push_back(MsSince(start));
    }
    return Median(times);
}

struct Walk {
    double ms = 0.0;
    double mibRead = 0.0;
    double lengthMs = 0.0;
};

Walk MedianWalk(const std::string& path, Mp3WalkLimits limits, From from = From::PageCache,
                int rounds = kRounds) {
    Walk walk;
    walk.ms = MedianMs(path, from, rounds, [&] {
        const std::uint64_t readBefore = testing::BytesReadByThisProcess();
        const std::optional<std::int64_t> ns = Mp3DurationFromFrames(path, limits);
        walk.mibRead = static_cast<double>(testing::BytesReadByThisProcess() - readBefore) / kMiB;
        walk.lengthMs = static_cast<double>(ns.value_or(-1)) / 1e6;
    });
    return walk;
}

// The baseline: the same file read through in 1 MiB pieces, nothing parsed.
double MedianPlainReadMs(const std::string& path, From from, int rounds) {
    return MedianMs(path, from, rounds, [&] {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        std::vector<char> buffer(1 << 20);
        while (fd >= 0 && read(fd, buffer.data(), buffer.size()) > 0) {
        }
        if (fd >= 0) {
            close(fd);
        }
    });
}

void ReportWalks(const HeaderlessFiles& files) {
    Heading(
        "frame walk of headerless MP3s, median of 15: as OPEN walks them (every frame up to "
        "256 MiB, sampled beyond) against a walk over every frame");
    std::printf("%-40s %9s %8s %11s %8s %16s\n", "file", "ms", "MiB read", "every frame",
                "MiB read", "length error ms");
    std::vector<BenchFile> walked = files.walked;
    walked.push_back(files.pastTheLimit);
    walked.push_back(files.shortThenZeros);
    for (const BenchFile& file : walked) {
        const Walk bounded = MedianWalk(file.path, {});
        const Walk every = MedianWalk(file.path, kEveryFrame);
        std::printf("%-40s %9.2f %8.1f %11.2f %8.1f %+16.1f   (of %.0f)\n", file.label.c_str(),
                    bounded.ms, bounded.mibRead, every.ms, every.mibRead,
                    bounded.lengthMs - every.lengthMs, every.lengthMs);
    }
}

void ReportFromCacheAndDisk(const HeaderlessFiles& files) {
    Heading(
        "the longest walk OPEN makes, and a sampled one, from the page cache (median of 15) "
        "and from the disk (the file's pages dropped first, median of 5), against reading "
        "the same file through (ms)");
    std::printf("%-40s %12s %12s %6s %12s %12s %6s\n", "file", "walk, cache", "read, cache",
                "ratio", "walk, disk", "read, disk", "ratio");
    for (const BenchFile* file : {&files.wholeWalkLimit, &files.pastTheLimit}) {
        const double walkCache = MedianWalk(file->path, {}).ms;
        const double readCache = MedianPlainReadMs(file->path, From::PageCache, kRounds);
        const double walkDisk = MedianWalk(file->path, {}, From::Disk, kDiskRounds).ms;
        const double readDisk = MedianPlainReadMs(file->path, From::Disk, kDiskRounds);
        std::printf("%-40s %12.1f %12.1f %5.2fx %12.1f %12.1f %5.2fx\n", file->label.c_str(),
                    walkCache, readCache, walkCache / readCache, walkDisk, readDisk,
                    walkDisk / readDisk);
    }
}

void ReportStrewnWithHeaders(const HeaderlessFiles& files) {
    Heading(
        "OPEN's walk of a file strewn with free-format headers (one every four bytes, none "
        "confirmed) against the walk of a plain file of the same size, from the page cache, "
        "median of 5");
    std::printf("%-48s %9s %8s %12s\n", "file", "walk ms", "MiB read", "length ms");
    for (const HeaderlessFiles::SameSize& pair : files.strewnWithHeaders) {
        for (const BenchFile* file : {&pair.plain, &pair.strewnWithHeaders}) {
            const Walk walk = MedianWalk(file->path, {}, From::PageCache, kDiskRounds);
            std::printf("%-48s %9.1f %8.1f %12.1f\n", file->label.c_str(), walk.ms, walk.mibRead,
                        walk.lengthMs);
        }
    }
}

}  // namespace

void ReportFrameWalk(const HeaderlessFiles& files) {
    ReportWalks(files);
    ReportFromCacheAndDisk(files);
    ReportStrewnWithHeaders(files);
    Heading("OPEN + length, median of 15 (ms)");
    for (const BenchFile* file : {&files.shortOne, &files.shortThenZeros}) {
        std::printf("%-40s %9.1f\n", file->label.c_str(), OpenAndLengthMs(file->path));
    }
}

}  // namespace zorvel::bench
