// A private sound server for scripts: the same ones the tests and the media
// benchmark start. Prints one line once the server takes clients,
//   PIDS MONITOR ADDRESS
// (the server's processes, joined by commas: PulseAudio is one; its null
// sink's monitor; the value for PULSE_SERVER), and ends the server when its
// stdin closes or on SIGTERM, SIGINT or SIGHUP.
// Usage: zorvel_private_pulse [--sink NAME] [--shared-memory | --pipewire]
//   --sink           the null sink's name (default zorvel)
//   --shared-memory  samples in shared memory, as on a user's desktop
//   --pipewire       PipeWire with pipewire-pulse instead of PulseAudio
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "PrivatePipeWire.h"
#include "PrivatePulse.h"

namespace {

using zorvel::testing::PrivatePipeWire;
using zorvel::testing::PrivatePulse;
using zorvel::testing::SoundServer;

int Usage() {
    std::fprintf(stderr,
                 "usage: zorvel_private_pulse [--sink NAME] [--shared-memory | --pipewire]\n");
    return 2;
}

// Until stdin closes or one of the ending signals comes.
void WaitForTheEnd(int signals) {
    pollfd watched[] = {{STDIN_FILENO, POLLIN, 0}, {signals, POLLIN, 0}};
    for (;;) {
        if (poll(watched, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (watched[1].revents != 0) {
            return;
        }
        if (watched[0].revents != 0) {
            char ignored[256];
            if (read(STDIN_FILENO, ignored, sizeof ignored) <= 0) {
                return;
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string sink = "zorvel";
    PrivatePulse::Memory memory = PrivatePulse::Memory::kCopied;
    bool pipewire = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--sink") == 0 && i + 1 < argc) {
            sink = argv[++i];
        } else if (std::strcmp(argv[i], "--shared-memory") == 0) {
            memory = PrivatePulse::Memory::kShared;
        } else if (std::strcmp(argv[i], "--pipewire") == 0) {
            pipewire = true;
        } else {
            return Usage();
        }
    }
    // Taken as events, not as deaths, so that the server is ended and its folder removed.
    sigset_t ending;
    sigemptyset(&ending);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        sigaddset(&ending, signal);
    }
    sigprocmask(SIG_BLOCK, &ending, nullptr);
    const int signals = signalfd(-1, &ending, SFD_CLOEXEC);
    if (signals < 0) {
        std::perror("zorvel_private_pulse: signalfd");
        return 1;
    }
    try {
        const std::unique_ptr<SoundServer> server =
            pipewire ? std::unique_ptr<SoundServer>(std::make_unique<PrivatePipeWire>(sink))
                     : std::make_unique<PrivatePulse>(sink, memory);
        std::string pids;
        for (const pid_t pid : server->Processes()) {
            pids += (pids.empty() ? "" : ",") + std::to_string(pid);
        }
        std::printf("%s %s %s\n", pids.c_str(), server->MonitorName().c_str(),
                    server->Address().c_str());
        std::fflush(stdout);
        WaitForTheEnd(signals);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zorvel_private_pulse: %s\n", error.what());
        return 1;
    }
    return 0;
}
