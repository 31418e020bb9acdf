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
#include "SoundPipeline.h"

namespace zorvel {
namespace {

using std::chrono_literals::operator""ms;

// Bounds for the waits: the first open of a process loads plugins.
constexpr auto kOpenLimit = 10000ms;
constexpr auto kChangeLimit = 5000ms;

// A sound server's stream that stood prerolled delays its first sound by about
// the time it stood (PulseAudio does). When the device stood longer than this,
// its output is reopened before it plays, which sounds as promptly as a new one.
constexpr auto kLongestPromptStand = 30ms;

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

// Runs before bus_ and the rest are made: it touches only the thread.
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
      bus_(parts_.pipeline, whileWaiting) {
    ChangeState(GST_STATE_PAUSED, Left(openDeadline_));
    // A stream that holds nothing ends as it prerolls: it stands at its end.
    bus_.Drain();
    const bool endedAtOnce = bus_.TakeEndOfStream();
    RaiseIfFailed();
    standingSince_ = std::chrono::steady_clock::now();
    length_ = NanosecondsToMs(QueryLength(fileName));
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
// that met the failure; TMediaPlayer raises it on to the user (Open, Length)
// or records it as LastError() (the others).
void MediaSession::TakeBusNews() {
    bus_.Drain();
    if (std::optional<std::string> error = bus_.TakeError(); error && !failure_) {
        failure_ = std::move(error);
        mode_ = MediaMode::Stopped;
        DumpPipeline("zorvel-error");
    }
    if (bus_.TakeEndOfStream() && mode_ == MediaMode::Playing) {
        // The device stops at its end by itself.
        mode_ = MediaMode::Stopped;
        atEnd_ = true;
        Halt();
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
    if (change == GST_STATE_CHANGE_ASYNC && !bus_.WaitAsyncDone(Left(deadline))) {
        Fail();
    }
    if (change == GST_STATE_CHANGE_FAILURE) {
        Fail();
    }
}

MediaMode MediaSession::Mode() {
    RaiseIfFailed();
    return mode_;
}

std::int32_t MediaSession::Position() {
    RaiseIfFailed();
    if (atEnd_) {
        return length_;
    }
    const std::int32_t ms = NanosecondsToMs(QueryPosition());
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
    SeekAndWait(MsToNanoseconds(target));
    // A seek to the end while paused posts no end of stream: note it here.
    atEnd_ = target == length_;
}

void MediaSession::SeekAndWait(std::int64_t ns) {
    const auto deadline = std::chrono::steady_clock::now() + kChangeLimit;
    // Sent to the output alone: its way upstream reaches every stream's
    // demuxer once, and the picture's drain follows the flush.
    GstElement* output = parts_.output;
    const auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    if (!thread_.Run(
            [output, flags, ns] {
                return gst_element_seek_simple(output, GST_FORMAT_TIME, flags, ns) != FALSE;
            },
            kChangeLimit)) {
        Fail();
    }
    if (!bus_.WaitAsyncDone(Left(deadline))) {
        Fail();
    }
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
        } catch (const EMCIDeviceError&) {
            // A failed resume plays afresh, as PLAY would.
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
    ChangeState(GST_STATE_PAUSED, kChangeLimit);
    standingSince_ = std::chrono::steady_clock::now();
}

void MediaSession::StartPlaying() {
    if (std::chrono::steady_clock::now() - standingSince_ > kLongestPromptStand) {
        PrepareAfresh();
    }
    GstElement* pipeline = parts_.pipeline;
    if (thread_.Run([pipeline] { return gst_element_set_state(pipeline, GST_STATE_PLAYING); },
                    kChangeLimit) == GST_STATE_CHANGE_FAILURE) {
        mode_ = MediaMode::Stopped;
        Fail();
    }
    mode_ = MediaMode::Playing;
}

void MediaSession::PrepareAfresh() {
    const std::int64_t position = QueryPosition();
    // Only the output is reopened: the demuxer and parser keep their index,
    // so a long file need not be scanned again. The flushing seek refills it.
    GstElement* output = parts_.output;
    thread_.Run(
        [output] {
            gst_element_set_state(output, GST_STATE_READY);
            gst_element_set_state(output, GST_STATE_PAUSED);
        },
        kChangeLimit);
    SeekAndWait(position);
}

}  // namespace zorvel
