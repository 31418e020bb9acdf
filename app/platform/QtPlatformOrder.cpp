#include "QtPlatformOrder.h"

#include "QtArguments.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace zorvel {
namespace {

bool IsSet(const char* name) {
    return std::getenv(name) != nullptr;
}

// Qt puts xcb first where DISPLAY is set, and the build's default (xcb on
// Debian) last where it is not: either way the list is xcb, after wayland
// where WAYLAND_DISPLAY is set or XDG_SESSION_TYPE is "wayland".
std::string DefaultList() {
    const char* session = std::getenv("XDG_SESSION_TYPE");
    const bool wayland =
        IsSet("WAYLAND_DISPLAY") || (session != nullptr && std::strcmp(session, "wayland") == 0);
    return wayland ? "wayland;xcb" : "xcb";
}

std::string AskedList(int argc, char** argv) {
    if (auto asked = LastQtOption(argc, argv, "-platform")) {
        return *asked;
    }
    const char* variable = std::getenv("QT_QPA_PLATFORM");
    if (variable != nullptr && variable[0] != '\0') {
        return variable;
    }
    return DefaultList();
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

std::vector<PlatformEntry> QtPlatformOrder(int argc, char** argv) {
    const std::string list = AskedList(argc, argv);
    std::vector<PlatformEntry> entries;
    for (std::size_t start = 0; start < list.size();) {
        const std::size_t end = std::min(list.find(';', start), list.size());
        const std::string entry = list.substr(start, end - start);
        start = end + 1;
        // Qt splits the entry at ':' and skips empty parts: ":xcb" names xcb.
        const std::size_t first = entry.find_first_not_of(':');
        if (first == std::string::npos) {
            continue;
        }
        const std::string name = entry.substr(first, entry.find(':', first) - first);
        entries.push_back({Lower(name), entry});
    }
    return entries;
}

bool PlatformAsked(int argc, char** argv) {
    const char* variable = std::getenv("QT_QPA_PLATFORM");
    return LastQtOption(argc, argv, "-platform").has_value() ||
           (variable != nullptr && variable[0] != '\0');
}

}  // namespace zorvel
