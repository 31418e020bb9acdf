#include "Mp3Tags.h"

#include <algorithm>
#include <cstring>

namespace zorvel {
namespace {

std::uint64_t AfterId3v2(ForwardReader& reader) {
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

std::uint64_t BeforeEndTags(ForwardReader& reader) {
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

}  // namespace

AudioSpan FindAudioSpan(ForwardReader& reader) {
    return {AfterId3v2(reader), BeforeEndTags(reader)};
}

}  // namespace zorvel
