/*
 * Draws a picture button from the style's bevel and a centred glyph, and passes clicks to OnClick
 * through CallHandler, which ignores an empty handler. SetGlyph loads both pictures; paintEvent
 * picks one by the enabled state.
 */
#include "TSpeedButton.h"

#include <QPainter>
#include <QStyleOptionButton>

#include "HintStyle.h"
#include "TApplication.h"

namespace zorvel {

TSpeedButton::TSpeedButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, [this] { CallHandler(OnClick); });
}

void TSpeedButton::SetGlyph(const QString& source) {
    glyphSource_ = source;
    glyph_ = LoadGlyph(source);
    update();
}

QSize TSpeedButton::sizeHint() const {
    return {23, 22};
}

void TSpeedButton::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    option.features = QStyleOptionButton::None;
    option.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    option.state &= ~QStyle::State_HasFocus;
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);

    const QPixmap& picture = isEnabled() ? glyph_.normal : glyph_.disabled;
    if (picture.isNull()) {
        return;
    }
    // In a 23 by 22 button a 16 by 16 picture lands at (3, 3), or at (4, 4) while held down.
    const int shift = isDown() ? 1 : 0;
    const QPoint topLeft((width() - picture.width()) / 2 + shift,
                         (height() - picture.height()) / 2 + shift);
    painter.drawPixmap(topLeft, picture);
}

bool TSpeedButton::event(QEvent* event) {
    // Runs for each event, before ShowHint, which may end the handling here.
    NameAfterHint(*this, *event);
    if (ShowHint(*this, *event)) {
        return true;
    }
    return QAbstractButton::event(event);
}

}  // namespace zorvel
