#pragma once

#include <string>

namespace zorvel {

// The name is always a local file name: "#", "%", "?" and spaces are kept as
// characters, and a typed "http://..." names a file, never the network.
std::string LocalFileUri(const std::string& fileName);

// Raises EMCIDeviceError for a FIFO, device or socket: opening one would block
// inside GStreamer. Missing files and folders are left to GStreamer's own texts.
void RefuseNonRegularFile(const std::string& fileName);

}  // namespace zorvel
