#pragma once

// Files put together from parts, for media the generators cannot make: two
// files joined, a file followed by a gigabyte of zeros, junk between frames.

#include <cstdint>
#include <string>

namespace zorvel::testing {

class FileParts {
public:
    // Starts a new file at `path` (any old one is replaced).
    explicit FileParts(std::string path);
    ~FileParts();
    FileParts(const FileParts&) = delete;
    FileParts& operator=(const FileParts&) = delete;

    // The whole of another file, `times` times over.
    FileParts& Copy(const std::string& file, int times = 1);
    // Zero bytes that take no room: the file gets a hole.
    FileParts& Hole(std::uint64_t bytes);
    // Random bytes, the same for the same seed.
    FileParts& Junk(std::uint64_t bytes, unsigned seed);
    // Closes the file and returns its path. Throws std::runtime_error when a
    // part could not be written.
    std::string Finish();

private:
    void Write(const std::string& bytes);

    std::string path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// Bytes this process has read from files so far (any thread), as the kernel
// counts them: how much of a file a walk or an open really read.
std::uint64_t BytesReadByThisProcess();

}  // namespace zorvel::testing
