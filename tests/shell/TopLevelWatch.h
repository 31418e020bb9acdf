#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "XConnection.h"

namespace zorvel::testing {

// Follows the top-level windows of a server that has no window manager, so
// that a map is the client's own request: for each window, its Motif hints
// when it was first mapped and how often they were written after that.
class TopLevelWatch {
public:
    explicit TopLevelWatch(XConnection& x);

    // The first top-level window titled `title` to be mapped within `limit`.
    xcb_window_t WaitForMapped(const std::string& title, std::chrono::milliseconds limit);
    std::vector<std::uint32_t> HintsAtMap(xcb_window_t window) const;
    int HintWritesAfterMap(xcb_window_t window) const;
    // Pings the window's client and waits for the answer: its event loop has
    // run by then, and every event up to the answer has been seen here.
    bool Ping(xcb_window_t window, std::chrono::milliseconds limit);

private:
    struct Seen {
        bool mapped = false;
        std::vector<std::uint32_t> hintsAtMap;
        int writesAfterMap = 0;
    };

    // Handles one event; true when it is the answer to ping `stamp`.
    bool Handle(const xcb_generic_event_t& event, std::uint32_t stamp);

    XConnection& x_;
    xcb_atom_t hints_;
    xcb_atom_t protocols_;
    xcb_atom_t ping_;
    std::map<xcb_window_t, Seen> windows_;
    std::uint32_t lastStamp_ = 0;
};

}  // namespace zorvel::testing
