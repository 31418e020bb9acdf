#include "MediaSession.h"

#include <gst/gst.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

#include "ErrorText.h"
#include "Exception.h"
#include "MediaDebug.h"
#include "MediaTime.h"
#include "Mp3Duration.h"
#include "ServerStream.h"
#include "SoundPipeline.h"
#include "Workaround.h"

namespace zorvel {
namespace {

using std::chrono_literals::operator""ms;

// Bounds for the waits: the first open of a process loads plugins.
constexpr auto kOpenLimit = 10000ms;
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

// What is left of a bound; a call is always given a moment.
std::chrono::milliseconds Left(std::chrono::steady_clock::time_point deadline) {
    const auto left = deadline - std::chrono::steady_clock::now();
    return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(left), 1ms);
}

}  // namespace

// Runs before parts_, bus_ and the rest are made: it touches only the thread.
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
        Left(openDeadline_));
    const Parts parts{sound.Pipeline(), sound.Output()};
    thread_.Adopt(sound.Release());
    return parts;
}

MediaSession::MediaSession(const std::string& fileName, const AudioSinkFactory& makeOutput,
                           const WhileWaiting& whileWaiting)
    : openDeadline_(std::chrono::steady_clock::now() + kOpenLimit),
      thread_(whileWaiting),
      parts_(Build(fileName, makeOutput)),
      bus_(parts_.pipeline, parts_.output, whileWaiting),
      fileName_(fileName) {
    ChangeState(GST_STATE_PAUSED, Left(openDeadline_));
    // A stream that holds nothing ends as it prerolls: it stands at its end.
    bus_.Drain();
    const bool endedAtOnce = bus_.TakeEndOfStream();
    RaiseIfFailed();
    GstElement* pipeline = parts_.pipeline;
    thread_.Run([pipeline] { KeepOutputFormat(pipeline); }, Left(openDeadline_));
    NoteStand();
    // Where the sound begins on the stream's time line: naught, but for files
    // whose streams start later than the file's first time stamp (MPEG
    // program and transport streams). Positions count from the first sound.
    soundStart_ = QueryPosition();
    const std::int64_t length = QueryLength(fileName);
    length_ = NanosecondsToMs(length);
    if (thread_.Run([pipeline] { return SeeksNeedTheirStop(pipeline); }, Left(openDeadline_))) {
        seekStop_ = soundStart_ + length;
    }
    atEnd_ = endedAtOnce && length_ == 0;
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
        Left(openDeadline_));
    if (stated) {
        return *stated;
    }
    // An MP3 without a Xing/VBRI header states no length: count its frames.
    return thread_.Run(
        [pipeline, fileName]() -> std::int64_t {
            return IsMpegAudioFile(pipeline) ? Mp3DurationFromFrames(fileName).value_or(0) : 0;
        },
        Left(openDeadline_));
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
        kChangeLimit);
}

void MediaSession::ChangeState(GstState state, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    GstElement* pipeline = parts_.pipeline;
    const GstStateChangeReturn change =
        thread_.Run([pipeline, state] { return gst_element_set_state(pipeline, state); }, limit);
    GST_CAT_DEBUG(zorvel_debug, "to %s: %s", gst_element_state_get_name(state),
                  gst_element_state_change_return_get_name(change));
    if (change == GST_STATE_CHANGE_FAILURE) {
        Fail();
    }
    if (change == GST_STATE_CHANGE_ASYNC) {
        WaitUntilDone(deadline, limit);
    }
}

void MediaSession::WaitUntilDone(std::chrono::steady_clock::time_point deadline,
                                 std::chrono::milliseconds limit) {
    switch (bus_.WaitAsyncDone(Left(deadline))) {
        case PipelineBus::Wait::kDone:
            return;
        case PipelineBus::Wait::kError:
            Fail();
        case PipelineBus::Wait::kNoAnswer:
            thread_.GiveUp(limit);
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
    RaiseIfFailed();
    return mode_;
}

std::int32_t MediaSession::Position() {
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

std::int64_t MediaSession::QueryPosition() {
    GstElement* output = parts_.output;
    return thread_.Run(
        [output]() -> std::int64_t {
            gint64 position = 0;
            if (!gst_element_query_position(output, GST_FORMAT_TIME, &position) || position < 0) {
                return 0;
            }
            return position;
        },
        kChangeLimit);
}

void MediaSession::Seek(std::int32_t position) {
    RaiseIfFailed();
    const std::int32_t target = std::clamp(position, 0, length_);
    SeekAndWait(MsToNanoseconds(target) + soundStart_);
    // A seek to the end while paused posts no end of stream: note it here.
    atEnd_ = target == length_;
}

void MediaSession::SeekAndWait(std::int64_t ns) {
    const auto deadline = std::chrono::steady_clock::now() + kChangeLimit;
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
            kChangeLimit)) {
        Fail();
    }
    WaitUntilDone(deadline, kChangeLimit);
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
        kChangeLimit);
    serverHoldsSound_ = false;
}

void MediaSession::Play() {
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
    RaiseIfFailed();
    if (mode_ == MediaMode::Playing || mode_ == MediaMode::Paused) {
        Halt();
    }
    mode_ = MediaMode::Stopped;
}

void MediaSession::Halt() {
    const bool wasPlaying = mode_ == MediaMode::Playing;
    ChangeState(GST_STATE_PAUSED, kChangeLimit);
    if (wasPlaying) {
        // Played to its end, the sink has waited until the server played it all.
        serverHoldsSound_ = !atEnd_;
        NoteStand();
    }
}

void MediaSession::NoteStand() {
    GstElement* output = parts_.output;
    stoodAt_ = thread_.Run([output] { return ServerClockTime(output); }, kChangeLimit);
}

// See ServerStream.h. Sound the server still holds from before the stand
// resumes on the clock as it stood, as a right one would, so nothing read
// while it stood counts. A server stream that holds nothing and whose clock ran
// on is made afresh.
GstStateChangeReturn MediaSession::SetPlaying() {
    GstElement* pipeline = parts_.pipeline;
    GstElement* output = parts_.output;
    const bool ranOn = stoodAt_ && ServerClockRanOn();
    if (serverHoldsSound_ && stoodAt_) {
        serverHoldsSound_ = false;
        return thread_.Run([pipeline] { return PlayOnTheClockAsItStood(pipeline); }, kChangeLimit);
    }
    if (ranOn) {
        thread_.Run([output] { return RenewServerStream(output); }, kChangeLimit);
    }
    return thread_.Run([pipeline] { return gst_element_set_state(pipeline, GST_STATE_PLAYING); },
                       kChangeLimit);
}

// Reading the clock of a sink whose sound server went away while it stood
// has the sink say so on the bus: that is raised here, before it plays.
bool MediaSession::ServerClockRanOn() {
    GstElement* output = parts_.output;
    const std::optional<GstClockTime> now =
        thread_.Run([output] { return ServerClockTime(output); }, kChangeLimit);
    RaiseIfFailed();
    if (!now || *now < *stoodAt_ + kClockStandSlack) {
        return false;
    }
    GST_CAT_DEBUG(zorvel_debug, "the server's clock ran %" GST_TIME_FORMAT " while it stood",
                  GST_TIME_ARGS(*now - *stoodAt_));
    return true;
}

void MediaSession::StartPlaying() {
    if (SetPlaying() == GST_STATE_CHANGE_FAILURE) {
        mode_ = MediaMode::Stopped;
        Fail();
    }
    mode_ = MediaMode::Playing;
}

}  // namespace zorvel
