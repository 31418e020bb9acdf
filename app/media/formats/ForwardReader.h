#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "FileBytes.h"

namespace zorvel {

// Reads a file forwards through a large buffer, so that a walk over many
// frames costs a few big reads. It reads ahead only as far as it is told.
class ForwardReader {
public:
    explicit ForwardReader(const std::string& fileName);

    bool IsOpen() const { return file_.IsOpen(); }
    std::uint64_t Size() const { return file_.Size(); }

    // Reads that refill the buffer fetch bytes up to `end`, no further.
    void ReadAheadTo(std::uint64_t end) { readAhead_ = end; }
    std::uint64_t ReadsAheadTo() const { return readAhead_; }

    // Copies `count` bytes at `offset` into `out`; false past the end of the file.
    bool Read(std::uint64_t offset, std::size_t count, std::uint8_t* out);
    // The `count` bytes at `offset`, in place: valid until the next call.
    // Null past the end of the file. (A walk peeks at every header it meets:
    // bytes already held are handed out inline.)
    const std::uint8_t* Peek(std::uint64_t offset, std::size_t count) {
        return Holds(offset, count) ? buffer_.data() + (offset - start_)
                                    : PeekAfterFill(offset, count);
    }
    // The same when the bytes are held already, without reading; else null.
    const std::uint8_t* Held(std::uint64_t offset, std::size_t count) const {
        return Holds(offset, count) ? buffer_.data() + (offset - start_) : nullptr;
    }

    // The first offset in [from, to) that holds 0xFF, the first byte of every
    // frame; `to` when there is none.
    std::uint64_t NextSync(std::uint64_t from, std::uint64_t to);
    // The first place in [from, to) where a header could start (eleven set
    // bits) with its four bytes before `to`.
    std::optional<std::uint64_t> FrameSync(std::uint64_t from, std::uint64_t to);

private:
    bool Holds(std::uint64_t offset, std::size_t count) const {
        return offset >= start_ && offset + count <= start_ + filled_;
    }
    const std::uint8_t* PeekAfterFill(std::uint64_t offset, std::size_t count);
    void Fill(std::uint64_t offset, std::size_t atLeast);

    FileBytes file_;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t readAhead_ = 0;
    std::uint64_t start_ = 0;
    std::size_t filled_ = 0;
};

}  // namespace zorvel
