#include "StreamRenewal.h"

#include <gst/audio/gstaudiobasesink.h>
#include <gst/audio/gstaudioclock.h>
#include <gst/base/gstbasesink.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "GstHandles.h"
#include "MediaDebug.h"
#include "ServerSink.h"

namespace zorvel {
namespace {

GMutex* PrerollMutex(GstAudioBaseSink* sink) {
    return &As<GstBaseSink>(sink)->preroll_lock;
}

// The steps of GstAudioBaseSink's own change of format, with the same format:
// the ring buffer is released and acquired again (a new server stream), the
// sink's clock goes on from where it stood, and the sink places its next
// sample afresh. Of the rest its change of format resets (private to the
// sink), the time to drain at the end is set anew by the next sample
// rendered, a pending resync is cleared by the first sample in step, and the
// skew and alignment kept for slaving are unused while the sink's clock is
// the pipeline's; a flushing seek after this resets them all itself.
// The caller holds the preroll lock.
bool Renew(GstAudioBaseSink* sink, OldServerTime oldTime) {
    GstAudioRingBuffer* ring = sink->ringbuffer;
    GstClock* clock = sink->provided_clock;
    const gst::Caps caps(gst_caps_ref(ring->spec.caps));
    // Read before the old stream goes, the clock keeps this as its last time,
    // from which it goes on.
    const bool readNow = oldTime == OldServerTime::kTrue;
    const GstClockTime now = readNow ? gst_clock_get_time(clock) : 0;
    const GstClockTime internal = readNow ? gst_clock_get_internal_time(clock) : 0;

    gst_audio_ring_buffer_pause(ring);
    gst_audio_ring_buffer_activate(ring, FALSE);
    gst_audio_ring_buffer_release(ring);
    ring->spec.buffer_time = sink->buffer_time;
    ring->spec.latency_time = sink->latency_time;
    if (!gst_audio_ring_buffer_parse_caps(&ring->spec, caps.get()) ||
        !gst_audio_ring_buffer_acquire(ring, &ring->spec)) {
        GST_CAT_WARNING(zorvel_debug, "the sound server gave no new stream");
        return false;
    }
    gst_audio_clock_reset(As<GstAudioClock>(clock), 0);
    sink->next_sample = static_cast<guint64>(-1);
    gst_audio_ring_buffer_activate(ring, TRUE);
    if (readNow) {
        GstClockTime rateNum = 1;
        GstClockTime rateDenom = 1;
        gst_clock_get_calibration(clock, nullptr, nullptr, &rateNum, &rateDenom);
        gst_clock_set_calibration(clock, internal, now, rateNum, rateDenom);
    }
    GST_CAT_DEBUG(zorvel_debug, "a new server stream; its clock goes on from %" GST_TIME_FORMAT,
                  GST_TIME_ARGS(gst_clock_get_time(clock)));
    return true;
}

// One renewal, made once, by whichever of the caller and the streaming thread
// gets to it first.
class Renewal {
public:
    Renewal(GstAudioBaseSink* sink, OldServerTime oldTime) : sink_(sink), oldTime_(oldTime) {}

    // Makes it, with the preroll lock held, unless the other side has.
    void MakeLocked(const char* where) {
        if (Claim()) {
            GST_CAT_DEBUG(zorvel_debug, "a new server stream, made %s", where);
            Finish(Renew(sink_, oldTime_));
        }
    }
    // Has the caller make it, if the lock is free now.
    void TryNow() {
        if (g_mutex_trylock(PrerollMutex(sink_))) {
            MakeLocked("while the output stood");
            g_mutex_unlock(PrerollMutex(sink_));
        }
    }
    void MakeInTheStreamingThread() {
        g_mutex_lock(PrerollMutex(sink_));
        MakeLocked("by the streaming thread");
        g_mutex_unlock(PrerollMutex(sink_));
    }
    // Waits until it is made, at most `slice`; its outcome once it is.
    std::optional<bool> Outcome(std::chrono::milliseconds slice) {
        std::unique_lock lock(mutex_);
        made_.wait_for(lock, slice, [this] { return outcome_.has_value(); });
        return outcome_;
    }

private:
    bool Claim() {
        const std::lock_guard lock(mutex_);
        const bool first = !claimed_;
        claimed_ = true;
        return first;
    }
    void Finish(bool outcome) {
        {
            const std::lock_guard lock(mutex_);
            outcome_ = outcome;
        }
        made_.notify_all();
    }

    GstAudioBaseSink* sink_;
    OldServerTime oldTime_;
    std::mutex mutex_;
    std::condition_variable made_;
    bool claimed_ = false;
    std::optional<bool> outcome_;
};

// Streaming thread, with the sink pad's stream lock held, before a buffer
// enters the sink.
GstPadProbeReturn RenewBeforeTheBuffer(GstPad*, GstPadProbeInfo*, gpointer renewal) {
    (*static_cast<std::shared_ptr<Renewal>*>(renewal))->MakeInTheStreamingThread();
    return GST_PAD_PROBE_OK;
}

void ForgetRenewal(gpointer renewal) {
    delete static_cast<std::shared_ptr<Renewal>*>(renewal);
}

}  // namespace

// While the output plays, its streaming thread holds the preroll lock all but
// for a moment between two buffers (a lock taken there waited up to 1.3 s in a
// test); so the renewal is left to that thread before its next buffer, and
// made here at once whenever the lock is free (the output stands, or has
// nothing left to render).
bool RenewServerStream(GstElement* output, OldServerTime oldTime) {
    GstAudioBaseSink* sink = ServerSink(output);
    if (sink == nullptr) {
        return false;
    }
    auto renewal = std::make_shared<Renewal>(sink, oldTime);
    gst::Pad pad = gst::Pad::AddRef(As<GstBaseSink>(sink)->sinkpad);
    const gulong probe = gst_pad_add_probe(
        pad.get(),
        static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
        RenewBeforeTheBuffer, new std::shared_ptr<Renewal>(renewal), ForgetRenewal);
    std::optional<bool> outcome;
    do {
        renewal->TryNow();
        outcome = renewal->Outcome(std::chrono::milliseconds(5));
    } while (!outcome);
    gst_pad_remove_probe(pad.get(), probe);
    return *outcome;
}

}  // namespace zorvel
