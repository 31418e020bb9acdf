#include "TForm.h"

#include <QCloseEvent>
#include <QPainter>
#include <QShowEvent>
#include <QTimer>
#include <QVariant>

#include "CaptionButtons.h"
#include "CentreAnchor.h"
#include "FormAccessible.h"

namespace zorvel {

TForm::TForm(QWidget* parent) : QWidget(parent), canvas_(*this) {
    InstallFormAccessible();
}

void TForm::ApplyDescription() {
    ApplyPosition();
    ApplyBorderIcons();
    ApplyAnchors();
}

void TForm::ApplyPosition() {
    const QVariant left = property("Left");
    const QVariant top = property("Top");
    if (left.isValid() && top.isValid()) {
        move(left.toInt(), top.toInt());
    }
}

void TForm::ApplyBorderIcons() {
    const QVariant icons = property("BorderIcons");
    if (!icons.isValid() || !icons.toString().isEmpty()) {
        return;
    }
    // A title and a sizeable frame, but no system menu, minimise, maximise
    // or close button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

void TForm::ApplyAnchors() {
    const auto controls = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* control : controls) {
        if (control->property("Anchors").toString() == QStringLiteral("none")) {
            new CentreAnchor(*control);
        }
    }
}

void TForm::Close() {
    close();
}

void TForm::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    canvas_.Paint(painter, event->rect());
    if (!painted_) {
        painted_ = true;
        QTimer::singleShot(0, this, [this] {
            if (OnFirstPaint) {
                OnFirstPaint();
            }
        });
    }
}

void TForm::showEvent(QShowEvent* event) {
    // Sent once the native window exists but before it is mapped (Qt writes
    // its own hints as it creates the window, not as it maps it). A manager
    // frames the window with the hints it finds at the map; a later change
    // is at best a re-framing, and xfwm4 goes on offering what it first did.
    if (!event->spontaneous() && AsksForNoCaptionButtons()) {
        RemoveCaptionButtons(*this);
    }
    QWidget::showEvent(event);
}

bool TForm::AsksForNoCaptionButtons() const {
    return windowFlags().testFlag(Qt::CustomizeWindowHint) &&
           !windowFlags().testAnyFlags(Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                       Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
}

void TForm::closeEvent(QCloseEvent* event) {
    event->accept();
    emit Closed();
}

}  // namespace zorvel
