#pragma once

// A sound server of the caller's own, never the desktop's: PulseAudio
// clients reach it through PULSE_SERVER=Address(), and it has one null sink,
// the default, whose monitor tells what was played. Two kinds stand behind
// it: PulseAudio itself (PrivatePulse.h) and PipeWire with its PulseAudio
// server, as Debian 12's desktop runs it (PrivatePipeWire.h). Every process
// of a server ends with the object, however the caller ends.

#include <sys/types.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace zorvel::testing {

enum class SoundServerKind { kPulseAudio, kPipeWire };

const char* SoundServerName(SoundServerKind kind);  // "pulseaudio", "pipewire"
inline void PrintTo(SoundServerKind kind, std::ostream* out) {
    *out << SoundServerName(kind);
}

class SoundServer {
public:
    virtual ~SoundServer() = default;

    virtual const std::string& Address() const = 0;
    // The null sink's monitor, to record what was played.
    virtual std::string MonitorName() const = 0;
    // Every process the server runs as, to read what it costs.
    virtual std::vector<pid_t> Processes() const = 0;

    // The process that serves PulseAudio clients dies (SIGKILL), as in a
    // crash: every client's connection breaks. Whatever stands behind it
    // (PipeWire itself) runs on.
    virtual void KillPulseServer() = 0;
    // Starts it again, as a user or their session would, with the null sink
    // made anew and the default; throws std::runtime_error when it does not
    // come back.
    virtual void RestartPulseServer() = 0;

    // How many streams play into the server now (pactl's count); -1 when
    // pactl cannot tell.
    int PlayingStreams() const;

    // The process that serves PulseAudio clients stops answering (SIGSTOP),
    // as a hung one would, and answers again (SIGCONT). Freeze returns once
    // the kernel shows it stopped.
    void FreezePulseServer();
    void ThawPulseServer();

protected:
    // The process FreezePulseServer stops; -1 while there is none.
    virtual pid_t PulseServerPid() const = 0;
};

// The server's PulseAudio side stands frozen while this lives, and answers
// again after, however the scope is left.
class FrozenPulse {
public:
    explicit FrozenPulse(SoundServer& server) : server_(server) { server_.FreezePulseServer(); }
    ~FrozenPulse() { server_.ThawPulseServer(); }
    FrozenPulse(const FrozenPulse&) = delete;
    FrozenPulse& operator=(const FrozenPulse&) = delete;

private:
    SoundServer& server_;
};

// Starts a server of that kind with the null sink `sinkName` and waits until
// it takes clients; throws std::runtime_error (with the server's own words)
// when it does not start.
std::unique_ptr<SoundServer> StartSoundServer(SoundServerKind kind,
                                              const std::string& sinkName = "zorvel");

}  // namespace zorvel::testing
