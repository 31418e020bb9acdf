#include "WavLayout.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace zorvel {
namespace {

// A walk over chunk headers stops after this many: a real file has a few.
constexpr int kMostChunks = 64;

class File {
public:
    explicit File(const std::string& fileName)
        : fd_(open(fileName.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~File() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    std::uint64_t Size() const {
        struct stat info {};
        return fd_ >= 0 && fstat(fd_, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    }
    bool Read(std::uint64_t offset, void* out, std::size_t count) const {
        return fd_ >= 0 &&
               pread(fd_, out, count, static_cast<off_t>(offset)) == static_cast<ssize_t>(count);
    }

private:
    int fd_;
};

std::uint32_t Le32(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8U |
           std::uint32_t{bytes[2]} << 16U | std::uint32_t{bytes[3]} << 24U;
}

std::uint16_t Le16(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8U);
}

void ReadFormat(const File& file, std::uint64_t at, WavLayout& layout) {
    std::array<std::uint8_t, 16> fmt{};
    if (file.Read(at, fmt.data(), fmt.size())) {
        layout.format = Le16(&fmt[0]);
        layout.channels = Le16(&fmt[2]);
        layout.sampleRate = Le32(&fmt[4]);
        layout.blockAlign = Le16(&fmt[12]);
    }
}

}  // namespace

std::optional<WavLayout> ReadWavLayout(const std::string& fileName) {
    const File file(fileName);
    std::array<std::uint8_t, 12> riff{};
    if (!file.Read(0, riff.data(), riff.size()) ||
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
        if (!file.Read(at, header.data(), 8)) {
            break;
        }
        const std::uint64_t size = Le32(&header[4]);
        const std::uint64_t body = at + 8;
        if (std::memcmp(header.data(), "fmt ", 4) == 0) {
            ReadFormat(file, body, layout);
            haveFormat = true;
        } else if (std::memcmp(header.data(), "fact", 4) == 0 && size >= 4 &&
                   file.Read(body, &header[8], 4)) {
            layout.factSamples = Le32(&header[8]);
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
