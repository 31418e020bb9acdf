#pragma once

#include <string>

typedef struct _GError GError;
typedef struct _GstMessage GstMessage;

namespace zorvel {

// The device's text for a failure GStreamer gives no words for.
inline constexpr const char* kUnknownError = "Unknown error code";

// A GError's message, or kUnknownError when it has none.
std::string ErrorText(const GError* error);

// The text of an ERROR message, which it hands to the debug log together with
// the element that posted it and GStreamer's debug string.
std::string ErrorText(GstMessage* errorMessage);

}  // namespace zorvel
