/*
 * Checks the seek bar by itself: how it clamps writes, when it raises its change event and in what
 * order its view is told. Writes from code raise the event when the clamped position differs from
 * the old one, while a user scroll raises it regardless. The parameterised tables run through
 * SeekBarProbe, which logs the position seen by the handler. The last tests fix the order of
 * storing, showing and notifying.
 */
#include "SeekBar.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

namespace zorvel {
namespace {

// Counts change events and records the position each one saw.
struct SeekBarProbe {
    SeekBar bar;
    std::vector<std::int32_t> seen;

    // The maximum goes in before the position because a new bar ends at 1 and would clamp a start
    // of 40 down to 1. OnChange is attached last, so these setup writes leave no entry in seen.
    explicit SeekBarProbe(std::int32_t max, std::int32_t position) {
        bar.SetMax(max);
        bar.SetPosition(position);
        // The lambda holds this probe's address, so a copied probe would still report into the
        // original.
        bar.OnChange = [this] { seen.push_back(bar.Position()); };
    }
};

// One write to a bar with range 0..max standing at start; raises tells whether one event is
// expected.
struct PositionCase {
    std::int32_t max;
    std::int32_t start;
    std::int32_t write;
    std::int32_t expected;
    bool raises;
    friend void PrintTo(const PositionCase& c, std::ostream* os) {
        *os << "max " << c.max << ", at " << c.start << ", write " << c.write;
    }
};

class SeekBarPositionWrite : public ::testing::TestWithParam<PositionCase> {};

// Clamping comes before the comparison: at 7, writing -5 gives 0 and one event, but at 100,
// writing 250 gives 100 again and no event.
TEST_P(SeekBarPositionWrite, ClampsAndRaisesOnlyOnARealChange) {
    const auto& c = GetParam();
    SeekBarProbe probe(c.max, c.start);
    probe.bar.SetPosition(c.write);
    EXPECT_EQ(probe.bar.Position(), c.expected);
    EXPECT_EQ(probe.seen,
              c.raises ? std::vector<std::int32_t>{c.expected} : std::vector<std::int32_t>{});
}

// The integer limits show that clamping holds at both ends of the type without overflow.
constexpr auto kMinInt = std::numeric_limits<std::int32_t>::min();
constexpr auto kMaxInt = std::numeric_limits<std::int32_t>::max();

INSTANTIATE_TEST_SUITE_P(
    Cases, SeekBarPositionWrite,
    ::testing::Values(PositionCase{100, 0, 40, 40, true}, PositionCase{100, 40, 40, 40, false},
                      PositionCase{100, 40, 0, 0, true}, PositionCase{100, 0, -5, 0, false},
                      PositionCase{100, 7, -5, 0, true}, PositionCase{100, 100, 250, 100, false},
                      PositionCase{100, 3, 250, 100, true}, PositionCase{100, 3, kMinInt, 0, true},
                      PositionCase{100, 3, kMaxInt, 100, true}, PositionCase{0, 0, 1, 0, false}));

// The bar in these cases begins with a maximum of 100, which is what a refused newMax must leave
// in place.
struct MaxCase {
    std::int32_t start;
    std::int32_t newMax;
    std::int32_t expectedMax;
    std::int32_t expectedPosition;
    bool raises;
    friend void PrintTo(const MaxCase& c, std::ostream* os) {
        *os << "at " << c.start << ", max " << c.newMax;
    }
};

class SeekBarMaxWrite : public ::testing::TestWithParam<MaxCase> {};

// From position 50, a maximum of 20 pulls the position to 20 with an event, 200 leaves it alone
// silently, and -1 is ignored. Zero is accepted and forces the position to 0.
TEST_P(SeekBarMaxWrite, IgnoresNegativeAndClampsThePositionWithAnEvent) {
    const auto& c = GetParam();
    SeekBarProbe probe(100, c.start);
    probe.bar.SetMax(c.newMax);
    EXPECT_EQ(probe.bar.Max(), c.expectedMax);
    EXPECT_EQ(probe.bar.Position(), c.expectedPosition);
    EXPECT_EQ(probe.seen, c.raises ? std::vector<std::int32_t>{c.expectedPosition}
                                   : std::vector<std::int32_t>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SeekBarMaxWrite,
    ::testing::Values(MaxCase{50, 200, 200, 50, false}, MaxCase{50, 50, 50, 50, false},
                      MaxCase{50, 20, 20, 20, true}, MaxCase{50, 0, 0, 0, true},
                      MaxCase{50, -1, 100, 50, false}, MaxCase{0, 0, 0, 0, false}));

TEST(SeekBar, StartsAtTheDesignedRange) {
    SeekBar bar;
    EXPECT_EQ(bar.Min(), 0);
    EXPECT_EQ(bar.Max(), 1);
    EXPECT_EQ(bar.Position(), 0);
}

TEST(SeekBar, UserNotificationRaisesEvenWithoutAChangeAndClamps) {
    SeekBarProbe probe(100, 30);
    probe.bar.NotifyUserScroll(30);
    probe.bar.NotifyUserScroll(60);
    probe.bar.NotifyUserScroll(500);
    EXPECT_EQ(probe.seen, (std::vector<std::int32_t>{30, 60, 100}));
}

// The new value is stored before the handler runs, so a throwing handler does not roll it back.
// SetMax(2) likewise keeps both the new maximum and the position clamped from 4 to 2.
TEST(SeekBar, ErrorFromTheHandlerLeavesThroughTheWriteWithThePositionStored) {
    SeekBar bar;
    bar.SetMax(10);
    bar.OnChange = [] { throw std::runtime_error("handler failed"); };
    EXPECT_THROW(bar.SetPosition(4), std::runtime_error);
    EXPECT_EQ(bar.Position(), 4);
    EXPECT_THROW(bar.SetMax(2), std::runtime_error);
    EXPECT_EQ(bar.Max(), 2);
    EXPECT_EQ(bar.Position(), 2);
}

// Writes into the same list as the test's change handler, so the order of view updates and events
// can be compared.
struct RecordingView : SeekBarView {
    std::vector<std::string> shown;
    void ShowRange(std::int32_t min, std::int32_t max) override {
        shown.push_back("range " + std::to_string(min) + ".." + std::to_string(max));
    }
    void ShowPosition(std::int32_t position) override {
        shown.push_back("position " + std::to_string(position));
    }
};

TEST(SeekBar, ViewFollowsEveryChangeBeforeTheEventRuns) {
    SeekBar bar;
    RecordingView view;
    // Attaching a view shows it the current range and position at once, hence the first two
    // expected entries.
    bar.SetView(&view);
    bar.OnChange = [&] { view.shown.push_back("change"); };
    bar.SetMax(100);
    bar.SetPosition(70);
    // An unchanged position adds neither a view update nor an event.
    bar.SetPosition(70);
    bar.SetMax(50);
    // A user scroll comes from the control, which already shows it.
    bar.NotifyUserScroll(10);
    EXPECT_EQ(view.shown, (std::vector<std::string>{"range 0..1", "position 0", "range 0..100",
                                                    "position 70", "change", "range 0..50",
                                                    "position 50", "change", "change"}));
}

}  // namespace
}  // namespace zorvel
