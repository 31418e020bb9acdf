/*
 * Turns GStreamer failures into the device's text: the message overload unpacks an ERROR message,
 * has the GError overload choose its words or the fallback, and logs the details.
 */
#include "ErrorText.h"

#include <gst/gst.h>

#include "GstHandles.h"
#include "MediaDebug.h"

namespace zorvel {

std::string ErrorText(const GError* error) {
    if (error == nullptr || error->message == nullptr || error->message[0] == '\0') {
        return kUnknownError;
    }
    return error->message;
}

std::string ErrorText(GstMessage* errorMessage) {
    GError* failure = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(errorMessage, &failure, &debug);
    // Parsing hands over copies, so these holders free both on return.
    const gst::Error error(failure);
    const gst::String details(debug);
    std::string text = ErrorText(error.get());
    GST_CAT_WARNING_OBJECT(zorvel_debug, GST_MESSAGE_SRC(errorMessage), "error \"%s\": %s",
                           text.c_str(), details ? details.get() : "(no details)");
    return text;
}

}  // namespace zorvel
