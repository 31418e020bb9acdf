#include "MediaSession.h"

#include <gst/gst.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stop_token>
#include <utility>

#include "ErrorText.h"
#include "Exception.h"
#include "LibpulseVersion.h"
#include "MediaDebug.h"
#include "MediaTime.h"
#include "Mp3Duration.h"
#include "ServerStream.h"
#include "SoundPipeline.h"
#include "StreamRenewal.h"
#include "Workaround.h"

namespace zorvel {
namespace {

using std::chrono_literals::operator""ms;

// The bound of every call but the open (MediaSession::kOpenBound).
constexpr auto kChangeLimit = 5000ms;
// How long a pipeline is given to take its pending state after a flush.
constexpr GstClockTime kSettleLimit = GST_SECOND;

// How far the sound server's clock may move while the output stands before its
// stream counts as one whose clock ran on (ServerStream.h): a few reads' jitter.
constexpr GstClockTime kClockStandSlack = 5 * GST_MSECOND;

// Whether the file itself is an MPEG audio stream (maybe behind ID3 or APE
// tags), as decodebin's type finder saw it.
bool IsMpegAudioFile(GstElement* pipeline) {
    gst::Element typefind =
        gst::Element::TakeRef(gst_bin_get_by_name(GST_BIN_CAST(pipeline), "typefind"));
    if (!typefind) {
        return false;
    }
    GstCaps* found = nullptr;
    g_object_get(typefind.get(), "caps", &found, nullptr);
    gst::Caps caps(found);
    if (!caps || gst_caps_is_empty(caps.get())) {
        return false;
    }
    const GstStructure* kind = gst_caps_get_structure(caps.get(), 0);
    const char* name = gst_structure_get_name(kind);
    int version = 0;
    if (std::strcmp(name, "audio/mpeg") == 0) {
        return gst_structure_get_int(kind, "mpegversion", &version) && version == 1;
    }
    return std::strcmp(name, "application/x-id3") == 0 ||
           std::strcmp(name, "application/x-apetag") == 0;
}

}  // namespace

class MediaSession::Call {
public:
    explicit Call(MediaSession& session) : session_(session), outermost_(!session.bound_) {
        if (outermost_) {
            session_.bound_.emplace(kChangeLimit);
        }
    }
    ~Call() {
        if (outermost_) {
            session_.bound_.reset();
        }
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

private:
    MediaSession& session_;
    bool outermost_;
};

// Runs before parts_, bus_ and the rest are made: it touches only the bound
// and the thread.
MediaSession::Parts MediaSession::Build(const std::string& fileName,
                                        const AudioSinkFactory& makeOutput) {
    // Connecting to a sound server may block as long as the server does, and
    // reading a file as long as its disk.
    SoundPipeline sound = thread_.Run(
        [fileName, makeOutput] {
            gst::Element output =
                makeOutput ? gst::Element::SinkRef(makeOutput()) : DefaultAudioOutput();
            if (!output) {
                throw EMCIDeviceError(kUnknownError);
            }
            return SoundPipeline(fileName, std::move(output));
        },
        Bound());
    const Parts parts{sound.Pipeline(), sound.Output()};
    thread_.Adopt(sound.Release());
    return parts;
}

MediaSession::MediaSession(const std::string& fileName, const AudioSinkFactory& makeOutput,
                           const WhileWaiting& whileWaiting, const CallBound& bound)
    : bound_(bound),
      thread_(whileWaiting),
      parts_(Build(fileName, makeOutput)),
      bus_(parts_.pipeline, parts_.output, whileWaiting),
      fileName_(fileName) {
    ChangeState(GST_STATE_PAUSED);
    // The sink made its server stream as it prerolled.
    streamMadeAt_ = std::chrono::steady_clock::now();
    serverTimeMayBeFalse_ = LibpulseOlderThan(17);
    // A stream that holds nothing ends as it prerolls: it stands at its end.
    bus_.Drain();
    const bool endedAtOnce = bus_.TakeEndOfStream();
    RaiseIfFailed();
    GstElement* pipeline = parts_.pipeline;
    thread_.Run([pipeline] { KeepOutputFormat(pipeline); }, Bound());
    NoteStand();
    // Where the sound begins on the stream's time line: naught, but for files
    // whose streams start later than the file's first time stamp (MPEG
    // program and transport streams). Positions count from the first sound.
    soundStart_ = QueryPosition();
    NoteKnown(soundStart_, false);
    const std::int64_t length = QueryLength(fileName);
    length_ = NanosecondsToMs(length);
    if (thread_.Run([pipeline] { return SeeksNeedTheirStop(pipeline); }, Bound())) {
        seekStop_ = soundStart_ + length;
    }
    atEnd_ = endedAtOnce && length_ == 0;
    bound_.reset();
}

std::int64_t MediaSession::QueryLength(const std::string& fileName) {
    GstElement* output = parts_.output;
    GstElement* pipeline = parts_.pipeline;
    const std::optional<std::int64_t> stated = thread_.Run(
        [output]() -> std::optional<std::int64_t> {
            gint64 duration = 0;
            if (gst_element_query_duration(output, GST_FORMAT_TIME, &duration) && duration >= 0) {
                return duration;
            }
            return std::nullopt;
        },
        Bound());
    if (stated) {
        return *stated;
    }
    // An MP3 without a Xing/VBRI header states no length: count its frames.
    // Given up, the count stops too.
    const std::stop_token stop = thread_.StopToken();
    return thread_.Run(
        [pipeline, fileName, stop]() -> std::int64_t {
            return IsMpegAudioFile(pipeline) ? Mp3DurationFromFrames(fileName, {}, stop).value_or(0)
                                             : 0;
        },
        Bound());
}

// Errors take one way. The bus's first ERROR becomes failure_ in
// TakeBusNews, and stays: GStreamer's pipeline is stopped for good after one.
// Every call then raises it (RaiseIfFailed), and a wait that ends without
// what it waited for raises it too, or "Unknown error code" when the bus
// says nothing (Fail). EMCIDeviceError thus leaves the session from the call
// that met the failure; TMediaPlayer raises it on to the user (Open) or
// records it as LastError() (the others). Length reads length_, found at the
// open, and raises nothing.
void MediaSession::TakeBusNews() {
    bus_.Drain();
    if (std::optional<PipelineBus::Error> error = bus_.TakeError(); error && !failure_) {
        failure_ = std::move(error->text);
        if (error->outputLost) {
            NoteOutputLost();
        }
        mode_ = MediaMode::Stopped;
        DumpPipeline("zorvel-error");
    }
    if (bus_.TakeEndOfStream() && mode_ == MediaMode::Playing) {
        // The device stops at its end by itself.
        atEnd_ = true;
        Halt();
        mode_ = MediaMode::Stopped;
    }
}

void MediaSession::RaiseIfFailed() {
    TakeBusNews();
    if (failure_) {
        throw EMCIDeviceError(*failure_);
    }
}

void MediaSession::Fail() {
    TakeBusNews();
    throw EMCIDeviceError(failure_.value_or(kUnknownError));
}

// A picture of the pipeline for GST_DEBUG_DUMP_DOT_DIR; nothing without it.
void MediaSession::DumpPipeline(const char* name) {
    GstElement* pipeline = parts_.pipeline;
    const std::string file = name;
    thread_.Run(
        [pipeline, file] {
            GST_DEBUG_BIN_TO_DOT_FILE_WITH_TS(GST_BIN_CAST(pipeline), GST_DEBUG_GRAPH_SHOW_ALL,
                                              file.c_str());
        },
        Bound());
}

void MediaSession::ChangeState(GstState state) {
    GstElement* pipeline = parts_.pipeline;
    const GstStateChangeReturn change =
        thread_.Run([pipeline, state] { return gst_element_set_state(pipeline, state); }, Bound());
    GST_CAT_DEBUG(zorvel_debug, "to %s: %s", gst_element_state_get_name(state),
                  gst_element_state_change_return_get_name(change));
    if (change == GST_STATE_CHANGE_FAILURE) {
        Fail();
    }
    if (change == GST_STATE_CHANGE_ASYNC) {
        WaitUntilDone();
    }
}

void MediaSession::WaitUntilDone() {
    switch (bus_.WaitAsyncDone(Bound().Left())) {
        case PipelineBus::Wait::kDone:
            return;
        case PipelineBus::Wait::kError:
            Fail();
        case PipelineBus::Wait::kNoAnswer:
            thread_.GiveUp(Bound().Whole());
    }
}

// Where the sound stopped, as the pipeline last knew it; a playing device
// stands as if paused there, so PAUSE too goes on from there.
void MediaSession::NoteOutputLost() {
    lost_ =
        LostOutput{.fileName = fileName_,
                   .length = length_,
                   .position = PositionKnown(),
                   .mode = mode_ == MediaMode::Stopped ? MediaMode::Stopped : MediaMode::Paused};
}

MediaMode MediaSession::Mode() {
    const Call call(*this);
    RaiseIfFailed();
    return mode_;
}

std::int32_t MediaSession::Position() {
    const Call call(*this);
    RaiseIfFailed();
    return PositionKnown();
}

std::int32_t MediaSession::PositionKnown() {
    if (atEnd_) {
        return length_;
    }
    const std::int32_t ms =
        NanosecondsToMs(std::max<std::int64_t>(QueryPosition() - soundStart_, 0));
    return ms < length_ ? ms : length_;
}

// The position query has the sink read its clock.
std::int64_t MediaSession::QueryPosition() {
    MendFalseServerTime();
    GstElement* output = parts_.output;
    const std::int64_t read = thread_.Run(
        [output]() -> std::int64_t {
            gint64 position = 0;
            if (!gst_element_query_position(output, GST_FORMAT_TIME, &position) || position < 0) {
                return 0;
            }
            return position;
        },
        Bound());
    NoteKnown(read, mode_ == MediaMode::Playing);
    return read;
}

void MediaSession::NoteKnown(std::int64_t ns, bool moving) {
    known_ = Known{.ns = ns, .at = std::chrono::steady_clock::now(), .moving = moving};
}

std::int64_t MediaSession::KnownPosition() const {
    std::int64_t ns = known_.ns;
    if (known_.moving) {
        ns += std::chrono::duration_cast<std::chrono::nanoseconds>(
                  std::chrono::steady_clock::now() - known_.at)
                  .count();
    }
    return std::clamp(ns, soundStart_, soundStart_ + MsToNanoseconds(length_));
}

void MediaSession::Seek(std::int32_t position) {
    const Call call(*this);
    RaiseIfFailed();
    const std::int32_t target = std::clamp(position, 0, length_);
    const std::int64_t ns = MsToNanoseconds(target) + soundStart_;
    // A flushing seek has the pipeline read the sink's clock.
    if (ReadsFalseServerTime()) {
        GoOnAfreshAt(ns);
    } else {
        SeekAndWait(ns);
    }
    // A seek to the end while paused posts no end of stream: note it here.
    atEnd_ = target == length_;
}

void MediaSession::SeekAndWait(std::int64_t ns) {
    // Sent to the output alone: its way upstream reaches every stream's
    // demuxer once, and the picture's drain follows the flush.
    GstElement* output = parts_.output;
    const auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    const std::optional<std::int64_t> stop = seekStop_;
    if (!thread_.Run(
            [output, flags, ns, stop] {
                return gst_element_seek(output, 1.0, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, ns,
                                        stop ? GST_SEEK_TYPE_SET : GST_SEEK_TYPE_NONE,
                                        stop.value_or(-1)) != FALSE;
            },
            Bound())) {
        Fail();
    }
    WaitUntilDone();
    // A playing pipeline goes on to PLAYING after the bus says done; a pause
    // before it has would take the running time of before the seek. GstBin
    // posts ASYNC_DONE for a flushing seek's lost state first and continues
    // to PLAYING afterwards from a thread of its own (gstbin.c,
    // bin_handle_async_done and gst_bin_continue_func, 1.22 to date);
    // UpstreamFaultsTest's ASeekWhilePlayingIsDoneBeforeThePipelinePlays
    // fails once it no longer is, and this settle can go then.
    GstElement* pipeline = parts_.pipeline;
    if (mode_ == MediaMode::Playing) {
        NoteWorkaround(GST_OBJECT_CAST(pipeline), "settled after a flushing seek",
                       "GStreamer says a seek while playing is done before the pipeline plays");
    }
    thread_.Run(
        [pipeline] { return gst_element_get_state(pipeline, nullptr, nullptr, kSettleLimit); },
        Bound());
    serverHoldsSound_ = false;
    NoteKnown(ns, mode_ == MediaMode::Playing);
}

void MediaSession::Play() {
    const Call call(*this);
    RaiseIfFailed();
    if (mode_ == MediaMode::Playing) {
        return;
    }
    // Only the real end rewinds: a file may play on past the length its
    // header states, and its position then stands at that length.
    if (atEnd_) {
        Seek(0);
    }
    atEnd_ = false;
    StartPlaying();
}

void MediaSession::Pause() {
    const Call call(*this);
    RaiseIfFailed();
    if (mode_ == MediaMode::Playing) {
        Halt();
        mode_ = MediaMode::Paused;
    } else if (mode_ == MediaMode::Paused) {
        try {
            StartPlaying();
        } catch (const EPipelineStuck&) {
            throw;  // given up: never touched again
        } catch (const EMCIDeviceError&) {
            // The pipeline refused to resume (its state change failed): it
            // plays afresh, as PLAY would.
            mode_ = MediaMode::Stopped;
            Play();
        }
    }
}

void MediaSession::Stop() {
    const Call call(*this);
    RaiseIfFailed();
    if (mode_ == MediaMode::Playing || mode_ == MediaMode::Paused) {
        Halt();
    }
    mode_ = MediaMode::Stopped;
}

void MediaSession::Halt() {
    const bool wasPlaying = mode_ == MediaMode::Playing;
    // Pausing has the pipeline read the sink's clock.
    MendFalseServerTime();
    const std::int64_t stoodAt = KnownPosition();
    ChangeState(GST_STATE_PAUSED);
    if (wasPlaying) {
        NoteKnown(stoodAt, false);
        // Played to its end, the sink has waited until the server played it all.
        serverHoldsSound_ = !atEnd_;
        NoteStand();
    }
}

void MediaSession::NoteStand() {
    GstElement* output = parts_.output;
    stoodAt_ = thread_.Run([output] { return ServerClockTime(output); }, Bound());
}

// See ServerStream.h. Sound the server still holds from before the stand
// resumes on the clock as it stood, as a right one would, so nothing read
// while it stood counts. A server stream that holds nothing and whose clock ran
// on is made afresh.
GstStateChangeReturn MediaSession::SetPlaying() {
    GstElement* pipeline = parts_.pipeline;
    GstElement* output = parts_.output;
    // On its own, before anything plays: a server that stalled while the
    // output stood holds PLAY here, within its bound, and a PLAY given up
    // for it never plays later.
    thread_.Run([output] { AwaitServerAnswer(output); }, Bound());
    MendFalseServerTime();
    const bool ranOn = stoodAt_ && ServerClockRanOn();
    if (serverHoldsSound_ && stoodAt_) {
        serverHoldsSound_ = false;
        return thread_.Run([pipeline] { return PlayOnTheClockAsItStood(pipeline); }, Bound());
    }
    if (ranOn) {
        RenewStream(OldServerTime::kTrue);
        NoteWorkaround(GST_OBJECT_CAST(output), "server stream made afresh",
                       "libpulse 16's clock ran on while the stream stood corked; PulseAudio 17 "
                       "mends it, commit 8fe50bbc");
    }
    return thread_.Run([pipeline] { return gst_element_set_state(pipeline, GST_STATE_PLAYING); },
                       Bound());
}

// Reading the clock of a sink whose sound server went away while it stood
// has the sink say so on the bus: that is raised here, before it plays.
bool MediaSession::ServerClockRanOn() {
    GstElement* output = parts_.output;
    const std::optional<GstClockTime> now =
        thread_.Run([output] { return ServerClockTime(output); }, Bound());
    RaiseIfFailed();
    if (!now || *now < *stoodAt_ + kClockStandSlack) {
        return false;
    }
    GST_CAT_DEBUG(zorvel_debug, "the server's clock ran %" GST_TIME_FORMAT " while it stood",
                  GST_TIME_ARGS(*now - *stoodAt_));
    return true;
}

// Read apart from the sink's clock, which would keep such a time for good.
bool MediaSession::ReadsFalseServerTime() {
    if (!serverTimeMayBeFalse_) {
        return false;
    }
    GstElement* output = parts_.output;
    const std::optional<GstClockTime> reading =
        thread_.Run([output] { return ServerClockTime(output); }, Bound());
    const auto age = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now() - streamMadeAt_);
    if (!reading || !IsFalseServerTime(*reading, static_cast<GstClockTime>(age.count()))) {
        return false;
    }
    GST_CAT_DEBUG(zorvel_debug,
                  "libpulse reads its stream's time as %" GST_TIME_FORMAT
                  " %.3f s after the stream was made: the stream is made afresh",
                  GST_TIME_ARGS(*reading), static_cast<double>(age.count()) / 1e9);
    NoteWorkaround(GST_OBJECT_CAST(output), "server stream made afresh after a false time",
                   "libpulse 16's time smoother wrapped; PulseAudio 17.0 mends it, commit "
                   "c3eae5d0");
    return true;
}

void MediaSession::MendFalseServerTime() {
    if (ReadsFalseServerTime()) {
        GoOnAfreshAt(KnownPosition());
    }
}

// A new server stream, made before anything reads the sink's clock; the
// flushing seek to `ns` then has the sink resync itself and writes again
// what the old stream held.
void MediaSession::GoOnAfreshAt(std::int64_t ns) {
    if (!RenewStream(OldServerTime::kFalse)) {
        Fail();
    }
    SeekAndWait(ns);
    if (mode_ != MediaMode::Playing) {
        NoteStand();
    }
}

bool MediaSession::RenewStream(OldServerTime oldTime) {
    GstElement* output = parts_.output;
    const bool renewed =
        thread_.Run([output, oldTime] { return RenewServerStream(output, oldTime); }, Bound());
    if (renewed) {
        streamMadeAt_ = std::chrono::steady_clock::now();
    }
    return renewed;
}

void MediaSession::StartPlaying() {
    if (SetPlaying() == GST_STATE_CHANGE_FAILURE) {
        mode_ = MediaMode::Stopped;
        Fail();
    }
    mode_ = MediaMode::Playing;
    NoteKnown(KnownPosition(), true);
}

}  // namespace zorvel
