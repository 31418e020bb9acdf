// Speed and memory figures of the media device, printed as medians and ratios.
// Usage: bench_media [timings] [walk] [cpu] [pulse] [pipewire] [pipewire-alone]
//                    [--without-plugins-bad]
//   (no part named: all but pipewire-alone; pulse and pipewire: the sound
//   figures through a private PulseAudio or PipeWire, its monitor recorded at
//   20 ms; pipewire-alone: the same on PipeWire recorded at 60 ms, which
//   leaves PipeWire's quantum where the player alone puts it;
//   --without-plugins-bad: GStreamer without the plugins of
//   gstreamer1.0-plugins-bad, to compare with a run that has them)
// Child modes: bench_media --play FILE fakesink|default (the cpu part's player)
//              bench_media --sound-round FILE LATENCY_MS (one round of a
//              sound part, recorded with that latency)

#include <gst/gst.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "BenchFiles.h"
#include "CpuAndMemory.h"
#include "DeviceTimings.h"
#include "FrameWalkFigures.h"
#include "PluginsLeftOut.h"
#include "ServerSoundFigures.h"
#include "SoundRound.h"

namespace {

bool Given(int argc, char** argv, const char* word) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], word) == 0) {
            return true;
        }
    }
    return false;
}

// Which plugins this run has, told by a decoder only plugins-bad brings.
std::string AllPlugins() {
    gst_init(nullptr, nullptr);
    GstElementFactory* adpcm = gst_element_factory_find("adpcmdec");
    const std::string text = std::string("all installed (plugins-bad's adpcmdec ") +
                             (adpcm != nullptr ? "present)" : "absent)");
    if (adpcm != nullptr) {
        gst_object_unref(adpcm);
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace zorvel::bench;
    using zorvel::testing::SoundServerKind;
    try {
        if (argc == 4 && std::strcmp(argv[1], "--play") == 0) {
            return PlayToTheEnd(argv[2], argv[3]);
        }
        if (argc == 4 && std::strcmp(argv[1], "--sound-round") == 0) {
            return MeasureSoundRound(argv[2], std::atoi(argv[3]));
        }
        std::unique_ptr<PluginsLeftOut> leftOut;
        if (Given(argc, argv, "--without-plugins-bad")) {
            leftOut = std::make_unique<PluginsLeftOut>("gstreamer1.0-plugins-bad");
        }
        const std::string plugins = leftOut ? leftOut->Description() : AllPlugins();
        const bool everything = !Given(argc, argv, "timings") && !Given(argc, argv, "walk") &&
                                !Given(argc, argv, "cpu") && !Given(argc, argv, "pulse") &&
                                !Given(argc, argv, "pipewire") &&
                                !Given(argc, argv, "pipewire-alone");
        if (everything || Given(argc, argv, "timings")) {
            ReportDeviceTimings(LengthPairs());
        }
        if (everything || Given(argc, argv, "walk")) {
            ReportFrameWalk(HeaderlessMp3s());
        }
        if (everything || Given(argc, argv, "cpu")) {
            ReportCpuAndMemory(CpuMp3(), Cpu720pAvi());
        }
        if (everything || Given(argc, argv, "pulse")) {
            ReportServerSound({SoundServerKind::kPulseAudio, kFineRecorderMs}, SoundFiles(),
                              CpuMp3(), plugins);
        }
        if (everything || Given(argc, argv, "pipewire")) {
            ReportServerSound({SoundServerKind::kPipeWire, kFineRecorderMs}, SoundFiles(), CpuMp3(),
                              plugins);
        }
        if (Given(argc, argv, "pipewire-alone")) {
            ReportServerSound({SoundServerKind::kPipeWire, kPlayerAloneRecorderMs}, SoundFiles(),
                              CpuMp3(), plugins);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_media: %s\n", error.what());
        return 1;
    }
    return 0;
}
