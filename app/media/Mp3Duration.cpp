#include "Mp3Duration.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "MpegFrameHeader.h"

namespace zorvel {
namespace {

// Reads a file forwards through a large buffer, so that a walk over 3 hours
// of frames costs one pass of big reads.
class ForwardReader {
public:
    explicit ForwardReader(const std::string& fileName)
        : fd_(open(fileName.c_str(), O_RDONLY | O_CLOEXEC)), buffer_(1 << 20) {}
    ~ForwardReader() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    ForwardReader(const ForwardReader&) = delete;
    ForwardReader& operator=(const ForwardReader&) = delete;

    bool IsOpen() const { return fd_ >= 0; }

    // Copies `count` bytes at `offset` (at or after earlier offsets) into
    // `out`; false past the end of the file.
    bool Read(std::uint64_t offset, std::size_t count, std::uint8_t* out) {
        if (offset < start_ || offset + count > start_ + filled_) {
            Fill(offset);
            if (offset + count > start_ + filled_) {
                return false;
            }
        }
        std::memcpy(out, buffer_.data() + (offset - start_), count);
        return true;
    }

private:
    void Fill(std::uint64_t offset) {
        start_ = offset;
        filled_ = 0;
        while (filled_ < buffer_.size()) {
            const ssize_t got = pread(fd_, buffer_.data() + filled_, buffer_.size() - filled_,
                                      static_cast<off_t>(start_ + filled_));
            if (got <= 0) {
                return;
            }
            filled_ += static_cast<std::size_t>(got);
        }
    }

    int fd_;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t start_ = 0;
    std::size_t filled_ = 0;
};

// Where the frames begin: after an ID3v2 tag, if there is one.
std::uint64_t FirstFrameOffset(ForwardReader& reader) {
    std::uint8_t tag[10];
    if (!reader.Read(0, sizeof(tag), tag) || std::memcmp(tag, "ID3", 3) != 0) {
        return 0;
    }
    const std::uint64_t size = (std::uint64_t{tag[6]} & 0x7F) << 21 |
                               (std::uint64_t{tag[7]} & 0x7F) << 14 |
                               (std::uint64_t{tag[8]} & 0x7F) << 7 | (std::uint64_t{tag[9]} & 0x7F);
    const bool footer = (tag[5] & 0x10) != 0;
    return 10 + size + (footer ? 10 : 0);
}

std::optional<MpegFrameHeader> HeaderAt(ForwardReader& reader, std::uint64_t offset) {
    std::uint8_t bytes[4];
    if (!reader.Read(offset, sizeof(bytes), bytes)) {
        return std::nullopt;
    }
    return ParseMpegFrameHeader(bytes);
}

// A header found by searching counts only when the next frame follows it
// (or the file ends): four bytes of garbage often look like a header.
bool Confirmed(ForwardReader& reader, std::uint64_t offset, const MpegFrameHeader& header) {
    std::uint8_t probe;
    const std::uint64_t next = offset + static_cast<std::uint64_t>(header.frameBytes);
    if (!reader.Read(next, 1, &probe)) {
        return true;
    }
    const auto following = HeaderAt(reader, next);
    return following && following->sameStream(header);
}

// The encoder's Xing/Info/VBRI frame is silent bookkeeping, not sound.
bool IsInfoFrame(ForwardReader& reader, std::uint64_t offset, const MpegFrameHeader& header) {
    std::uint8_t frame[64];
    const auto size = static_cast<std::size_t>(std::min(header.frameBytes, 64));
    if (!reader.Read(offset, size, frame)) {
        return false;
    }
    for (std::size_t at = 4; at + 4 <= size; ++at) {
        if (std::memcmp(frame + at, "Xing", 4) == 0 || std::memcmp(frame + at, "Info", 4) == 0 ||
            std::memcmp(frame + at, "VBRI", 4) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<std::int64_t> Mp3DurationFromFrames(const std::string& fileName) {
    ForwardReader reader(fileName);
    if (!reader.IsOpen()) {
        return std::nullopt;
    }
    std::optional<MpegFrameHeader> stream;  // the first frame's kind; later ones must match
    std::int64_t samples = 0;
    bool inStep = false;  // the last frame ended where this offset is
    // Every pass moves forward by at least one byte, so the walk ends at the
    // end of the file whatever the bytes are.
    for (std::uint64_t offset = FirstFrameOffset(reader);;) {
        std::uint8_t probe;
        if (!reader.Read(offset, 1, &probe)) {
            break;
        }
        const auto header = HeaderAt(reader, offset);
        const bool fits = header && (!stream || header->sameStream(*stream));
        if (!fits || (!inStep && !Confirmed(reader, offset, *header))) {
            inStep = false;
            ++offset;
            continue;
        }
        std::uint8_t last;
        if (!reader.Read(offset + static_cast<std::uint64_t>(header->frameBytes) - 1, 1, &last)) {
            break;  // a frame cut short by the end of the file is not heard
        }
        if (!stream) {
            stream = header;
            if (IsInfoFrame(reader, offset, *header)) {
                offset += static_cast<std::uint64_t>(header->frameBytes);
                inStep = true;
                continue;
            }
        }
        samples += header->samples;
        offset += static_cast<std::uint64_t>(header->frameBytes);
        inStep = true;
    }
    if (!stream || samples == 0) {
        return std::nullopt;
    }
    const std::int64_t rate = stream->sampleRate;
    return samples / rate * 1'000'000'000 + samples % rate * 1'000'000'000 / rate;
}

}  // namespace zorvel
