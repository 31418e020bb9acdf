#include "ForwardReader.h"

#include <algorithm>
#include <cstring>

namespace zorvel {

ForwardReader::ForwardReader(const std::string& fileName) : file_(fileName), buffer_(1 << 20) {}

bool ForwardReader::Read(std::uint64_t offset, std::size_t count, std::uint8_t* out) {
    const std::uint8_t* bytes = Peek(offset, count);
    if (bytes == nullptr) {
        return false;
    }
    std::memcpy(out, bytes, count);
    return true;
}

const std::uint8_t* ForwardReader::Peek(std::uint64_t offset, std::size_t count) {
    if (!Holds(offset, count)) {
        Fill(offset, count);
        if (!Holds(offset, count)) {
            return nullptr;
        }
    }
    return buffer_.data() + (offset - start_);
}

std::uint64_t ForwardReader::NextSync(std::uint64_t from, std::uint64_t to) {
    while (from < to) {
        if (!Holds(from, 1)) {
            Fill(from, 1);
            if (!Holds(from, 1)) {
                return to;
            }
        }
        const std::uint8_t* begin = buffer_.data() + (from - start_);
        const auto count = static_cast<std::size_t>(std::min(to, start_ + filled_) - from);
        if (const void* hit = std::memchr(begin, 0xFF, count)) {
            return from + static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(hit) - begin);
        }
        from += count;
    }
    return to;
}

void ForwardReader::Fill(std::uint64_t offset, std::size_t atLeast) {
    // Past the point it was told, it still reads a page at a time.
    constexpr std::uint64_t kLeastRead = 4096;
    // A walk that looked a few frames ahead steps back again: what it just
    // had stays in the buffer.
    constexpr std::uint64_t kStepBack = 16 << 10;
    const bool onwards = offset >= start_ && offset <= start_ + filled_;
    const std::uint64_t kept = onwards ? std::min(offset - start_, kStepBack) : 0;
    const std::uint64_t ahead = readAhead_ > offset ? readAhead_ - offset : kLeastRead;
    const auto wanted = static_cast<std::size_t>(
        std::clamp<std::uint64_t>(kept + ahead, kept + atLeast, buffer_.size()));
    if (kept > 0) {
        std::memmove(buffer_.data(), buffer_.data() + (offset - kept - start_), kept);
    }
    start_ = offset - kept;
    filled_ = kept + file_.ReadAt(offset, buffer_.data() + kept, wanted - kept);
}

}  // namespace zorvel
