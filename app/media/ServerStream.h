#pragma once

#include <optional>

#include <gst/gst.h>

namespace zorvel {

// The sound server's stream behind an audio sink that keeps one (pulsesink).
// libpulse 16 lets such a stream's clock run on while the stream stands
// corked before its clock has started, that is until the server has played
// past its own latency: the clock then counts the time since the stream was
// corked or made. The pipeline reads that clock as it starts to play, takes
// the stand for time played, and the sink writes its first sample that far
// into the server's stream: the server plays silence up to it, and the clock
// and the position stand still meanwhile. A stream made afresh counts from
// naught again. PulseAudio 17 mends it (commit 8fe50bbc, "time-smoother-2:
// Fix stream time when stream starts paused"); with it the clock stands still
// while it stands, nothing is ever made afresh, and this can go once the
// oldest libpulse supported is 17.
//
// Every function belongs on the pipeline's own thread; an output that is no
// such sink (a test's capture) has no server clock and is never touched.
// A new server stream: StreamRenewal.h.

// Sets `pipeline` playing with the base time it had, instead of one read from
// its clock: right when the clock is the output's server clock and the server
// still holds sound from before the stand (a right server clock stood still
// meanwhile, so GStreamer would compute the same base time).
GstStateChangeReturn PlayOnTheClockAsItStood(GstElement* pipeline);

// The server clock's own reading, or nothing for an output without one.
std::optional<GstClockTime> ServerClockTime(GstElement* output);

// Waits until the sound server answers a request about the output's stream,
// for as long as it does not (it returns at once for an output with no
// server stream, or once the connection breaks). Asked before the output plays:
// libpulse lets an uncorked stream's clock run on by its own reckoning while
// the server does not answer, and the sink places its sound by that clock,
// so a server that stalled while the device stood would, once it answered,
// play from as far ahead as it stalled.
void AwaitServerAnswer(GstElement* output);

// libpulse 16 can read its stream's time as centuries, and keeps reading it
// so, for its clock never goes back: its time smoother subtracts unsigned
// times when it is asked for the time before the moment it resumes from,
// which it sets ahead by the sink's latency (pa_smoother_2_get, while it
// starts). The sink's clock latches that time too; the position then stands
// still for good and the sound after the next seek or PLAY is placed that far
// ahead. Through pipewire-pulse 0.3.65 it is met in some seeks when the time is
// read within a few ms of the stream playing again. PulseAudio 17.0 mends it
// (commit c3eae5d0, "time-smoother-2: Fix time calculation by comparing
// timestamps", merge request 764): with it no such time is read, and this and
// the device's mend can go once the oldest libpulse supported is 17.
// A server clock counts the sound played, so a reading beyond the time since
// its stream was made is that time.
bool IsFalseServerTime(GstClockTime reading, GstClockTime streamAge);

}  // namespace zorvel
