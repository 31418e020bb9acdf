#pragma once

#include <optional>
#include <string>

namespace zorvel {

// Why the window cannot be shown, in one line, found before the toolkit
// starts: no display named at all, or an X display that does not answer.
// Qt would abort there (status 134) advising to reinstall the program, which
// helps nothing. Nothing when a window can be shown, when a platform that
// needs no display is asked for (offscreen, ...), or when only Qt can tell
// (a Wayland display).
std::optional<std::string> DisplayProblem(int argc, char** argv);

}  // namespace zorvel
