#include "SeekBarAccessible.h"

#include <mutex>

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

void SeekBarAccessible::setCurrentValue(const QVariant& /*value*/) {}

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

void InstallSeekBarAccessible() {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(DescribeSeekBar); });
}

}  // namespace zorvel
