#include "DisplayCheck.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace zorvel {
namespace {

// Qt's platforms that show nothing on a display, or draw on the hardware.
constexpr std::array<std::string_view, 7> kNeedNoDisplay = {
    "offscreen", "minimal", "minimalegl", "eglfs", "linuxfb", "vnc", "vkkhrdisplay"};

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The platforms Qt is asked to try, in order: the command line's -platform
// beats QT_QPA_PLATFORM, a list separated by ';'; each may carry options
// after ':'. Empty: Qt's own choice.
std::vector<std::string> AskedPlatforms(int argc, char** argv) {
    std::string asked = Variable("QT_QPA_PLATFORM");
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) {
            asked = argv[i + 1];
        }
    }
    std::vector<std::string> platforms;
    for (std::size_t start = 0; start < asked.size();) {
        const std::size_t end = std::min(asked.find(';', start), asked.size());
        const std::string entry = asked.substr(start, end - start);
        if (!entry.empty()) {
            platforms.push_back(entry.substr(0, entry.find(':')));
        }
        start = end + 1;
    }
    return platforms;
}

bool XServerAnswers() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

}  // namespace

std::optional<std::string> DisplayProblem(int argc, char** argv) {
    const std::vector<std::string> platforms = AskedPlatforms(argc, argv);
    const bool needsNoDisplay =
        std::any_of(platforms.begin(), platforms.end(), [](const std::string& platform) {
            return std::find(kNeedNoDisplay.begin(), kNeedNoDisplay.end(), platform) !=
                   kNeedNoDisplay.end();
        });
    if (needsNoDisplay) {
        return std::nullopt;
    }
    const std::string x11 = Variable("DISPLAY");
    const std::string wayland = Variable("WAYLAND_DISPLAY");
    if (x11.empty() && wayland.empty()) {
        return "no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    }
    // Qt's own choice without a Wayland display is X11.
    const bool triesX11 = platforms.empty() ? wayland.empty() : platforms.front() == "xcb";
    if (!triesX11) {
        return std::nullopt;
    }
    if (x11.empty()) {
        return "no display found (DISPLAY is not set)";
    }
    if (!XServerAnswers()) {
        return "no display found (cannot connect to DISPLAY \"" + x11 + "\")";
    }
    return std::nullopt;
}

}  // namespace zorvel
