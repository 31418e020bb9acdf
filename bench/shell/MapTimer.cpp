// Starts a program and prints the milliseconds from its start to the moment
// the X server maps its first top-level window; then ends it.
// Usage: zorvel_map_timer program [args...]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

int Fail(const char* what) {
    std::fprintf(stderr, "zorvel_map_timer: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return Fail("usage: zorvel_map_timer program [args...]");
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        return Fail("no X display");
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    double shownMs = -1;
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        const auto type = static_cast<std::uint8_t>(event->response_type & 0x7FU);
        std::free(event);
        if (type == XCB_MAP_NOTIFY) {
            shownMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            break;
        }
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    xcb_disconnect(connection);
    if (shownMs < 0) {
        return Fail("no window was mapped");
    }
    std::printf("%.1f\n", shownMs);
    return 0;
}
