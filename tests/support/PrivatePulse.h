#pragma once

// A PulseAudio server of the caller's own: its own runtime folder and socket,
// one null sink, anonymous clients. The desktop's sound is never touched.
// Clients reach it through PULSE_SERVER=Address(). The server ends with the
// thread that made this, however that ends.

#include <sys/types.h>

#include <string>

#include "ChildProcess.h"
#include "TempFolder.h"

namespace zorvel::testing {

class PrivatePulse {
public:
    // How samples reach the server: copied through its socket, which needs
    // nothing of the machine's shared memory; or in shared memory, as on a
    // user's desktop, where the server's own cost is what is measured.
    enum class Memory { kCopied, kShared };

    // Starts the server and waits until its socket is there; throws
    // std::runtime_error (with the server's own words) when it does not start.
    explicit PrivatePulse(const std::string& sinkName = "zorvel", Memory memory = Memory::kCopied);
    ~PrivatePulse();  // ends the server, stopped or not, and removes its folder
    PrivatePulse(const PrivatePulse&) = delete;
    PrivatePulse& operator=(const PrivatePulse&) = delete;

    const std::string& Address() const { return address_; }
    // The null sink's monitor, to record what was played.
    std::string MonitorName() const { return sinkName_ + ".monitor"; }
    // The server's process, to read what it costs.
    pid_t Pid() const { return server_.Pid(); }

    // How many streams play into the server now (pactl's count); -1 when
    // pactl cannot tell.
    int PlayingStreams() const;

    // SIGSTOP: the server stops answering, as a hung one would; SIGCONT.
    void Freeze();
    void Thaw();

private:
    bool Stopped() const;  // by SIGSTOP
    std::string ServerLog() const;

    std::string Folder() const { return folder_.Path().string(); }

    TempFolder folder_;  // made first, removed last
    std::string sinkName_;
    std::string address_;
    ChildProcess server_;
};

// The server stands frozen while this lives, and answers again after, however
// the scope is left.
class FrozenPulse {
public:
    explicit FrozenPulse(PrivatePulse& server) : server_(server) { server_.Freeze(); }
    ~FrozenPulse() { server_.Thaw(); }
    FrozenPulse(const FrozenPulse&) = delete;
    FrozenPulse& operator=(const FrozenPulse&) = delete;

private:
    PrivatePulse& server_;
};

}  // namespace zorvel::testing
