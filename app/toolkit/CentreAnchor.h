#pragma once

#include <QObject>
#include <QPointF>

class QWidget;

namespace zorvel {

// Keeps a control anchored to no edge: its size stays, and its centre keeps
// the proportional place in its parent's client area that it had as
// designed. Owned by the control.
class CentreAnchor final : public QObject {
public:
    explicit CentreAnchor(QWidget& control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Follow();

    QWidget& control_;
    QPointF designedCentre_;  // as fractions of the parent's client size
};

}  // namespace zorvel
