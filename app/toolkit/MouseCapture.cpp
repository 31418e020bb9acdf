#include "MouseCapture.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QWidget>

namespace zorvel {

namespace {

void EndSliderDrag(QAbstractSlider& slider) {
    const QSignalBlocker silent(slider);
    const QPointF inside(0, 0);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, slider.mapToGlobal(inside),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&slider, &release);
    slider.setSliderDown(false);
}

}  // namespace

void ReleaseMouseCapture() {
    if (QWidget* grabber = QWidget::mouseGrabber()) {
        grabber->releaseMouse();
    }
    const auto widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets) {
        auto* slider = qobject_cast<QAbstractSlider*>(widget);
        if (slider != nullptr && slider->isSliderDown()) {
            EndSliderDrag(*slider);
        }
    }
}

}  // namespace zorvel
