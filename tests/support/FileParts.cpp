#include "FileParts.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace zorvel::testing {

FileParts::FileParts(std::string path)
    : path_(std::move(path)),
      fd_(open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {
    if (fd_ < 0) {
        throw std::runtime_error("cannot write " + path_);
    }
}

FileParts::~FileParts() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

FileParts& FileParts::Copy(const std::string& file, int times) {
    std::string bytes(std::filesystem::file_size(file), '\0');
    std::ifstream(file, std::ios::binary)
        .read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    for (int i = 0; i < times; ++i) {
        Write(bytes);
    }
    return *this;
}

FileParts& FileParts::Hole(std::uint64_t bytes) {
    size_ += bytes;
    if (ftruncate(fd_, static_cast<off_t>(size_)) != 0) {
        throw std::runtime_error("cannot grow " + path_);
    }
    return *this;
}

FileParts& FileParts::Junk(std::uint64_t bytes, unsigned seed) {
    std::mt19937 random(seed);
    std::string junk(static_cast<std::size_t>(bytes), '\0');
    for (std::size_t at = 0; at < junk.size(); at += 4) {
        const auto word = static_cast<std::uint32_t>(random());
        for (std::size_t i = 0; i < 4 && at + i < junk.size(); ++i) {
            junk[at + i] = static_cast<char>(word >> (8 * i));
        }
    }
    Write(junk);
    return *this;
}

FileParts& FileParts::FreeFormatHeaders(std::uint64_t bytes) {
    // Written a whole number of cycles at a time, about a megabyte each.
    const std::string cycle = FreeFormatHeaderCycle();
    std::string run;
    while (run.size() < (std::size_t{1} << 20)) {
        run += cycle;
    }
    for (std::uint64_t left = bytes; left > 0;) {
        const std::uint64_t part = std::min<std::uint64_t>(left, run.size());
        Write(run.substr(0, static_cast<std::size_t>(part)));
        left -= part;
    }
    return *this;
}

std::string FileParts::Finish() {
    if (fd_ >= 0 && close(fd_) != 0) {
        fd_ = -1;
        throw std::runtime_error("cannot write " + path_);
    }
    fd_ = -1;
    return path_;
}

void FileParts::Write(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(size_ + done));
        if (n <= 0) {
            throw std::runtime_error("cannot write " + path_);
        }
        done += static_cast<std::size_t>(n);
    }
    size_ += bytes.size();
}

std::string FreeFormatHeaderCycle() {
    std::string cycle;
    for (const int first : {0xFA, 0xE2, 0xF2}) {
        for (int second = first; second < first + 6; ++second) {
            for (const int third : {0x00, 0x01, 0x04, 0x05, 0x08, 0x09}) {
                cycle += {'\xFF', static_cast<char>(second), static_cast<char>(third), '\0'};
            }
        }
    }
    return cycle + '\0';
}

std::uint64_t BytesReadByThisProcess() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") {
            return value;
        }
    }
    throw std::runtime_error("/proc/self/io holds no rchar");
}

}  // namespace zorvel::testing
