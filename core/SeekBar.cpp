#include "SeekBar.h"

#include <algorithm>

namespace zorvel {

std::int32_t SeekBar::Clamp(std::int32_t position) const {
    return std::clamp(position, min_, max_);
}

void SeekBar::MoveTo(std::int32_t position) {
    position_ = position;
    if (view_ != nullptr) {
        view_->ShowPosition(position_);
    }
}

void SeekBar::RaiseChange() {
    if (OnChange) {
        OnChange();
    }
}

void SeekBar::SetPosition(std::int32_t position) {
    const std::int32_t clamped = Clamp(position);
    if (clamped == position_) {
        return;
    }
    MoveTo(clamped);
    RaiseChange();
}

void SeekBar::SetMax(std::int32_t max) {
    if (max < min_) {
        return;
    }
    max_ = max;
    if (view_ != nullptr) {
        view_->ShowRange(min_, max_);
    }
    if (position_ > max_) {
        MoveTo(max_);
        RaiseChange();
    }
}

void SeekBar::NotifyUserScroll(std::int32_t controlPosition) {
    position_ = Clamp(controlPosition);
    RaiseChange();
}

void SeekBar::SetView(SeekBarView* view) {
    view_ = view;
    if (view_ != nullptr) {
        view_->ShowRange(min_, max_);
        view_->ShowPosition(position_);
    }
}

}  // namespace zorvel
