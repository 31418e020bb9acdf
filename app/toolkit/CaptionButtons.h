#pragma once

class QWidget;

namespace zorvel {

// Asks the window manager for a title and a sizeable frame but no caption-bar
// buttons and no window menu. Qt's own flags cannot say this on X11: for a
// title without buttons it names the functions but no decorations (Qt 6.4
// writes the Motif hints 0x1, 0x6, 0, 0, 0 for Qt::Window |
// Qt::CustomizeWindowHint | Qt::WindowTitleHint), and xfwm4 then keeps its
// window-menu button. QtFaultsTest's ATitleWithoutButtonsNamesNoDecorations
// fails once Qt writes the decorations itself, and this can go then. Call after the native window
// is created (Qt writes its hints then, and when the flags change) and before it is mapped; does
// nothing on other platforms. Some managers draw buttons however they are asked: openbox 3.6 keeps
// all of its own on a window with a title, xfwm4 4.18 its shade button.
void RemoveCaptionButtons(QWidget& window);

}  // namespace zorvel
