#include "CentreAnchor.h"

#include <QEvent>
#include <QWidget>
#include <cmath>

namespace zorvel {

namespace {

QPointF CentreFraction(const QWidget& control) {
    const QSize client = control.parentWidget()->size();
    const QRect box = control.geometry();
    return {(box.left() + box.width() / 2.0) / client.width(),
            (box.top() + box.height() / 2.0) / client.height()};
}

}  // namespace

CentreAnchor::CentreAnchor(QWidget& control)
    : QObject(&control), control_(control), designedCentre_(CentreFraction(control)) {
    control.parentWidget()->installEventFilter(this);
}

bool CentreAnchor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == control_.parentWidget() && event->type() == QEvent::Resize) {
        Follow();
    }
    return false;
}

void CentreAnchor::Follow() {
    const QSize client = control_.parentWidget()->size();
    const QSize size = control_.size();
    const double left = designedCentre_.x() * client.width() - size.width() / 2.0;
    const double top = designedCentre_.y() * client.height() - size.height() / 2.0;
    control_.move(static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top)));
}

}  // namespace zorvel
