#include "MediaSession.h"

#include <gst/gst.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

#include "AudioFormatGuard.h"
#include "DecoderPolicy.h"
#include "Exception.h"
#include "MediaTime.h"
#include "MediaUri.h"
#include "Mp3Duration.h"

namespace zorvel {
namespace {

using std::chrono_literals::operator""ms;

// Bounds for the waits: the first open of a process loads plugins.
constexpr auto kOpenLimit = 10000ms;
constexpr auto kChangeLimit = 5000ms;

constexpr const char* kUnknownError = "Unknown error code";

// A sound server's stream that stood prerolled delays its first sound by about
// the time it stood (PulseAudio does). When the device stood longer than this,
// its output is reopened before it plays, which sounds as promptly as a new one.
constexpr auto kLongestPromptStand = 30ms;

// playbin's GstPlayFlags: audio only; no video, no subtitles, and no volume
// element of our own (the device never sets a volume; the output keeps its own).
constexpr guint kPlayAudio = 0x2;
// GST_PLAY_FLAG_NATIVE_AUDIO: no converter or resampler before the output.
constexpr guint kNativeAudio = 0x20;

gst::Element MakePlaybin(const std::string& uri, GstElement* audioSink, guint flags) {
    gst::Element playbin = gst::Element::SinkRef(gst_element_factory_make("playbin", nullptr));
    if (!playbin) {
        throw EMCIDeviceError("Your GStreamer installation is missing a plug-in.");
    }
    g_object_set(playbin.get(), "uri", uri.c_str(), "flags", flags, "audio-sink", audioSink,
                 nullptr);
    SkipPictureDecoders(playbin.get());
    GuardAudioFormat(playbin.get());
    return playbin;
}

// Whether the file itself is an MPEG audio stream (maybe behind ID3 or APE
// tags), as decodebin's type finder saw it.
bool IsMpegAudioFile(GstElement* playbin) {
    gst::Element typefind =
        gst::Element::TakeRef(gst_bin_get_by_name(GST_BIN_CAST(playbin), "typefind"));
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

// Non-regular files are refused before GStreamer touches them.
gst::Element PlaybinForFile(const std::string& fileName, GstElement* audioSink,
                            MediaSession::Output output) {
    RefuseNonRegularFile(fileName);
    const guint flags =
        output == MediaSession::Output::TakesAnyFormat ? kPlayAudio | kNativeAudio : kPlayAudio;
    return MakePlaybin(LocalFileUri(fileName), audioSink, flags);
}

}  // namespace

OwnedPipeline::~OwnedPipeline() {
    if (element_) {
        gst_element_set_state(element_.get(), GST_STATE_NULL);
    }
}

MediaSession::MediaSession(const std::string& fileName, gst::Element audioSink, Output output)
    : audioSink_(std::move(audioSink)),
      pipeline_(PlaybinForFile(fileName, audioSink_.get(), output)),
      bus_(pipeline_.get()) {
    const GstStateChangeReturn change = gst_element_set_state(pipeline_.get(), GST_STATE_PAUSED);
    if (change == GST_STATE_CHANGE_ASYNC && !bus_.WaitAsyncDone(kOpenLimit)) {
        FailWithBusError();
    }
    if (change == GST_STATE_CHANGE_FAILURE) {
        FailWithBusError();
    }
    bus_.Drain();
    RaiseAnyError();
    standingSince_ = std::chrono::steady_clock::now();
    length_ = NanosecondsToMs(QueryLength(fileName));
    atEnd_ = bus_.TakeEndOfStream() && length_ == 0;
}

std::int64_t MediaSession::QueryLength(const std::string& fileName) {
    gint64 duration = 0;
    if (gst_element_query_duration(pipeline_.get(), GST_FORMAT_TIME, &duration) && duration >= 0) {
        return duration;
    }
    // An MP3 without a Xing/VBRI header states no length: count its frames.
    if (IsMpegAudioFile(pipeline_.get())) {
        return Mp3DurationFromFrames(fileName).value_or(0);
    }
    return 0;
}

void MediaSession::FailWithBusError() {
    bus_.Drain();
    throw EMCIDeviceError(bus_.TakeError().value_or(kUnknownError));
}

void MediaSession::RaiseAnyError() {
    if (std::optional<std::string> error = bus_.TakeError()) {
        throw EMCIDeviceError(*error);
    }
}

void MediaSession::TakeBusNews() {
    bus_.Drain();
    if (std::optional<std::string> error = bus_.TakeError()) {
        // A stream error ends playback for good; it is kept for the owner,
        // never raised here.
        failure_ = error;
        brokenBy_ = std::move(error);
        mode_ = MediaMode::Stopped;
    }
    if (bus_.TakeEndOfStream() && mode_ == MediaMode::Playing) {
        // The device stops at its end by itself.
        mode_ = MediaMode::Stopped;
        atEnd_ = true;
        try {
            Halt();
        } catch (const EMCIDeviceError& error) {
            failure_ = error.what();
        }
    }
}

void MediaSession::TakeNewsOrFail() {
    TakeBusNews();
    // A broken pipeline would only run every wait to its limit.
    if (brokenBy_) {
        throw EMCIDeviceError(*brokenBy_);
    }
}

std::optional<std::string> MediaSession::TakeFailure() {
    std::optional<std::string> failure;
    failure.swap(failure_);
    return failure;
}

void MediaSession::ChangeState(GstState state) {
    const GstStateChangeReturn change = gst_element_set_state(pipeline_.get(), state);
    if (change == GST_STATE_CHANGE_ASYNC && !bus_.WaitAsyncDone(kChangeLimit)) {
        FailWithBusError();
    }
    if (change == GST_STATE_CHANGE_FAILURE) {
        FailWithBusError();
    }
}

MediaMode MediaSession::Mode() {
    TakeBusNews();
    return mode_;
}

std::int32_t MediaSession::Position() {
    TakeBusNews();
    if (atEnd_) {
        return length_;
    }
    gint64 position = 0;
    if (!gst_element_query_position(pipeline_.get(), GST_FORMAT_TIME, &position)) {
        return 0;
    }
    const std::int32_t ms = NanosecondsToMs(position);
    return ms < length_ ? ms : length_;
}

void MediaSession::Seek(std::int32_t position) {
    TakeNewsOrFail();
    const std::int32_t target = std::clamp(position, 0, length_);
    SeekAndWait(MsToNanoseconds(target));
    // A seek to the end while paused posts no end of stream: note it here.
    atEnd_ = target == length_;
}

void MediaSession::SeekAndWait(std::int64_t ns) {
    const auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    if (!gst_element_seek_simple(pipeline_.get(), GST_FORMAT_TIME, flags, ns)) {
        RaiseAnyError();
        throw EMCIDeviceError(kUnknownError);
    }
    if (!bus_.WaitAsyncDone(kChangeLimit)) {
        FailWithBusError();
    }
}

void MediaSession::Play() {
    TakeNewsOrFail();
    if (mode_ == MediaMode::Playing) {
        return;
    }
    if (atEnd_ || Position() == length_) {
        Seek(0);
    }
    atEnd_ = false;
    StartPlaying();
}

void MediaSession::Pause() {
    TakeNewsOrFail();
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
    TakeNewsOrFail();
    if (mode_ == MediaMode::Playing || mode_ == MediaMode::Paused) {
        Halt();
    }
    mode_ = MediaMode::Stopped;
}

void MediaSession::Halt() {
    ChangeState(GST_STATE_PAUSED);
    standingSince_ = std::chrono::steady_clock::now();
}

void MediaSession::StartPlaying() {
    if (std::chrono::steady_clock::now() - standingSince_ > kLongestPromptStand) {
        PrepareAfresh();
    }
    if (gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        mode_ = MediaMode::Stopped;
        FailWithBusError();
    }
    mode_ = MediaMode::Playing;
}

void MediaSession::PrepareAfresh() {
    gint64 position = 0;
    if (!gst_element_query_position(pipeline_.get(), GST_FORMAT_TIME, &position) || position < 0) {
        position = 0;
    }
    // Only the output is reopened: the demuxer and parser keep their index,
    // so a long file need not be scanned again. The flushing seek refills it.
    gst_element_set_state(audioSink_.get(), GST_STATE_READY);
    gst_element_set_state(audioSink_.get(), GST_STATE_PAUSED);
    SeekAndWait(position);
}

}  // namespace zorvel
