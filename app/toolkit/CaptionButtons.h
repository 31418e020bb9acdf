#pragma once

class QWidget;

namespace zorvel {

// Asks the window manager for a title and a sizeable frame but no caption-bar
// buttons and no window menu. Qt's own flags cannot say this on X11: with
// every button hint off it offers the manager all functions, and managers
// draw their buttons from those. Call once the window is mapped (Qt rewrites
// the hints while mapping); does nothing on other platforms.
void RemoveCaptionButtons(QWidget& window);

}  // namespace zorvel
