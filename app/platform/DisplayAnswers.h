#pragma once

#include <optional>
#include <string>

namespace zorvel {

// Whether a display server takes a connection, asked as Qt's platform plugins
// ask it, before the toolkit starts. Each says why not, in words for the
// "no display found (...)" line; nothing when it answers.

// The X server at `display` (Qt's -display), or at DISPLAY when that is empty.
std::optional<std::string> XServerProblem(const std::string& display);

// The Wayland compositor libwayland 1.21's wl_display_connect(NULL) reaches
// (what Qt's wayland plugins call): the descriptor in WAYLAND_SOCKET, or the
// socket WAYLAND_DISPLAY names (default "wayland-0"; a relative name is in
// XDG_RUNTIME_DIR, which must be an absolute path).
std::optional<std::string> WaylandProblem();

}  // namespace zorvel
