#include "SampledLength.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <list>
#include <optional>
#include <vector>

namespace zorvel {
namespace {

// Small windows, many of them: a profile that changes every few megabytes
// (quiet and loud tracks by turns) is still sampled many times a change.
// Each holds a few frames even at 320 kbit/s; a walk reads two frames past
// it to confirm what it finds.
constexpr std::uint64_t kWindowBytes = 8 << 10;
constexpr std::uint64_t kReadPerWindow = kWindowBytes + 2 * kLongestFrame + 4;
// All but these windows are spread over the file first, one in each of as
// many equal strata, at a place within it that a fixed sequence picks (so
// that a profile that repeats cannot beat in step with them). The rest
// locate where sound meets zeros or junk, and a few changes of bit rate, by
// halving the stretch around them each time.
constexpr std::uint64_t kEdgeWindows = 64;

// A window ends in the sound when its last frame reaches past its end, and
// begins in it when its first frame starts within a frame of its start:
// where sound, zeros or junk begin or end, the windows around say so.
bool SoundsToItsEnd(const FoundFrames& window) {
    return !window.Empty() && window.end >= window.to;
}
bool SoundsFromItsStart(const FoundFrames& window) {
    return !window.Empty() && window.first <= window.from + kLongestFrame;
}

double SecondsPerByte(const FoundFrames& window) {
    return window.time.Seconds() / static_cast<double>(window.bytes);
}

// The stretch between two walked windows: its length, estimated from the
// time per byte of the frames around it, and how far that could be off.
struct Stretch {
    double seconds = 0.0;
    double doubt = 0.0;
    bool soundAround = false;      // on both sides
    double change = 0.0;           // of time per byte across it, against their mean
    bool tooShortToSplit = false;  // walked whole, for less than a window's read
};

// Sound on both sides: it is priced at the mean of their times per byte, as
// each window stands for the half of the stretch next to it, and may be off
// by half their difference. Sound on one side only: it ends (or begins)
// somewhere in between, so half the stretch counts, give or take that half.
// On neither side: zeros or junk, nothing. Windows that meet leave nothing
// between them: each holds the frames that start in it (and the one after a
// frame reaching into it goes on from that frame).
Stretch Between(const FoundFrames& before, const FoundFrames& after) {
    if (before.to >= after.from) {
        return {};
    }
    const bool fromBefore = SoundsToItsEnd(before);
    const bool intoAfter = SoundsFromItsStart(after);
    const std::uint64_t start = fromBefore ? before.end : before.to;
    const std::uint64_t stop = intoAfter ? after.first : after.from;
    if ((!fromBefore && !intoAfter) || stop <= start) {
        return {};
    }
    const auto bytes = static_cast<double>(stop - start);
    if (fromBefore && intoAfter) {
        const double early = SecondsPerByte(before);
        const double late = SecondsPerByte(after);
        const double mean = (early + late) / 2;
        return {bytes * mean, bytes * std::abs(early - late) / 2, true,
                std::abs(early - late) / mean, after.from - before.to < 2 * kWindowBytes};
    }
    const double half = bytes * SecondsPerByte(fromBefore ? before : after) / 2;
    return {half, half};
}

struct Walked {
    FoundFrames frames;
    Stretch toNext;       // the stretch up to the next window
    bool locate = false;  // a change of bit rate in it is worth locating
    // Where its walk began, whether in step with a frame before it, and
    // what the parser carried on from it.
    std::optional<std::uint64_t> walkedFrom;
    bool inStep = false;
    FrameWalk::Carried after;

    // Where the last frame that starts before its end ends: the window's
    // own, or, when none starts in it, one before that reaches past it.
    std::uint64_t Reach() const {
        if (!frames.Empty()) {
            return frames.end;
        }
        return inStep && *walkedFrom >= frames.to ? *walkedFrom : 0;
    }
};

class Sampler {
public:
    Sampler(FrameWalk& walk, std::uint64_t start, std::uint64_t end)
        : walk_(walk), start_(start), end_(end) {}

    // The first window at the start, the last at the end, and one in each
    // stratum between.
    void Spread(std::uint64_t count) {
        Place(windows_.end(), start_);
        const std::uint64_t inner = count > 2 ? count - 2 : 0;
        const std::uint64_t stratum =
            (end_ - start_ - 2 * kWindowBytes) / std::max<std::uint64_t>(inner, 1);
        std::uint64_t sequence = 0x9E3779B97F4A7C15ULL;
        for (std::uint64_t i = 0; i < inner && !walk_.Stopped(); ++i) {
            sequence = sequence * 6364136223846793005ULL + 1442695040888963407ULL;
            const std::uint64_t room = stratum > kWindowBytes ? stratum - kWindowBytes : 1;
            const std::uint64_t from =
                start_ + kWindowBytes + i * stratum + (sequence >> 33) % room;
            Place(windows_.end(), from);
        }
        Place(windows_.end(), end_ - kWindowBytes);
        MarkFewChanges();
    }

    // Walks one more window in the middle of the stretch most in doubt (where
    // sound meets zeros or junk, one of few changes of bit rate, or sound too
    // short to split, next to the edge of a sound); false when there is none.
    bool Refine() {
        const auto doubt = [](const Walked& window) {
            const bool halving =
                !window.toNext.soundAround || window.locate || window.toNext.tooShortToSplit;
            return halving ? window.toNext.doubt : 0.0;
        };
        const auto worst =
            std::max_element(windows_.begin(), std::prev(windows_.end()),
                             [&](const Walked& a, const Walked& b) { return doubt(a) < doubt(b); });
        if (doubt(*worst) <= 0.0) {
            return false;
        }
        const auto next = std::next(worst);
        const std::uint64_t gap = next->frames.from - worst->frames.to;
        // A stretch too short for a window between is walked whole.
        const std::uint64_t from =
            gap < 2 * kWindowBytes ? worst->frames.to : worst->frames.to + (gap - kWindowBytes) / 2;
        const std::uint64_t to = gap < 2 * kWindowBytes ? next->frames.from : from + kWindowBytes;
        Place(next, from, to);
        return true;
    }

    double Seconds() const {
        double seconds = 0.0;
        for (const Walked& window : windows_) {
            seconds += window.frames.time.Seconds() + window.toNext.seconds;
        }
        return seconds;
    }

private:
    // A change of bit rate is where the times per byte of two windows in a
    // row differ by more than half their mean. A few (a quiet intro, a loud
    // middle) are each located by halving the stretch around them. Where
    // there are many, the profile changes all the time, and the windows, one
    // to a stratum, stand for it as they are: windows crowding round some of
    // them would give those less weight than their strata have.
    void MarkFewChanges() {
        constexpr double kChange = 0.5;
        constexpr std::size_t kFew = 8;
        std::vector<Walked*> changes;
        for (Walked& window : windows_) {
            if (window.toNext.soundAround && window.toNext.change > kChange) {
                changes.push_back(&window);
            }
        }
        if (changes.size() <= kFew) {
            for (Walked* window : changes) {
                window->locate = true;
            }
        }
    }

    // Walks [from, to) before `next`. Both halves of a stretch split keep
    // its mark.
    void Place(std::list<Walked>::iterator next, std::uint64_t from, std::uint64_t to = 0) {
        if (to == 0) {
            to = from + kWindowBytes;
        }
        // Splitting a stretch where sound meets zeros or junk, a change of bit
        // rate found there is the sound's edge: worth locating too.
        const bool hasBefore = next != windows_.begin();
        const bool splits = hasBefore && next != windows_.end();
        const bool locate =
            splits && (std::prev(next)->locate || !std::prev(next)->toNext.soundAround);
        Walked walked;
        walked.frames.from = from;
        walked.frames.to = to;
        walked.locate = locate;
        const auto placed = windows_.insert(next, walked);
        WalkWindow(placed);
        if (hasBefore) {
            std::prev(placed)->toNext = Between(std::prev(placed)->frames, placed->frames);
        }
        // A window walked before this one may begin where a frame of this one
        // ends: its walk goes on from that frame, as the parser's does (which
        // takes the last frames before zeros in step, where a search finds
        // none to confirm them), and so on while the windows meet.
        for (auto window = std::next(placed); window != windows_.end(); ++window) {
            const bool again = WalkWindow(window);
            std::prev(window)->toNext = Between(std::prev(window)->frames, window->frames);
            if (!again) {
                break;
            }
        }
    }

    // Walks the window, going on in step from a frame of the window before
    // that reaches into it; false when it was walked so already.
    bool WalkWindow(std::list<Walked>::iterator window) {
        const std::uint64_t reach = window != windows_.begin() ? std::prev(window)->Reach() : 0;
        const bool joins = reach != 0 && reach >= window->frames.from;
        const std::uint64_t from = joins ? reach : window->frames.from;
        if (window->walkedFrom == from && window->inStep == joins) {
            return false;
        }
        // The parser comes to the window with what it carried from the
        // frames before it: in step, the rate of free-format frames too.
        walk_.CarryOn(window != windows_.begin() ? std::prev(window)->after : FrameWalk::Carried{});
        FoundFrames frames = walk_.Walk(from, window->frames.to, joins);
        frames.from = window->frames.from;
        window->frames = frames;
        window->walkedFrom = from;
        window->inStep = joins;
        window->after = walk_.Carries();
        return true;
    }

    FrameWalk& walk_;
    std::uint64_t start_;
    std::uint64_t end_;
    std::list<Walked> windows_;  // in file order
};

}  // namespace

double SampledSeconds(FrameWalk& walk, std::uint64_t start, std::uint64_t end,
                      std::uint64_t budget) {
    const std::uint64_t windows = std::max(2 * kEdgeWindows, budget / kReadPerWindow);
    const std::uint64_t spread =
        std::clamp<std::uint64_t>((end - start) / (2 * kWindowBytes), 2, windows - kEdgeWindows);
    Sampler sampler(walk, start, end);
    sampler.Spread(spread);
    for (std::uint64_t placed = spread; placed < windows && !walk.Stopped(); ++placed) {
        if (!sampler.Refine()) {
            break;
        }
    }
    return sampler.Seconds();
}

}  // namespace zorvel
