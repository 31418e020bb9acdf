#pragma once

#include "MediaDevice.h"
#include "OpenDialog.h"
#include "SeekBar.h"
#include "Window.h"

namespace zorvel {

// The five commands of the main window's buttons.
void OpenCommand(OpenDialog& dialog, MediaDevice& device, SeekBar& bar);
void PlayCommand(MediaDevice& device);
void PauseCommand(MediaDevice& device);
void StopCommand(MediaDevice& device, SeekBar& bar);
void ExitCommand(Window& window);

}  // namespace zorvel
