#pragma once

#include <memory>
#include <string>

#include "ChildProcess.h"
#include "TempFolder.h"

namespace zorvel::testing {

// A Wayland compositor of a test's own: weston on its headless backend (no
// screen, no input devices), with the kiosk shell, which starts no helper
// clients of its own. Its socket is in a runtime folder of its own; it ends
// with the object.
class PrivateCompositor {
public:
    // Waits until it takes clients; throws std::runtime_error when it does not.
    PrivateCompositor();
    ~PrivateCompositor();
    PrivateCompositor(const PrivateCompositor&) = delete;
    PrivateCompositor& operator=(const PrivateCompositor&) = delete;

    // What a client's XDG_RUNTIME_DIR and WAYLAND_DISPLAY are to hold.
    std::string RuntimeDir() const { return (folder_.Path() / "runtime").string(); }
    const std::string& Socket() const { return socket_; }
    std::string Log() const;

private:
    TempFolder folder_;
    std::string socket_ = "wayland-zorvel";
    std::unique_ptr<ChildProcess> weston_;
};

}  // namespace zorvel::testing
