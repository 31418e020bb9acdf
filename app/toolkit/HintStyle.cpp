#include "HintStyle.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

#include "ToolkitWorkaround.h"

namespace zorvel {

int HintStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                         QStyleHintReturn* returnData) const {
    if (hint == SH_ToolTip_WakeUpDelay) {
        return kHintShowDelayMs;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

bool ShowHint(QWidget& control, const QEvent& event) {
    if (event.type() != QEvent::ToolTip) {
        return false;
    }
    const auto& help = static_cast<const QHelpEvent&>(event);
    if (control.toolTip().isEmpty()) {
        QToolTip::hideText();
    } else {
        QToolTip::showText(help.globalPos(), control.toolTip(), &control, QRect(),
                           kHintHideDelayMs);
    }
    return true;
}

void NameAfterHint(QWidget& control, const QEvent& event) {
    if (event.type() == QEvent::ToolTipChange) {
        control.setAccessibleName(control.toolTip());
        NoteToolkitWorkaround("accessible name from the hint",
                              "Qt gives a hint only as the description");
    }
}

}  // namespace zorvel
