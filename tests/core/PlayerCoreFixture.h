#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "CoreFakes.h"
#include "PlayerState.h"
#include "PositionFollow.h"
#include "SeekBar.h"
#include "Transport.h"

namespace zorvel::testing {

// The core wired as the main window wires it: the bar's change event runs the
// seek handler. Every test starts from the program's start state.
class PlayerCoreTest : public ::testing::Test {
protected:
    FakeMediaDevice device;
    SeekBar bar;
    FakeOpenDialog dialog;
    FakeSurface surface;
    FakeWindow window;

    void SetUp() override {
        ResetPlayerState();
        bar.OnChange = [this] { SeekHandler(device, bar); };
    }
    void TearDown() override { ResetPlayerState(); }

    // OPEN with the user choosing `name`; `length` is what the device reports.
    void Open(const std::string& name, std::int32_t length = 1000) {
        device.length = length;
        dialog.answers.emplace_back(name);
        OpenCommand(dialog, device, bar);
    }
    void OpenFailing(const std::string& name, const std::string& error) {
        device.failingFiles[name] = error;
        Open(name);
    }
    void Cancel() {
        dialog.answers.emplace_back(std::nullopt);
        OpenCommand(dialog, device, bar);
    }
    void Tick() { PositionTick(device, bar); }

    // A loaded file that plays at `position` with the bar following it.
    void LoadedAndPlayingAt(std::int32_t position) {
        Open("/music/a.mp3", 1000);
        PlayCommand(device);
        device.position = position;
        Tick();
        device.TakeCalls();
    }
    // A good open followed by a failed one.
    void Stale() {
        LoadedAndPlayingAt(400);
        EXPECT_THROW(OpenFailing("/music/broken.mp3", "Could not determine type of stream."),
                     EMCIDeviceError);
        device.TakeCalls();
    }
};

}  // namespace zorvel::testing
