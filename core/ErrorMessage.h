#pragma once

#include <string>

namespace zorvel {

// The error box's text for an error message: a full stop is appended when the
// message is not empty and its last character comes after '.' in code order.
std::string ErrorBoxText(const std::string& message);

}  // namespace zorvel
