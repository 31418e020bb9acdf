#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zorvel {

// Where a RIFF WAVE file keeps its sound, read from its chunk headers alone.
struct WavLayout {
    // How the samples are coded (1 PCM, 2 MS ADPCM, 0x11 IMA ADPCM, ...): the
    // fmt chunk's tag, or for WAVE_FORMAT_EXTENSIBLE the tag its sub-format
    // GUID carries, as GStreamer's WAV reader decides the codec from it.
    std::uint16_t format = 0;
    std::uint16_t channels = 0;
    std::uint16_t blockAlign = 0;
    std::uint64_t dataOffset = 0;  // of the data chunk's first byte
    std::uint64_t dataSize = 0;    // as its header states it
    std::uint64_t fileSize = 0;
};

inline constexpr std::uint16_t kWavExtensible = 0xFFFE;

// Nothing when the file is no RIFF WAVE or holds no fmt and data chunk.
std::optional<WavLayout> ReadWavLayout(const std::string& fileName);

}  // namespace zorvel
