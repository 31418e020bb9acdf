// The seek bar control: the program's writes move it silently and raise
// OnChange only on a change; every notification of the user raises it once.
#include <QSignalSpy>
#include <algorithm>

#include "ShellFixture.h"

namespace zorvel::testing {
namespace {

// Holds one bar in a shown window and records each OnChange: the number of calls, and the position
// the bar had at each.
class TrackBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.resize(364, 109);
        bar = new TTrackBar(&host);
        bar->setGeometry(23, 55, 312, 21);
        bar->Bar().OnChange = [this] {
            ++changes;
            seen.push_back(bar->Bar().Position());
        };
        host.show();
        // A fatal failure in SetUp keeps the test body from running, so no input is sent to a
        // window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    // Sets the starting point of a test. The maximum goes first because a position is clamped to
    // it; the counters are cleared last because both writes can raise OnChange themselves.
    void Range(int max, int position) {
        bar->Bar().SetMax(max);
        bar->Bar().SetPosition(position);
        changes = 0;
        seen.clear();
    }

    // The thumb moves with the position, so ask for it after Range.
    QRect Handle() const { return bar->HandleRect(); }

    QWidget host;
    TTrackBar* bar = nullptr;
    int changes = 0;
    std::vector<int> seen;
};

TEST_F(TrackBarTest, ProgramWritesRaiseOnlyOnChangeAndMoveTheSliderSilently) {
    // These watch Qt's own signals and must still be empty at the end, although value() and
    // maximum() have changed several times by then.
    QSignalSpy value(bar, &QAbstractSlider::valueChanged);
    QSignalSpy action(bar, &QAbstractSlider::actionTriggered);
    QSignalSpy range(bar, &QAbstractSlider::rangeChanged);
    bar->Bar().SetMax(100);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->tickInterval(), 100);
    bar->Bar().SetPosition(50);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(bar->value(), 50);
    bar->Bar().SetPosition(50);
    EXPECT_EQ(changes, 1);
    bar->Bar().SetMax(10);  // below the position: clamps and raises
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(bar->value(), 10);
    bar->Bar().SetPosition(500);  // clamps to 10: no change
    EXPECT_EQ(changes, 2);
    bar->Bar().SetMax(-1);  // below the minimum: ignored
    EXPECT_EQ(bar->maximum(), 10);
    EXPECT_EQ(value.count(), 0);
    EXPECT_EQ(action.count(), 0);
    EXPECT_EQ(range.count(), 0);
}

// One key press from `start`, and the position it must lead to. A page is two steps: PageUp takes
// 5 to 7.
struct KeyCase {
    const char* name;
    Qt::Key key;
    int start;
    int expected;
};

class TrackBarKeyTest : public TrackBarTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(TrackBarKeyTest, EachKeyIsOneNotification) {
    const KeyCase& key = GetParam();
    Range(100, key.start);
    bar->setFocus();
    QTest::keyClick(bar, key.key);
    // Holds for LeftAtMin and EndAtMax too, where the position stays at 0 or 100: unlike a
    // program's write, a user's key notifies without a change.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(bar->Bar().Position(), key.expected);
    EXPECT_EQ(bar->value(), key.expected);
}

INSTANTIATE_TEST_SUITE_P(Keys, TrackBarKeyTest,
                         ::testing::Values(KeyCase{"Right", Qt::Key_Right, 5, 6},
                                           KeyCase{"Left", Qt::Key_Left, 5, 4},
                                           KeyCase{"LeftAtMin", Qt::Key_Left, 0, 0},
                                           KeyCase{"PageUp", Qt::Key_PageUp, 5, 7},
                                           KeyCase{"PageDown", Qt::Key_PageDown, 5, 3},
                                           KeyCase{"Home", Qt::Key_Home, 5, 0},
                                           KeyCase{"EndAtMax", Qt::Key_End, 100, 100}),
                         [](const auto& row) { return std::string(row.param.name); });

// A click on the bar beside the thumb, from `start`. It moves by a page, 50 to 52 or 48, and at
// either end it leaves the position alone but still notifies.
struct ChannelCase {
    const char* name;
    int start;
    bool rightOfThumb;
    int expected;
};

class TrackBarChannelTest : public TrackBarTest,
                            public ::testing::WithParamInterface<ChannelCase> {};

TEST_P(TrackBarChannelTest, AClickBesideTheThumbPagesAndIsOneNotification) {
    const ChannelCase& click = GetParam();
    Range(100, click.start);
    const QRect handle = Handle();
    // Twenty pixels beyond the thumb's edge, at the height of its middle.
    const QPoint at(click.rightOfThumb ? handle.right() + 20 : handle.left() - 20,
                    handle.center().y());
    // Near an end of the range those twenty pixels can reach outside the bar, so the point is held
    // within it: for a width of 312, x stays between 0 and 311.
    const QPoint inside(std::clamp(at.x(), 0, bar->width() - 1), at.y());
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(bar->Bar().Position(), click.expected);
    EXPECT_EQ(bar->value(), click.expected);
}

INSTANTIATE_TEST_SUITE_P(Channel, TrackBarChannelTest,
                         ::testing::Values(ChannelCase{"RightPagesUp", 50, true, 52},
                                           ChannelCase{"LeftPagesDown", 50, false, 48},
                                           ChannelCase{"LeftOfTheThumbAtMin", 0, false, 0},
                                           ChannelCase{"RightOfTheThumbAtMax", 100, true, 100}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(TrackBarTest, ADragNotifiesEveryMoveAndItsEnd) {
    Range(100, 0);
    const QRect handle = Handle();
    const QPoint grip = handle.center();
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, grip);
    // Taking hold of the thumb reports nothing yet; the notifications come from the moves and the
    // release.
    EXPECT_EQ(changes, 0);
    // Offsets from the grip, not from the last point, each farther right so that the positions
    // must rise.
    for (const int dx : {40, 100, 160}) {
        QTest::mouseMove(bar, grip + QPoint(dx, 0));
    }
    const int moves = changes;
    EXPECT_EQ(moves, 3);
    // Released where the last move ended, so the fourth notification comes from the release alone
    // and not from a further move.
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, grip + QPoint(160, 0));
    EXPECT_EQ(changes, moves + 1);
    // Three moves and the release. Fatal on a mismatch, since the lines below index up to seen[3].
    ASSERT_EQ(seen.size(), 4U);
    EXPECT_LT(seen[0], seen[1]);
    EXPECT_LT(seen[1], seen[2]);
    EXPECT_EQ(seen[3], seen[2]);  // the end reports the unchanged position
    EXPECT_EQ(bar->Bar().Position(), bar->value());
}

// With no move between them, the release gives the single notification, and the position it
// reports is still 30.
TEST_F(TrackBarTest, PressingAndReleasingTheThumbIsOneNotification) {
    Range(100, 30);
    const QPoint grip = Handle().center();
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, grip);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, grip);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(bar->Bar().Position(), 30);
}

TEST_F(TrackBarTest, TabNeverGivesItTheFocus) {
    // Tests the one bit, so a policy that merely includes tabbing, such as Qt::StrongFocus, fails
    // as well. The click below shows that the bar can still take the focus by mouse.
    EXPECT_FALSE(bar->focusPolicy() & Qt::TabFocus);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, Handle().center());
    EXPECT_TRUE(bar->hasFocus());
}

}  // namespace
}  // namespace zorvel::testing
