#pragma once

typedef struct _GstObject GstObject;

namespace zorvel {

// Says at debug level (GST_DEBUG=zorvel:5) that a workaround for a fault of
// GStreamer's or libpulse's acted on a file: one line,
//   workaround: NAME (WHY)
// once per pipeline that `part` belongs to (an element, a pad or the
// pipeline; one not yet in a pipeline counts alone), that is once per file
// opened, however often the workaround acts on it. Any thread.
void NoteWorkaround(GstObject* part, const char* name, const char* why);

}  // namespace zorvel
