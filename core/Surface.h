#pragma once

#include <string>

namespace zorvel {

// The window's drawing surface, with the window's font and colours.
class Surface {
public:
    virtual ~Surface() = default;
    // Draw one line of text with its top-left corner at (x, y), opaque.
    virtual void DrawText(int x, int y, const std::string& text) = 0;
};

}  // namespace zorvel
