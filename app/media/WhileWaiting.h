#pragma once

#include <chrono>
#include <functional>

namespace zorvel {

// What the UI thread does while a call into the media layer takes long: the
// window keeps painting and its timers keep ticking. Empty: nothing.
using WhileWaiting = std::function<void()>;

// Waits by `waitAtMost(slice)` (true once the wait is over) for at most
// `limit`. A call that has taken longer than any healthy one has the UI
// thread serve `whileWaiting` between slices. False when the time is up.
template <typename WaitAtMost>
bool WaitServing(WaitAtMost waitAtMost, std::chrono::milliseconds limit,
                 const WhileWaiting& whileWaiting) {
    using Clock = std::chrono::steady_clock;
    constexpr std::chrono::milliseconds kPatience{100};
    constexpr std::chrono::milliseconds kSlice{20};
    const auto start = Clock::now();
    const auto deadline = start + limit;
    for (;;) {
        const auto now = Clock::now();
        if (now >= deadline) {
            return false;
        }
        const bool serving = whileWaiting && now - start >= kPatience;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        const auto wait = serving ? std::min(kSlice, left) : std::min(kPatience, left);
        if (waitAtMost(std::max(wait, std::chrono::milliseconds{1}))) {
            return true;
        }
        if (serving) {
            whileWaiting();
        }
    }
}

}  // namespace zorvel
