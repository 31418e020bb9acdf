#pragma once

#include <gst/gst.h>

namespace zorvel {

// Gives the output a new server stream, as the sink does itself when its
// format changes; what it held is dropped, everything upstream of the sink is
// left as it is. It is made where the sink's own change of format is made:
// with the sink's preroll lock held, outside its rendering. While the output
// stands that lock is free; while it plays, the streaming thread makes the
// renewal itself between two buffers, holding its stream lock as well. The
// sink's clock goes on from where it stood. When the old stream reads a false
// time (IsFalseServerTime, ServerStream.h), that time is not read at all, so
// that the sink's clock, which would keep it for good, never sees it; the
// clock then goes on from the last time it gave. False when the output has no
// server stream to renew, or the server refused a new one (the sink then
// posts the error). Belongs on the pipeline's own thread.
enum class OldServerTime { kTrue, kFalse };
bool RenewServerStream(GstElement* output, OldServerTime oldTime = OldServerTime::kTrue);

}  // namespace zorvel
