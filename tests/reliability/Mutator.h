#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace zorvel::reliability {

using Bytes = std::vector<unsigned char>;

enum class Mutation {
    kBitFlips,        // a few single bits anywhere
    kByteRun,         // a run of bytes set to one value (0x00, 0xFF or random)
    kTruncate,        // cut short at a random length
    kDuplicateChunk,  // a chunk copied and inserted elsewhere
    kHeaderField,     // a 1-, 2- or 4-byte field next to a container or frame
                      // landmark set to an extreme value
};

inline constexpr Mutation kAllMutations[] = {Mutation::kBitFlips, Mutation::kByteRun,
                                             Mutation::kTruncate, Mutation::kDuplicateChunk,
                                             Mutation::kHeaderField};

std::string_view MutationName(Mutation kind);

struct Mutant {
    Bytes bytes;
    std::string description;  // what was done, to reproduce by hand
};

// A mutated copy of `original`; the same generator state gives the same copy.
Mutant Mutate(const Bytes& original, Mutation kind, std::mt19937_64& random);

// Offsets of the places where a container or frame header starts (RIFF
// chunks, AVI lists, ID3, Xing/Info, MPEG frame sync), within the first 64 KiB.
std::vector<std::size_t> HeaderLandmarks(const Bytes& bytes);

}  // namespace zorvel::reliability
