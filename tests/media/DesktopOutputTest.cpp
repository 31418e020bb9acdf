// The device through the desktop's own output, a private sound server whose
// null sink is taken in small steps, as a sound card takes it.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "Environment.h"
#include "GstHandles.h"
#include "PrivatePulse.h"
#include "TMediaPlayer.h"
#include "TestMedia.h"

namespace zorvel::testing {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Records the null sink's monitor with a short latency for as long as it
// lives: without such a listener the null sink takes its sound in big
// chunks, and the stream's clock with it. The server settles on the
// listener's latency within a second; a stream that starts before may stand
// still meanwhile.
class MonitorListener {
public:
    explicit MonitorListener(const PrivatePulse& server) {
        gst_init(nullptr, nullptr);
        const std::string description = "pulsesrc server=" + server.Address() +
                                        " device=" + server.MonitorName() +
                                        " buffer-time=40000 latency-time=20000 ! fakesink";
        pipeline_ = gst::Element::SinkRef(gst_parse_launch(description.c_str(), nullptr));
        if (pipeline_) {
            gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING);
            gst_element_get_state(pipeline_.get(), nullptr, nullptr, 5 * GST_SECOND);
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        }
    }
    ~MonitorListener() {
        if (pipeline_) {
            gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
        }
    }
    MonitorListener(const MonitorListener&) = delete;
    MonitorListener& operator=(const MonitorListener&) = delete;
    bool Listening() const { return static_cast<bool>(pipeline_); }

private:
    gst::Element pipeline_;
};

class DesktopOutputTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(listener.Listening()); }

    // Reads the position every 50 ms for `span` while it plays: it must
    // move on at every read, and keep with the time gone by since `from`.
    void ExpectThePositionToFollow(std::int32_t from, milliseconds span) {
        const auto start = Clock::now();
        std::int32_t last = player.Position();
        while (Clock::now() - start < span) {
            std::this_thread::sleep_for(milliseconds(50));
            const std::int32_t position = player.Position();
            const auto gone = static_cast<std::int32_t>(
                std::chrono::duration_cast<milliseconds>(Clock::now() - start).count());
            EXPECT_GT(position, last) << "the position stood still at " << position;
            EXPECT_NEAR(position, from + gone, 150) << gone << " ms after the start";
            last = position;
        }
    }

    PrivatePulse server{"desktop"};
    const EnvironmentOverride serverForTheDesktop{"PULSE_SERVER", server.Address()};
    MonitorListener listener{server};
    TMediaPlayer player;  // the desktop's output
};

TEST_F(DesktopOutputTest, ThePositionFollowsWhatTheServerPlaysAlsoAfterASeek) {
    player.SetFileName(TestMedia({MediaKind::Wav, 8}));
    player.Open();
    player.Play();
    ASSERT_EQ(player.Mode(), MediaMode::Playing) << player.LastError();
    ExpectThePositionToFollow(0, milliseconds(2500));
    player.Seek(5000);
    ExpectThePositionToFollow(5000, milliseconds(2000));
}

}  // namespace
}  // namespace zorvel::testing
