#include "Transport.h"

#include "Banner.h"
#include "PlayerState.h"

namespace zorvel {

void OpenCommand(OpenDialog& dialog, MediaDevice& device, SeekBar& bar) {
    if (!dialog.Execute()) {
        return;
    }
    const std::string fileName = dialog.FileName();
    device.SetFileName(fileName);
    // Nothing of the state may change before the open has succeeded.
    device.Open();
    BannerX = kBannerStartX;
    BannerText = fileName;
    MediaLength = device.Length();
    // The position goes before the maximum; moving it runs the seek handler.
    bar.SetPosition(0);
    bar.SetMax(MediaLength);
    FileLoaded = true;
}

void PlayCommand(MediaDevice& device) {
    if (FileLoaded) {
        device.Play();
    }
}

void PauseCommand(MediaDevice& device) {
    if (FileLoaded) {
        device.Pause();
    }
}

void StopCommand(MediaDevice& device, SeekBar& bar) {
    if (!FileLoaded) {
        return;
    }
    device.Seek(0);
    bar.SetPosition(0);
    device.Stop();
}

void ExitCommand(Window& window) {
    window.Close();
}

}  // namespace zorvel
