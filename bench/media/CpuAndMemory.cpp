#include "CpuAndMemory.h"

#include <gst/gst.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "BenchChild.h"
#include "CaptureSink.h"
#include "GstHandles.h"
#include "Stats.h"
#include "TMediaPlayer.h"

namespace zorvel::bench {
namespace {

constexpr int kRounds = 4;  // all children run at once, so this costs no time

std::string UriOf(const std::string& path) {
    gst_init(nullptr, nullptr);
    gst::String uri(gst_filename_to_uri(path.c_str(), nullptr));
    return uri ? uri.get() : "";
}

std::vector<std::string> Device(const std::string& path) {
    return {SelfPath(), "--play", path, "fakesink"};
}

std::vector<std::string> Playbin(const std::string& path, bool withVideo) {
    // A video sink of our choosing even with flags=audio: left to itself,
    // playbin probes the desktop's video sinks for a file with a picture, and
    // with plugins-bad one of them crashes it.
    std::vector<std::string> argv = {"gst-launch-1.0",
                                     "-q",
                                     "playbin",
                                     "uri=" + UriOf(path),
                                     "audio-sink=\"fakesink sync=true\"",
                                     "video-sink=\"fakesink sync=true\""};
    if (!withVideo) {
        argv.push_back("flags=audio");
    }
    return argv;
}

struct Config {
    const char* name;
    std::vector<std::string> argv;
    std::vector<double> cpu;
    std::vector<double> rss;
};

}  // namespace

int PlayToTheEnd(const std::string& path, const std::string& output) {
    TMediaPlayer player(output == "default" ? AudioSinkFactory{} : testing::RealTimeSink());
    player.SetFileName(path);
    player.Open();
    player.Play();
    const auto deadline = Clock::now() + std::chrono::minutes(5);
    while (player.Mode() == MediaMode::Playing && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;
}

void ReportCpuAndMemory(const std::string& mp3, const std::string& avi) {
    std::vector<Config> configs = {
        {"device, MP3", Device(mp3), {}, {}},
        {"playbin flags=audio, MP3", Playbin(mp3, false), {}, {}},
        {"device, 720p AVI", Device(avi), {}, {}},
        {"playbin flags=audio, 720p AVI", Playbin(avi, false), {}, {}},
        {"playbin with video, 720p AVI", Playbin(avi, true), {}, {}},
    };
    std::vector<std::pair<Config*, std::unique_ptr<testing::ChildProcess>>> running;
    for (int round = 0; round < kRounds; ++round) {
        for (Config& config : configs) {
            running.emplace_back(&config,
                                 std::make_unique<testing::ChildProcess>(Silent(config.argv)));
        }
    }
    for (auto& [config, child] : running) {
        const testing::ChildExit ended = child->Finish(kChildLimit);
        if (ended.Clean()) {
            config->cpu.push_back(ended.cpuSeconds);
            config->rss.push_back(ended.peakRssMiB);
        }
    }

    Heading(
        "playing a 20 s file to its end in a process of its own, real-time fake output "
        "(median of 4 runs side by side)");
    std::printf("%-32s %9s %14s %14s\n", "process", "CPU s", "CPU s per min", "peak RSS MiB");
    for (const Config& config : configs) {
        const double cpu = Median(config.cpu);
        std::printf("%-32s %9.3f %14.3f %14.1f%s\n", config.name, cpu, cpu * 3.0,
                    Median(config.rss), config.cpu.empty() ? "   (failed)" : "");
    }
    const auto ratio = [&](int device, int reference) {
        return Median(configs[static_cast<std::size_t>(device)].cpu) /
               Median(configs[static_cast<std::size_t>(reference)].cpu);
    };
    std::printf(
        "CPU ratio device / playbin flags=audio: MP3 %.2f (target <= 0.6), "
        "AVI %.2f (target <= 0.3)\n",
        ratio(0, 1), ratio(2, 3));
    std::printf("CPU ratio playbin with video / device, AVI: %.1f\n", ratio(4, 2));
    std::printf("peak resident memory, device playing an MP3: %.1f MiB (target <= 45)\n",
                Median(configs[0].rss));
}

}  // namespace zorvel::bench
