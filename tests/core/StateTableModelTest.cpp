// A long random run of commands, ticks, bar moves and opens, checked after
// every step against a small model of the player's state table.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Banner.h"
#include "Dispatcher.h"
#include "PlayerCoreFixture.h"

namespace zorvel::testing {
namespace {

using Calls = std::vector<std::string>;

// What the player should hold and do, derived from the rules rather than the
// code: states no file / loaded / stale, the two flags, bar and banner.
struct Model {
    // Stale is not stored as such: it is fileLoaded true with deviceOpen false, the result of a
    // failed open after a good one.
    bool fileLoaded = false;
    bool updatingBar = false;
    std::int32_t mediaLength = 0;
    std::string bannerText;
    std::int32_t bannerX = 0;
    std::int32_t barPosition = 0;
    // A new bar ends at 1, so before the first open a scroll can reach no further than that.
    std::int32_t barMax = 1;
    bool deviceOpen = false;
    std::int32_t devicePosition = 0;

    // These last three hold the results of a single step, and Step empties them before the next
    // action.
    Calls calls;
    std::optional<std::string> error;
    std::optional<DrawCall> draw;

    // The text carries the closing full stop shown in the error box, which the exception's own
    // text lacks.
    void Fail() { error = "No MCI device open."; }

    // The bar's change event, as the seek handler answers it.
    void SeekHandler() {
        if (updatingBar) {
            return;
        }
        // Stop is logged even for a closed device; the failure comes at the seek, so neither Seek
        // nor Play follows.
        calls.push_back("Stop");
        if (!deviceOpen) {
            return Fail();
        }
        calls.push_back("Seek " + std::to_string(barPosition));
        devicePosition = barPosition;
        calls.push_back("Play");
    }
    // The comparison uses the clamped value: at the maximum, a move beyond it changes nothing and
    // runs no handler.
    void MoveBar(std::int32_t to) {
        to = std::clamp(to, 0, barMax);
        if (to != barPosition) {
            barPosition = to;
            SeekHandler();
        }
    }

    // The flag updatingBar is left as it was. If an earlier tick without a file set it, resetting
    // the bar here adds no seek calls.
    void OpenGood(const std::string& name, std::int32_t length) {
        calls = {"SetFileName " + name, "Open", "Length"};
        deviceOpen = true;
        devicePosition = 0;
        bannerX = kBannerStartX;
        bannerText = name;
        mediaLength = length;
        // With the bar at 600 and the flag clear, this appends Stop, Seek 0 and Play to the three
        // loading calls.
        MoveBar(0);
        if (error) {
            return;
        }
        barMax = std::max(length, 0);
        barPosition = std::min(barPosition, barMax);
        fileLoaded = true;
    }
    // Length is not asked for, and fileLoaded, the banner, the media length and the bar keep their
    // old values. After an earlier good open this is the stale state.
    void OpenBad(const std::string& name) {
        calls = {"SetFileName " + name, "Open"};
        deviceOpen = false;
        error = "Could not determine type of stream.";
    }
    // Without a file nothing happens and no error arises. In the stale state the call is logged
    // first and then fails.
    void Play() {
        if (fileLoaded) {
            calls = {"Play"};
            if (!deviceOpen) {
                Fail();
            }
        }
    }
    void Pause() {
        if (fileLoaded) {
            calls = {"Pause"};
            if (!deviceOpen) {
                Fail();
            }
        }
    }
    // A closed device fails at the first seek, before the bar moves. With an open device and the
    // bar at 600, the calls are Seek 0, Stop, Seek 0, Play, Stop.
    void Stop() {
        if (!fileLoaded) {
            return;
        }
        calls = {"Seek 0"};
        if (!deviceOpen) {
            return Fail();
        }
        devicePosition = 0;
        MoveBar(0);
        calls.push_back("Stop");
    }
    void PositionTick() {
        // Set ahead of the file check, so a tick without a file leaves it up and later bar moves
        // are ignored until a tick finds a file.
        updatingBar = true;
        if (!fileLoaded) {
            return;
        }
        calls = {"Position"};
        // A closed device reports position 0. The raised flag makes the handler return at once, so
        // following playback causes no seek.
        MoveBar(deviceOpen ? devicePosition : 0);
        updatingBar = false;
    }
    // Unlike MoveBar, this runs the handler even when the position stays the same.
    void UserScroll(std::int32_t to) {
        barPosition = std::clamp(to, 0, barMax);
        SeekHandler();
    }
    void BannerTick() {
        if (!fileLoaded) {
            return;
        }
        // The banner is still drawn at kBannerLastX; the step after that returns it to
        // kBannerStartX.
        bannerX = bannerX + 1 > kBannerLastX ? kBannerStartX : bannerX + 1;
        draw = DrawCall{bannerX, kBannerTop, bannerText};
    }
};

// One run of the program, from start to the last step.
class ModelledRun {
public:
    // The player's state is global, so it is reset at both ends of a run to keep seeds
    // independent. The same seed repeats the same choices.
    explicit ModelledRun(unsigned seed) : random(seed) {
        ResetPlayerState();
        bar.OnChange = [this] { SeekHandler(device, bar); };
    }
    ~ModelledRun() { ResetPlayerState(); }
    // The bar's handler captures this, so a copy would drive the original's device and bar.
    ModelledRun(const ModelledRun&) = delete;
    ModelledRun& operator=(const ModelledRun&) = delete;

    FakeMediaDevice device;
    SeekBar bar;
    FakeOpenDialog dialog;
    FakeSurface surface;
    RecordingErrorBox box;
    // Built from box, which must therefore be declared before it.
    Dispatcher dispatcher{box};
    Model model;
    std::mt19937 random;

    // Both bounds are included. An added or removed draw shifts the later choices of a seed.
    std::int32_t Pick(std::int32_t low, std::int32_t high) {
        return std::uniform_int_distribution<std::int32_t>(low, high)(random);
    }

    // Applies one random action to the model and to the real core, then compares them. Leftovers
    // from the previous step are cleared first, except the device log, which Compare drains.
    void Step(int step) {
        model.calls.clear();
        model.error.reset();
        model.draw.reset();
        surface.draws.clear();
        box.shown.clear();

        const std::string name = "/music/file" + std::to_string(Pick(0, 9)) + ".mp3";
        // Values 9 and 10 both reach the default branch, so playback moves twice as often as
        // another action is chosen.
        const int action = Pick(0, 10);
        std::string what;
        switch (action) {
            case 0: {
                // About a quarter of the files have length 0, which leaves the bar with the empty
                // range 0..0.
                const std::int32_t length = Pick(0, 3) == 0 ? 0 : Pick(1, 5000);
                what = "open " + name + " length " + std::to_string(length);
                device.length = length;
                // The ten names are reused, so a name that failed in an earlier step has to be
                // allowed to open again.
                device.failingFiles.clear();
                dialog.answers.emplace_back(name);
                model.OpenGood(name, length);
                dispatcher.Run([&] { OpenCommand(dialog, device, bar); });
                break;
            }
            case 1:
                what = "open broken " + name;
                device.failingFiles = {{name, "Could not determine type of stream"}};
                dialog.answers.emplace_back(name);
                model.OpenBad(name);
                dispatcher.Run([&] { OpenCommand(dialog, device, bar); });
                break;
            case 2:
                what = "cancelled open";
                // The model is left untouched: a cancelled dialog must cause no calls and no
                // change.
                dialog.answers.emplace_back(std::nullopt);
                dispatcher.Run([&] { OpenCommand(dialog, device, bar); });
                break;
            case 3:
                what = "play";
                model.Play();
                dispatcher.Run([&] { PlayCommand(device); });
                break;
            case 4:
                what = "pause";
                model.Pause();
                dispatcher.Run([&] { PauseCommand(device); });
                break;
            case 5:
                what = "stop";
                model.Stop();
                dispatcher.Run([&] { StopCommand(device, bar); });
                break;
            case 6:
                what = "position tick";
                model.PositionTick();
                dispatcher.Run([&] { PositionTick(device, bar); });
                break;
            case 7: {
                // Reaches past both ends of the bar, as lengths stop at 5000, so clamping is
                // exercised too.
                const std::int32_t to = Pick(-10, 5100);
                what = "user scroll to " + std::to_string(to);
                model.UserScroll(to);
                dispatcher.Run([&] { bar.NotifyUserScroll(to); });
                break;
            }
            case 8:
                what = "banner tick";
                model.BannerTick();
                dispatcher.Run([&] { BannerTick(surface); });
                break;
            default: {
                // Playback moves on by itself.
                if (device.open) {
                    // Set directly on the fake, so no call is logged; the model copies the value
                    // to expect it at the next tick.
                    device.position = Pick(0, std::max(device.length, 0));
                    model.devicePosition = device.position;
                }
                what = "playback moves to " + std::to_string(device.position);
                break;
            }
        }
        Compare(step, what);
    }

    // The assertions return from this function alone, so the test loop has to check for a fatal
    // failure itself.
    void Compare(int step, const std::string& what) {
        SCOPED_TRACE("step " + std::to_string(step) + ": " + what);
        ASSERT_EQ(device.TakeCalls(), model.calls);
        ASSERT_EQ(box.shown, model.error ? Calls{*model.error} : Calls{});
        ASSERT_EQ(surface.draws,
                  model.draw ? std::vector<DrawCall>{*model.draw} : std::vector<DrawCall>{});
        ASSERT_EQ(FileLoaded, model.fileLoaded);
        // Not part of the model, because a seek must have ended by the time a step returns, even
        // when it failed.
        ASSERT_FALSE(Seeking);
        ASSERT_EQ(UpdatingBar, model.updatingBar);
        ASSERT_EQ(MediaLength, model.mediaLength);
        ASSERT_EQ(BannerText, model.bannerText);
        ASSERT_EQ(BannerX, model.bannerX);
        ASSERT_EQ(bar.Position(), model.barPosition);
        ASSERT_EQ(bar.Max(), model.barMax);
        ASSERT_EQ(device.open, model.deviceOpen);
    }
};

// Many short runs, so that the time before the first open is visited often.
TEST(StateTableModelTest, RandomRunsAgreeWithTheModelAfterEveryStep) {
    // 300 runs of 200 steps make 60,000 comparisons; the two trace messages name the seed and step
    // to repeat.
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ModelledRun session(seed);
        for (int step = 0; step < 200; ++step) {
            session.Step(step);
            // Stops at the first mismatch, since later steps would start from states that already
            // differ.
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
        }
    }
}

}  // namespace
}  // namespace zorvel::testing
