// Handlers asked for from outside the window wait for the running one, as
// the window's own input does, and each error still reaches the box once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreFakes.h"
#include "Exception.h"
#include "HandlerGate.h"

namespace zorvel {
namespace {

class HandlerGateTest : public ::testing::Test {
protected:
    testing::RecordingErrorBox box;
    Dispatcher dispatcher{box};
    HandlerGate gate{dispatcher};
    std::vector<std::string> ran;
};

TEST_F(HandlerGateTest, AHeldHandlerRunsOnceTheOutermostEndsAndWatchersAfterIt) {
    gate.AddIdleWatcher([&] { ran.push_back("watcher"); });
    gate.Run([&] {
        ran.push_back("outer");
        EXPECT_TRUE(gate.Busy());
        gate.RunWhenIdle([&] {
            ran.push_back("held");
            EXPECT_TRUE(gate.Busy());
            throw EMCIDeviceError("No MCI device open");
        });
        // A nested handler (a tick under a modal box) runs at once and
        // tells no watcher.
        gate.Run([&] { ran.push_back("nested"); });
        ran.push_back("outer end");
    });
    EXPECT_FALSE(gate.Busy());
    EXPECT_EQ(ran, (std::vector<std::string>{"outer", "nested", "outer end", "held", "watcher"}));
    EXPECT_EQ(box.shown, (std::vector<std::string>{"No MCI device open."}));
}

TEST_F(HandlerGateTest, WhenIdleRunsAtOnceAndWhatAWatcherAsksForRunsBeforeTheGateIsIdle) {
    bool asked = false;
    const auto id = gate.AddIdleWatcher([&] {
        ran.push_back("watcher");
        if (!asked) {
            asked = true;
            gate.RunWhenIdle([&] { ran.push_back("asked by the watcher"); });
        }
    });
    gate.RunWhenIdle([&] { ran.push_back("at once"); });
    EXPECT_EQ(ran,
              (std::vector<std::string>{"at once", "watcher", "asked by the watcher", "watcher"}));
    gate.RemoveIdleWatcher(id);
    ran.clear();
    gate.Run([&] { ran.push_back("alone"); });
    EXPECT_EQ(ran, (std::vector<std::string>{"alone"}));
    EXPECT_TRUE(box.shown.empty());
}

}  // namespace
}  // namespace zorvel
