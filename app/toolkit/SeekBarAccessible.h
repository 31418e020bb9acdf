#pragma once

#include <QAccessibleWidget>

namespace zorvel {

class TTrackBar;

// What a screen reader is told of the seek bar: a slider named after its
// hint, whose value is in seconds (the bar itself counts milliseconds). A
// value set here moves the bar as the user's drag does, and Increase and
// Decrease page it as the page keys do; so the seek handler runs with its
// rules (once no handler is running, as for the window's own input).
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

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    const TTrackBar& Bar() const;
    TTrackBar& Bar();
};

// Makes Qt describe every seek bar with SeekBarAccessible; once is enough.
void InstallSeekBarAccessible();

}  // namespace zorvel
