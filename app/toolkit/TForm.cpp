#include "TForm.h"

#include <QCloseEvent>
#include <QPainter>
#include <QShowEvent>
#include <QTimer>
#include <QVariant>

#include "CaptionButtons.h"
#include "CentreAnchor.h"

namespace zorvel {

TForm::TForm(QWidget* parent) : QWidget(parent), canvas_(*this) {}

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
        QTimer::singleShot(0, this, [this] { AfterFirstPaint(); });
    }
}

void TForm::showEvent(QShowEvent* event) {
    // Qt writes its own hints as it maps the window, so ours follow once the
    // mapping is done; the window manager re-frames the window on the change.
    if (!event->spontaneous() && windowFlags().testFlag(Qt::CustomizeWindowHint) &&
        !windowFlags().testAnyFlags(Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                    Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)) {
        QMetaObject::invokeMethod(
            this, [this] { RemoveCaptionButtons(*this); }, Qt::QueuedConnection);
    }
    QWidget::showEvent(event);
}

void TForm::closeEvent(QCloseEvent* event) {
    event->accept();
    emit Closed();
}

}  // namespace zorvel
