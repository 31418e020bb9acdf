#pragma once

// A PulseAudio server of the caller's own: its own runtime folder and socket,
// one null sink, anonymous clients. The desktop's sound is never touched.
// Clients reach it through PULSE_SERVER=Address(). The server ends with the
// thread that made this, however that ends.

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "SoundServer.h"
#include "TempFolder.h"

namespace zorvel::testing {

class PrivatePulse final : public SoundServer {
public:
    // How samples reach the server: copied through its socket, which needs
    // nothing of the machine's shared memory; or in shared memory, as on a
    // user's desktop, where the server's own cost is what is measured.
    enum class Memory { kCopied, kShared };

    // Starts the server and waits until its socket is there; throws
    // std::runtime_error (with the server's own words) when it does not start.
    explicit PrivatePulse(const std::string& sinkName = "zorvel", Memory memory = Memory::kCopied);
    ~PrivatePulse() override;  // ends the server, stopped or not, and removes its folder
    PrivatePulse(const PrivatePulse&) = delete;
    PrivatePulse& operator=(const PrivatePulse&) = delete;

    const std::string& Address() const override { return address_; }
    std::string MonitorName() const override { return sinkName_ + ".monitor"; }
    std::vector<pid_t> Processes() const override { return {Pid()}; }
    // The server is one process: it dies, and comes back with its null sink.
    void KillPulseServer() override;
    void RestartPulseServer() override;

    pid_t Pid() const { return server_ && server_->Running() ? server_->Pid() : -1; }

protected:
    pid_t PulseServerPid() const override { return Pid(); }

private:
    void Start();
    std::string ServerLog() const;

    std::string Folder() const { return folder_.Path().string(); }

    TempFolder folder_;  // made first, removed last
    std::string sinkName_;
    Memory memory_;
    std::string address_;
    std::unique_ptr<ChildProcess> server_;
};

}  // namespace zorvel::testing
