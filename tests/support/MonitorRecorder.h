#pragma once

// Records a private server's null sink monitor with parec for as long as it
// lives, and keeps what is heard during the stretches the caller asks for.
// parec asks for a short latency (20 ms unless told): without it the null
// sink takes its sound in big chunks, and stalls for a second or so at the
// start. On PipeWire the latency asked also sets the graph's quantum while
// it records: 20 ms lowers it to 512 frames; 60 ms leaves it where a player
// alone puts it, 2048.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "Recording.h"

namespace zorvel::testing {

class MonitorRecorder {
public:
    // The monitor `monitor` of the server at `address` (PULSE_SERVER's form).
    MonitorRecorder(const std::string& address, const std::string& monitor,
                    std::chrono::milliseconds latency = std::chrono::milliseconds(20));
    ~MonitorRecorder();
    MonitorRecorder(const MonitorRecorder&) = delete;
    MonitorRecorder& operator=(const MonitorRecorder&) = delete;

    // Keeps what the monitor heard in the last half second and hears while
    // `during` runs, then until `enough` holds for what was kept (asked every
    // 10 ms) or `longest` more has passed.
    Recording Record(const std::function<void()>& during,
                     const std::function<bool(const Recording&)>& enough,
                     std::chrono::milliseconds longest);

private:
    struct Arrival {
        Clock::time_point at;
        std::uint64_t firstFrame;  // counted from the recorder's start
    };

    void Read();
    void Keep(const char* bytes, std::size_t frames, Clock::time_point now);
    Recording Kept() const;

    ChildProcess recorder_;
    std::thread reader_;
    mutable std::mutex mutex_;
    bool keeping_ = false;
    std::uint64_t frames_ = 0;
    std::uint64_t firstKeptFrame_ = 0;
    std::deque<std::int16_t> kept_;
    std::deque<Arrival> arrivals_;
};

}  // namespace zorvel::testing
