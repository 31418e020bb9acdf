#include "DeviceTimings.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "CaptureSink.h"
#include "Stats.h"
#include "TMediaPlayer.h"

namespace zorvel::bench {
namespace {

constexpr int kOpens = 15;
constexpr int kSeeks = 100;
constexpr int kCycles = 300;
constexpr int kPlays = 30;

struct SeekFigures {
    double stoppedMs;
    double playingMs;
    double cyclesPerSecond;
};

SeekFigures Seeks(const std::string& path) {
    TMediaPlayer player(testing::RealTimeSink());
    player.SetFileName(path);
    player.Open();
    std::mt19937 random(1);
    std::uniform_int_distribution<std::int32_t> target(0, player.Length() - 1);
    SeekFigures figures{};
    for (const bool playing : {false, true}) {
        if (playing) {
            player.Play();
        }
        std::vector<double> times;
        for (int i = 0; i < kSeeks; ++i) {
            const auto start = Clock::now();
            player.Seek(target(random));
            times.push_back(MsSince(start));
        }
        (playing ? figures.playingMs : figures.stoppedMs) = Median(times);
    }
    const auto start = Clock::now();
    for (int i = 0; i < kCycles; ++i) {
        player.Stop();
        player.Seek(target(random));
        player.Play();
    }
    figures.cyclesPerSecond = kCycles / (MsSince(start) / 1000.0);
    return figures;
}

struct PlayFigures {
    double promptMs;  // right after a stop and seek
    double stoodMs;   // after standing stopped for 200 ms
};

PlayFigures PlayToFirstSample(const std::string& path) {
    testing::CaptureSink capture;
    TMediaPlayer player(capture.Factory());
    player.SetFileName(path);
    player.Open();
    std::mt19937 random(2);
    std::uniform_int_distribution<std::int32_t> target(0, player.Length() - 2000);
    PlayFigures figures{};
    for (const int standMs : {0, 200}) {
        std::vector<double> times;
        for (int i = 0; i < (standMs ? kPlays / 3 : kPlays); ++i) {
            player.Stop();
            player.Seek(target(random));
            std::this_thread::sleep_for(std::chrono::milliseconds(standMs));
            capture.Clear();
            const auto start = Clock::now();
            player.Play();
            if (capture.WaitForFrames(1, std::chrono::seconds(5))) {
                times.push_back(MsSince(start));
            }
        }
        (standMs ? figures.stoodMs : figures.promptMs) = Median(times);
    }
    return figures;
}

}  // namespace

double OpenAndLengthMs(const std::string& path) {
    TMediaPlayer player(testing::RealTimeSink());
    player.SetFileName(path);
    player.Open();  // warms plugins and the page cache
    player.Close();
    std::vector<double> times;
    for (int i = 0; i < kOpens; ++i) {
        const auto start = Clock::now();
        player.Open();
        player.Length();
        times.push_back(MsSince(start));
        player.Close();
    }
    return Median(times);
}

void ReportDeviceTimings(const std::vector<FilePair>& pairs) {
    Heading("open + length, median of 15 (ms); target: 3 h within 1.3x of 1 min");
    std::printf("%-24s %10s %10s %7s\n", "kind", "1 min", "3 h", "ratio");
    for (const FilePair& pair : pairs) {
        const double one = OpenAndLengthMs(pair.oneMinute.path);
        const double three = OpenAndLengthMs(pair.threeHours.path);
        std::printf("%-24s %10.1f %10.1f %7.2f   (%s)\n", pair.kind.c_str(), one, three,
                    three / one, pair.threeHours.label.c_str());
    }

    Heading(
        "seek and wait, median of 100 random targets (ms); stop/seek/play cycles per second "
        "(300 cycles, target >= 300/s)");
    std::printf("%-36s %9s %9s %9s\n", "file", "stopped", "playing", "cycles/s");
    for (const FilePair& pair : pairs) {
        for (const BenchFile* file : {&pair.oneMinute, &pair.threeHours}) {
            const SeekFigures figures = Seeks(file->path);
            std::printf("%-36s %9.2f %9.2f %9.0f\n", (pair.kind + " " + file->label).c_str(),
                        figures.stoppedMs, figures.playingMs, figures.cyclesPerSecond);
        }
    }

    Heading("PLAY to the first sample at a capturing sink, median (ms)");
    std::printf("%-36s %14s %18s\n", "file", "after seek", "after 200 ms stop");
    for (const FilePair& pair : pairs) {
        for (const BenchFile* file : {&pair.oneMinute, &pair.threeHours}) {
            const PlayFigures figures = PlayToFirstSample(file->path);
            std::printf("%-36s %14.2f %18.2f\n", (pair.kind + " " + file->label).c_str(),
                        figures.promptMs, figures.stoodMs);
        }
    }
}

}  // namespace zorvel::bench
