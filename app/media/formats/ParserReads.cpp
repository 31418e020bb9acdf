#include "ParserReads.h"

#include <algorithm>

namespace zorvel {

void ParserReads::StartScan(std::uint64_t offset) {
    const bool inCache = cached_ && offset >= cacheStart_ && offset < cacheEnd_;
    const std::uint64_t left = inCache ? cacheEnd_ - offset : 0;
    wanted_ = left >= kLowWater ? left : kCacheBytes;
}

ParserReads::Buffer ParserReads::Pull(std::uint64_t offset, std::uint64_t least) {
    const std::uint64_t size = std::max(least, wanted_);
    if (cached_ && cacheStart_ <= offset && offset + size <= cacheEnd_) {
        return {offset + size, false};
    }
    cached_ = true;
    cacheStart_ = offset;
    cacheEnd_ = std::max(offset, std::min(end_, offset + std::max(kCacheBytes, size)));
    if (cacheEnd_ - offset < size) {
        cached_ = false;  // a short cache is handed on whole
        return {cacheEnd_, true};
    }
    return {offset + size, false};
}

std::uint64_t ParserReads::ServedUntil(std::uint64_t least) const {
    const std::uint64_t size = std::max(least, wanted_);
    return cached_ && cacheEnd_ >= cacheStart_ + size ? cacheEnd_ - size + 1 : 0;
}

void ParserReads::WantMore() {
    wanted_ += std::min(wanted_, kCacheBytes);
}

}  // namespace zorvel
