// The thread that makes the device's calls into a pipeline: a call that
// outlives its bound is given up, told with the whole bound, and asked to
// stop, so that nothing of it keeps running; and every step of one call
// shares that call's bound.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stop_token>
#include <thread>

#include "PipelineThread.h"

namespace zorvel {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// What a long call saw of its stop, shared with it past the caller's wait.
struct LongCall {
    std::atomic<bool> stopped{false};
    std::atomic<bool> ended{false};
    Clock::time_point stoppedAt;
};

TEST(PipelineThreadTest, ACallThatOutlivesItsBoundIsGivenUpAndToldToStop) {
    auto seen = std::make_shared<LongCall>();
    Clock::time_point gaveUp;
    {
        PipelineThread thread({});
        const std::stop_token stop = thread.StopToken();
        try {
            thread.Run(
                [seen, stop] {
                    // As a walk through a whole file would, unless told to stop.
                    const auto longest = Clock::now() + std::chrono::seconds(10);
                    while (!stop.stop_requested() && Clock::now() < longest) {
                        std::this_thread::sleep_for(milliseconds(1));
                    }
                    seen->stopped = stop.stop_requested();
                    seen->stoppedAt = Clock::now();
                    seen->ended = true;
                },
                CallBound(milliseconds(200)));
            ADD_FAILURE() << "the call returned within its bound";
        } catch (const EPipelineStuck& error) {
            gaveUp = Clock::now();
            EXPECT_STREQ(error.what(), "The media device did not respond within 1 s.");
        }
        EXPECT_TRUE(thread.Stuck());
        EXPECT_THROW(thread.Run([] {}, CallBound(milliseconds(200))), EPipelineStuck)
            << "a given-up thread took another call";
    }
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    while (!seen->ended && Clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(5));
    }
    ASSERT_TRUE(seen->ended) << "the given-up call ran on";
    EXPECT_TRUE(seen->stopped);
    EXPECT_LT(std::chrono::duration_cast<milliseconds>(seen->stoppedAt - gaveUp).count(), 100);
}

TEST(PipelineThreadTest, TheStepsOfOneCallShareItsBound) {
    PipelineThread thread({});
    const CallBound bound(milliseconds(500));
    const auto step = [] { std::this_thread::sleep_for(milliseconds(200)); };
    EXPECT_NO_THROW(thread.Run(step, bound));
    EXPECT_NO_THROW(thread.Run(step, bound));
    try {
        thread.Run(step, bound);
        ADD_FAILURE() << "three steps of 200 ms kept a bound of 500 ms";
    } catch (const EPipelineStuck& error) {
        // Told with the call's whole bound, not with what was left of it.
        EXPECT_STREQ(error.what(), "The media device did not respond within 1 s.");
    }
}

}  // namespace
}  // namespace zorvel
