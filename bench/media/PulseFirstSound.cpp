/*
 * Measures sound through a private PulseAudio server and prints the figures to standard output.
 * One server object lives for the whole report and is named in PULSE_SERVER, so the child
 * processes started here play into it. For each file the rounds fill one table, which is printed
 * with that file's failed rounds, and what was missed is gathered into one verdict over all files.
 * The peak memory of a playing child comes last. An exception on the way ends the report with one
 * line saying why.
 */
#include "PulseFirstSound.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

#include "BenchChild.h"
#include "Environment.h"
#include "PrivatePulse.h"
#include "SoundRound.h"
#include "SoundTable.h"

namespace zorvel::bench {
namespace {

using std::chrono_literals::operator""ms;

constexpr int kRounds = 3;

// The private server with the null sink "bench"; clients of this process
// reach it through PULSE_SERVER while it lives.
struct BenchPulse {
    // Declared before the override because members are built in this order and the override needs
    // the address. They are destroyed in reverse, so the override goes before the server does.
    testing::PrivatePulse server{"bench"};
    const testing::EnvironmentOverride reached{"PULSE_SERVER", server.Address()};
};

}  // namespace

void ReportPulseFirstSound(const std::vector<BenchFile>& files, const std::string& mp3,
                           const std::string& plugins) {
    try {
        BenchPulse server;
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
            // Failed rounds are held back until here so that they print below the table. Each one
            // also counts as missed, which turns the verdict to "no".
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

        const testing::ChildExit played =
            testing::ChildProcess(Silent({SelfPath(), "--play", mp3, "default"}))
                .Finish(kChildLimit);
        std::printf(
            "peak resident memory, device playing a 20 s MP3 through PulseAudio: "
            "%.1f MiB%s\n",
            played.peakRssMiB, played.Clean() ? "" : " (failed)");
    } catch (const std::exception& error) {
        std::printf("\n(PulseAudio figures skipped: %s)\n", error.what());
    }
}

}  // namespace zorvel::bench
