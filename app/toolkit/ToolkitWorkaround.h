#pragma once

namespace zorvel {

// Says that a workaround for a fault of Qt's or of the desktop's acted: one
// line, "workaround: NAME (WHY)", once per process. The toolkit has no
// GStreamer, so the line goes through Qt's logging, category
// "zorvel.workaround", off unless asked for:
//   QT_LOGGING_RULES=zorvel.workaround.debug=true
void NoteToolkitWorkaround(const char* name, const char* why);

}  // namespace zorvel
