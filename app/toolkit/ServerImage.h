#pragma once

#include <QPoint>
#include <QRect>
#include <cstdint>

class QImage;
class QWidget;
typedef struct xcb_connection_t xcb_connection_t;

namespace zorvel {

// An image kept in the X server beside a window, drawn onto the window by
// one copy there: moving it costs the program a request of a few bytes,
// where a repaint through Qt costs it the painting and the upload of every
// pixel. Qt's own picture of the window is left as it is. Works on X11 with
// a plain 24-bit colour window; elsewhere Usable() is false.
class ServerImage {
public:
    explicit ServerImage(QWidget& window);
    ~ServerImage();
    ServerImage(const ServerImage&) = delete;
    ServerImage& operator=(const ServerImage&) = delete;

    bool Usable() const { return connection_ != nullptr; }

    // Replaces the image (any format; it is converted).
    void Load(const QImage& image);
    // Copies the image onto the window with its top-left corner at `at`,
    // inside `clip` only, and sends the request at once.
    void Draw(QPoint at, const QRect& clip);

private:
    void Release();

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t window_ = 0;
    std::uint8_t depth_ = 0;
    std::uint32_t pixmap_ = 0;
    std::uint32_t gc_ = 0;
    QRect image_;  // at (0, 0); empty until loaded
};

}  // namespace zorvel
