#include "Mp3Duration.h"

#include <mpg123.h>

#include <memory>
#include <mutex>

namespace zorvel {
namespace {

struct HandleDelete {
    void operator()(mpg123_handle* handle) const {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};
using Mpg123 = std::unique_ptr<mpg123_handle, HandleDelete>;

Mpg123 NewParser() {
    static std::once_flag initialised;
    std::call_once(initialised, [] { mpg123_init(); });
    int error = MPG123_OK;
    Mpg123 handle(mpg123_new(nullptr, &error));
    if (!handle) {
        return handle;
    }
    // Quiet about damaged frames, and no gapless trimming: the length must
    // match what GStreamer's decoder plays, frame by frame.
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_param(handle.get(), MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    return handle;
}

}  // namespace

std::optional<std::int64_t> Mp3DurationFromFrames(const std::string& fileName) {
    Mpg123 parser = NewParser();
    if (!parser || mpg123_open(parser.get(), fileName.c_str()) != MPG123_OK) {
        return std::nullopt;
    }
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    // The scan reads every frame header once; it never decodes.
    if (mpg123_getformat(parser.get(), &rate, &channels, &encoding) != MPG123_OK || rate <= 0 ||
        mpg123_scan(parser.get()) != MPG123_OK) {
        return std::nullopt;
    }
    const off_t samples = mpg123_length(parser.get());
    if (samples <= 0) {
        return std::nullopt;
    }
    const auto count = static_cast<std::int64_t>(samples);
    const auto perSecond = static_cast<std::int64_t>(rate);
    return count / perSecond * 1'000'000'000 + count % perSecond * 1'000'000'000 / perSecond;
}

}  // namespace zorvel
