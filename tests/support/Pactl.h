#pragma once

// PulseAudio's command-line client against one server, for the private
// servers' own set-up and checks.

#include <optional>
#include <string>
#include <vector>

namespace zorvel::testing {

// What `pactl --server=ADDRESS ARGUMENTS...` prints; nothing when it fails.
std::optional<std::string> Pactl(const std::string& address,
                                 const std::vector<std::string>& arguments);

}  // namespace zorvel::testing
