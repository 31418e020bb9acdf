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
// Every function belongs on the pipeline's own thread, with the output
// paused; an output that is no such sink (a test's capture) has no server
// clock and is never touched.

// Sets `pipeline` playing with the base time it had, instead of one read from
// its clock: right when the clock is the output's server clock and the server
// still holds sound from before the stand (a right server clock stood still
// meanwhile, so GStreamer would compute the same base time).
GstStateChangeReturn PlayOnTheClockAsItStood(GstElement* pipeline);

// The server clock's own reading, or nothing for an output without one.
std::optional<GstClockTime> ServerClockTime(GstElement* output);

// Gives the output a new server stream, as the sink does itself when its
// format changes; what it held is dropped, everything upstream of the sink is
// left as it is. False when the output has no server stream to renew, or the
// server refused a new one (the sink then posts the error).
bool RenewServerStream(GstElement* output);

}  // namespace zorvel
