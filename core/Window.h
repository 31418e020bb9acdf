#pragma once

namespace zorvel {

// The main window, as far as the player core needs it.
class Window {
public:
    virtual ~Window() = default;
    virtual void Close() = 0;
};

}  // namespace zorvel
