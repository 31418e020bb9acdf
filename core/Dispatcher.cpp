#include "Dispatcher.h"

#include <cstdio>
#include <exception>

#include "ErrorMessage.h"
#include "Exception.h"

namespace zorvel {

void Dispatcher::Run(const std::function<void()>& handler) noexcept {
    try {
        handler();
    } catch (const Exception& error) {
        Report(error.what());
    } catch (const std::exception& error) {
        // Not one of ours (out of memory, say): still an error box rather
        // than an exception unwinding through the toolkit's event loop.
        Report(error.what());
    }
}

void Dispatcher::Report(const char* message) noexcept {
    try {
        errorBox_.Show(ErrorBoxText(message));
    } catch (const std::exception& error) {
        // Showing the box itself failed; the event loop must still go on.
        std::fprintf(stderr, "zorvel: %s\n", error.what());
    }
}

}  // namespace zorvel
