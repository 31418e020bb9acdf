#pragma once

#include <string>
#include <vector>

namespace zorvel::testing {

// This process's environment ("NAME=value" each) for a child, with the given
// variables in place of any of the same name.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& overrides);

}  // namespace zorvel::testing
