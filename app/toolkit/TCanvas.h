#pragma once

#include <QPixmap>
#include <QRect>
#include <QString>
#include <memory>

#include "ServerImage.h"
#include "Surface.h"

class QObject;
class QPainter;
class QWidget;

namespace zorvel {

// The window's drawing surface. It keeps the last text drawn and where, so a
// repaint keeps the text where it stands and nothing of an earlier place or
// text survives a move.
//
// A one-pixel step to the right, the banner's every tick, costs next to
// nothing: on X11 the text waits in the X server (ServerImage) and each step
// is one copy there, with a column of the window's colour on its left that
// covers the column the text leaves; Qt's picture of the window catches up
// whenever Qt paints the text's band. Elsewhere the step scrolls Qt's picture
// of the strip and paints the one new column.
class TCanvas final : public Surface {
public:
    explicit TCanvas(QWidget& window);
    ~TCanvas() override;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    void DrawText(int x, int y, const std::string& text) override;
    // Paints the text into the exposed part of the window.
    void Paint(QPainter& painter, const QRect& exposed) const;

private:
    QRect TextBox(int x, int y, const QString& text) const;
    void RenderText();
    bool OnServer();      // whether the X server draws the text
    void DrawOnServer();  // the text where it stands, with its left column
    void WatchExposures();

    QWidget& window_;
    std::string bytes_;
    QString text_;
    QRect textBox_;  // empty until something is drawn
    // The text drawn once on the window's colour: each tick paints one new
    // column, and laying out the whole text for it would cost far more.
    QPixmap image_;
    std::unique_ptr<ServerImage> server_;  // made at the first step
    bool serverHasText_ = false;
    std::unique_ptr<QObject> exposures_;
};

}  // namespace zorvel
