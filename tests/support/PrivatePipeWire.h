#pragma once

// PipeWire of the caller's own, started as Debian 12's desktop runs it, with
// the packaged configs but without systemd: a session bus, pipewire, its
// session manager wireplumber, and pipewire-pulse serving PulseAudio clients
// at Address(), with a null sink made the default. Each has the same private
// runtime, configuration and state folders, so the desktop's sound is never
// touched. Everything ends with the thread that made this, however that ends.

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "SoundServer.h"
#include "TempFolder.h"

namespace zorvel::testing {

class PrivatePipeWire final : public SoundServer {
public:
    explicit PrivatePipeWire(const std::string& sinkName = "zorvel");
    ~PrivatePipeWire() override;  // ends them all, pipewire-pulse first
    PrivatePipeWire(const PrivatePipeWire&) = delete;
    PrivatePipeWire& operator=(const PrivatePipeWire&) = delete;

    const std::string& Address() const override { return address_; }
    std::string MonitorName() const override { return sinkName_ + ".monitor"; }
    std::vector<pid_t> Processes() const override;
    // pipewire-pulse alone; pipewire and wireplumber run on, and its null
    // sink goes with it.
    void KillPulseServer() override;
    void RestartPulseServer() override;

protected:
    pid_t PulseServerPid() const override;

private:
    ChildOptions Options(const std::vector<std::string>& argv, const std::string& name) const;
    std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& argv,
                                        const std::string& name) const;
    void StartBus();
    void StartPipeWire();
    void StartSessionManager();
    void StartPulseServer();
    void MakeTheDefaultSink();
    // Waits until `ready` holds, asked every 20 ms; throws with every log when
    // it does not within a few seconds, or when `process` ends meanwhile.
    template <typename Ready>
    void WaitFor(const char* what, ChildProcess& process, Ready ready) const;
    std::string Logs() const;

    std::string Folder() const { return folder_.Path().string(); }
    std::string RuntimeFolder() const { return Folder() + "/runtime"; }

    TempFolder folder_;  // made first, removed last
    std::string sinkName_;
    std::string address_;
    // Declared in the order they start: they end the other way round.
    std::unique_ptr<ChildProcess> bus_;
    std::unique_ptr<ChildProcess> pipewire_;
    std::unique_ptr<ChildProcess> sessionManager_;
    std::unique_ptr<ChildProcess> pulseServer_;
};

}  // namespace zorvel::testing
