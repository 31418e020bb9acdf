#include "MouseCapture.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QWidget>

namespace zorvel {

namespace {

// A slider's press ends only at its release: a drag of the thumb, or paging
// from the channel, which its repeat timer goes on doing until then. A slider
// that holds no press takes the release as nothing.
void EndSliderPress(QAbstractSlider& slider) {
    const QSignalBlocker silent(slider);
    const QPointF inside(0, 0);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, slider.mapToGlobal(inside),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&slider, &release);
    if (slider.isSliderDown()) {
        slider.setSliderDown(false);
    }
}

}  // namespace

void ReleaseMouseCapture() {
    if (QWidget* grabber = QWidget::mouseGrabber()) {
        grabber->releaseMouse();
    }
    const auto widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets) {
        if (auto* slider = qobject_cast<QAbstractSlider*>(widget)) {
            EndSliderPress(*slider);
        }
    }
}

}  // namespace zorvel
