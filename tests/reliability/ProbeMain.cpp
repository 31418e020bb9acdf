// The probe child: drives one real media device (with the test capture sink,
// or with --default-output the desktop's own output) through requests read
// from stdin, one per line, so that the tests can watch for crashes and hangs
// from outside. See ProbeProtocol.h for the format.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "CaptureSink.h"
#include "CoreFakes.h"
#include "Dispatcher.h"
#include "Exception.h"
#include "FileParts.h"
#include "MediaMode.h"
#include "OpenDialog.h"
#include "PlayerState.h"
#include "PositionFollow.h"
#include "ProbeProtocol.h"
#include "SeekBar.h"
#include "TMediaPlayer.h"
#include "Transport.h"

namespace zorvel::reliability {
namespace {

using Clock = std::chrono::steady_clock;
using testing::RecordingErrorBox;

// Only the value goes through OneLine, so a key must be free of tabs and newlines itself.
void Put(const std::string& key, const std::string& value) {
    std::cout << key << '\t' << OneLine(value) << '\n';
}

// std::endl flushes the whole reply; without it the lines could stay in the buffer while the
// parent waits for "end".
void EndReply() {
    std::cout << "end" << std::endl;
}

// Keeps empty fields and returns at least one field even for an empty line, so request[0] exists.
// For the last field tab is npos, and the oversized count makes substr take the rest of the line.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const auto tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) {
            return fields;
        }
        start = tab + 1;
    }
}

long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Stands in for the user at the open dialog: it accepts at once with the name set beforehand.
class ScriptedDialog : public OpenDialog {
public:
    bool Execute() override { return true; }
    std::string FileName() const override { return name; }
    std::string name;
};

// Owns the device and the player parts around it, and answers requests one at a time. Most
// requests call device_ directly; core-open and core-play go through the dispatcher and the
// player's command functions. State carries over between requests, so a play acts on whatever the
// last open left.
class Probe {
public:
    // An empty factory selects the default output; capture_ then receives nothing, so the heard
    // values say nothing about the sound.
    explicit Probe(bool defaultOutput)
        : device_(defaultOutput ? AudioSinkFactory{} : capture_.Factory()), dispatcher_(errorBox_) {
        bar_.OnChange = [this] { SeekHandler(device_, bar_); };
    }

    // Ends on "quit" or when stdin closes, so the child does not wait on for a parent that has
    // gone. The "ms" line covers the handling and is sent for an unknown request too.
    void Serve() {
        std::string line;
        while (std::getline(std::cin, line)) {
            const auto request = Split(line);
            if (request[0] == "quit") {
                return;
            }
            const auto started = Clock::now();
            Handle(request);
            Put("ms", std::to_string(MsSince(started)));
            EndReply();
        }
    }

private:
    // Numeric arguments must be present and whole: a missing field reads as an empty string, on
    // which std::stoi throws, and nothing up to main catches that.
    void Handle(const std::vector<std::string>& request) {
        const auto& verb = request[0];
        const auto argument = [&](std::size_t i) {
            return i < request.size() ? request[i] : std::string();
        };
        if (verb == "exercise") {
            Exercise(argument(1));
        } else if (verb == "listen") {
            Listen(argument(1), std::stoi(argument(2)));
        } else if (verb == "core-open") {
            // The name has to be set before the command runs, since the command gets it from
            // dialog_.
            dialog_.name = argument(1);
            dispatcher_.Run([this] { OpenCommand(dialog_, device_, bar_); });
            ReportCore();
        } else if (verb == "core-play") {
            dispatcher_.Run([this] { PlayCommand(device_); });
            ReportCore();
        } else if (verb == "core-listen") {
            ReportHeard(std::stoi(argument(1)));
        } else if (verb == "device-open") {
            OpenMeasured(argument(1));
        } else if (verb == "device-play") {
            Call([this] { device_.Play(); });
        } else if (verb == "device-pause") {
            Call([this] { device_.Pause(); });
        } else if (verb == "device-seek") {
            const std::int32_t to = std::stoi(argument(1));
            Call([this, to] { device_.Seek(to); });
        } else if (verb == "device-stop") {
            Call([this] { device_.Stop(); });
        } else if (verb == "device-close") {
            Call([this] { device_.Close(); });
        } else if (verb == "device-state") {
            ReportDevice();
        } else if (verb == "wait") {
            Sleep(std::stoi(argument(1)));
        } else {
            Put("outcome", "unknown request");
        }
    }

    // Open, length, play a moment, seek, pause twice, stop, play from the
    // end (rewind), close: what the player does with any file it opens.
    void Exercise(const std::string& path) {
        // Names the stage under way, so the handlers can tell where an exception came from; it
        // must change before the first call of each new stage.
        const char* step = "open";
        try {
            device_.SetFileName(path);
            device_.Open();
            step = "length";
            const auto length = device_.Length();
            Put("length", std::to_string(length));
            step = "play";
            device_.Play();
            Sleep(40);
            Put("position", std::to_string(device_.Position()));
            step = "seek";
            device_.Seek(length / 2);
            device_.Play();
            Sleep(20);
            step = "pause";
            device_.Pause();
            device_.Pause();
            step = "stop";
            device_.Stop();
            step = "seek to end";
            device_.Seek(length);
            device_.Play();
            Sleep(20);
            Put("mode", MediaModeName(device_.Mode()));
            device_.Stop();
            step = "close";
            device_.Close();
            Put("lastError", device_.LastError());
            Put("outcome", "ok");
        } catch (const EMCIDeviceError& error) {
            // A refusal to open is an ordinary "error"; the same exception after a successful open
            // is a "late-error", for example from Seek with the step "seek".
            Put("outcome", std::string(step) == "open" ? "error" : "late-error");
            Put("step", step);
            Put("text", error.what());
        } catch (const std::exception& error) {
            Put("outcome", "foreign");
            Put("step", step);
            Put("text", error.what());
        }
    }

    // Opens a file straight on the device, plays it for `ms` and tells what
    // was heard.
    void Listen(const std::string& path, int ms) {
        try {
            device_.SetFileName(path);
            device_.Open();
            device_.Play();
            ReportHeard(ms);
            device_.Stop();
            Put("outcome", "ok");
        } catch (const std::exception& error) {
            Put("outcome", "error");
            Put("text", error.what());
        }
    }

    // Open and length, with the time they took and the bytes the process
    // read meanwhile.
    void OpenMeasured(const std::string& path) {
        device_.SetFileName(path);
        // Taken right before the open, so the difference leaves out what the process read earlier.
        const auto readBefore = testing::BytesReadByThisProcess();
        const auto started = Clock::now();
        try {
            device_.Open();
            Put("length", std::to_string(device_.Length()));
            Put("outcome", "ok");
        } catch (const EMCIDeviceError& error) {
            Put("outcome", "error");
            Put("text", error.what());
        }
        // Sent after a device error as well, where it tells how long the refusal took.
        Put("openMs", std::to_string(MsSince(started)));
        Put("readBytes", std::to_string(testing::BytesReadByThisProcess() - readBefore));
    }

    // One device call, its time, and the device after it.
    void Call(const std::function<void()>& call) {
        // Only EMCIDeviceError becomes a "raised" line. Any other exception leaves Serve and main
        // and ends the process, which Ask reports as a crash.
        const auto started = Clock::now();
        try {
            call();
        } catch (const EMCIDeviceError& error) {
            Put("raised", error.what());
        }
        Put("callMs", std::to_string(MsSince(started)));
        ReportDevice();
    }

    void ReportDevice() {
        // Times the position query on its own, so a slow query shows apart from the call before
        // it.
        const auto started = Clock::now();
        const auto position = device_.Position();
        Put("positionMs", std::to_string(MsSince(started)));
        Put("position", std::to_string(position));
        Put("mode", MediaModeName(device_.Mode()));
        Put("lastError", device_.LastError());
    }

    void ReportHeard(int ms) {
        // Cleared first, so that sound from before the wait does not count.
        capture_.Clear();
        Sleep(ms);
        Put("mode", MediaModeName(device_.Mode()));
        const auto samples = capture_.Samples();
        // Counts one frame per kCaptureChannels samples; with 2 channels, 2000 samples would give
        // 1000.
        const auto frames = samples.size() / testing::kCaptureChannels;
        Put("heardSamples", std::to_string(frames));
        Put("frequency", std::to_string(testing::DominantFrequency(samples, 0, frames)));
    }

    void ReportCore() {
        for (const auto& text : errorBox_.shown) {
            Put("box", text);
        }
        // Emptied once sent, so the next core request does not report the same boxes again.
        errorBox_.shown.clear();
        Put("FileLoaded", FileLoaded ? "1" : "0");
        Put("Seeking", Seeking ? "1" : "0");
        Put("BannerText", BannerText);
        Put("BannerX", std::to_string(BannerX));
        Put("MediaLength", std::to_string(MediaLength));
        Put("BarMax", std::to_string(bar_.Max()));
        Put("BarPosition", std::to_string(bar_.Position()));
        Put("Mode", MediaModeName(device_.Mode()));
    }

    // The order of these fields matters: capture_ is built before device_, whose constructor takes
    // its factory, and errorBox_ before dispatcher_. Destruction runs in reverse, so the sink
    // outlives the device.
    testing::CaptureSink capture_;
    TMediaPlayer device_;
    RecordingErrorBox errorBox_;
    Dispatcher dispatcher_;
    ScriptedDialog dialog_;
    SeekBar bar_;
};

}  // namespace
}  // namespace zorvel::reliability

int main(int argc, char** argv) {
    const bool defaultOutput = argc > 1 && std::strcmp(argv[1], "--default-output") == 0;
    zorvel::reliability::Probe probe(defaultOutput);
    probe.Serve();
    return 0;
}
