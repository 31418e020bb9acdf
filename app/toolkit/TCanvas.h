#pragma once

#include <QPixmap>
#include <QRect>
#include <QString>

#include "Surface.h"

class QPainter;
class QWidget;

namespace zorvel {

// The window's drawing surface. It keeps the last text drawn and where, and
// the window's own painting shows it, so a repaint keeps the text where it
// stands and nothing of an earlier place or text survives a move. A move asks
// for a repaint of the changed strip only: a one-pixel step to the right
// scrolls the strip and paints the one new column.
class TCanvas final : public Surface {
public:
    explicit TCanvas(QWidget& window) : window_(window) {}

    void DrawText(int x, int y, const std::string& text) override;
    // Paints the text into the exposed part of the window.
    void Paint(QPainter& painter, const QRect& exposed) const;

private:
    QRect TextBox(int x, int y, const QString& text) const;
    void RenderText();

    QWidget& window_;
    std::string bytes_;
    QString text_;
    QRect textBox_;  // empty until something is drawn
    // The text drawn once on the window's colour: each tick paints one new
    // column, and laying out the whole text for it would cost far more.
    QPixmap image_;
};

}  // namespace zorvel
