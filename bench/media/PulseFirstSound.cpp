#include "PulseFirstSound.h"

#include <gst/gst.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "GstHandles.h"
#include "PrivatePulse.h"
#include "Stats.h"
#include "TMediaPlayer.h"

namespace zorvel::bench {
namespace {

using std::chrono_literals::operator""ms;

constexpr int kRounds = 3;

void Sleep(std::chrono::milliseconds time) {
    std::this_thread::sleep_for(time);
}

// The private server for this process's own clients (and parec's).
class ServerForThisProcess {
public:
    ServerForThisProcess() : server_("bench") {
        setenv("PULSE_SERVER", server_.Address().c_str(), 1);
    }
    ~ServerForThisProcess() { unsetenv("PULSE_SERVER"); }
    ServerForThisProcess(const ServerForThisProcess&) = delete;
    ServerForThisProcess& operator=(const ServerForThisProcess&) = delete;

    std::string MonitorName() const { return server_.MonitorName(); }

private:
    testing::PrivatePulse server_;
};

// Records the null sink's monitor and notes when sound first arrives after
// being armed.
class MonitorRecorder {
public:
    explicit MonitorRecorder(const std::string& monitor) {
        int fds[2];
        if (pipe(fds) != 0) {
            throw std::runtime_error("no pipe");
        }
        recorder_ = fork();
        if (recorder_ == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            execlp("parec", "parec", "-d", monitor.c_str(), "--latency-msec=20", "--format=s16le",
                   "--rate=44100", "--channels=2", "--raw", nullptr);
            _exit(127);
        }
        close(fds[1]);
        input_ = fds[0];
        reader_ = std::thread([this] { Read(); });
    }
    ~MonitorRecorder() {
        kill(recorder_, SIGTERM);
        waitpid(recorder_, nullptr, 0);
        reader_.join();
        close(input_);
    }
    MonitorRecorder(const MonitorRecorder&) = delete;
    MonitorRecorder& operator=(const MonitorRecorder&) = delete;

    // Runs start() and returns the ms from then to the first loud sound
    // (negative when none came within 5 s).
    double FirstSoundAfter(const std::function<void()>& start) {
        heardAt_ = 0;
        armed_ = true;
        const auto begin = Clock::now();
        start();
        for (int i = 0; i < 2500 && heardAt_ == 0; ++i) {
            Sleep(2ms);
        }
        armed_ = false;
        const std::int64_t heard = heardAt_;
        if (heard == 0) {
            return -1.0;
        }
        return static_cast<double>(heard - begin.time_since_epoch().count()) / 1e6;
    }

private:
    void Read() {
        std::int16_t chunk[441 * 2];
        for (;;) {
            const ssize_t got = read(input_, chunk, sizeof(chunk));
            if (got <= 0) {
                return;
            }
            if (!armed_) {
                continue;
            }
            for (ssize_t i = 0; i < got / 2; ++i) {
                if (std::abs(chunk[i]) > 1000) {
                    std::int64_t none = 0;
                    heardAt_.compare_exchange_strong(none, Clock::now().time_since_epoch().count());
                    break;
                }
            }
        }
    }

    pid_t recorder_ = -1;
    int input_ = -1;
    std::thread reader_;
    std::atomic<bool> armed_{false};
    std::atomic<std::int64_t> heardAt_{0};
};

// A new playbin straight to PLAYING: the reference.
double FreshPlaybin(MonitorRecorder& recorder, const std::string& uri) {
    gst::Element playbin = gst::Element::SinkRef(gst_element_factory_make("playbin", nullptr));
    g_object_set(playbin.get(), "uri", uri.c_str(), "audio-sink",
                 gst_element_factory_make("pulsesink", nullptr), nullptr);
    const double ms =
        recorder.FirstSoundAfter([&] { gst_element_set_state(playbin.get(), GST_STATE_PLAYING); });
    Sleep(300ms);
    gst_element_set_state(playbin.get(), GST_STATE_NULL);
    return ms;
}

// A playbin left prerolled for a second before PLAYING: the known delay.
double PrerolledPlaybin(MonitorRecorder& recorder, const std::string& uri) {
    gst::Element playbin = gst::Element::SinkRef(gst_element_factory_make("playbin", nullptr));
    g_object_set(playbin.get(), "uri", uri.c_str(), "audio-sink",
                 gst_element_factory_make("pulsesink", nullptr), nullptr);
    gst_element_set_state(playbin.get(), GST_STATE_PAUSED);
    gst_element_get_state(playbin.get(), nullptr, nullptr, 5 * GST_SECOND);
    Sleep(1000ms);
    const double ms =
        recorder.FirstSoundAfter([&] { gst_element_set_state(playbin.get(), GST_STATE_PLAYING); });
    Sleep(300ms);
    gst_element_set_state(playbin.get(), GST_STATE_NULL);
    return ms;
}

enum class Stand { Opened, Stopped, Paused };

double Device(MonitorRecorder& recorder, const std::string& path, Stand stand,
              std::chrono::milliseconds time) {
    TMediaPlayer player;
    player.SetFileName(path);
    player.Open();
    if (stand != Stand::Opened) {
        player.Play();
        Sleep(500ms);
        stand == Stand::Stopped ? player.Stop() : player.Pause();
    }
    Sleep(time);
    const double ms =
        recorder.FirstSoundAfter([&] { stand == Stand::Paused ? player.Pause() : player.Play(); });
    Sleep(300ms);
    return ms;
}

double MedianOf(const std::function<double()>& measure) {
    std::vector<double> values;
    for (int i = 0; i < kRounds; ++i) {
        values.push_back(measure());
        Sleep(300ms);
    }
    return Median(values);
}

}  // namespace

void ReportPulseFirstSound(const std::string& wav, const std::string& mp3) {
    gst_init(nullptr, nullptr);
    gst::String uriText(gst_filename_to_uri(wav.c_str(), nullptr));
    const std::string uri = uriText.get();
    try {
        ServerForThisProcess server;
        MonitorRecorder recorder(server.MonitorName());
        // The null sink stalls for a while after the recorder starts; wait
        // until a sound comes through before measuring anything.
        for (int i = 0; i < 5 && FreshPlaybin(recorder, uri) < 0; ++i) {
        }

        Heading(
            "first sound after PLAY, private PulseAudio null sink recorded by parec "
            "(median of 3, ms)");
        const double fresh = MedianOf([&] { return FreshPlaybin(recorder, uri); });
        std::printf("%-52s %8.1f\n", "fresh playbin, NULL -> PLAYING (reference)", fresh);
        std::printf("%-52s %8.1f\n", "plain playbin prerolled 1 s, then PLAYING",
                    MedianOf([&] { return PrerolledPlaybin(recorder, uri); }));
        struct Case {
            const char* name;
            Stand stand;
            std::chrono::milliseconds time;
        };
        const Case cases[] = {
            {"device: OPEN, PLAY at once", Stand::Opened, 0ms},
            {"device: OPEN, stand 1 s, PLAY", Stand::Opened, 1000ms},
            {"device: OPEN, stand 3 s, PLAY", Stand::Opened, 3000ms},
            {"device: play 0.5 s, STOP, stand 2 s, PLAY", Stand::Stopped, 2000ms},
            {"device: play 0.5 s, PAUSE, stand 2 s, PAUSE", Stand::Paused, 2000ms},
        };
        for (const Case& c : cases) {
            const double ms = MedianOf([&] { return Device(recorder, wav, c.stand, c.time); });
            std::printf("%-52s %8.1f   behind fresh playbin: %+.1f (target <= 50)\n", c.name, ms,
                        ms - fresh);
        }

        const ChildUsage usage = WaitFor(Spawn({SelfPath(), "--play", mp3, "default"}));
        std::printf(
            "peak resident memory, device playing a 20 s MP3 through PulseAudio: "
            "%.1f MiB%s\n",
            usage.peakRssMiB, usage.succeeded ? "" : " (failed)");
    } catch (const std::exception& error) {
        std::printf("\n(PulseAudio figures skipped: %s)\n", error.what());
    }
}

}  // namespace zorvel::bench
