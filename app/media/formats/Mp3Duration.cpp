#include "Mp3Duration.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "FileBytes.h"
#include "MpegFrameHeader.h"

namespace zorvel {
namespace {

// A file too big for the budget is read in windows of this size, spread
// evenly from its first frame to its last.
constexpr std::uint64_t kWindowBytes = 256 << 10;
// The longest MPEG audio frame (layer II, 160 kbit/s at 8 kHz, padded): a
// frame that starts in a window may end this far past it.
constexpr std::uint64_t kLongestFrame = 2881;

// Reads a file forwards through a large buffer, so that a walk over many
// frames costs a few big reads. It reads ahead only as far as it is told.
class ForwardReader {
public:
    explicit ForwardReader(const std::string& fileName) : file_(fileName), buffer_(1 << 20) {}

    bool IsOpen() const { return file_.IsOpen(); }
    std::uint64_t Size() const { return file_.Size(); }

    // Reads that refill the buffer fetch bytes up to `end`, no further.
    void ReadAheadTo(std::uint64_t end) { readAhead_ = end; }

    // Copies `count` bytes at `offset` into `out`; false past the end of the file.
    bool Read(std::uint64_t offset, std::size_t count, std::uint8_t* out) {
        if (!Holds(offset, count)) {
            Fill(offset, count);
            if (!Holds(offset, count)) {
                return false;
            }
        }
        std::memcpy(out, buffer_.data() + (offset - start_), count);
        return true;
    }

    // The first offset in [from, to) that holds 0xFF, the first byte of every
    // frame; `to` when there is none.
    std::uint64_t NextSync(std::uint64_t from, std::uint64_t to) {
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
                return from +
                       static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(hit) - begin);
            }
            from += count;
        }
        return to;
    }

private:
    bool Holds(std::uint64_t offset, std::size_t count) const {
        return offset >= start_ && offset + count <= start_ + filled_;
    }

    void Fill(std::uint64_t offset, std::size_t atLeast) {
        start_ = offset;
        std::size_t wanted = atLeast;
        if (readAhead_ > offset) {
            wanted = static_cast<std::size_t>(
                std::clamp<std::uint64_t>(readAhead_ - offset, atLeast, buffer_.size()));
        }
        filled_ = file_.ReadAt(start_, buffer_.data(), wanted);
    }

    FileBytes file_;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t readAhead_ = 0;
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

// Where the frames end: before an ID3v1 tag and an APEv2 tag at the end of
// the file, so that the last window of a sampled walk holds sound.
std::uint64_t AudioEnd(ForwardReader& reader) {
    std::uint64_t end = reader.Size();
    std::uint8_t id3v1[3];
    if (end >= 128 && reader.Read(end - 128, sizeof(id3v1), id3v1) &&
        std::memcmp(id3v1, "TAG", 3) == 0) {
        end -= 128;
    }
    std::uint8_t ape[32];
    if (end >= sizeof(ape) && reader.Read(end - sizeof(ape), sizeof(ape), ape) &&
        std::memcmp(ape, "APETAGEX", 8) == 0) {
        // The size counts the items and this footer; a header may come before them.
        const bool hasHeader = (ape[23] & 0x80) != 0;
        const std::uint64_t tag = LittleEndian32(ape + 12) + (hasHeader ? sizeof(ape) : 0);
        end -= std::min(tag, end);
    }
    return end;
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

// The frames a walk found in one stretch [from, to) of the file.
struct FoundFrames {
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    std::int64_t samples = 0;
    std::uint64_t bytes = 0;
    std::uint64_t first = 0;  // where the first frame starts
    std::uint64_t end = 0;    // where the last one ends

    void Add(std::uint64_t offset, const MpegFrameHeader& header) {
        if (bytes == 0) {
            first = offset;
        }
        samples += header.samples;
        bytes += static_cast<std::uint64_t>(header.frameBytes);
        end = offset + static_cast<std::uint64_t>(header.frameBytes);
    }
};

// Walks frames from header to header, searching for the next frame after
// anything else. The first frame decides the stream; later ones must match.
class FrameWalk {
public:
    explicit FrameWalk(ForwardReader& reader) : reader_(reader) {}

    // The frames that start in [from, to); `inStep` when one starts at `from`.
    FoundFrames Walk(std::uint64_t from, std::uint64_t to, bool inStep) {
        reader_.ReadAheadTo(to + kLongestFrame + 4);
        FoundFrames found;
        found.from = from;
        found.to = to;
        for (std::uint64_t offset = from; offset < to;) {
            if (!inStep) {
                offset = reader_.NextSync(offset, to);
                if (offset >= to) {
                    break;
                }
            }
            const auto header = HeaderAt(reader_, offset);
            const bool fits = header && (!stream_ || header->sameStream(*stream_));
            if (!fits || (!inStep && !Confirmed(reader_, offset, *header))) {
                inStep = false;
                ++offset;
                continue;
            }
            const std::uint64_t next = offset + static_cast<std::uint64_t>(header->frameBytes);
            std::uint8_t last;
            if (!reader_.Read(next - 1, 1, &last)) {
                break;  // a frame cut short by the end of the file is not heard
            }
            if (!stream_) {
                stream_ = header;
                if (IsInfoFrame(reader_, offset, *header)) {
                    offset = next;
                    inStep = true;
                    continue;
                }
            }
            found.Add(offset, *header);
            offset = next;
            inStep = true;
        }
        return found;
    }

    const std::optional<MpegFrameHeader>& Stream() const { return stream_; }

private:
    ForwardReader& reader_;
    std::optional<MpegFrameHeader> stream_;
};

// A window lies in the sound when frames fill at least half of it (a few
// damaged frames don't matter; a tag, junk or a run of zeros does).
bool InSound(const FoundFrames& window) {
    return window.bytes >= kWindowBytes / 2;
}

// The samples between two windows, estimated from the bytes between them at
// the bytes per sample of the windows in the sound. When only one of them is,
// the sound ends (or begins) somewhere between: half the stretch counts.
double SamplesBetween(const FoundFrames& before, const FoundFrames& after) {
    const bool beforeSounds = InSound(before);
    const bool afterSounds = InSound(after);
    if (!beforeSounds && !afterSounds) {
        return 0.0;
    }
    const std::uint64_t gapStart = beforeSounds ? before.end : before.to;
    const std::uint64_t gapEnd = afterSounds ? after.first : after.from;
    if (gapEnd <= gapStart) {
        return 0.0;
    }
    const auto samples = static_cast<double>((beforeSounds ? before.samples : 0) +
                                             (afterSounds ? after.samples : 0));
    const auto bytes =
        static_cast<double>((beforeSounds ? before.bytes : 0) + (afterSounds ? after.bytes : 0));
    const double share = beforeSounds && afterSounds ? 1.0 : 0.5;
    return static_cast<double>(gapEnd - gapStart) * samples / bytes * share;
}

// Windows spread from `start` to `end` (the last one ends there), walked
// exactly; what lies between two windows in the sound is estimated.
double SampledSamples(FrameWalk& walk, std::uint64_t start, std::uint64_t end,
                      std::uint64_t readBudget) {
    const std::uint64_t windows = std::max<std::uint64_t>(2, readBudget / kWindowBytes);
    const std::uint64_t spacing = (end - start - kWindowBytes) / (windows - 1);
    double samples = 0.0;
    FoundFrames before;
    for (std::uint64_t i = 0; i < windows; ++i) {
        const std::uint64_t from = i + 1 == windows ? end - kWindowBytes : start + i * spacing;
        // A frame of the window before may reach into this one: go on from it.
        const bool joins = before.bytes > 0 && before.end >= from;
        const FoundFrames window = walk.Walk(joins ? before.end : from, from + kWindowBytes, joins);
        samples += static_cast<double>(window.samples);
        if (i > 0) {
            samples += SamplesBetween(before, window);
        }
        before = window;
    }
    return samples;
}

}  // namespace

std::optional<std::int64_t> Mp3DurationFromFrames(const std::string& fileName,
                                                  std::uint64_t readBudget) {
    ForwardReader reader(fileName);
    if (!reader.IsOpen()) {
        return std::nullopt;
    }
    const std::uint64_t start = FirstFrameOffset(reader);
    const std::uint64_t end = AudioEnd(reader);
    if (start >= end) {
        return std::nullopt;
    }
    FrameWalk walk(reader);
    const bool fits = end - start <= std::max(readBudget, 2 * kWindowBytes);
    const double counted = fits ? static_cast<double>(walk.Walk(start, end, false).samples)
                                : SampledSamples(walk, start, end, readBudget);
    const auto samples = static_cast<std::int64_t>(std::llround(counted));
    if (!walk.Stream() || samples == 0) {
        return std::nullopt;
    }
    const std::int64_t rate = walk.Stream()->sampleRate;
    return samples / rate * 1'000'000'000 + samples % rate * 1'000'000'000 / rate;
}

}  // namespace zorvel
