// The player's window on a real X server. Its caption-bar hints stand before
// the window is first mapped, since a manager reads them as it takes the
// window; each manager then draws for it only the caption-bar buttons it
// draws whatever a window asks; and the manager's own close (what a taskbar
// sends, _NET_CLOSE_WINDOW) ends the program by the usual steps, exit code 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "PrivateDesktop.h"
#include "TopLevelWatch.h"

namespace zorvel::testing {
namespace {

using namespace std::chrono_literals;

const std::string kTitle = "ZORVEL PLAYER";
// The Motif hints: functions and decorations given; move and resize; a
// border, a resize handle and a title. No menu, minimise, maximise or close.
const std::vector<std::uint32_t> kNoButtonHints = {0x3, 0x6, 0xe, 0, 0};
// Generous, for a sanitizer build on a loaded machine.
constexpr auto kStartLimit = 60s;
constexpr auto kAnswerLimit = 10s;
constexpr auto kExitLimit = 20s;
constexpr std::uint32_t kNormalState = 1;  // ICCCM WM_STATE

ChildProcess StartPlayer(const PrivateDesktop& desktop) {
    // The command line's platform beats the offscreen one the test run sets.
    return ChildProcess(desktop.Helper({ZORVEL_PLAYER, "-platform", "xcb"}, "player"));
}

TEST(CaptionHintsTest, StandBeforeTheWindowIsFirstMapped) {
    PrivateDesktop desktop;
    XConnection x(desktop.Display());
    TopLevelWatch watch(x);
    ChildProcess player = StartPlayer(desktop);
    const xcb_window_t window = watch.WaitForMapped(kTitle, kStartLimit);
    ASSERT_NE(window, XCB_WINDOW_NONE) << desktop.Logs();
    EXPECT_EQ(watch.HintsAtMap(window), kNoButtonHints);
    // Once a ping is answered the event loop has run: a write of the hints
    // left for it would have come by then.
    ASSERT_TRUE(watch.Ping(window, kAnswerLimit));
    EXPECT_EQ(watch.HintWritesAfterMap(window), 0);
    EXPECT_EQ(x.Items(window, "_MOTIF_WM_HINTS"), kNoButtonHints);

    // With no manager, a close request goes to the window itself.
    x.SendProtocol(window, "WM_DELETE_WINDOW", {XCB_CURRENT_TIME, 0, 0, 0});
    const auto ended = player.WaitForExit(kExitLimit);
    ASSERT_TRUE(ended) << "still running after the close request";
    EXPECT_TRUE(ended->Clean()) << ended->Describe() << "\n" << desktop.Logs();
}

struct ManagerCase {
    const char* name;
    std::vector<std::string> command;
    std::string callsItself;  // its _NET_WM_NAME
    // Its caption-bar buttons on a window that asks for nothing: counted
    // here to show the count sees them all.
    int plainWindowButtons;
    // The ones it draws whatever a window asks.
    int alwaysDrawnButtons;
    // What a taskbar may offer for the window.
    bool offersMinimiseAndMaximise;
    friend void PrintTo(const ManagerCase& c, std::ostream* os) { *os << c.name; }
};

// openbox 3.6 lets the Motif hints remove no button: only a window that asks
// for no title loses them, with the title bar (its client.c, "dont let mwm
// hints kill any buttons"). xfwm4 4.18 draws its shade button on every
// window with a title; the rest follow the hints.
const ManagerCase kManagers[] = {
    {"openbox", {"openbox", "--sm-disable"}, "Openbox", 4, 4, true},
    {"xfwm4", {"xfwm4", "--compositor=off", "--sm-client-disable"}, "Xfwm4", 5, 1, false},
};

class WindowManagerTest : public ::testing::TestWithParam<ManagerCase> {
protected:
    void SetUp() override {
        desktop_ = std::make_unique<PrivateDesktop>(GetParam().command);
        x_ = std::make_unique<XConnection>(desktop_->Display());
        const auto check = x_->Items(x_->Root(), "_NET_SUPPORTING_WM_CHECK");
        ASSERT_FALSE(check.empty());
        ASSERT_EQ(x_->Title(check[0]), GetParam().callsItself);
    }

    // The managed window titled `title`, once the manager has framed it.
    xcb_window_t WaitForManaged(const std::string& title) {
        const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
        while (std::chrono::steady_clock::now() < deadline) {
            for (const xcb_window_t window : x_->Items(x_->Root(), "_NET_CLIENT_LIST")) {
                if (x_->Title(window) == title && Framed(window)) {
                    return window;
                }
            }
            std::this_thread::sleep_for(20ms);
        }
        return XCB_WINDOW_NONE;
    }

    bool Framed(xcb_window_t window) {
        const auto state = x_->Items(window, "WM_STATE");
        return !state.empty() && state[0] == kNormalState &&
               x_->Items(window, "_NET_FRAME_EXTENTS").size() == 4 &&
               x_->Parent(window) != x_->Root();
    }

    xcb_window_t FrameOf(xcb_window_t window) {
        xcb_window_t frame = window;
        for (xcb_window_t up = x_->Parent(frame); up != x_->Root() && up != XCB_WINDOW_NONE;
             up = x_->Parent(frame)) {
            frame = up;
        }
        return frame;
    }

    // The caption-bar buttons drawn for `window`: mapped windows of its frame
    // that stand in the caption bar and are about as wide as it is high (its
    // label is wider, its end pieces and edges narrower). Counted until the
    // count holds for a while, as a manager may re-frame a window.
    int CaptionButtons(xcb_window_t window) {
        int last = -1;
        int steady = 0;
        const auto deadline = std::chrono::steady_clock::now() + kAnswerLimit;
        while (steady < 5 && std::chrono::steady_clock::now() < deadline) {
            const int now = CountCaptionButtons(window);
            steady = now == last ? steady + 1 : 0;
            last = now;
            std::this_thread::sleep_for(50ms);
        }
        return last;
    }

    int CountCaptionButtons(xcb_window_t window) {
        const xcb_window_t frame = FrameOf(window);
        const int bar = static_cast<int>(x_->Items(window, "_NET_FRAME_EXTENTS").at(2));
        int buttons = 0;
        std::vector<xcb_window_t> pending = x_->Children(frame);
        while (!pending.empty()) {
            const xcb_window_t part = pending.back();
            pending.pop_back();
            if (part == window || !x_->Viewable(part)) {
                continue;
            }
            const XRect r = x_->GeometryIn(part, frame);
            const bool inBar = r.y >= 0 && r.y + r.height <= bar;
            const bool buttonSized = 2 * r.height >= bar && 2 * r.width >= bar && r.width <= bar;
            buttons += inBar && buttonSized ? 1 : 0;
            const auto inner = x_->Children(part);
            pending.insert(pending.end(), inner.begin(), inner.end());
        }
        return buttons;
    }

    std::vector<std::string> AllowedActions(xcb_window_t window) {
        std::vector<std::string> names;
        for (const xcb_atom_t action : x_->Items(window, "_NET_WM_ALLOWED_ACTIONS")) {
            names.push_back(x_->AtomName(action));
        }
        return names;
    }

    static bool Has(const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    std::unique_ptr<PrivateDesktop> desktop_;
    std::unique_ptr<XConnection> x_;
};

TEST_P(WindowManagerTest, DrawsAndOffersOnlyWhatItGivesEveryWindow) {
    const ManagerCase& manager = GetParam();
    ChildProcess player = StartPlayer(*desktop_);
    const xcb_window_t window = WaitForManaged(kTitle);
    ASSERT_NE(window, XCB_WINDOW_NONE) << desktop_->Logs();
    const xcb_window_t plain = x_->CreatePlainWindow("plain");
    ASSERT_EQ(WaitForManaged("plain"), plain);

    EXPECT_EQ(CaptionButtons(plain), manager.plainWindowButtons);
    EXPECT_EQ(CaptionButtons(window), manager.alwaysDrawnButtons);
    const auto actions = AllowedActions(window);
    EXPECT_TRUE(Has(actions, "_NET_WM_ACTION_CLOSE"));
    EXPECT_TRUE(Has(actions, "_NET_WM_ACTION_MOVE"));
    EXPECT_TRUE(Has(actions, "_NET_WM_ACTION_RESIZE"));
    EXPECT_EQ(Has(actions, "_NET_WM_ACTION_MINIMIZE"), manager.offersMinimiseAndMaximise);
    EXPECT_EQ(Has(actions, "_NET_WM_ACTION_MAXIMIZE_HORZ"), manager.offersMinimiseAndMaximise);
}

TEST_P(WindowManagerTest, ItsCloseEndsTheProgramWithExitCodeZero) {
    ChildProcess player = StartPlayer(*desktop_);
    const xcb_window_t window = WaitForManaged(kTitle);
    ASSERT_NE(window, XCB_WINDOW_NONE) << desktop_->Logs();
    // Source 2: a pager or taskbar (EWMH).
    x_->AskWindowManager(window, "_NET_CLOSE_WINDOW", {XCB_CURRENT_TIME, 2, 0, 0, 0});
    const auto ended = player.WaitForExit(kExitLimit);
    ASSERT_TRUE(ended) << "still running after _NET_CLOSE_WINDOW\n" << desktop_->Logs();
    EXPECT_TRUE(ended->Clean()) << ended->Describe() << "\n" << desktop_->Logs();
}

INSTANTIATE_TEST_SUITE_P(Managers, WindowManagerTest, ::testing::ValuesIn(kManagers),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace zorvel::testing
