#pragma once

// A PulseAudio server of the caller's own: its own runtime folder and socket,
// one null sink, anonymous clients. The desktop's sound is never touched.
// Clients reach it through PULSE_SERVER=Address().

#include <sys/types.h>

#include <chrono>
#include <string>

#include "TempFolder.h"

namespace zorvel::testing {

class PrivatePulse {
public:
    // Starts the server and waits until its socket is there; throws
    // std::runtime_error (with the server's own words) when it does not start.
    explicit PrivatePulse(const std::string& sinkName = "zorvel");
    ~PrivatePulse();  // ends the server, stopped or not, and removes its folder
    PrivatePulse(const PrivatePulse&) = delete;
    PrivatePulse& operator=(const PrivatePulse&) = delete;

    const std::string& Address() const { return address_; }
    // The null sink's monitor, to record what was played.
    std::string MonitorName() const { return sinkName_ + ".monitor"; }

    // How many streams play into the server now (pactl's count); -1 when
    // pactl cannot tell.
    int PlayingStreams() const;

    // SIGSTOP: the server stops answering, as a hung one would; SIGCONT.
    void Freeze();
    void Thaw();

private:
    void Shutdown();
    bool Ended(std::chrono::milliseconds limit);
    bool Stopped() const;  // by SIGSTOP  // reaps the server if it ended within `limit`
    std::string ServerLog() const;

    std::string Folder() const { return folder_.Path().string(); }

    TempFolder folder_;  // made first, removed last
    std::string sinkName_;
    std::string address_;
    pid_t server_ = -1;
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
