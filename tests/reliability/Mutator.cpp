#include "Mutator.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace zorvel::reliability {

namespace {

constexpr std::size_t kLandmarkScanLimit = 64 * 1024;
constexpr std::size_t kFieldReach = 48;  // bytes after a landmark that count as its header

std::size_t Below(std::mt19937_64& random, std::size_t bound) {
    if (bound == 0) {
        return 0;
    }
    return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random);
}

std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}

Mutant FlipBits(const Bytes& original, std::mt19937_64& random) {
    Mutant mutant{original, "bit flips at"};
    if (original.empty()) {
        return mutant;
    }
    const std::size_t flips = 1 + Below(random, 8);
    for (std::size_t i = 0; i < flips; ++i) {
        const std::size_t at = Below(random, original.size());
        const auto bit = static_cast<unsigned>(Below(random, 8));
        mutant.bytes[at] = static_cast<unsigned char>(mutant.bytes[at] ^ (1u << bit));
        mutant.description += " " + std::to_string(at) + "." + std::to_string(bit);
    }
    return mutant;
}

Mutant OverwriteRun(const Bytes& original, std::mt19937_64& random) {
    Mutant mutant{original, {}};
    if (original.empty()) {
        mutant.description = "byte run on an empty file";
        return mutant;
    }
    const std::size_t at = Below(random, original.size());
    const std::size_t length = std::min(original.size() - at, 1 + Below(random, 4096));
    static constexpr std::array<int, 3> kValues = {0x00, 0xFF, -1};
    const int choice = kValues[Below(random, kValues.size())];
    const auto value = static_cast<unsigned char>(choice < 0 ? Below(random, 256)
                                                             : static_cast<std::size_t>(choice));
    std::fill_n(mutant.bytes.begin() + static_cast<std::ptrdiff_t>(at), length, value);
    mutant.description =
        "run of " + std::to_string(length) + " x " + Hex(value) + " at " + std::to_string(at);
    return mutant;
}

Mutant Truncate(const Bytes& original, std::mt19937_64& random) {
    // Favour cuts inside the headers, where parsers are most fragile.
    const std::size_t limit =
        Below(random, 2) == 0 ? std::min<std::size_t>(original.size(), 512) : original.size();
    const std::size_t length = Below(random, limit);
    Mutant mutant{Bytes(original.begin(), original.begin() + static_cast<std::ptrdiff_t>(length)),
                  "truncated to " + std::to_string(length)};
    return mutant;
}

Mutant DuplicateChunk(const Bytes& original, std::mt19937_64& random) {
    Mutant mutant{original, {}};
    if (original.empty()) {
        mutant.description = "duplication on an empty file";
        return mutant;
    }
    const std::size_t from = Below(random, original.size());
    const std::size_t length = std::min(original.size() - from, 1 + Below(random, 8192));
    const std::size_t to = Below(random, original.size() + 1);
    const auto first = original.begin() + static_cast<std::ptrdiff_t>(from);
    mutant.bytes.insert(mutant.bytes.begin() + static_cast<std::ptrdiff_t>(to), first,
                        first + static_cast<std::ptrdiff_t>(length));
    mutant.description = "copied " + std::to_string(length) + " bytes from " +
                         std::to_string(from) + " to " + std::to_string(to);
    return mutant;
}

std::uint32_t ExtremeValue(std::mt19937_64& random) {
    static constexpr std::array<std::uint32_t, 9> kValues = {
        0, 1, 0x7F, 0xFF, 0x7FFF, 0xFFFF, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    if (Below(random, 5) == 0) {
        return static_cast<std::uint32_t>(random());
    }
    return kValues[Below(random, kValues.size())];
}

Mutant CorruptHeaderField(const Bytes& original, std::mt19937_64& random) {
    Mutant mutant{original, {}};
    if (original.empty()) {
        mutant.description = "header field on an empty file";
        return mutant;
    }
    const auto landmarks = HeaderLandmarks(original);
    const std::size_t base = landmarks.empty() ? 0 : landmarks[Below(random, landmarks.size())];
    const std::size_t at = std::min(original.size() - 1, base + Below(random, kFieldReach));
    static constexpr std::array<std::size_t, 3> kWidths = {1, 2, 4};
    const std::size_t width =
        std::min(kWidths[Below(random, kWidths.size())], original.size() - at);
    const std::uint32_t value = ExtremeValue(random);
    const bool bigEndian = Below(random, 2) == 0;  // MPEG and ID3 fields are big-endian
    for (std::size_t i = 0; i < width; ++i) {
        const std::size_t shift = 8 * (bigEndian ? width - 1 - i : i);
        mutant.bytes[at + i] = static_cast<unsigned char>((value >> shift) & 0xFFu);
    }
    mutant.description = std::to_string(width) + "-byte field at " + std::to_string(at) +
                         " (landmark " + std::to_string(base) + ") := " + Hex(value) +
                         (bigEndian ? " BE" : " LE");
    return mutant;
}

}  // namespace

std::string_view MutationName(Mutation kind) {
    switch (kind) {
        case Mutation::kBitFlips:
            return "bitflips";
        case Mutation::kByteRun:
            return "byterun";
        case Mutation::kTruncate:
            return "truncate";
        case Mutation::kDuplicateChunk:
            return "duplicate";
        case Mutation::kHeaderField:
            return "header";
    }
    return "?";
}

Mutant Mutate(const Bytes& original, Mutation kind, std::mt19937_64& random) {
    Mutant mutant;
    switch (kind) {
        case Mutation::kBitFlips:
            mutant = FlipBits(original, random);
            break;
        case Mutation::kByteRun:
            mutant = OverwriteRun(original, random);
            break;
        case Mutation::kTruncate:
            mutant = Truncate(original, random);
            break;
        case Mutation::kDuplicateChunk:
            mutant = DuplicateChunk(original, random);
            break;
        case Mutation::kHeaderField:
            mutant = CorruptHeaderField(original, random);
            break;
    }
    mutant.description = std::string(MutationName(kind)) + ": " + mutant.description;
    return mutant;
}

std::vector<std::size_t> HeaderLandmarks(const Bytes& bytes) {
    static constexpr std::array<std::string_view, 16> kTags = {
        "RIFF", "WAVE", "fmt ", "data", "LIST", "avih", "strh", "strf",
        "movi", "idx1", "hdrl", "strl", "ID3",  "Xing", "Info", "LAME"};
    std::vector<std::size_t> found;
    const std::size_t end = std::min(bytes.size(), kLandmarkScanLimit);
    for (std::size_t at = 0; at < end; ++at) {
        const bool frameSync =
            at + 1 < bytes.size() && bytes[at] == 0xFF && (bytes[at + 1] & 0xE0) == 0xE0;
        bool tagged = false;
        for (const auto tag : kTags) {
            if (at + tag.size() <= bytes.size() &&
                std::memcmp(bytes.data() + at, tag.data(), tag.size()) == 0) {
                tagged = true;
                break;
            }
        }
        if (frameSync || tagged) {
            found.push_back(at);
        }
    }
    // MPEG audio has a frame sync every few hundred bytes; keep the first
    // few dozen so that the container's own headers still get picked often.
    if (found.size() > 64) {
        found.resize(64);
    }
    return found;
}

}  // namespace zorvel::reliability
