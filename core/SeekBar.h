#pragma once

#include <cstdint>
#include <functional>

namespace zorvel {

// What shows the bar on screen. The real control implements it by moving its
// widget without letting the widget report anything back.
class SeekBarView {
public:
    virtual ~SeekBarView() = default;
    virtual void ShowRange(std::int32_t min, std::int32_t max) = 0;
    virtual void ShowPosition(std::int32_t position) = 0;
};

// The seek bar's position rules, shared by the real control and the tests.
// OnChange runs synchronously inside the write that caused it, so whatever it
// throws leaves through that write.
class SeekBar {
public:
    // The designed start: range 0 to 1, position 0.
    SeekBar() = default;
    SeekBar(const SeekBar&) = delete;
    SeekBar& operator=(const SeekBar&) = delete;

    std::int32_t Min() const { return min_; }
    std::int32_t Max() const { return max_; }
    std::int32_t Position() const { return position_; }

    // Clamps into [Min, Max]; raises OnChange only when the position changes.
    void SetPosition(std::int32_t position);
    // Ignored below Min; clamps a position above the new Max, raising OnChange.
    void SetMax(std::int32_t max);
    // A scroll notification from the user: takes the control's position and
    // raises OnChange even when that position is unchanged.
    void NotifyUserScroll(std::int32_t controlPosition);

    // The view is shown the current state at once and on every change.
    void SetView(SeekBarView* view);

    std::function<void()> OnChange;

private:
    std::int32_t Clamp(std::int32_t position) const;
    void MoveTo(std::int32_t position);
    void RaiseChange();

    std::int32_t min_ = 0;
    std::int32_t max_ = 1;
    std::int32_t position_ = 0;
    SeekBarView* view_ = nullptr;
};

}  // namespace zorvel
