#pragma once

#include <string>
#include <utility>

#include "ErrorBox.h"

namespace zorvel {

// The modal error box: error icon, the application's title as caption.
class TErrorBox final : public ErrorBox {
public:
    explicit TErrorBox(std::string caption) : caption_(std::move(caption)) {}
    void Show(const std::string& message) override;

private:
    const std::string caption_;
};

}  // namespace zorvel
