/*
 * Turns the events of one X connection into a record for each window, from which the questions
 * about hints are answered. WaitForMapped and Ping are the two loops that read events, and both
 * pass what they read through Handle, so the record moves on only while one of them runs. The
 * watch must exist before the client creates its window: property changes are asked for when the
 * create event is handled.
 */
#include "TopLevelWatch.h"

namespace zorvel::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Cuts toward zero, so less than a millisecond left counts as none and ends the callers' loops;
// past the deadline it is negative.
std::chrono::milliseconds Left(Clock::time_point deadline) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
}

}  // namespace

TopLevelWatch::TopLevelWatch(XConnection& x)
    : x_(x),
      hints_(x.Atom("_MOTIF_WM_HINTS")),
      protocols_(x.Atom("WM_PROTOCOLS")),
      ping_(x.Atom("_NET_WM_PING")) {
    // Structure too: a ping's answer comes with that mask.
    x_.Listen(x_.Root(), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
}

xcb_window_t TopLevelWatch::WaitForMapped(const std::string& title,
                                          std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (Left(deadline).count() > 0) {
        const XEvent event = x_.NextEvent(Left(deadline));
        if (!event) {
            continue;
        }
        // Recorded before the title is compared, so the hints are already stored when the window
        // is returned. Stamp 0 says that no ping is awaited.
        Handle(*event, 0);
        // The top bit marks an event sent by another client with SendEvent; the type is in the
        // other seven.
        const auto type = event->response_type & 0x7FU;
        if (type == XCB_MAP_NOTIFY) {
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
            if (map->event == x_.Root() && x_.Title(map->window) == title) {
                return map->window;
            }
        }
    }
    return XCB_WINDOW_NONE;
}

std::vector<std::uint32_t> TopLevelWatch::HintsAtMap(xcb_window_t window) const {
    const auto seen = windows_.find(window);
    return seen != windows_.end() ? seen->second.hintsAtMap : std::vector<std::uint32_t>{};
}

int TopLevelWatch::HintWritesAfterMap(xcb_window_t window) const {
    const auto seen = windows_.find(window);
    return seen != windows_.end() ? seen->second.writesAfterMap : 0;
}

bool TopLevelWatch::Ping(xcb_window_t window, std::chrono::milliseconds limit) {
    // Counted up before use, so the first ping has stamp 1 and 0 stays free to mean none.
    const std::uint32_t stamp = ++lastStamp_;
    x_.SendProtocol(window, "_NET_WM_PING", {stamp, window, 0, 0});
    const auto deadline = Clock::now() + limit;
    while (Left(deadline).count() > 0) {
        const XEvent event = x_.NextEvent(Left(deadline));
        if (event && Handle(*event, stamp)) {
            return true;
        }
    }
    return false;
}

bool TopLevelWatch::Handle(const xcb_generic_event_t& event, std::uint32_t stamp) {
    switch (event.response_type & 0x7FU) {
        case XCB_CREATE_NOTIFY: {
            const auto& created = reinterpret_cast<const xcb_create_notify_event_t&>(event);
            if (created.parent == x_.Root()) {
                windows_[created.window];
                x_.Listen(created.window, XCB_EVENT_MASK_PROPERTY_CHANGE);
            }
            return false;
        }
        case XCB_MAP_NOTIFY: {
            const auto& map = reinterpret_cast<const xcb_map_notify_event_t&>(event);
            Seen& seen = windows_[map.window];
            // A window that is hidden and mapped again keeps the hints of its first map.
            if (!seen.mapped) {
                seen.mapped = true;
                // Read when the event is handled, so a write made just after the map may already
                // show here.
                seen.hintsAtMap = x_.Items(map.window, "_MOTIF_WM_HINTS");
            }
            return false;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto& change = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            const auto seen = windows_.find(change.window);
            if (change.atom == hints_ && seen != windows_.end() && seen->second.mapped) {
                ++seen->second.writesAfterMap;
            }
            return false;
        }
        case XCB_CLIENT_MESSAGE: {
            // The answer comes back to the root window (EWMH _NET_WM_PING).
            const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
            // A late answer to an earlier ping carries a lower stamp and is not taken for this
            // one.
            return stamp != 0 && message.type == protocols_ && message.data.data32[0] == ping_ &&
                   message.data.data32[1] == stamp;
        }
        default:
            return false;
    }
}

}  // namespace zorvel::testing
