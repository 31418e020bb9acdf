#pragma once

#include <QSlider>

#include "SeekBar.h"

namespace zorvel {

// The seek bar control: a Qt slider whose position rules are the SeekBar's.
// The program's writes go through Bar() and move the slider silently; every
// scroll notification of the user (each drag move, the end of a drag, a
// click on the channel, an arrow, page, Home or End key, the wheel) is
// reported to Bar() once, changed position or not.
class TTrackBar final : public QSlider, private SeekBarView {
    Q_OBJECT
    Q_PROPERTY(int Max READ Max WRITE SetMax)
    Q_PROPERTY(int Position READ Position WRITE SetPosition)

public:
    explicit TTrackBar(QWidget* parent = nullptr);
    ~TTrackBar() override;

    SeekBar& Bar() { return bar_; }
    const SeekBar& Bar() const { return bar_; }

    int Max() const { return bar_.Max(); }
    void SetMax(int max) { bar_.SetMax(max); }
    int Position() const { return bar_.Position(); }
    void SetPosition(int position) { bar_.SetPosition(position); }

    // Moves the thumb to `position` (held within the range) and reports it as
    // the user's scroll: what a drag there and its release do. For those who
    // move the bar without the mouse or keys (a screen reader, the desktop's
    // media controls).
    void ScrollTo(int position);

    // Where the thumb is drawn, in the control's coordinates.
    QRect HandleRect() const;

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ShowRange(std::int32_t min, std::int32_t max) override;
    void ShowPosition(std::int32_t position) override;
    void OnUserAction(int action);
    void OnDragEnd();
    void ReportUserScroll();
    void StopPagingAtCursor();

    SeekBar bar_;
};

}  // namespace zorvel
