#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zorvel {

// Where a RIFF WAVE file keeps its sound, read from its chunk headers alone.
struct WavLayout {
    std::uint16_t format =
        0;  // the fmt chunk's format tag (1 PCM, 2 MS ADPCM, 0x11 IMA ADPCM, ...)
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t blockAlign = 0;
    std::optional<std::uint32_t> factSamples;  // the fact chunk's count, if there is one
    std::uint64_t dataOffset = 0;              // of the data chunk's first byte
    std::uint64_t dataSize = 0;                // as its header states it
    std::uint64_t fileSize = 0;
};

// Nothing when the file is no RIFF WAVE or holds no fmt and data chunk.
std::optional<WavLayout> ReadWavLayout(const std::string& fileName);

}  // namespace zorvel
