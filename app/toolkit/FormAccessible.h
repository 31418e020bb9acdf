#pragma once

namespace zorvel {

// Makes Qt describe every top-level TForm as a window (a frame to AT-SPI, as
// any Qt main window or dialog is) rather than as a plain client area (a
// filler); once is enough.
void InstallFormAccessible();

}  // namespace zorvel
