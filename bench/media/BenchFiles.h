#pragma once

// The generated files the benchmark measures, cached between runs.

#include <string>
#include <vector>

#include "TestMedia.h"

namespace zorvel::bench {

struct BenchFile {
    std::string label;
    std::string path;
};

struct FilePair {
    std::string kind;
    BenchFile oneMinute;
    BenchFile threeHours;
};

// One pair for each kind: 1-minute files at 44.1 kHz stereo; 3-hour ones at
// 8 kHz mono to stay small, plus a 3-hour headerless MP3 at 44.1 kHz stereo
// made by joining the 1-minute one 180 times.
std::vector<FilePair> LengthPairs();

// MP3s with no length header, whose length comes from the frame walk: CBR
// and VBR, 1 minute and 3 hours (8 kHz mono, and 44.1 kHz stereo joined); a
// 128 kbit/s one of just under 256 MiB (the most a walk takes whole) and one
// of 320 MiB (sampled); a 2 s one, and the same followed by a gigabyte of
// zeros (a hole, taking no room); and pairs of 64 and 256 MiB: 128 kbit/s
// joined, and 3 s of it followed by free-format headers (FreeFormatHeaderCycle),
// a file made to slow the walk down.
struct HeaderlessFiles {
    std::vector<BenchFile> walked;
    BenchFile wholeWalkLimit;
    BenchFile pastTheLimit;
    BenchFile shortOne;
    BenchFile shortThenZeros;
    struct SameSize {
        BenchFile plain;
        BenchFile strewnWithHeaders;
    };
    std::vector<SameSize> strewnWithHeaders;
};
HeaderlessFiles HeaderlessMp3s();

// 20 s files for the CPU figures.
std::string CpuMp3();
std::string Cpu720pAvi();
// 30 s files of each kind the sound figures judge: MP3, WAV, and an AVI
// with an MPEG-4 picture and MP3 sound.
std::vector<BenchFile> SoundFiles();

}  // namespace zorvel::bench
