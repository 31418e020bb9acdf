#include "DisplayAnswers.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdlib>

namespace zorvel {
namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// libwayland takes the descriptor as it is, once it parses and is open.
bool SocketVariableUsable(const std::string& value) {
    char* end = nullptr;
    errno = 0;
    const long fd = std::strtol(value.c_str(), &end, 10);
    if (errno != 0 || end == value.c_str() || *end != '\0') {
        return false;
    }
    return !(fcntl(static_cast<int>(fd), F_GETFD) == -1 && errno == EBADF);
}

bool Connects(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    path.copy(address.sun_path, path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const bool connected =
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

}  // namespace

std::optional<std::string> XServerProblem(const std::string& display) {
    const std::string name = display.empty() ? Variable("DISPLAY") : display;
    if (name.empty()) {
        return "DISPLAY is not set";
    }
    xcb_connection_t* connection = xcb_connect(name.c_str(), nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (answers) {
        return std::nullopt;
    }
    return "cannot connect to " + std::string(display.empty() ? "DISPLAY " : "X display ") +
           Quoted(name);
}

std::optional<std::string> WaylandProblem() {
    if (const char* socket = std::getenv("WAYLAND_SOCKET")) {
        if (SocketVariableUsable(socket)) {
            return std::nullopt;
        }
        return "WAYLAND_SOCKET " + Quoted(socket) + " is no open descriptor";
    }
    const bool named = std::getenv("WAYLAND_DISPLAY") != nullptr;
    const std::string name = named ? Variable("WAYLAND_DISPLAY") : "wayland-0";
    const std::string what = (named ? "WAYLAND_DISPLAY " : "the Wayland display ") + Quoted(name);
    std::string path = name;
    if (name.empty() || name.front() != '/') {
        const std::string runtime = Variable("XDG_RUNTIME_DIR");
        if (runtime.empty() || runtime.front() != '/') {
            return "XDG_RUNTIME_DIR is not set for " + what;
        }
        path = runtime + "/" + name;
    }
    if (!Connects(path)) {
        return "cannot connect to " + what;
    }
    return std::nullopt;
}

}  // namespace zorvel
