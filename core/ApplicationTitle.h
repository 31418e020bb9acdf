#pragma once

#include <string>

namespace zorvel {

// The application's title as derived from the executable's path: the file
// name without its folder, cut at its first '.', every letter after the first
// in lower case; the first keeps its case ("/opt/ZORVEL.BIN" gives "Zorvel").
std::string ApplicationTitle(const std::string& executablePath);

}  // namespace zorvel
