#pragma once

#include <xcb/xcb.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace zorvel::testing {

struct FreeEvent {
    void operator()(xcb_generic_event_t* event) const { std::free(event); }
};
using XEvent = std::unique_ptr<xcb_generic_event_t, FreeEvent>;

struct XRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// One client connection to an X server, with the few requests the window
// tests make, each answered before it returns.
class XConnection {
public:
    explicit XConnection(const std::string& display);
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    xcb_connection_t* Get() const { return connection_; }
    xcb_window_t Root() const { return root_; }

    xcb_atom_t Atom(const std::string& name);
    std::string AtomName(xcb_atom_t atom);
    // The 32-bit items of a window's property, whatever its type; empty when
    // the window has none.
    std::vector<std::uint32_t> Items(xcb_window_t window, const std::string& property);
    // A window's title (_NET_WM_NAME, else WM_NAME).
    std::string Title(xcb_window_t window);

    xcb_window_t Parent(xcb_window_t window);
    std::vector<xcb_window_t> Children(xcb_window_t window);
    bool Viewable(xcb_window_t window);
    // Where `window` stands inside `ancestor`.
    XRect GeometryIn(xcb_window_t window, xcb_window_t ancestor);
    // What the screen shows of `area` of `window` (whatever covers it
    // included), in the server's own pixel format; empty when it cannot tell.
    std::vector<std::uint8_t> Pixels(xcb_window_t window, const XRect& area);

    void Listen(xcb_window_t window, std::uint32_t events);
    // A client message to the window manager about `window` (EWMH).
    void AskWindowManager(xcb_window_t window, const std::string& type,
                          const std::array<std::uint32_t, 5>& data);
    // A client message to `window`'s own client (ICCCM WM_PROTOCOLS).
    void SendProtocol(xcb_window_t window, const std::string& protocol,
                      const std::array<std::uint32_t, 4>& rest);
    // A plain window of the player's size that asks for nothing about its
    // frame; mapped.
    xcb_window_t CreatePlainWindow(const std::string& title);
    // Unmaps a window of this connection's and maps it again.
    void MapAgain(xcb_window_t window);
    void Destroy(xcb_window_t window);

    // Returns once the server has handled every request sent before.
    void Sync();
    // The next event, waiting at most `limit`; null when none came.
    XEvent NextEvent(std::chrono::milliseconds limit);

private:
    // A client message about `window`, sent to `destination`'s listeners
    // of `events`.
    void Send(xcb_window_t destination, std::uint32_t events, xcb_window_t window,
              const std::string& type, const std::array<std::uint32_t, 5>& data);

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_visualid_t visual_ = 0;
};

}  // namespace zorvel::testing
