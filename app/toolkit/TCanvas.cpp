#include "TCanvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

namespace zorvel {

QRect TCanvas::TextBox(int x, int y, const QString& text) const {
    const QFontMetrics metrics(window_.font());
    return {x, y, metrics.horizontalAdvance(text), metrics.height()};
}

void TCanvas::DrawText(int x, int y, const std::string& text) {
    if (text != bytes_) {
        bytes_ = text;
        text_ = QString::fromLocal8Bit(text);
        const QRect old = textBox_;
        textBox_ = TextBox(x, y, text_);
        RenderText();
        window_.update(QRegion(old) + textBox_);
        return;
    }
    const QRect old = textBox_;
    textBox_.moveTo(x, y);
    if (textBox_.topLeft() == old.topLeft() + QPoint(1, 0)) {
        // The same image one pixel on: move what is on screen and paint the
        // column it uncovers, instead of drawing the text again.
        window_.scroll(1, 0, old.united(textBox_) & window_.rect());
    } else {
        window_.update(QRegion(old) + textBox_);
    }
}

void TCanvas::RenderText() {
    if (textBox_.isEmpty()) {
        image_ = QPixmap();
        return;
    }
    const qreal ratio = window_.devicePixelRatioF();
    image_ = QPixmap(textBox_.size() * ratio);
    image_.setDevicePixelRatio(ratio);
    image_.fill(window_.palette().color(QPalette::Window));
    QPainter painter(&image_);
    painter.setFont(window_.font());
    painter.setPen(window_.palette().color(QPalette::WindowText));
    const QFontMetrics metrics(window_.font());
    painter.drawText(0, metrics.ascent(), text_);
}

void TCanvas::Paint(QPainter& painter, const QRect& exposed) const {
    const QRect box = textBox_ & exposed;
    if (box.isEmpty()) {
        return;
    }
    painter.setClipRect(box);
    painter.drawPixmap(textBox_.topLeft(), image_);
}

}  // namespace zorvel
