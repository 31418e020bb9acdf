#pragma once

#include <optional>
#include <string>

namespace zorvel {

// Whether `arg` is Qt's option `name` ("-platform"), written with one '-'
// or two, as Qt takes either.
bool IsQtOption(const char* arg, const char* name);

// The value after the last such option, as Qt reads its arguments in order
// (one with nothing after it is passed over); nothing when there is none.
std::optional<std::string> LastQtOption(int argc, char** argv, const char* name);

}  // namespace zorvel
