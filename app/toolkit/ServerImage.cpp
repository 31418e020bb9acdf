/*
 * Keeps an image in an X server pixmap and copies parts of it onto a widget's native window. The
 * constructor tests the platform, the scale and the window's pixel layout; if one does not fit,
 * connection_ stays null and Load and Draw return at once. Load fills the pixmap and records its
 * rectangle in image_, which Draw uses to clip each copy. Until a non-null image has been loaded,
 * Draw sends nothing.
 */
#include "ServerImage.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <memory>

namespace zorvel {
namespace {

// xcb allocates its replies with malloc, so they are given back with free rather than delete.
struct ReplyFree {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyHandle = std::unique_ptr<Reply, ReplyFree>;

xcb_connection_t* X11Connection() {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
        return nullptr;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

// Whether the window's pixels are 32-bit words of 8-bit red, green and blue,
// as QImage::Format_RGB32 holds them.
bool TakesRgb32(xcb_connection_t* connection, xcb_window_t window, std::uint8_t depth) {
    const ReplyHandle<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr));
    // A null reply means that the request failed, and the window is then refused.
    if (!attributes || (depth != 24 && depth != 32)) {
        return false;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) {
        return false;
    }
    // Depth counts the meaningful bits, not the storage: 24-bit pixels may be packed in 3 bytes or
    // held in 4, and only the latter match the rows that Load sends.
    bool wordPixels = false;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem != 0;
         xcb_format_next(&formats)) {
        wordPixels =
            wordPixels || (formats.data->depth == depth && formats.data->bits_per_pixel == 32);
    }
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem != 0;
         xcb_screen_next(&screens)) {
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem != 0;
             xcb_depth_next(&depths)) {
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem != 0;
                 xcb_visualtype_next(&visuals)) {
                const xcb_visualtype_t& visual = *visuals.data;
                // The window's visual decides alone, so the search ends at it whether it fits or
                // not. The masks ask for red in bits 16 to 23, green in 8 to 15 and blue in 0 to
                // 7.
                if (visual.visual_id == attributes->visual) {
                    return wordPixels && visual._class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                           visual.red_mask == 0xFF0000 && visual.green_mask == 0xFF00 &&
                           visual.blue_mask == 0xFF;
                }
            }
        }
    }
    return false;
}

}  // namespace

ServerImage::ServerImage(QWidget& window) {
    xcb_connection_t* connection = X11Connection();
    // Draw passes Qt's coordinates to the server unscaled, which is right only at a ratio of 1.
    if (connection == nullptr || window.devicePixelRatioF() != 1.0) {
        return;
    }
    const auto id = static_cast<xcb_window_t>(window.winId());
    const ReplyHandle<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
    if (!geometry || !TakesRgb32(connection, id, geometry->depth)) {
        return;
    }
    // Set only after the last test, since a non-null connection_ also tells the destructor that
    // there is a graphics context to free.
    connection_ = connection;
    window_ = id;
    depth_ = geometry->depth;
    gc_ = xcb_generate_id(connection_);
    // Left on, this would make the server send back an event for each copy.
    const std::uint32_t noExposures = 0;
    xcb_create_gc(connection_, gc_, window_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
}

ServerImage::~ServerImage() {
    if (connection_ != nullptr) {
        Release();
        xcb_free_gc(connection_, gc_);
        xcb_flush(connection_);
    }
}

void ServerImage::Release() {
    if (pixmap_ != 0) {
        xcb_free_pixmap(connection_, pixmap_);
        pixmap_ = 0;
    }
    image_ = QRect();
}

void ServerImage::Load(const QImage& image) {
    if (connection_ == nullptr) {
        return;
    }
    Release();
    if (image.isNull()) {
        return;
    }
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    pixmap_ = xcb_generate_id(connection_);
    xcb_create_pixmap(connection_, depth_, pixmap_, window_,
                      static_cast<std::uint16_t>(pixels.width()),
                      static_cast<std::uint16_t>(pixels.height()));
    // In bands of rows, each well inside the server's request limit.
    const auto rowBytes = static_cast<std::uint32_t>(pixels.bytesPerLine());
    // The server counts in 4-byte units; half the limit leaves ample room for the request's
    // header. With 65535 units that is 131070 bytes, so rows of 1200 bytes (300 pixels) go 109 to
    // a band, and 250 rows go as 109, 109 and 32.
    const std::uint32_t limit = xcb_get_maximum_request_length(connection_) * 4U / 2U;
    const int rowsPerBand = std::max(1, static_cast<int>(limit / rowBytes));
    for (int top = 0; top < pixels.height(); top += rowsPerBand) {
        const int rows = std::min(rowsPerBand, pixels.height() - top);
        xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap_, gc_,
                      static_cast<std::uint16_t>(pixels.width()), static_cast<std::uint16_t>(rows),
                      0, static_cast<std::int16_t>(top), 0, depth_,
                      rowBytes * static_cast<std::uint32_t>(rows), pixels.constScanLine(top));
    }
    image_ = pixels.rect();
}

void ServerImage::Draw(QPoint at, const QRect& clip) {
    if (connection_ == nullptr || image_.isEmpty()) {
        return;
    }
    const QRect target = image_.translated(at) & clip;
    if (target.isEmpty()) {
        return;
    }
    // What the clip cuts off at the left or top is skipped in the pixmap too: a 101-pixel-wide
    // image at x = -5, clipped at 0, is copied from its column 5.
    const QPoint source = target.topLeft() - at;
    xcb_copy_area(connection_, pixmap_, window_, gc_, static_cast<std::int16_t>(source.x()),
                  static_cast<std::int16_t>(source.y()), static_cast<std::int16_t>(target.x()),
                  static_cast<std::int16_t>(target.y()), static_cast<std::uint16_t>(target.width()),
                  static_cast<std::uint16_t>(target.height()));
    xcb_flush(connection_);
}

}  // namespace zorvel
