#include "WavLayout.h"

#include <array>
#include <cstring>

#include "FileBytes.h"

namespace zorvel {
namespace {

// A walk over chunk headers stops after this many: a real file has a few.
constexpr int kMostChunks = 64;

// The rest of a sub-format GUID that carries a format tag in its first four
// bytes (KSDATAFORMAT_SUBTYPE_*: xxxxxxxx-0000-0010-8000-00aa00389b71).
constexpr std::array<std::uint8_t, 12> kTagGuidTail = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                                       0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// WAVE_FORMAT_EXTENSIBLE's sub-format, at bytes 24 to 40 of its fmt chunk;
// the extensible tag itself when it names no format tag.
std::uint16_t SubFormat(const std::array<std::uint8_t, 40>& fmt) {
    const std::uint8_t* guid = &fmt[24];
    if (std::memcmp(guid + 4, kTagGuidTail.data(), kTagGuidTail.size()) != 0 ||
        LittleEndian16(guid + 2) != 0) {
        return kWavExtensible;
    }
    return LittleEndian16(guid);
}

void ReadFormat(const FileBytes& file, std::uint64_t at, std::uint64_t size, WavLayout& layout) {
    std::array<std::uint8_t, 40> fmt{};
    if (!file.ReadAllAt(at, fmt.data(), 16)) {
        return;
    }
    layout.format = LittleEndian16(&fmt[0]);
    layout.channels = LittleEndian16(&fmt[2]);
    layout.blockAlign = LittleEndian16(&fmt[12]);
    if (layout.format == kWavExtensible && size >= fmt.size() &&
        file.ReadAllAt(at, fmt.data(), fmt.size())) {
        layout.format = SubFormat(fmt);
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
        std::array<std::uint8_t, 8> header{};
        if (!file.ReadAllAt(at, header.data(), header.size())) {
            break;
        }
        const std::uint64_t size = LittleEndian32(&header[4]);
        const std::uint64_t body = at + 8;
        if (std::memcmp(header.data(), "fmt ", 4) == 0) {
            ReadFormat(file, body, size, layout);
            haveFormat = true;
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
