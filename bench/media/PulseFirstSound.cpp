#include "PulseFirstSound.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "SoundRound.h"
#include "SoundTable.h"

namespace zorvel::bench {
namespace {

using std::chrono_literals::operator""ms;

constexpr int kRounds = 3;

void Sleep(std::chrono::milliseconds time) {
    std::this_thread::sleep_for(time);
}

// A PulseAudio server of our own with one null sink; clients of this process
// reach it through PULSE_SERVER.
class PrivatePulse {
public:
    PrivatePulse() {
        char pattern[] = "/tmp/zorvel-pulse-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            throw std::runtime_error("no temp folder");
        }
        folder_ = pattern;
        const std::string socket = folder_ + "/native";
        server_ = Spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                         "--use-pid-file=no", "--disable-shm=yes", "-L",
                         "module-native-protocol-unix auth-anonymous=1 socket=" + socket, "-L",
                         "module-null-sink sink_name=bench"});
        for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i) {
            Sleep(50ms);
        }
        if (!std::filesystem::exists(socket)) {
            throw std::runtime_error("the private PulseAudio server did not start");
        }
        setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
    }
    ~PrivatePulse() {
        kill(server_, SIGTERM);
        waitpid(server_, nullptr, 0);
        unsetenv("PULSE_SERVER");
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    PrivatePulse(const PrivatePulse&) = delete;
    PrivatePulse& operator=(const PrivatePulse&) = delete;

private:
    std::string folder_;
    pid_t server_ = -1;
};

}  // namespace

void ReportPulseFirstSound(const std::vector<BenchFile>& files, const std::string& mp3,
                           const std::string& plugins) {
    try {
        PrivatePulse server;
        std::printf(
            "\nSound through a private PulseAudio server: a null sink whose monitor parec "
            "records (--latency-msec=20).\nGStreamer plugins: %s.\nTimes in ms on the "
            "monitor's sample clock, medians of %d rounds, each round in a process of its "
            "own.\n",
            plugins.c_str(), kRounds);
        std::fflush(stdout);
        std::vector<std::string> missed;
        for (const BenchFile& file : files) {
            SoundTable table;
            std::vector<std::string> failures;
            for (int round = 1; round <= kRounds; ++round) {
                const std::string failure = RunSoundRound(file.path, table);
                if (!failure.empty()) {
                    failures.push_back("round " + std::to_string(round) + ": " + failure);
                }
            }
            for (const std::string& measure : table.Print("sound of " + file.label)) {
                missed.push_back(file.label + ": " + measure);
            }
            for (const std::string& failure : failures) {
                std::printf("  %s\n", failure.c_str());
                missed.push_back(file.label + ": " + failure);
            }
            std::fflush(stdout);
        }
        std::printf("\nsound figures all kept: %s\n", missed.empty() ? "yes" : "no");
        for (const std::string& measure : missed) {
            std::printf("  missed  %s\n", measure.c_str());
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
