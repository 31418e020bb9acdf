#pragma once

#include <algorithm>
#include <chrono>

namespace zorvel {

// The time one device call may take in all, however many steps it runs: each
// step waits at most for what is left of it, and a step that runs out tells
// the whole bound ("did not respond within 5 s").
class CallBound {
public:
    using Clock = std::chrono::steady_clock;

    explicit CallBound(std::chrono::milliseconds whole)
        : whole_(whole), deadline_(Clock::now() + whole) {}

    std::chrono::milliseconds Whole() const { return whole_; }
    Clock::time_point Deadline() const { return deadline_; }
    // What is left; a step is always given a moment.
    std::chrono::milliseconds Left() const {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
        return std::max(left, std::chrono::milliseconds{1});
    }

private:
    std::chrono::milliseconds whole_;
    Clock::time_point deadline_;
};

}  // namespace zorvel
