#include "DisplayCheck.h"

#include <QLoggingCategory>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "DisplayAnswers.h"
#include "PlatformPlugins.h"
#include "QtArguments.h"
#include "QtPlatformOrder.h"

namespace zorvel {
namespace {

Q_LOGGING_CATEGORY(startDisplay, "zorvel.display", QtInfoMsg)

bool Empty(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr || value[0] == '\0';
}

// Why Qt would not start on this platform; nothing when it would.
std::optional<std::string> Problem(const PlatformEntry& platform, const PlatformPlugins& plugins,
                                   const std::string& xDisplay) {
    if (!plugins.Installed(platform.name)) {
        return "the Qt platform plugin \"" + platform.name + "\" is not installed";
    }
    if (platform.name == "xcb") {
        return XServerProblem(xDisplay);
    }
    if (platform.name.rfind("wayland", 0) == 0) {
        return WaylandProblem();
    }
    // Needs no display (offscreen, minimal, vnc), or draws on the hardware
    // (eglfs, linuxfb), which Qt alone can judge.
    return std::nullopt;
}

std::string NoDisplay(const std::vector<std::string>& problems, bool asked) {
    if (!asked && Empty("DISPLAY") && Empty("WAYLAND_DISPLAY")) {
        return "no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    }
    std::string why;
    for (const std::string& problem : problems) {
        if (why.find(problem) == std::string::npos) {
            why += (why.empty() ? "" : "; ") + problem;
        }
    }
    return "no display found (" + why + ")";
}

}  // namespace

DisplayChoice ChooseDisplay(int argc, char** argv) {
    const std::vector<PlatformEntry> order = QtPlatformOrder(argc, argv);
    const PlatformPlugins plugins(argc, argv);
    // Qt's xcb plugin takes the X display from its -display argument.
    const std::string xDisplay = LastQtOption(argc, argv, "-display").value_or("");
    std::vector<std::string> problems;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const auto problem = Problem(order[i], plugins, xDisplay);
        if (!problem) {
            qCDebug(startDisplay).noquote() << "starting on" << order[i].entry.c_str();
            return {std::nullopt, i == 0 ? std::nullopt : std::optional(order[i].entry)};
        }
        qCDebug(startDisplay).noquote()
            << "not on" << order[i].entry.c_str() << "-" << problem->c_str();
        problems.push_back(*problem);
    }
    if (order.empty()) {
        problems.emplace_back("no Qt platform is named");
    }
    return {NoDisplay(problems, PlatformAsked(argc, argv)), std::nullopt};
}

void UsePlatform(const std::string& entry, int argc, char** argv) {
    static std::string pinned;
    pinned = entry;
    setenv("QT_QPA_PLATFORM", pinned.c_str(), 1);
    for (int i = 1; i + 1 < argc; ++i) {
        if (IsQtOption(argv[i], "-platform")) {
            argv[++i] = pinned.data();
        }
    }
}

}  // namespace zorvel
