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

const std::uint8_t* ForwardReader::PeekAfterFill(std::uint64_t offset, std::size_t count) {
    Fill(offset, count);
    return Holds(offset, count) ? buffer_.data() + (offset - start_) : nullptr;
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

std::optional<std::uint64_t> ForwardReader::FrameSync(std::uint64_t from, std::uint64_t to) {
    if (to < from + 4) {
        return std::nullopt;
    }
    const std::uint64_t last = to - 3;
    for (std::uint64_t at = NextSync(from, last); at < last; at = NextSync(at + 1, last)) {
        const std::uint8_t* second = Peek(at + 1, 1);
        if (second != nullptr && (*second & 0xE0) == 0xE0) {
            return at;
        }
    }
    return std::nullopt;
}

void ForwardReader::Fill(std::uint64_t offset, std::size_t atLeast) {
    // Past the point it was told, it still reads a page at a time.
    constexpr std::uint64_t kLeastRead = 4096;
    // A walk that looked a few frames ahead steps back again: what it just
    // had stays in the buffer, and what it holds from `offset` on is not
    // read again.
    constexpr std::uint64_t kStepBack = 16 << 10;
    const bool onwards = offset >= start_ && offset <= start_ + filled_;
    const std::uint64_t kept = onwards ? std::min(offset - start_, kStepBack) : 0;
    const std::uint64_t ahead = readAhead_ > offset ? readAhead_ - offset : kLeastRead;
    const auto wanted = static_cast<std::size_t>(
        std::clamp<std::uint64_t>(kept + ahead, kept + atLeast, buffer_.size()));
    const std::uint64_t held =
        onwards ? std::min<std::uint64_t>(start_ + filled_ - offset, wanted - kept) : 0;
    if (kept + held > 0) {
        std::memmove(buffer_.data(), buffer_.data() + (offset - kept - start_), kept + held);
    }
    start_ = offset - kept;
    filled_ = kept + held +
              file_.ReadAt(offset + held, buffer_.data() + kept + held, wanted - kept - held);
}

}  // namespace zorvel
