#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zorvel::reliability {

// A good generated file of each kind the player is meant to play.
struct GoodFile {
    std::string kind;  // "wav", "mp3-cbr", ...
    std::filesystem::path path;
};

// What opening a corpus entry may end in.
enum class Expect {
    kError,   // the open must fail with a clear error
    kPlays,   // the file is playable under that name: it must open and play
    kEither,  // damaged media: an error, or an open that plays what is there
};

struct BadInput {
    std::string label;  // a test name: letters, digits and '_'
    std::string name;   // exactly what the user would have typed
    Expect expect = Expect::kError;
    std::filesystem::path workingDirectory;  // for names relative to it
    bool unprivileged = false;               // must be opened by a user other than root
    bool watchNetwork = false;               // the name looks like a network address
};

// Builds every bad input under `folder` (which must exist and be empty) from
// the good files; the result is deterministic.
std::vector<BadInput> BuildBadInputCorpus(const std::filesystem::path& folder,
                                          const std::vector<GoodFile>& good);

// The address the network-looking names point at.
inline constexpr int kUrlPort = 9;

}  // namespace zorvel::reliability
