#include "TErrorBox.h"

#include <QApplication>
#include <QMessageBox>

#include "MouseCapture.h"

namespace zorvel {

void TErrorBox::Show(const std::string& message) {
    // A drag or a channel's paging still holding the mouse would go on moving
    // the seek bar under the box, whose input the button's release then goes
    // to; both end here, before the box takes the input.
    ReleaseMouseCapture();
    QMessageBox box(QMessageBox::Critical, QString::fromLocal8Bit(caption_),
                    QString::fromLocal8Bit(message), QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

}  // namespace zorvel
