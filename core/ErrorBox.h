#pragma once

#include <string>

namespace zorvel {

// Shows an error to the user modally and returns once it is dismissed.
class ErrorBox {
public:
    virtual ~ErrorBox() = default;
    virtual void Show(const std::string& message) = 0;
};

}  // namespace zorvel
