#include "TTrackBar.h"

#include <QCursor>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>

#include "HintStyle.h"
#include "SeekBarAccessible.h"
#include "TApplication.h"

namespace zorvel {

TTrackBar::TTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setSingleStep(1);
    setPageStep(2);
    setTickPosition(QSlider::TicksBelow);
    // Takes the focus from a click, never from Tab.
    setFocusPolicy(Qt::ClickFocus);
    // The action signal comes after the slider has taken the new position
    // but before Qt emits anything else.
    connect(this, &QAbstractSlider::actionTriggered, this, &TTrackBar::OnUserAction);
    connect(this, &QAbstractSlider::sliderReleased, this, &TTrackBar::OnDragEnd);
    bar_.SetView(this);
    InstallSeekBarAccessible();
}

TTrackBar::~TTrackBar() {
    bar_.SetView(nullptr);
}

void TTrackBar::ShowRange(std::int32_t min, std::int32_t max) {
    const QSignalBlocker silent(this);
    setRange(min, max);
    // Marks at the two ends only.
    setTickInterval(std::max(1, max - min));
}

void TTrackBar::ShowPosition(std::int32_t position) {
    const QSignalBlocker silent(this);
    setValue(position);
}

void TTrackBar::OnUserAction(int action) {
    if (action == QAbstractSlider::SliderNoAction) {
        return;
    }
    ReportUserScroll();
    if (action == SliderPageStepAdd || action == SliderPageStepSub) {
        StopPagingAtCursor();
    }
}

QRect TTrackBar::HandleRect() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.sliderPosition = sliderPosition();
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

// Paging by a held mouse button ends once the thumb has reached the cursor.
void TTrackBar::StopPagingAtCursor() {
    if (repeatAction() == SliderNoAction) {
        return;
    }
    const int cursor = mapFromGlobal(QCursor::pos()).x();
    const QRect handle = HandleRect();
    const bool reached =
        repeatAction() == SliderPageStepAdd ? handle.right() >= cursor : handle.left() <= cursor;
    if (reached) {
        setRepeatAction(SliderNoAction);
    }
}

// A left click on the channel beside the thumb pages towards the click, and
// it is reported even where the bar is already at its end.
void TTrackBar::mousePressEvent(QMouseEvent* event) {
    const QRect handle = HandleRect();
    const int x = event->position().toPoint().x();
    const bool onThumb = x >= handle.left() && x <= handle.right();
    if (event->button() != Qt::LeftButton || event->buttons() != Qt::LeftButton || onThumb) {
        QSlider::mousePressEvent(event);
        return;
    }
    event->accept();
    const SliderAction action = x < handle.left() ? SliderPageStepSub : SliderPageStepAdd;
    setRepeatAction(action);
    triggerAction(action);
}

void TTrackBar::mouseReleaseEvent(QMouseEvent* event) {
    setRepeatAction(SliderNoAction);
    QSlider::mouseReleaseEvent(event);
}

void TTrackBar::OnDragEnd() {
    ReportUserScroll();
}

void TTrackBar::ScrollTo(int position) {
    {
        const QSignalBlocker silent(this);
        setSliderPosition(position);
    }
    ReportUserScroll();
}

void TTrackBar::ReportUserScroll() {
    const int position = sliderPosition();
    CallHandler([this, position] { bar_.NotifyUserScroll(position); });
}

bool TTrackBar::event(QEvent* event) {
    NameAfterHint(*this, *event);
    if (ShowHint(*this, *event)) {
        return true;
    }
    return QSlider::event(event);
}

}  // namespace zorvel
