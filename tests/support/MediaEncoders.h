#pragma once

// Turns a tone WAV into each kind of file, with the tool that kind names.

#include <string>

#include "TestMedia.h"

namespace zorvel::testing {

// Writes `out` from `wav` (which holds the recipe's tones at its rate and
// channels). Throws std::runtime_error when a tool fails.
void EncodeMedia(const MediaRecipe& recipe, const std::string& wav, const std::string& out);

}  // namespace zorvel::testing
