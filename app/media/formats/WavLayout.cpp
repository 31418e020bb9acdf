#include "WavLayout.h"

#include <array>
#include <cstring>

#include "FileBytes.h"

namespace zorvel {
namespace {

// A walk over chunk headers stops after this many: a real file has a few.
constexpr int kMostChunks = 64;

void ReadFormat(const FileBytes& file, std::uint64_t at, WavLayout& layout) {
    std::array<std::uint8_t, 16> fmt{};
    if (file.ReadAllAt(at, fmt.data(), fmt.size())) {
        layout.format = LittleEndian16(&fmt[0]);
        layout.channels = LittleEndian16(&fmt[2]);
        layout.sampleRate = LittleEndian32(&fmt[4]);
        layout.blockAlign = LittleEndian16(&fmt[12]);
    }
}

}  // namespace

std::optional<WavLayout> ReadWavLayout(const std::string& fileName) {
    const FileBytes file(fileName);
    std::array<std::uint8_t, 12> riff{};
    if (!file.ReadAllAt(0, riff.data(), riff.size()) ||
        (std::memcmp(riff.data(), "RIFF", 4) != 0 && std::memcmp(riff.data(), "RF64", 4) != 0) ||
        std::memcmp(&riff[8], "WAVE", 4) != 0) {
        return std::nullopt;
    }
    WavLayout layout;
    layout.fileSize = file.Size();
    bool haveFormat = false;
    std::uint64_t at = riff.size();
    for (int chunk = 0; chunk < kMostChunks; ++chunk) {
        std::array<std::uint8_t, 12> header{};
        if (!file.ReadAllAt(at, header.data(), 8)) {
            break;
        }
        const std::uint64_t size = LittleEndian32(&header[4]);
        const std::uint64_t body = at + 8;
        if (std::memcmp(header.data(), "fmt ", 4) == 0) {
            ReadFormat(file, body, layout);
            haveFormat = true;
        } else if (std::memcmp(header.data(), "fact", 4) == 0 && size >= 4 &&
                   file.ReadAllAt(body, &header[8], 4)) {
            layout.factSamples = LittleEndian32(&header[8]);
        } else if (std::memcmp(header.data(), "data", 4) == 0) {
            layout.dataOffset = body;
            layout.dataSize = size;
            return haveFormat ? std::optional(layout) : std::nullopt;
        }
        at = body + size + (size & 1U);  // chunks are padded to even sizes
    }
    return std::nullopt;
}

}  // namespace zorvel
