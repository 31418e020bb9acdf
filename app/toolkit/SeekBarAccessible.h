#pragma once

#include <QAccessibleWidget>

namespace zorvel {

class TTrackBar;

// What a screen reader is told of the seek bar: a slider named after its
// hint, whose value is in seconds (the bar itself counts milliseconds). The
// value is only read here; the bar moves by its keys, as for anyone.
class SeekBarAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit SeekBarAccessible(TTrackBar* bar);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text kind) const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    const TTrackBar& Bar() const;
};

// Makes Qt describe every seek bar with SeekBarAccessible; once is enough.
void InstallSeekBarAccessible();

}  // namespace zorvel
