/*
 * Turns a file name into the URI GStreamer opens and turns away special files that exist, raising
 * EMCIDeviceError on failure.
 */
#include "MediaUri.h"

#include <gst/gst.h>
#include <sys/stat.h>

#include "ErrorText.h"
#include "Exception.h"
#include "GstHandles.h"

namespace zorvel {

std::string LocalFileUri(const std::string& fileName) {
    GError* failure = nullptr;
    gst::String uri(gst_filename_to_uri(fileName.c_str(), &failure));
    gst::Error error(failure);
    if (!uri) {
        throw EMCIDeviceError(ErrorText(error.get()));
    }
    return uri.get();
}

void RefuseNonRegularFile(const std::string& fileName) {
    struct stat info {};
    // stat follows symbolic links, so a link to a FIFO is refused like the FIFO itself.
    if (stat(fileName.c_str(), &info) != 0) {
        return;
    }
    if (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) {
        return;
    }
    throw EMCIDeviceError("\"" + fileName + "\" is not a regular file.");
}

}  // namespace zorvel
