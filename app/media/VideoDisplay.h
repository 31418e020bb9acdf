#pragma once

namespace zorvel {

// Where the device would show a file's picture: the window's hidden panel
// derives from this, so the device needs no toolkit to be given one. It asks
// nothing of it. Pictures are never decoded, so nothing is ever drawn there
// and no output window is ever set; the device only keeps the display it was
// given, through every open and close, for the window to read back.
class VideoDisplay {
protected:
    VideoDisplay() = default;
    ~VideoDisplay() = default;
};

}  // namespace zorvel
