#pragma once

#include <filesystem>
#include <vector>

#include "BadInputCorpus.h"

namespace zorvel::reliability {

// One small good file of every kind the player plays (WAV, the MP3 kinds,
// AVI with MJPEG and with MPEG-4 video), made into `folder`.
std::vector<GoodFile> GenerateGoodFiles(const std::filesystem::path& folder, int seconds = 2);

}  // namespace zorvel::reliability
