#include "ErrorMessage.h"

namespace zorvel {

std::string ErrorBoxText(const std::string& message) {
    // Bytes compare unsigned, so a message ending in a non-ASCII letter gets
    // its full stop like any other letter.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
        return message + '.';
    }
    return message;
}

}  // namespace zorvel
