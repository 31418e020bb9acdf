#pragma once

#include <QProxyStyle>

namespace zorvel {

// The hint timing of the program's controls: a hint shows after the mouse
// has rested 500 ms and hides after 2500 ms.
inline constexpr int kHintShowDelayMs = 500;
inline constexpr int kHintHideDelayMs = 2500;

class HintStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
};

// Shows a control's hint for the hint time; true when the event was taken.
bool ShowHint(QWidget& control, const QEvent& event);

// A control's hint is also its accessible name: a screen reader says what
// the tooltip shows (Qt 6.4 gives a control with no text its hint only as a
// description; QtFaultsTest's AHintIsOnlyADescription fails once Qt names it
// after its hint, and this can go then). Call it from the control's event
// handler.
void NameAfterHint(QWidget& control, const QEvent& event);

}  // namespace zorvel
