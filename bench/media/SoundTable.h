#pragma once

// The sound figures of one file: each line a measure, its limit, the device's
// median and a plain playbin's median (where one was measured), and whether
// the device keeps to the limit.

#include <optional>
#include <string>
#include <vector>

namespace zorvel::bench {

enum class Limit {
    None,      // a reference only
    AtMost30,  // ms
    Within20,  // +-ms
};

// One round's figure: empty when not measured, NaN when the sound never came.
using Figure = std::optional<double>;

class SoundTable {
public:
    // Adds one round's figures to the line, made on first use.
    void Add(const std::string& measure, Limit limit, Figure device, Figure playbin);
    // Prints the table and returns the measures whose limit was not kept.
    std::vector<std::string> Print(const std::string& title) const;

private:
    struct Line {
        std::string measure;
        Limit limit;
        std::vector<double> device;
        std::vector<double> playbin;
    };
    std::vector<Line> lines_;
};

}  // namespace zorvel::bench
