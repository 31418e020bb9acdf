#include "SoundRound.h"

#include <gst/gst.h>
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include "BenchChild.h"
#include "MonitorRecorder.h"
#include "SoundCases.h"
#include "SoundPlayer.h"

namespace zorvel::bench {
namespace {

using std::chrono_literals::operator""ms;
using Seconds = std::chrono::seconds;

constexpr const char* kNotMeasured = "-";

void Settle() {
    std::this_thread::sleep_for(300ms);
}

// A line: limit, device, playbin, measure; tab-separated, "-" for a figure
// not measured, "nan" for a sound that never came.
void Send(const std::string& measure, Limit limit, Figure device, Figure playbin) {
    const auto text = [](Figure figure) {
        return figure ? std::to_string(*figure) : std::string(kNotMeasured);
    };
    std::printf("%d\t%s\t%s\t%s\n", static_cast<int>(limit), text(device).c_str(),
                text(playbin).c_str(), measure.c_str());
    std::fflush(stdout);
}

Figure FigureOf(const char* text) {
    if (std::strcmp(text, kNotMeasured) == 0) {
        return std::nullopt;
    }
    return std::strtod(text, nullptr);
}

bool Receive(std::string line, SoundTable& table) {
    char* rest = line.data();
    char* fields[4];
    for (int i = 0; i < 4; ++i) {
        fields[i] = strsep(&rest, "\t");
        if (fields[i] == nullptr) {
            return false;
        }
    }
    table.Add(fields[3], static_cast<Limit>(std::atoi(fields[0])), FigureOf(fields[1]),
              FigureOf(fields[2]));
    return true;
}

std::string StoodLabel(const char* what, Seconds stand) {
    return std::string(what) + ", stood " + std::to_string(stand.count()) + " s";
}

// Every case on the device, and on a plain playbin where it is the yardstick
// (standing only 0 s, or 1 s: about the time a prerolled stream delays its
// first sound by).
void MeasureRound(MonitorRecorder& recorder, const std::string& path) {
    const PlayerMaker device = DeviceOf(path);
    const PlayerMaker playbin = PlaybinOf(path);
    const auto both = [&](const std::string& measure, Limit limit, bool withPlaybin,
                          const std::function<double(const PlayerMaker&)>& measured) {
        const double ofDevice = measured(device);
        Settle();
        Figure ofPlaybin;
        if (withPlaybin) {
            ofPlaybin = measured(playbin);
            Settle();
        }
        Send(measure, limit, ofDevice, ofPlaybin);
    };
    Send("fresh playbin, NULL -> PLAYING (reference)", Limit::None, std::nullopt,
         FirstSoundAfterOpen(recorder, FreshPlaybinOf(path), Stand(0)));
    Settle();
    using Case = double (*)(MonitorRecorder&, const PlayerMaker&, Stand);
    const struct {
        const char* what;
        Case measure;
        Seconds playbinUpTo;
    } firstSounds[] = {
        {"first sound after PLAY, opened", FirstSoundAfterOpen, Seconds(1)},
        {"first sound after PLAY, played 0.5 s, STOP", FirstSoundAfter<kStopThenPlay>, Seconds(0)},
        {"first sound after resume, played 0.5 s, PAUSE", FirstSoundAfter<kPauseThenResume>,
         Seconds(0)},
        {"new place heard, seek while playing, opened", FirstSoundAfterSeek, Seconds(0)},
    };
    for (const auto& c : firstSounds) {
        for (const Seconds stand : {Seconds(0), Seconds(1), Seconds(3), Seconds(10)}) {
            both(StoodLabel(c.what, stand), Limit::AtMost30, stand <= c.playbinUpTo,
                 [&](const PlayerMaker& make) { return c.measure(recorder, make, stand); });
        }
    }
    both("last sound after PAUSE (1.5 s watched)", Limit::AtMost30, true,
         [&](const PlayerMaker& make) { return LastSoundAfterPause(recorder, make); });
    both("last sound after STOP (1.5 s watched)", Limit::AtMost30, true,
         [&](const PlayerMaker& make) { return LastSoundAfterStop(recorder, make); });
    const PositionErrors ofDevice = PositionAgainstHeard(recorder, device);
    Settle();
    const PositionErrors ofPlaybin = PositionAgainstHeard(recorder, playbin);
    Send("position read - heard, playing", Limit::Within20, ofDevice.playing, ofPlaybin.playing);
    Send("position read - heard, 250 ms after a seek while playing", Limit::Within20,
         ofDevice.afterSeek, ofPlaybin.afterSeek);
}

}  // namespace

int MeasureSoundRound(const std::string& path, int recorderLatencyMs) {
    gst_init(nullptr, nullptr);
    // The parent started the server and named it in PULSE_SERVER.
    const char* server = std::getenv("PULSE_SERVER");
    MonitorRecorder recorder(server != nullptr ? server : "", std::string(kBenchSink) + ".monitor",
                             std::chrono::milliseconds(recorderLatencyMs));
    // The null sink stalls for a while after the recorder starts; wait until
    // a sound comes through before measuring anything.
    const PlayerMaker fresh = FreshPlaybinOf(path);
    for (int i = 0; i < 5 && std::isnan(FirstSoundAfterOpen(recorder, fresh, Stand(0))); ++i) {
    }
    Settle();
    MeasureRound(recorder, path);
    return 0;
}

std::string RunSoundRound(const std::string& path, int recorderLatencyMs, SoundTable& table) {
    testing::ChildOptions options;
    options.argv = {SelfPath(), "--sound-round", path, std::to_string(recorderLatencyMs)};
    options.pipes = testing::ChildOptions::Pipes::kStdio;
    testing::ChildProcess child(options);
    int received = 0;
    testing::ReadResult read = child.ReadLine(kChildLimit);
    for (; read.kind == testing::ReadResult::kLine; read = child.ReadLine(kChildLimit)) {
        received += Receive(read.line, table) ? 1 : 0;
    }
    const std::string figures = " after " + std::to_string(received) + " figures";
    if (read.kind == testing::ReadResult::kTimedOut) {
        child.Kill();
        return "the measuring process sent nothing for " + std::to_string(kChildLimit.count()) +
               " minutes" + figures;
    }
    const testing::ChildExit ended = child.Finish(kChildLimit);
    if (ended.signalled) {
        return "the measuring process was killed by " + std::string(strsignal(ended.signal)) +
               figures;
    }
    return ended.Clean() ? "" : "the measuring process failed";
}

}  // namespace zorvel::bench
