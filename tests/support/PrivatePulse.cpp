#include "PrivatePulse.h"

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace zorvel::testing {
namespace {

using std::chrono_literals::operator""ms;

std::string SocketIn(const std::string& folder) {
    return folder + "/native";
}

// The server, with its folders in place of the user's. Only its owner ends it.
ChildOptions ServerOptions(const std::string& folder, const std::string& sinkName,
                           PrivatePulse::Memory memory) {
    ChildOptions options;
    const bool copied = memory == PrivatePulse::Memory::kCopied;
    options.argv = {"pulseaudio",
                    "-n",
                    "--daemonize=no",
                    "--exit-idle-time=-1",
                    "--disallow-exit",
                    "--use-pid-file=no",
                    "--no-cpu-limit=yes",
                    copied ? "--disable-shm=yes" : "--disable-shm=no",
                    "-L",
                    "module-native-protocol-unix auth-anonymous=1 socket=" + SocketIn(folder),
                    "-L",
                    "module-null-sink sink_name=" + sinkName};
    options.extraEnv = {
        "HOME=" + folder, "XDG_RUNTIME_DIR=" + folder, "XDG_CONFIG_HOME=" + folder + "/config",
        "PULSE_RUNTIME_PATH=" + folder + "/runtime", "PULSE_STATE_PATH=" + folder + "/state"};
    options.logPath = folder + "/server.log";
    return options;
}

}  // namespace

PrivatePulse::PrivatePulse(const std::string& sinkName, Memory memory)
    : folder_("zorvel-pulse"),
      sinkName_(sinkName),
      memory_(memory),
      address_("unix:" + SocketIn(Folder())) {
    Start();
}

PrivatePulse::~PrivatePulse() = default;

void PrivatePulse::Start() {
    server_ = std::make_unique<ChildProcess>(ServerOptions(Folder(), sinkName_, memory_));
    const std::string socket = SocketIn(Folder());
    for (int i = 0; i < 200 && !std::filesystem::exists(socket); ++i) {
        if (server_->WaitForExit(25ms)) {
            break;
        }
    }
    if (!server_->Running() || !std::filesystem::exists(socket)) {
        throw std::runtime_error("the private PulseAudio server did not start: " + ServerLog());
    }
}

void PrivatePulse::KillPulseServer() {
    if (server_) {
        server_->Kill();
    }
    // Its socket stays behind; the next start waits for a new one.
    std::error_code ignored;
    std::filesystem::remove(SocketIn(Folder()), ignored);
}

void PrivatePulse::RestartPulseServer() {
    KillPulseServer();
    Start();
}

std::string PrivatePulse::ServerLog() const {
    std::ifstream in(Folder() + "/server.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace zorvel::testing
