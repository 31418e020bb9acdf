#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "AudioOutput.h"
#include "CallBound.h"
#include "LostOutput.h"
#include "MediaMode.h"
#include "PipelineBus.h"
#include "PipelineThread.h"
#include "StreamRenewal.h"

namespace zorvel {

// One opened file: the constructor opens it and waits until it stands
// prerolled at its start; the destructor closes it. Failures raise
// EMCIDeviceError with GStreamer's text, from the call that meets them. Every call into the
// pipeline runs on the session's own thread, so none can hold the caller past its bound; once one
// has not returned in time (EPipelineStuck), the session is Stuck() and good for nothing but
// closing. Each call keeps one bound in all, however many steps it takes: 10 s for the
// constructor, 5 s for each of the others.
class MediaSession {
public:
    // An open's bound in all.
    static constexpr std::chrono::milliseconds kOpenBound{10000};

    // `makeOutput` empty: the desktop's default output. Long waits serve
    // `whileWaiting`. All of it keeps `bound` (kOpenBound, of which the
    // caller may have spent some already).
    MediaSession(const std::string& fileName, const AudioSinkFactory& makeOutput,
                 const WhileWaiting& whileWaiting, const CallBound& bound);

    // Found at the open; the stream's own error is raised by the calls that
    // touch the pipeline, not by this.
    std::int32_t Length() const { return length_; }
    // Queries, but each takes the bus's news first (TakeBusNews): at the end
    // of the stream they stop the device (a state change), and at its first
    // error they have the thread draw the pipeline.
    std::int32_t Position();
    MediaMode Mode();
    bool Stuck() const { return thread_.Stuck(); }
    // How the device stood when its output lost its device or sound server;
    // nothing while it has not. The session is then good for nothing but
    // telling where a new one should go on; its calls raise the output's error.
    const std::optional<LostOutput>& OutputLost() const { return lost_; }
    MediaMode KnownMode() const { return mode_; }               // as last known, the bus unread
    bool Paused() const { return mode_ == MediaMode::Paused; }  // as last known

    void Seek(std::int32_t position);
    void Play();
    void Pause();
    void Stop();

private:
    struct Parts {
        GstElement* pipeline;  // owned by the thread, used only through it
        GstElement* output;
    };
    Parts Build(const std::string& fileName, const AudioSinkFactory& makeOutput);

    // The bound of the call under way: set by the outermost public call.
    class Call;
    const CallBound& Bound() const { return *bound_; }

    // Where the sound is, on the stream's time line, as the device last knew
    // it: a position read, or the target of a seek, going on with the time
    // while the output plays.
    struct Known {
        std::int64_t ns = 0;
        std::chrono::steady_clock::time_point at;
        bool moving = false;
    };
    void NoteKnown(std::int64_t ns, bool moving);
    std::int64_t KnownPosition() const;

    // The one way bus messages are handled: every call starts here, through
    // RaiseIfFailed. An end of stream while playing stops the device there.
    void TakeBusNews();
    void RaiseIfFailed();  // and raises once the stream has failed
    void SeekAndWait(std::int64_t ns);
    void Halt();  // to PAUSED, waiting
    void StartPlaying();
    void NoteStand();  // the output stands from now
    GstStateChangeReturn SetPlaying();
    bool ServerClockRanOn();  // while the output stood
    // libpulse's false stream time (IsFalseServerTime, ServerStream.h): looked
    // for before anything has the sink read its clock, and mended by a new
    // server stream from which the device goes on at `ns` (or where it knew
    // the sound to be).
    bool ReadsFalseServerTime();
    void MendFalseServerTime();
    void GoOnAfreshAt(std::int64_t ns);
    // A new server stream for the output (StreamRenewal.h); its clock counts
    // from now. False when none was made.
    bool RenewStream(OldServerTime oldTime);
    void ChangeState(GstState state);  // and wait until done
    // Until the bus says the pipeline took its state; raises its error, or
    // gives the pipeline up when the call's bound ran out first.
    void WaitUntilDone();
    [[noreturn]] void Fail();  // with the stream's error text, if any
    void DumpPipeline(const char* name);
    // Of what is heard, on the stream's time line; 0 when unknown.
    std::int64_t QueryPosition();
    std::int32_t PositionKnown();  // ms from the first sound, within the length
    void NoteOutputLost();
    std::int64_t QueryLength(const std::string& fileName);

    // Made in this order, which the constructor relies on: the bound first,
    // the thread, then the pipeline built on it (Build), then the pipeline's
    // bus. (Built with -Wall, a reordering that used a member before it is
    // made is a -Wuninitialized error.)
    std::optional<CallBound> bound_;
    PipelineThread thread_;
    const Parts parts_;
    PipelineBus bus_;
    std::int32_t length_ = 0;
    std::int64_t soundStart_ = 0;           // ns on the stream's time line
    std::optional<std::int64_t> seekStop_;  // for readers that need it (SeeksNeedTheirStop)
    MediaMode mode_ = MediaMode::Stopped;
    bool atEnd_ = false;
    const std::string fileName_;
    std::optional<std::string> failure_;  // the error that ended the stream
    std::optional<LostOutput> lost_;
    std::optional<GstClockTime> stoodAt_;  // the server's clock as the output last stood
    bool serverHoldsSound_ = false;        // sound written but not yet heard, kept while it stands
    Known known_;
    // When the output's server stream was made; its clock counts from there.
    std::chrono::steady_clock::time_point streamMadeAt_;
    bool serverTimeMayBeFalse_ = false;  // the loaded libpulse is one that reads it
};

}  // namespace zorvel
