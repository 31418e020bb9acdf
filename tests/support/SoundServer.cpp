#include "SoundServer.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "Pactl.h"
#include "PrivatePipeWire.h"
#include "PrivatePulse.h"

namespace zorvel::testing {

const char* SoundServerName(SoundServerKind kind) {
    return kind == SoundServerKind::kPipeWire ? "pipewire" : "pulseaudio";
}

int SoundServer::PlayingStreams() const {
    const auto streams = Pactl(Address(), {"list", "short", "sink-inputs"});
    return streams ? static_cast<int>(std::count(streams->begin(), streams->end(), '\n')) : -1;
}

namespace {

bool StoppedBySignal(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // "pid (name) state ...": the name may hold spaces, the state follows its ')'.
    const auto name = line.rfind(')');
    return name != std::string::npos && name + 2 < line.size() && line[name + 2] == 'T';
}

}  // namespace

void SoundServer::FreezePulseServer() {
    const pid_t pid = PulseServerPid();
    if (pid <= 0) {
        return;
    }
    kill(pid, SIGSTOP);
    // The signal is sent, not yet acted on: wait until the kernel shows it stopped.
    for (int i = 0; i < 100 && !StoppedBySignal(pid); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void SoundServer::ThawPulseServer() {
    const pid_t pid = PulseServerPid();
    if (pid > 0) {
        kill(pid, SIGCONT);
    }
}

std::unique_ptr<SoundServer> StartSoundServer(SoundServerKind kind, const std::string& sinkName) {
    if (kind == SoundServerKind::kPipeWire) {
        return std::make_unique<PrivatePipeWire>(sinkName);
    }
    return std::make_unique<PrivatePulse>(sinkName);
}

}  // namespace zorvel::testing
