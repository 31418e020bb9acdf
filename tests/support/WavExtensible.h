#pragma once

// WAVE_FORMAT_EXTENSIBLE around another tool's samples: sox writes ADPCM
// under its own format tag only, while other recorders put it in the
// extensible form.

#include <string>

namespace zorvel::testing {

// Writes `out`: the WAV `in` with its fmt chunk in the extensible form, the
// format tag moved into the sub-format GUID and the first two extra bytes
// (IMA ADPCM's samples per block) into the field they share with the valid
// bits. Every other chunk is copied as it is. Throws std::runtime_error when
// `in` holds no fmt chunk.
void RewriteAsExtensible(const std::string& in, const std::string& out);

}  // namespace zorvel::testing
