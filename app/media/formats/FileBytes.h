#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zorvel {

// A file opened for reading at given offsets, closed with the object. The
// media headers we read ourselves (a WAV's chunks, an MP3's tags and
// frames) read through it.
class FileBytes {
public:
    explicit FileBytes(const std::string& fileName);
    ~FileBytes();
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    // 0 when the file could not be opened or is empty.
    std::uint64_t Size() const { return size_; }
    // Reads up to `count` bytes at `offset`; how many were read (fewer at the
    // end of the file or on an error).
    std::size_t ReadAt(std::uint64_t offset, void* out, std::size_t count) const;
    // Whether all `count` bytes at `offset` were read.
    bool ReadAllAt(std::uint64_t offset, void* out, std::size_t count) const {
        return ReadAt(offset, out, count) == count;
    }

private:
    int fd_;
    std::uint64_t size_ = 0;
};

inline std::uint16_t LittleEndian16(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8U);
}

inline std::uint32_t LittleEndian32(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8U |
           std::uint32_t{bytes[2]} << 16U | std::uint32_t{bytes[3]} << 24U;
}

}  // namespace zorvel
