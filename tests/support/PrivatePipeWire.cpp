#include "PrivatePipeWire.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "Pactl.h"

namespace zorvel::testing {
namespace {

using Clock = std::chrono::steady_clock;
// pipewire and pipewire-pulse take clients within a few tens of ms;
// wireplumber loads its scripts for up to about a second. A loaded machine
// gets its slack.
constexpr auto kStartLimit = std::chrono::seconds(20);

bool Answers(const std::string& address) {
    return Pactl(address, {"info"}).has_value();
}

}  // namespace

PrivatePipeWire::PrivatePipeWire(const std::string& sinkName)
    : folder_("zorvel-pipewire"),
      sinkName_(sinkName),
      address_("unix:" + RuntimeFolder() + "/pulse/native") {
    for (const char* folder :
         {"/runtime/pulse", "/home/config", "/home/state", "/home/data", "/home/cache"}) {
        std::filesystem::create_directories(Folder() + folder);
    }
    StartBus();
    StartPipeWire();
    StartSessionManager();
    StartPulseServer();
}

PrivatePipeWire::~PrivatePipeWire() = default;

std::vector<pid_t> PrivatePipeWire::Processes() const {
    std::vector<pid_t> processes;
    for (const auto* process : {&pipewire_, &sessionManager_, &pulseServer_}) {
        if (*process && (*process)->Running()) {
            processes.push_back((*process)->Pid());
        }
    }
    return processes;
}

pid_t PrivatePipeWire::PulseServerPid() const {
    return pulseServer_ && pulseServer_->Running() ? pulseServer_->Pid() : -1;
}

void PrivatePipeWire::KillPulseServer() {
    if (pulseServer_) {
        pulseServer_->Kill();
    }
    pulseServer_.reset();
    // Its socket stays behind; the next start waits for a server behind it.
}

void PrivatePipeWire::RestartPulseServer() {
    KillPulseServer();
    StartPulseServer();
}

// With the packaged configs, and folders of its own wherever it would use
// the user's.
ChildOptions PrivatePipeWire::Options(const std::vector<std::string>& argv,
                                      const std::string& name) const {
    ChildOptions options;
    options.argv = argv;
    options.extraEnv = {"XDG_RUNTIME_DIR=" + RuntimeFolder(),
                        "PIPEWIRE_RUNTIME_DIR=" + RuntimeFolder(),
                        "PULSE_RUNTIME_PATH=" + RuntimeFolder() + "/pulse",
                        "PULSE_SERVER=" + address_,
                        "HOME=" + Folder() + "/home",
                        "XDG_CONFIG_HOME=" + Folder() + "/home/config",
                        "XDG_STATE_HOME=" + Folder() + "/home/state",
                        "XDG_DATA_HOME=" + Folder() + "/home/data",
                        "XDG_CACHE_HOME=" + Folder() + "/home/cache",
                        "DBUS_SESSION_BUS_ADDRESS=unix:path=" + Folder() + "/bus"};
    options.logPath = Folder() + "/" + name + ".log";
    return options;
}

std::unique_ptr<ChildProcess> PrivatePipeWire::Start(const std::vector<std::string>& argv,
                                                     const std::string& name) const {
    return std::make_unique<ChildProcess>(Options(argv, name));
}

// wireplumber reserves the sound devices and looks for portals over it.
void PrivatePipeWire::StartBus() {
    const std::string socket = Folder() + "/bus";
    bus_ = Start({"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + socket}, "bus");
    WaitFor("dbus-daemon", *bus_, [&] { return std::filesystem::exists(socket); });
}

void PrivatePipeWire::StartPipeWire() {
    pipewire_ = Start({"pipewire"}, "pipewire");
    const std::string socket = RuntimeFolder() + "/pipewire-0";
    WaitFor("pipewire", *pipewire_, [&] { return std::filesystem::exists(socket); });
}

// Up once it has made the "default" metadata, where it keeps the default
// sink it chose.
void PrivatePipeWire::StartSessionManager() {
    sessionManager_ = Start({"wireplumber"}, "wireplumber");
    const ChildOptions metadata = Options({"pw-metadata", "-n", "default"}, "tools");
    WaitFor("wireplumber", *sessionManager_, [&] {
        const auto found = OutputOf(metadata, std::chrono::seconds(5));
        return found && found->find("Found \"default\" metadata") != std::string::npos;
    });
}

void PrivatePipeWire::StartPulseServer() {
    pulseServer_ = Start({"pipewire-pulse"}, "pipewire-pulse");
    WaitFor("pipewire-pulse", *pulseServer_, [&] { return Answers(address_); });
    MakeTheDefaultSink();
}

// The null sink lives as long as the pipewire-pulse that made it. The session
// manager takes the one asked for as the default once it sees it.
void PrivatePipeWire::MakeTheDefaultSink() {
    if (!Pactl(address_, {"load-module", "module-null-sink", "sink_name=" + sinkName_})) {
        throw std::runtime_error("pipewire-pulse made no null sink:\n" + Logs());
    }
    const std::string chosen = "Default Sink: " + sinkName_ + "\n";
    WaitFor("the default sink", *pulseServer_, [&] {
        const auto info = Pactl(address_, {"info"});
        if (info && info->find(chosen) != std::string::npos) {
            return true;
        }
        Pactl(address_, {"set-default-sink", sinkName_});
        return false;
    });
}

template <typename Ready>
void PrivatePipeWire::WaitFor(const char* what, ChildProcess& process, Ready ready) const {
    const auto deadline = Clock::now() + kStartLimit;
    while (!ready()) {
        if (process.WaitForExit(std::chrono::milliseconds(20)) || Clock::now() > deadline) {
            throw std::runtime_error(std::string("the private PipeWire did not start: ") + what +
                                     " is not ready:\n" + Logs());
        }
    }
}

std::string PrivatePipeWire::Logs() const {
    std::ostringstream all;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
        if (entry.path().extension() == ".log") {
            all << "--- " << entry.path().filename().string() << "\n"
                << std::ifstream(entry.path()).rdbuf();
        }
    }
    return all.str();
}

}  // namespace zorvel::testing
