#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "BadInputCorpus.h"

namespace zorvel::reliability {

// One small good file of every kind the player plays (WAV, the MP3 kinds,
// AVI with MJPEG and with MPEG-4 video), made into `folder`.
std::vector<GoodFile> GenerateGoodFiles(const std::filesystem::path& folder, int seconds = 2);

// A 2 s MP3 with no length header, and the same followed by a gigabyte of
// zeros (a hole, taking no room): a file whose length only a walk over its
// frames tells.
struct SoundThenZeros {
    std::filesystem::path sound;
    std::filesystem::path withZeros;
};
SoundThenZeros MakeSoundThenZeros(const std::filesystem::path& folder);

// 3 s of CBR MP3 with no length header, then free-format frame headers made
// to slow a parser (FreeFormatHeaderCycle) up to `bytes` in all.
std::filesystem::path MakeSoundThenFreeFormatHeaders(const std::filesystem::path& folder,
                                                     std::uint64_t bytes);
inline constexpr int kSoundBeforeHeadersMs = 3000;

// Two MP3s joined: 2 s with the encoder's Info frame, whose header states
// 2 s for the whole file, then 6 s with no header. The second part's tones
// start again from 300 Hz: second s of it sounds at ToneAt(s).
std::filesystem::path MakeJoinedMp3(const std::filesystem::path& folder);
inline constexpr int kJoinedFirstPartMs = 2000;

}  // namespace zorvel::reliability
