// Qt never runs a timer's tick inside that timer's own handler. The position
// tick relies on it: a device call inside it that waits serves the event
// loop, and a tick run within it would clear the tick's flag under the outer
// one, whose write to the bar would then seek.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "TTimer.h"

namespace zorvel::testing {
namespace {

// Serves the event loop for `ms`, as a device call that waits does.
void WaitServing(int ms) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    }
}

TEST(TimerTest, ATickIsNeverNestedInItsOwnHandlerAndTheTicksGoOnAfter) {
    QObject owner;
    TTimer timer(&owner);
    timer.SetInterval(20);
    int depth = 0;
    int deepest = 0;
    int ticks = 0;
    timer.OnTimer = [&] {
        ++depth;
        deepest = std::max(deepest, depth);
        if (++ticks == 1) {
            WaitServing(200);  // ten intervals
        }
        --depth;
    };
    WaitServing(400);
    EXPECT_EQ(deepest, 1) << "a tick ran inside the handler's own run";
    EXPECT_GE(ticks, 3) << "the ticks did not go on after the long one";
}

}  // namespace
}  // namespace zorvel::testing
