#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "GstHandles.h"
#include "PipelineBus.h"
#include "TMediaPlayer.h"

namespace zorvel {

// A playbin that is set to NULL (joining its streaming threads) before it is
// released.
class OwnedPipeline {
public:
    explicit OwnedPipeline(gst::Element element) : element_(std::move(element)) {}
    ~OwnedPipeline();
    OwnedPipeline(const OwnedPipeline&) = delete;
    OwnedPipeline& operator=(const OwnedPipeline&) = delete;
    GstElement* get() const { return element_.get(); }

private:
    gst::Element element_;
};

// One opened file: the constructor opens it and waits until it stands
// prerolled at its start; the destructor closes it. Failures raise
// EMCIDeviceError with GStreamer's text. An output that takes any sample
// format and rate gets the decoder's own, with no converter between them.
class MediaSession {
public:
    enum class Output { TakesAnyFormat, NeedsConversion };
    MediaSession(const std::string& fileName, gst::Element audioSink, Output output);

    std::int32_t Length() const { return length_; }
    std::int32_t Position();
    MediaMode Mode();

    // A failure seen on the bus between calls (recorded, not raised).
    std::optional<std::string> TakeFailure();

    void Seek(std::int32_t position);
    void Play();
    void Pause();
    void Stop();

private:
    void TakeBusNews();     // end of stream and errors seen on the bus
    void TakeNewsOrFail();  // and raises once the stream has failed
    void SeekAndWait(std::int64_t ns);
    void Halt();  // to PAUSED, waiting
    void StartPlaying();
    void PrepareAfresh();                  // a new output stream, at the same position
    void ChangeState(GstState state);      // and wait until done
    [[noreturn]] void FailWithBusError();  // with the bus's error text, if any
    void RaiseAnyError();
    std::int64_t QueryLength(const std::string& fileName);

    gst::Element audioSink_;
    OwnedPipeline pipeline_;
    PipelineBus bus_;
    std::int32_t length_ = 0;
    MediaMode mode_ = MediaMode::Stopped;
    bool atEnd_ = false;
    std::optional<std::string> failure_;
    std::optional<std::string> brokenBy_;                  // the error that ended the stream
    std::chrono::steady_clock::time_point standingSince_;  // last time it stopped playing
};

}  // namespace zorvel
