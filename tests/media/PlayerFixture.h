#pragma once

// A device with a capturing sink, and waits for what it renders.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "CaptureSink.h"
#include "PipelineSpy.h"
#include "TMediaPlayer.h"
#include "TestMedia.h"

namespace zorvel::testing {

inline const MediaKind kEveryKind[] = {
    MediaKind::Wav,        MediaKind::CbrMp3,         MediaKind::CbrMp3NoHeader,
    MediaKind::VbrMp3Xing, MediaKind::VbrMp3NoHeader, MediaKind::AviMjpeg,
    MediaKind::AviMpeg4,
};

// A kind as a test's name: "vbr-mp3-xing" -> "vbr_mp3_xing".
inline std::string TestNameOf(MediaKind kind) {
    std::string name = KindName(kind);
    for (char& c : name) {
        c = c == '-' ? '_' : c;
    }
    return name;
}

inline std::string KindTestName(const ::testing::TestParamInfo<MediaKind>& info) {
    return TestNameOf(info.param);
}

class PlayerFixture : public ::testing::Test {
protected:
    CaptureSink capture;
    PipelineSpy spy{capture.Factory()};
    TMediaPlayer player{spy.Factory()};

    void OpenFile(const std::string& path) {
        player.SetFileName(path);
        player.Open();
    }

    std::string Media(MediaKind kind, int seconds = 3) {
        MediaRecipe recipe;
        recipe.kind = kind;
        recipe.seconds = seconds;
        return TestMedia(recipe);
    }

    // Waits until the capture holds `seconds` of sound (clear it before the
    // step whose sound you want), then returns all of it.
    std::vector<std::int16_t> Hear(double seconds) {
        const auto frames = static_cast<std::size_t>(seconds * kCaptureRate);
        EXPECT_TRUE(capture.WaitForFrames(frames, std::chrono::seconds(10))) << "no sound rendered";
        return capture.Samples();
    }

    // The tone heard around `at` seconds into a capture (a 50 ms window).
    static int ToneAround(const std::vector<std::int16_t>& samples, double at) {
        const auto first = static_cast<std::size_t>((at - 0.025) * kCaptureRate);
        return DominantFrequency(samples, first, kCaptureRate / 20);
    }

    // Handles bus news meanwhile, as the UI thread's position tick would.
    bool WaitUntilStopped(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (player.Mode() != MediaMode::Stopped) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    static void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

}  // namespace zorvel::testing
