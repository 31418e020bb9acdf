/*
 * Takes the sound figures on the kind of server the setting names and prints them. The server is
 * started first and stays up while every round runs in a child process that finds it through
 * PULSE_SERVER. Rounds of one file share a table; the measures over their limit and the failed
 * rounds of all files end in one verdict. The memory figure is taken last, on the same server.
 */
#include "ServerSoundFigures.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#include "BenchChild.h"
#include "Environment.h"
#include "SoundRound.h"
#include "SoundTable.h"

namespace zorvel::bench {
namespace {

using testing::SoundServerKind;

// An odd number, so that the median of a full set is a figure some round really gave, not a mean
// of two.
constexpr int kRounds = 3;

// The private server with the null sink kBenchSink; clients of this process
// and of its children reach it through PULSE_SERVER while it lives.
struct BenchServer {
    // The initialisers run in the order the members are declared, so the server is up before its
    // address is read. Swapping the two members would read the address through a null pointer.
    explicit BenchServer(SoundServerKind kind)
        : server(testing::StartSoundServer(kind, kBenchSink)),
          reached("PULSE_SERVER", server->Address()) {}

    std::unique_ptr<testing::SoundServer> server;
    const testing::EnvironmentOverride reached;
};

const char* ServerDescription(SoundServerKind kind) {
    return kind == SoundServerKind::kPipeWire
               ? "a private PipeWire (pipewire, wireplumber and pipewire-pulse with the packaged "
                 "configs)"
               : "a private PulseAudio server";
}

const char* ServerName(SoundServerKind kind) {
    return kind == SoundServerKind::kPipeWire ? "PipeWire" : "PulseAudio";
}

}  // namespace

void ReportServerSound(SoundSetting setting, const std::vector<BenchFile>& files,
                       const std::string& mp3, const std::string& plugins) {
    // Copied outside the try block because the handler needs it to name the server when starting
    // it throws.
    const SoundServerKind kind = setting.server;
    try {
        BenchServer server(kind);
        std::printf(
            "\nSound through %s: a null sink whose monitor parec records (--latency-msec=%d)."
            "\nGStreamer plugins: %s.\nTimes in ms on the monitor's sample clock, medians of "
            "%d rounds, each round in a process of its own.\n",
            ServerDescription(kind), setting.recorderLatencyMs, plugins.c_str(), kRounds);
        std::fflush(stdout);
        std::vector<std::string> missed;
        for (const BenchFile& file : files) {
            SoundTable table;
            std::vector<std::string> failures;
            for (int round = 1; round <= kRounds; ++round) {
                const std::string failure =
                    RunSoundRound(file.path, setting.recorderLatencyMs, table);
                if (!failure.empty()) {
                    failures.push_back("round " + std::to_string(round) + ": " + failure);
                }
            }
            // Print both writes the table and returns the measures over their limit, so it must
            // run once per file, after all the rounds have added their figures.
            for (const std::string& measure :
                 table.Print("sound of " + file.label + ", " + ServerName(kind) + ", recorded at " +
                             std::to_string(setting.recorderLatencyMs) + " ms")) {
                missed.push_back(file.label + ": " + measure);
            }
            for (const std::string& failure : failures) {
                std::printf("  %s\n", failure.c_str());
                missed.push_back(file.label + ": " + failure);
            }
            std::fflush(stdout);
        }
        std::printf("\nsound figures all kept on %s: %s\n", ServerName(kind),
                    missed.empty() ? "yes" : "no");
        for (const std::string& measure : missed) {
            std::printf("  missed  %s\n", measure.c_str());
        }

        // The server object is still in scope, so this child plays into it too. The verdict is
        // already printed by now: a player that fails here is only marked "(failed)" beside its
        // memory figure.
        const testing::ChildExit played =
            testing::ChildProcess(Silent({SelfPath(), "--play", mp3, "default"}))
                .Finish(kChildLimit);
        std::printf(
            "peak resident memory, device playing a 20 s MP3 through %s: "
            "%.1f MiB%s\n",
            ServerName(kind), played.peakRssMiB, played.Clean() ? "" : " (failed)");
    } catch (const std::exception& error) {
        std::printf("\n(%s figures skipped: %s)\n", ServerName(kind), error.what());
    }
}

}  // namespace zorvel::bench
