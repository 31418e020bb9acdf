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
    // FreeFormatHeaderCycle() over and over, `bytes` of it.
    FileParts& FreeFormatHeaders(std::uint64_t bytes);
    // Closes the file and returns its path. Throws std::runtime_error when a
    // part could not be written.
    std::string Finish();

private:
    void Write(const std::string& bytes);

    std::string path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// 433 bytes made to slow an MPEG audio parser down: 108 kinds of free-format
// frame header (second byte FA to FF, E2 to E7 or F2 to F7; third byte 00,
// 01, 04, 05, 08 or 09; fourth 00), one after another, then a 00. A parser
// searching them meets a header every four bytes, none of which the next
// frames confirm, and each sends it looking for the next header of its
// stream, 433 bytes on.
std::string FreeFormatHeaderCycle();

// Bytes this process has read from files so far (any thread), as the kernel
// counts them: how much of a file a walk or an open really read.
std::uint64_t BytesReadByThisProcess();

}  // namespace zorvel::testing
