#include "MprisRoot.h"

#include "TApplication.h"
#include "Unit1.h"

namespace zorvel {

MprisRoot::MprisRoot(QObject* object, TForm1& form) : QDBusAbstractAdaptor(object), form_(form) {}

QString MprisRoot::Identity() const {
    return form_.windowTitle();
}

// The menu entry's file name without ".desktop": where the desktop finds
// the icon.
QString MprisRoot::DesktopEntry() const {
    return QStringLiteral("zorvel");
}

void MprisRoot::Raise() {
    form_.showNormal();
    form_.raise();
    form_.activateWindow();
}

void MprisRoot::Quit() {
    TForm1& form = form_;
    TApplication::Instance().RunWhenIdle([&form] { form.SpeedButton5->OnClick(); });
}

}  // namespace zorvel
