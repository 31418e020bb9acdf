/*
 * Draws one line of text on a widget and moves it cheaply when it steps one pixel right. DrawText
 * compares the new text and place with the last ones, then either asks Qt for a repaint, which
 * comes back through Paint, or moves the rendered image directly. RenderText makes that image once
 * per text, and both Paint and the server's copy are taken from it. textBox_ must therefore be up
 * to date before RenderText runs, as it gives the image its size.
 */
#include "TCanvas.h"

#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <utility>

namespace zorvel {
namespace {

// Calls back whenever the window is about to be shown anew, before Qt does.
class ExposureWatch final : public QObject {
public:
    ExposureWatch(QWindow& window, std::function<void()> exposed)
        : window_(window), exposed_(std::move(exposed)) {
        window_.installEventFilter(this);
    }
    ~ExposureWatch() override { window_.removeEventFilter(this); }
    ExposureWatch(const ExposureWatch&) = delete;
    ExposureWatch& operator=(const ExposureWatch&) = delete;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Expose) {
            exposed_();
        }
        // False lets the event go on to the window, so Qt still handles the exposure.
        return false;
    }

private:
    QWindow& window_;
    std::function<void()> exposed_;
};

}  // namespace

TCanvas::TCanvas(QWidget& window) : window_(window) {}

TCanvas::~TCanvas() = default;

QRect TCanvas::TextBox(int x, int y, const QString& text) const {
    const QFontMetrics metrics(window_.font());
    return {x, y, metrics.horizontalAdvance(text), metrics.height()};
}

void TCanvas::DrawText(int x, int y, const std::string& text) {
    const QRect old = textBox_;
    // A new text needs a new image wherever it stands; both the old and new boxes are repainted,
    // so that a shorter text leaves no remains.
    if (text != bytes_) {
        bytes_ = text;
        text_ = QString::fromLocal8Bit(text);
        textBox_ = TextBox(x, y, text_);
        RenderText();
        window_.update(QRegion(old) + textBox_);
        return;
    }
    textBox_.moveTo(x, y);
    if (textBox_.topLeft() != old.topLeft() + QPoint(1, 0)) {
        window_.update(QRegion(old) + textBox_);
    } else if (OnServer()) {
        DrawOnServer();
    } else {
        // The same image one pixel on: move what is on screen and paint the
        // column it uncovers, instead of drawing the text again.
        window_.scroll(1, 0, old.united(textBox_) & window_.rect());
    }
}

void TCanvas::RenderText() {
    // The server still holds the previous text, so the next step must load it again.
    serverHasText_ = false;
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
    // drawText takes the baseline, so the ascent puts the top of the text at row 0.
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

bool TCanvas::OnServer() {
    if (!server_) {
        server_ = std::make_unique<ServerImage>(window_);
        if (server_->Usable()) {
            // Needed only here: server copies bypass Qt's picture, which then lags behind the
            // screen.
            WatchExposures();
        }
    }
    return server_->Usable();
}

void TCanvas::DrawOnServer() {
    if (!serverHasText_ && !image_.isNull()) {
        QImage withColumn(image_.width() + 1, image_.height(), QImage::Format_RGB32);
        withColumn.fill(window_.palette().color(QPalette::Window));
        QPainter painter(&withColumn);
        painter.drawPixmap(1, 0, image_);
        painter.end();
        server_->Load(withColumn);
        serverHasText_ = true;
    }
    // The image's first column is background, so it starts one pixel left of the text and wipes
    // the column just vacated.
    server_->Draw(textBox_.topLeft() - QPoint(1, 0), window_.rect());
}

// Qt shows an uncovered window from its own picture, where the text stands
// wherever Qt last painted it: the text's band is painted anew first.
void TCanvas::WatchExposures() {
    if (QWindow* handle = window_.windowHandle()) {
        exposures_ = std::make_unique<ExposureWatch>(*handle, [this] {
            window_.update(QRect(0, textBox_.top(), window_.width(), textBox_.height()));
        });
    }
}

}  // namespace zorvel
