#include "MonitorRecorder.h"

#include <algorithm>
#include <cstring>

namespace zorvel::testing {
namespace {

constexpr std::size_t kFrameBytes = kMonitorChannels * sizeof(std::int16_t);
constexpr std::uint64_t kHistoryFrames = kMonitorRate / 2;
// Reads closer together than this are one delivery of the monitor's, split.
constexpr auto kOneDelivery = std::chrono::milliseconds(2);

ChildOptions Parec(const std::string& address, const std::string& monitor,
                   std::chrono::milliseconds latency) {
    ChildOptions options;
    options.argv = {"parec",
                    "--server=" + address,
                    "--device=" + monitor,
                    "--latency-msec=" + std::to_string(latency.count()),
                    "--format=s16le",
                    "--rate=44100",
                    "--channels=2",
                    "--raw"};
    options.pipes = ChildOptions::Pipes::kStdio;  // read as bytes, not lines
    return options;
}

}  // namespace

MonitorRecorder::MonitorRecorder(const std::string& address, const std::string& monitor,
                                 std::chrono::milliseconds latency)
    : recorder_(Parec(address, monitor, latency)) {
    reader_ = std::thread([this] { Read(); });
}

MonitorRecorder::~MonitorRecorder() {
    recorder_.Stop();
    reader_.join();
}

Recording MonitorRecorder::Record(const std::function<void()>& during,
                                  const std::function<bool(const Recording&)>& enough,
                                  std::chrono::milliseconds longest) {
    {
        const std::lock_guard lock(mutex_);
        keeping_ = true;
    }
    during();
    const auto deadline = Clock::now() + longest;
    while (Clock::now() < deadline && !(enough && enough(Kept()))) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Recording recording = Kept();
    const std::lock_guard lock(mutex_);
    keeping_ = false;
    return recording;
}

// The null sink hands each block to its monitor as the block starts to
// play, so a delivery's arrival less its first frame's place in the stream is
// when the stream began, late by however long the delivery took. A few
// deliveries around a cork or an uncork come as if early, by up to a block,
// and would put a sound's end before the PAUSE that ended it; so the clock
// is the tenth percentile of those starts, not the earliest.
Recording MonitorRecorder::Kept() const {
    const std::lock_guard lock(mutex_);
    Recording recording;
    recording.samples.assign(kept_.begin(), kept_.end());
    recording.firstFrameAt = Clock::now();
    std::vector<Clock::time_point> starts;
    const Arrival* delivery = nullptr;
    for (const Arrival& arrival : arrivals_) {
        if (delivery != nullptr && arrival.at - delivery->at < kOneDelivery) {
            continue;  // the rest of a delivery already counted
        }
        delivery = &arrival;
        const auto framesBefore = static_cast<double>(arrival.firstFrame - firstKeptFrame_);
        starts.push_back(arrival.at -
                         std::chrono::duration_cast<Clock::duration>(
                             std::chrono::duration<double>(framesBefore / kMonitorRate)));
    }
    if (!starts.empty()) {
        const auto tenth = starts.begin() + static_cast<std::ptrdiff_t>(starts.size() / 10);
        std::nth_element(starts.begin(), tenth, starts.end());
        recording.firstFrameAt = *tenth;
    }
    return recording;
}

void MonitorRecorder::Read() {
    // Large enough to take all a delivery brings in one read.
    char buffer[65536];
    std::size_t pending = 0;  // bytes of a frame split across reads
    for (;;) {
        const std::size_t got = recorder_.ReadSome(buffer + pending, sizeof(buffer) - pending);
        if (got == 0) {
            return;
        }
        const Clock::time_point now = Clock::now();
        const std::size_t bytes = pending + got;
        const std::size_t frames = bytes / kFrameBytes;
        Keep(buffer, frames, now);
        pending = bytes - frames * kFrameBytes;
        std::memmove(buffer, buffer + frames * kFrameBytes, pending);
    }
}

void MonitorRecorder::Keep(const char* bytes, std::size_t frames, Clock::time_point now) {
    const std::lock_guard lock(mutex_);
    arrivals_.push_back({now, frames_});
    for (std::size_t i = 0; i < frames * kMonitorChannels; ++i) {
        std::int16_t sample;
        std::memcpy(&sample, bytes + i * sizeof(sample), sizeof(sample));
        kept_.push_back(sample);
    }
    frames_ += frames;
    // Between recordings only the last half second stays, cut at deliveries.
    while (!keeping_ && arrivals_.size() > 1 &&
           frames_ - arrivals_[1].firstFrame >= kHistoryFrames) {
        const auto dropped = static_cast<std::ptrdiff_t>(
            (arrivals_[1].firstFrame - firstKeptFrame_) * kMonitorChannels);
        kept_.erase(kept_.begin(), kept_.begin() + dropped);
        firstKeptFrame_ = arrivals_[1].firstFrame;
        arrivals_.pop_front();
    }
}

}  // namespace zorvel::testing
