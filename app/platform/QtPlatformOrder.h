#pragma once

#include <string>
#include <vector>

namespace zorvel {

// One platform Qt is to try: its name in lower case ("xcb", "wayland",
// "offscreen") and the entry as written, options after ':' and all.
struct PlatformEntry {
    std::string name;
    std::string entry;
};

// The platforms Qt 6.4 tries, in order, as its QGuiApplication picks them
// before it loads any (qguiapplication.cpp, createPlatformIntegration and
// init_platform): the command line's last -platform beats QT_QPA_PLATFORM,
// which beats the default list. That list is the build's default (Debian
// builds "xcb") with xcb first when DISPLAY is set, and wayland before it
// when WAYLAND_DISPLAY is set or XDG_SESSION_TYPE is "wayland" ("set" counts
// an empty value, as qEnvironmentVariableIsSet does). Each ';'-separated
// entry names its platform before its first ':'; empty ones count for nothing.
std::vector<PlatformEntry> QtPlatformOrder(int argc, char** argv);

// Whether the list is Qt's own default (nothing asked by the user).
bool PlatformAsked(int argc, char** argv);

}  // namespace zorvel
