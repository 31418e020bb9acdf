#pragma once

#include "BenchFiles.h"

namespace zorvel::bench {

// The frame walk that finds the length of a headerless MP3 inside OPEN: its
// time, the bytes it reads and its length, against a walk over every frame;
// the longest walk OPEN makes (256 MiB) and a sampled one, from the page
// cache and from the disk, against reading the file through; a file strewn
// with free-format headers against a plain one of the same size; and OPEN +
// length of a short MP3 followed by a gigabyte of zeros, against the short
// MP3 alone.
void ReportFrameWalk(const HeaderlessFiles& files);

}  // namespace zorvel::bench
