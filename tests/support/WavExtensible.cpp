/*
 * Rebuilds a WAV file in memory with its format chunk converted. RewriteAsExtensible loads the
 * whole input, walks its chunks in order, passes a long enough "fmt " body through
 * ExtensibleFormat, and has Chunk wrap each body again. The output is opened only after the walk
 * has found a format chunk, so a failed search leaves it untouched.
 */
#include "WavExtensible.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace zorvel::testing {
namespace {

constexpr std::size_t kBaseFormat = 16;  // tag to bits per sample

std::string LittleEndian(std::uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return out;
}

std::uint32_t ReadLittleEndian(const std::string& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = value << 8U | static_cast<std::uint8_t>(bytes.at(at + static_cast<std::size_t>(i)));
    }
    return value;
}

// The size field holds the unpadded length: a 3-byte body records 3 but takes 12 bytes with header
// and pad.
std::string Chunk(const std::string& id, const std::string& body) {
    std::string chunk = id + LittleEndian(static_cast<std::uint32_t>(body.size()), 4) + body;
    return body.size() % 2 == 0 ? chunk : chunk + '\0';
}

std::string ExtensibleFormat(const std::string& fmt) {
    const std::uint32_t tag = ReadLittleEndian(fmt, 0, 2);
    // Bytes 16 and 17 hold the extra-data length, so the first extra field starts at 18. A shorter
    // fmt supplies its bits per sample from 14 instead.
    const std::string extra =
        fmt.size() >= kBaseFormat + 4 ? fmt.substr(kBaseFormat + 2, 2) : fmt.substr(14, 2);
    // KSDATAFORMAT_SUBTYPE_*: the tag, then -0000-0010-8000-00aa00389b71.
    const std::string guid =
        LittleEndian(tag, 4) + std::string("\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 12);
    // The 22 counts what follows it: 2 bytes of extra, 4 of zero channel mask and 16 of GUID.
    return LittleEndian(0xFFFE, 2) + fmt.substr(2, kBaseFormat - 2) + LittleEndian(22, 2) + extra +
           LittleEndian(0, 4) + guid;
}

}  // namespace

void RewriteAsExtensible(const std::string& in, const std::string& out) {
    std::string bytes(std::filesystem::file_size(in), '\0');
    std::ifstream(in, std::ios::binary)
        .read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::string chunks;
    bool rewritten = false;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const std::size_t size = ReadLittleEndian(bytes, at + 4, 4);
        // substr stops at the end of the file, so a chunk cut short is written with its actual
        // length.
        std::string body = bytes.substr(at + 8, size);
        if (id == "fmt " && body.size() >= kBaseFormat) {
            body = ExtensibleFormat(body);
            rewritten = true;
        }
        chunks += Chunk(id, body);
        at += 8 + size + size % 2;
    }
    if (!rewritten) {
        throw std::runtime_error("no fmt chunk in " + in);
    }
    // The 4 accounts for "WAVE", which the RIFF size includes.
    std::ofstream(out, std::ios::binary)
        << "RIFF" << LittleEndian(static_cast<std::uint32_t>(4 + chunks.size()), 4) << "WAVE"
        << chunks;
}

}  // namespace zorvel::testing
