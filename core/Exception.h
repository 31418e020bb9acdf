#pragma once

#include <stdexcept>
#include <string>

namespace zorvel {

// Base of every error the player reports to the user. The dispatcher shows
// its text in the error box; nothing else in the program catches it.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// Raised by the media device; the text is the media layer's own description.
class EMCIDeviceError : public Exception {
public:
    using Exception::Exception;
};

// The media device's text for an operation on a device that is not open.
inline constexpr const char* kNoDeviceOpen = "No MCI device open";

}  // namespace zorvel
