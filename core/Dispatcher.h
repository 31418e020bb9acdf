#pragma once

#include <functional>

#include "ErrorBox.h"

namespace zorvel {

// Runs each event handler; an error that ends a handler is shown in the error
// box and goes no further, so the event loop carries on.
class Dispatcher {
public:
    explicit Dispatcher(ErrorBox& errorBox) : errorBox_(errorBox) {}

    void Run(const std::function<void()>& handler) noexcept;

private:
    void Report(const char* message) noexcept;

    ErrorBox& errorBox_;
};

}  // namespace zorvel
