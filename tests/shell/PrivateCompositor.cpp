#include "PrivateCompositor.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace zorvel::testing {
namespace {

// Generous: a first start on a loaded machine.
constexpr auto kStartLimit = std::chrono::seconds(30);

bool Connects(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool connected =
        fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) {
        close(fd);
    }
    return connected;
}

}  // namespace

PrivateCompositor::PrivateCompositor() : folder_("zorvel-wayland") {
    std::filesystem::create_directory(RuntimeDir());
    chmod(RuntimeDir().c_str(), 0700);
    ChildOptions options;
    options.argv = {"weston",
                    "--backend=headless-backend.so",
                    "--shell=kiosk-shell.so",
                    "--no-config",
                    "--idle-time=0",
                    "--socket=" + socket_};
    options.extraEnv = {"XDG_RUNTIME_DIR=" + RuntimeDir()};
    options.logPath = (folder_.Path() / "weston.log").string();
    options.ownGroup = true;
    options.parentDeathSignal = SIGTERM;
    weston_ = std::make_unique<ChildProcess>(options);
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    while (!Connects(RuntimeDir() + "/" + socket_)) {
        if (weston_->WaitForExit(std::chrono::milliseconds(0)) ||
            std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("weston did not start:\n" + Log());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

PrivateCompositor::~PrivateCompositor() {
    weston_->Stop();
}

std::string PrivateCompositor::Log() const {
    std::ostringstream text;
    text << std::ifstream(folder_.Path() / "weston.log").rdbuf();
    return text.str();
}

}  // namespace zorvel::testing
