#include "SeekBarAccessible.h"

#include <QPointer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <mutex>

#include "TApplication.h"
#include "TTrackBar.h"

namespace zorvel {
namespace {

constexpr double kMsPerSecond = 1000.0;

double Seconds(std::int32_t ms) {
    return static_cast<double>(ms) / kMsPerSecond;
}

QAccessibleInterface* DescribeSeekBar(const QString& className, QObject* object) {
    if (className != QLatin1String(TTrackBar::staticMetaObject.className())) {
        return nullptr;
    }
    auto* bar = qobject_cast<TTrackBar*>(object);
    return bar != nullptr ? new SeekBarAccessible(bar) : nullptr;
}

}  // namespace

SeekBarAccessible::SeekBarAccessible(TTrackBar* bar)
    : QAccessibleWidget(bar, QAccessible::Slider) {}

const TTrackBar& SeekBarAccessible::Bar() const {
    return *static_cast<const TTrackBar*>(widget());
}

TTrackBar& SeekBarAccessible::Bar() {
    return *static_cast<TTrackBar*>(widget());
}

namespace {

// The bar may be gone by the time the held request runs.
void WhenIdle(TTrackBar& bar, std::function<void(TTrackBar&)> move) {
    TApplication::Instance().RunWhenIdle([guarded = QPointer<TTrackBar>(&bar), move] {
        if (guarded) {
            move(*guarded);
        }
    });
}

}  // namespace

void* SeekBarAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ValueInterface) {
        return static_cast<QAccessibleValueInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

QString SeekBarAccessible::text(QAccessible::Text kind) const {
    if (kind == QAccessible::Value) {
        return QString::number(Seconds(Bar().Position()));
    }
    return QAccessibleWidget::text(kind);
}

QVariant SeekBarAccessible::currentValue() const {
    return Seconds(Bar().Position());
}

void SeekBarAccessible::setCurrentValue(const QVariant& value) {
    bool isNumber = false;
    const double seconds = value.toDouble(&isNumber);
    if (!isNumber || !std::isfinite(seconds)) {
        return;
    }
    // Within what an int holds before it becomes a count of milliseconds; the
    // bar's own range holds it when the move runs, after any handler that
    // runs now (an OPEN that gives the bar another length).
    const double ms = std::clamp(std::round(seconds * kMsPerSecond),
                                 static_cast<double>(std::numeric_limits<int>::min()),
                                 static_cast<double>(std::numeric_limits<int>::max()));
    WhenIdle(Bar(), [position = static_cast<int>(ms)](TTrackBar& bar) { bar.ScrollTo(position); });
}

QVariant SeekBarAccessible::maximumValue() const {
    return Seconds(Bar().Max());
}

QVariant SeekBarAccessible::minimumValue() const {
    return Seconds(Bar().Bar().Min());
}

// One arrow key moves the bar by one millisecond.
QVariant SeekBarAccessible::minimumStepSize() const {
    return Seconds(Bar().singleStep());
}

QStringList SeekBarAccessible::actionNames() const {
    return QAccessibleWidget::actionNames() << QAccessibleActionInterface::increaseAction()
                                            << QAccessibleActionInterface::decreaseAction();
}

// A page, as the page keys move it (Qt would step by the smallest step, one
// millisecond, through setCurrentValue).
void SeekBarAccessible::doAction(const QString& actionName) {
    const bool up = actionName == QAccessibleActionInterface::increaseAction();
    if (!up && actionName != QAccessibleActionInterface::decreaseAction()) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    const auto action =
        up ? QAbstractSlider::SliderPageStepAdd : QAbstractSlider::SliderPageStepSub;
    WhenIdle(Bar(), [action](TTrackBar& bar) { bar.triggerAction(action); });
}

void InstallSeekBarAccessible() {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(DescribeSeekBar); });
}

}  // namespace zorvel
