/*
 * Drives the form with weighted random clicks, keys, timer ticks and dialogs, and after each step
 * compares the player with what the state before it allows. Run snapshots that state into a
 * Before, Perform acts and adds the file name or wait time it picked, and Check applies the
 * general rules and then those for the action. A playing file may end at any moment, so the mode
 * checks accept that end. Failures are counted and printed, not thrown, and the session goes on.
 */
#include "RandomSession.h"

#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "Banner.h"
#include "ErrorMessage.h"
#include "MediaMode.h"
#include "PlayerState.h"
#include "toolkit/TApplication.h"

namespace zorvel::reliability {

namespace {

constexpr const char* kNoDeviceBox = "No MCI device open.";
constexpr int kEndSlackMs = 60;     // "at its end": this close to the length
constexpr int kTickFollowMs = 400;  // a playing device moves on while the tick runs
constexpr std::size_t kRecentActions = 12;

std::string Joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const auto& text : texts) {
        all += (all.empty() ? "'" : ", '") + text + "'";
    }
    return "[" + all + "]";
}

// What a user can act on: one line, not empty, no debug detail.
bool IsClearErrorBox(const std::string& text) {
    // The last condition takes off the final character and requires ErrorBoxText to bring it back,
    // so the box must have the form that function produces.
    return !text.empty() && text.size() < 400 && text.find('\n') == std::string::npos &&
           text.find(".c(") == std::string::npos && text.find("gst_") == std::string::npos &&
           ErrorBoxText(text.substr(0, text.size() - 1)) == text;
}

}  // namespace

RandomSession::RandomSession(TForm1& form, testing::CaptureSink& sink, SessionFiles files,
                             std::uint64_t seed)
    : form_(form), sink_(sink), files_(std::move(files)), seed_(seed), random_(seed) {}

// Gives 0 to bound - 1, so bound must be at least 1. The distribution's algorithm is left to the
// standard library, so a seed may play out differently with another one.
int RandomSession::RandomBelow(int bound) {
    return std::uniform_int_distribution<int>(0, bound - 1)(random_);
}

// Draws an action with a chance proportional to its weight, out of a total of 86. A pick of 30
// loses 12 for PLAY, 9 for PAUSE and 7 for STOP; the remaining 2 is below 5, so the action is
// kOpenGood.
RandomSession::Action RandomSession::Pick() {
    struct Weighted {
        Action action;
        int weight;
    };
    static constexpr Weighted kWeights[] = {
        {Action::kPlay, 12},         {Action::kPause, 9},       {Action::kStop, 7},
        {Action::kOpenGood, 5},      {Action::kOpenBad, 4},     {Action::kOpenCancel, 2},
        {Action::kChannelClick, 8},  {Action::kDrag, 6},        {Action::kKey, 6},
        {Action::kPositionTick, 14}, {Action::kBannerTick, 10}, {Action::kWait, 8},
        {Action::kLongWait, 1},
    };
    int total = 0;
    for (const auto& w : kWeights) {
        total += w.weight;
    }
    int pick = RandomBelow(total);
    for (const auto& w : kWeights) {
        if (pick < w.weight) {
            return w.action;
        }
        pick -= w.weight;
    }
    return Action::kWait;
}

void RandomSession::Run(int steps) {
    std::printf("random session: seed %llu, %d steps\n", static_cast<unsigned long long>(seed_),
                steps);
    std::fflush(stdout);
    // Points at the snapshot while Perform runs and is null otherwise, so the modal callback
    // cannot write to a Before that is gone.
    Before* current = nullptr;
    // The draws in here come from the session's generator, so the number of callbacks shifts the
    // later choices of a run.
    answerer_.WhileModal = [this, &current](bool dialog) {
        // A modal loop delivers the timers' ticks too.
        const bool position = RandomBelow(3) == 0;
        const bool banner = RandomBelow(2) == 0;
        if (position) {
            CallHandler(form_.Timer1->OnTimer);
        }
        if (banner) {
            CallHandler(form_.Timer2->OnTimer);
        }
        // Without this refresh CheckOpen would predict from an old bar position: a tick that moves
        // the bar from 0 to 500 makes the coming OPEN seek and play.
        if (dialog && current != nullptr && (position || banner)) {
            // OPEN has changed nothing yet: what it starts from is now this.
            current->updatingBar = UpdatingBar;
            current->barPosition = form_.tb->Bar().Position();
            current->bannerX = BannerX;
        }
    };
    for (steps_ = 0; steps_ < steps; ++steps_) {
        const Action action = Pick();
        // The order must match the fields of Before. The last two, the file name and the wait, are
        // filled in by Perform.
        Before before{FileLoaded,
                      UpdatingBar,
                      form_.mp->Mode(),
                      form_.tb->Bar().Position(),
                      form_.tb->Bar().Max(),
                      BannerText,
                      BannerX,
                      MediaLength,
                      sink_.Frames(),
                      {},
                      0};
        current = &before;
        const auto started = std::chrono::steady_clock::now();
        Perform(action, before);
        auto& [count, ms] = tally_[actionName_];
        ++count;
        ms += static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - started)
                                    .count());
        current = nullptr;
        Check(action, before);
        if ((steps_ + 1) % 250 == 0) {
            std::printf("... %d steps, %d invariant failures\n", steps_ + 1, failures_);
            std::fflush(stdout);
        }
    }
    // The callback holds a reference to the local current, so it must be removed before Run
    // returns.
    answerer_.WhileModal = nullptr;
    actionName_ = "EXIT";
    QTest::mouseClick(form_.SpeedButton5, Qt::LeftButton);
    ExpectNoBoxes(answerer_.TakeBoxes());
}

void RandomSession::Perform(Action action, Before& before) {
    switch (action) {
        case Action::kPlay:
            actionName_ = "PLAY";
            QTest::mouseClick(form_.SpeedButton1, Qt::LeftButton);
            break;
        case Action::kPause:
            actionName_ = "PAUSE";
            QTest::mouseClick(form_.SpeedButton2, Qt::LeftButton);
            break;
        case Action::kStop:
            actionName_ = "STOP";
            QTest::mouseClick(form_.SpeedButton3, Qt::LeftButton);
            break;
        case Action::kOpenGood:
        case Action::kOpenBad: {
            const auto& names = action == Action::kOpenGood ? files_.good : files_.bad;
            // RandomBelow needs a non-empty list, so the session must come with at least one good
            // and one bad file.
            before.name =
                names[static_cast<std::size_t>(RandomBelow(static_cast<int>(names.size())))];
            actionName_ = action == Action::kOpenGood ? "OPEN good" : "OPEN bad";
            // Must be in place before the click, because the dialog opens and closes within it.
            answerer_.AnswerNextDialog(before.name);
            QTest::mouseClick(form_.SpeedButton4, Qt::LeftButton);
            break;
        }
        case Action::kOpenCancel:
            actionName_ = "OPEN cancelled";
            answerer_.AnswerNextDialog(std::nullopt);
            QTest::mouseClick(form_.SpeedButton4, Qt::LeftButton);
            break;
        case Action::kChannelClick:
            actionName_ = "bar: channel click";
            ClickChannel();
            break;
        case Action::kDrag:
            actionName_ = "bar: drag";
            Drag();
            break;
        case Action::kKey:
            actionName_ = "bar: key";
            PressKey();
            break;
        case Action::kPositionTick:
            actionName_ = "position tick";
            CallHandler(form_.Timer1->OnTimer);
            break;
        case Action::kBannerTick:
            actionName_ = "banner tick";
            CallHandler(form_.Timer2->OnTimer);
            break;
        case Action::kWait:
        case Action::kLongWait:
            // A wait lasts 5 to 124 ms, a long one 300 to 1499 ms. The length goes into the
            // snapshot because CheckTick judges the sound by it.
            before.waitMs =
                action == Action::kWait ? 5 + RandomBelow(120) : 300 + RandomBelow(1200);
            actionName_ = action == Action::kWait ? "wait" : "long wait";
            QTest::qWait(before.waitMs);
            break;
    }
    // Recorded before Check, so a failing step is the last line of the printed history. The values
    // are those from before the action, as refreshed during a dialog.
    recent_.push_back(
        std::to_string(steps_) + " " + actionName_ +
        (before.name.empty() ? "" : " " + before.name) + " [before: " + MediaModeName(before.mode) +
        ", bar " + std::to_string(before.barPosition) + "/" + std::to_string(before.barMax) +
        (before.fileLoaded ? ", loaded" : "") + (before.updatingBar ? ", UpdatingBar" : "") + "]");
    if (recent_.size() > kRecentActions) {
        recent_.erase(recent_.begin());
    }
}

void RandomSession::ClickChannel() {
    const QRect handle = form_.tb->HandleRect();
    const int width = form_.tb->width();
    int x = RandomBelow(width);
    // A press on the handle would be a grab and not a channel click, so x moves three pixels past
    // one edge. With the handle at 50 to 60, 55 becomes 47 or 63, held within the widget.
    if (x >= handle.left() && x <= handle.right()) {
        x = RandomBelow(2) == 0 ? std::max(0, handle.left() - 3)
                                : std::min(width - 1, handle.right() + 3);
    }
    QTest::mouseClick(form_.tb, Qt::LeftButton, Qt::NoModifier, QPoint(x, handle.center().y()));
}

void RandomSession::Drag() {
    const QPoint grip = form_.tb->HandleRect().center();
    QTest::mousePress(form_.tb, Qt::LeftButton, Qt::NoModifier, grip);
    QPoint at = grip;
    const int moves = 1 + RandomBelow(4);
    for (int i = 0; i < moves; ++i) {
        // Ranges from -20 to width + 19, so some moves go beyond either end of the bar while the
        // button is held.
        at = QPoint(RandomBelow(form_.tb->width() + 40) - 20, grip.y());
        QTest::mouseMove(form_.tb, at);
    }
    QTest::mouseRelease(form_.tb, Qt::LeftButton, Qt::NoModifier, at);
}

void RandomSession::PressKey() {
    static constexpr Qt::Key kKeys[] = {Qt::Key_Left,     Qt::Key_Right, Qt::Key_PageUp,
                                        Qt::Key_PageDown, Qt::Key_Home,  Qt::Key_End};
    form_.tb->setFocus();
    QTest::keyClick(form_.tb, kKeys[RandomBelow(static_cast<int>(std::size(kKeys)))]);
}

void RandomSession::Fail(const std::string& what) {
    ++failures_;
    if (failures_ > 20) {
        return;  // the first ones tell the story
    }
    std::printf("INVARIANT FAILED at step %d (%s), seed %llu: %s\n", steps_, actionName_,
                static_cast<unsigned long long>(seed_), what.c_str());
    for (const auto& line : recent_) {
        std::printf("    %s\n", line.c_str());
    }
    std::fflush(stdout);
}

void RandomSession::PrintTally() const {
    std::printf("actions:");
    for (const auto& [name, counted] : tally_) {
        std::printf(" %s %d (%ld ms);", name.c_str(), counted.first, counted.second);
    }
    std::printf("\nopens that succeeded %d, names the dialog would not take %d\nerror boxes:",
                opened_, refusedOpens_);
    for (const auto& [text, count] : boxTally_) {
        std::printf(" %d x '%s';", count, text.c_str());
    }
    std::printf("\n");
}

// With a length of 3000 ms, a stopped device at 2940 or later counts as ended.
bool RandomSession::AtEnd() {
    return form_.mp->Mode() == MediaMode::Stopped &&
           form_.mp->Position() >= form_.mp->Length() - kEndSlackMs;
}

void RandomSession::ExpectMode(MediaMode expected, const char* why) {
    const MediaMode actual = form_.mp->Mode();
    if (actual == expected) {
        return;
    }
    // A playing file may reach its end at any moment and stop there.
    const bool endedMeanwhile =
        (expected == MediaMode::Playing || expected == MediaMode::Paused) && AtEnd();
    // Paused is included because a file may end just before the click meant to pause it. Other
    // expected modes get no such leeway.
    if (!endedMeanwhile) {
        Fail(std::string("the device is ") + MediaModeName(actual) + ", expected " +
             MediaModeName(expected) + " (" + why + ")");
    }
}

void RandomSession::ExpectNoBoxes(const std::vector<std::string>& boxes) {
    if (!boxes.empty()) {
        Fail("unexpected error box " + Joined(boxes));
    }
}

void RandomSession::CheckAlways() {
    const SeekBar& bar = form_.tb->Bar();
    if (bar.Min() != 0 || bar.Position() < bar.Min() || bar.Position() > bar.Max()) {
        Fail("the bar left its range: " + std::to_string(bar.Position()) + " in [" +
             std::to_string(bar.Min()) + ", " + std::to_string(bar.Max()) + "]");
    }
    // The widget and the bar behind it each hold these values, so an update that reaches only one
    // of them shows up here.
    if (form_.tb->value() != bar.Position() || form_.tb->maximum() != bar.Max() ||
        form_.tb->minimum() != bar.Min()) {
        Fail("the slider shows " + std::to_string(form_.tb->value()) + " of " +
             std::to_string(form_.tb->maximum()) + ", the bar is at " +
             std::to_string(bar.Position()) + " of " + std::to_string(bar.Max()));
    }
    if (Seeking) {
        Fail("Seeking stayed set after the step");
    }
    if (BannerX < kBannerStartX || BannerX > kBannerLastX) {
        Fail("the banner stands at x " + std::to_string(BannerX));
    }
    if (form_.mp->Mode() != MediaMode::NotOpen) {
        const auto position = form_.mp->Position();
        if (position < 0 || position > form_.mp->Length()) {
            Fail("the device stands at " + std::to_string(position) + " of " +
                 std::to_string(form_.mp->Length()));
        }
    }
    if (answerer_.TakeUnexpectedDialogs() != 0) {
        Fail("an open dialog came without OPEN");
    }
}

void RandomSession::Check(Action action, const Before& before) {
    // Taken even for steps that expect none, so a box is judged with the step that raised it.
    const auto boxes = answerer_.TakeBoxes();
    const bool refused = answerer_.TakeRefusedNames() != 0;
    for (const auto& box : boxes) {
        // Long texts are cut to 57 characters plus three dots for the tally alone; the checks
        // below get them whole.
        ++boxTally_[box.size() > 60 ? box.substr(0, 57) + "..." : box];
    }
    refusedOpens_ += refused ? 1 : 0;
    if ((action == Action::kOpenGood || action == Action::kOpenBad) && boxes.empty() && !refused) {
        ++opened_;
    }
    CheckAlways();
    switch (action) {
        case Action::kPlay:
        case Action::kPause:
        case Action::kStop:
            CheckTransport(action, before, boxes);
            break;
        case Action::kOpenGood:
        case Action::kOpenBad:
        case Action::kOpenCancel:
            CheckOpen(action, before, boxes, refused);
            break;
        case Action::kChannelClick:
        case Action::kDrag:
        case Action::kKey:
            CheckBarMove(before, boxes);
            break;
        case Action::kPositionTick:
        case Action::kBannerTick:
        case Action::kWait:
        case Action::kLongWait:
            CheckTick(action, before, boxes);
            break;
    }
}

// Tells three starting states apart. Without a loaded file the buttons do nothing. When an OPEN
// has failed after an earlier good one, FileLoaded is still set while the device is closed: this
// is the stale state, and each button must show kNoDeviceBox. Otherwise the mode follows the
// button.
void RandomSession::CheckTransport(Action action, const Before& before,
                                   const std::vector<std::string>& boxes) {
    if (!before.fileLoaded) {
        ExpectNoBoxes(boxes);
        ExpectMode(MediaMode::NotOpen, "no file loaded yet");
        return;
    }
    if (before.mode == MediaMode::NotOpen) {
        if (boxes != std::vector<std::string>{kNoDeviceBox}) {
            Fail("in the stale state it showed " + Joined(boxes));
        }
        ExpectMode(MediaMode::NotOpen, "stale");
        return;
    }
    ExpectNoBoxes(boxes);
    if (action == Action::kPlay) {
        ExpectMode(MediaMode::Playing, "PLAY");
    } else if (action == Action::kStop) {
        ExpectMode(MediaMode::Stopped, "STOP");
        // The bar must be exactly at 0, while the device is allowed up to 250 ms.
        if (form_.tb->Bar().Position() != 0) {
            Fail("STOP left the bar at " + std::to_string(form_.tb->Bar().Position()));
        }
        if (form_.mp->Position() > 250) {
            Fail("STOP left the device at " + std::to_string(form_.mp->Position()) + " ms");
        }
    } else if (before.mode == MediaMode::Playing) {
        // PAUSE works as a toggle: playing becomes paused and paused becomes playing, while a
        // stopped device stays stopped.
        ExpectMode(MediaMode::Paused, "PAUSE while playing");
    } else if (before.mode == MediaMode::Paused) {
        ExpectMode(MediaMode::Playing, "PAUSE while paused");
    } else {
        ExpectMode(MediaMode::Stopped, "PAUSE while stopped");
    }
}

// Leaves out the bar's position, the banner's x and the device mode, which ticks and a playing
// file may change while the dialog is open.
void RandomSession::CheckUnchanged(const Before& before) {
    if (FileLoaded != before.fileLoaded || BannerText != before.bannerText ||
        MediaLength != before.mediaLength || form_.tb->Bar().Max() != before.barMax) {
        Fail("the player state changed: loaded " + std::to_string(FileLoaded) + ", banner '" +
             BannerText + "', length " + std::to_string(MediaLength) + ", bar max " +
             std::to_string(form_.tb->Bar().Max()));
    }
}

// Tells three outcomes apart: nothing changed after a cancel or a refused name, a closed device
// after an error box, or a fresh file with bar and banner at their start. A bad file that opens
// without a box is held to the last set.
void RandomSession::CheckOpen(Action action, const Before& before,
                              const std::vector<std::string>& boxes, bool refused) {
    if (action == Action::kOpenCancel || (refused && boxes.empty())) {
        // A cancelled dialog changes nothing, a playing file included.
        ExpectNoBoxes(boxes);
        CheckUnchanged(before);
        ExpectMode(before.mode, "OPEN cancelled");
        return;
    }
    if (!boxes.empty()) {
        if (action == Action::kOpenGood) {
            Fail("a good file failed to open: " + Joined(boxes));
        }
        if (boxes.size() != 1 || !IsClearErrorBox(boxes[0])) {
            Fail("a failed OPEN showed " + Joined(boxes));
        }
        // Failed: the earlier file is closed, the rest stays (stale or no file).
        CheckUnchanged(before);
        ExpectMode(MediaMode::NotOpen, "failed OPEN");
        return;
    }
    // Asks the device for its length again, so that MediaLength, the bar's maximum and the device
    // must all agree.
    if (!FileLoaded || BannerText != before.name || BannerX != kBannerStartX ||
        MediaLength != form_.mp->Length() || form_.tb->Bar().Max() != MediaLength ||
        form_.tb->Bar().Position() != 0) {
        Fail("after a good OPEN: loaded " + std::to_string(FileLoaded) + ", banner '" + BannerText +
             "' at " + std::to_string(BannerX) + ", length " + std::to_string(MediaLength) +
             " (device " + std::to_string(form_.mp->Length()) + "), bar " +
             std::to_string(form_.tb->Bar().Position()) + "/" +
             std::to_string(form_.tb->Bar().Max()));
    }
    // Moving the bar back to 0 runs the seek handler, which plays the new file.
    const bool seeks = before.barPosition != 0 && !before.updatingBar;
    // With the bar at 1200 and UpdatingBar clear, the return to 0 acts as a seek and the file
    // plays. From 0 there is no change, so it stays stopped; with UpdatingBar set the move is
    // ignored.
    ExpectMode(seeks ? MediaMode::Playing : MediaMode::Stopped, "a new file");
}

// UpdatingBar is tested first, since it makes the player ignore the move even on a closed device,
// where a box would otherwise be due.
void RandomSession::CheckBarMove(const Before& before, const std::vector<std::string>& boxes) {
    if (before.updatingBar) {
        ExpectNoBoxes(boxes);
        ExpectMode(before.mode, "bar moves ignored while UpdatingBar");
        return;
    }
    if (before.mode == MediaMode::NotOpen) {
        // A drag may raise several boxes, so their number is open, but each must be kNoDeviceBox
        // and at least one must come.
        for (const auto& box : boxes) {
            if (box != kNoDeviceBox) {
                Fail("a bar move on a closed device showed " + Joined(boxes));
                break;
            }
        }
        if (boxes.empty()) {
            Fail("a bar move on a closed device showed nothing");
        }
        return;
    }
    ExpectNoBoxes(boxes);
    ExpectMode(MediaMode::Playing, "a seek always leaves the device playing");
}

// Time alone must raise no box and leave the mode as it was, apart from a file reaching its end.
// Ticks are then checked for their own effect, and waits for sound.
void RandomSession::CheckTick(Action action, const Before& before,
                              const std::vector<std::string>& boxes) {
    ExpectNoBoxes(boxes);
    ExpectMode(before.mode, "time passing");
    const int bar = form_.tb->Bar().Position();
    if (action == Action::kPositionTick) {
        // The two flags must be opposite after a position tick: UpdatingBar set with no file,
        // clear with one. This decides whether CheckBarMove expects the next bar move to be
        // ignored.
        if (UpdatingBar == before.fileLoaded) {
            Fail("after the tick UpdatingBar is " + std::to_string(UpdatingBar));
        }
        if (!before.fileLoaded && bar != before.barPosition) {
            Fail("with no file the tick moved the bar");
        }
        // Read after the tick, so a playing device has moved on: a bar at 1000 with the device at
        // 1300 is within the 400 ms allowed. If it played neither before nor after, the two must
        // match exactly.
        const int device = form_.mp->Position();
        const bool moving =
            before.mode == MediaMode::Playing || form_.mp->Mode() == MediaMode::Playing;
        const int tolerance = moving ? kTickFollowMs : 0;
        if (before.fileLoaded &&
            std::abs(bar - std::min(device, form_.tb->Bar().Max())) > tolerance) {
            Fail("the tick left the bar at " + std::to_string(bar) + ", the device is at " +
                 std::to_string(device));
        }
    } else if (action == Action::kBannerTick) {
        // With a file each tick adds 1, and from kBannerLastX it goes back to kBannerStartX;
        // without one x stays put.
        const std::int32_t expected =
            !before.fileLoaded
                ? before.bannerX
                : (before.bannerX + 1 > kBannerLastX ? kBannerStartX : before.bannerX + 1);
        if (BannerX != expected) {
            Fail("the banner tick moved x from " + std::to_string(before.bannerX) + " to " +
                 std::to_string(BannerX));
        }
    } else if (before.mode == MediaMode::Playing && form_.mp->Mode() == MediaMode::Playing &&
               before.waitMs >= 100 && sink_.Frames() == before.frames) {
        // Sound is demanded only for waits of 100 ms or more that start and end playing, so a
        // short wait or a file that ended meanwhile does not fail.
        Fail("nothing was heard while playing for " + std::to_string(before.waitMs) + " ms");
    }
}

}  // namespace zorvel::reliability
