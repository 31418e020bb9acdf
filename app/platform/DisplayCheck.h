#pragma once

#include <optional>
#include <string>

namespace zorvel {

// Where the window can be shown, found before the toolkit starts, for the
// platforms Qt 6.4 would try in their order (QtPlatformOrder): each counts
// once its plugin is installed and its display answers (an X server, a
// Wayland compositor; offscreen and the like need none). Qt itself would
// abort (status 134) once none starts, advising to reinstall the program,
// and print a warning for each one that does not start before one that does.
struct DisplayChoice {
    // Why none can show it, in one line ("no display found (...)").
    std::optional<std::string> problem;
    // The entry Qt is to start on where it is not Qt's first (wayland tried
    // first in vain, X11 answers): UsePlatform pins it.
    std::optional<std::string> platform;
};

DisplayChoice ChooseDisplay(int argc, char** argv);

// Makes Qt start on `entry` alone: QT_QPA_PLATFORM, and the value of any
// -platform argument, which would beat it.
void UsePlatform(const std::string& entry, int argc, char** argv);

}  // namespace zorvel
