#include "FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorvel {

FileBytes::FileBytes(const std::string& fileName)
    : fd_(open(fileName.c_str(), O_RDONLY | O_CLOEXEC)) {
    struct stat status {};
    if (fd_ >= 0 && fstat(fd_, &status) == 0 && status.st_size > 0) {
        size_ = static_cast<std::uint64_t>(status.st_size);
    }
}

FileBytes::~FileBytes() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

std::size_t FileBytes::ReadAt(std::uint64_t offset, void* out, std::size_t count) const {
    auto* into = static_cast<unsigned char*>(out);
    std::size_t done = 0;
    while (fd_ >= 0 && done < count) {
        const ssize_t got =
            pread(fd_, into + done, count - done, static_cast<off_t>(offset + done));
        if (got <= 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

}  // namespace zorvel
