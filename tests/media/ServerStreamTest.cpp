// A new server stream for a sink that plays, on each kind of private sound
// server: it comes between two renderings of the sink's streaming thread,
// never inside one, so the sound plays on through it into the one new stream.
#include <gtest/gtest.h>

#include <gst/gst.h>

#include <chrono>
#include <thread>

#include "DecoderPolicy.h"
#include "Environment.h"
#include "GstHandles.h"
#include "ServerFixture.h"
#include "ServerStream.h"
#include "SoundServer.h"
#include "StreamRenewal.h"

namespace zorvel::testing {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

class ServerStreamTest : public ::testing::TestWithParam<SoundServerKind> {
protected:
    void SetUp() override {
        InitMediaLayer();
        server = StartSoundServer(GetParam());
        serverForTheSink.emplace("PULSE_SERVER", server->Address());
    }

    // A source as fast as the sink takes it: its streaming thread spends its
    // time inside the sink's rendering, waiting for room in the server.
    void Play() {
        pipeline = gst::Element::SinkRef(gst_parse_launch(
            "audiotestsrc wave=sine freq=440 ! audio/x-raw,rate=44100,channels=2 ! "
            "pulsesink name=out buffer-time=1000000 latency-time=100000",
            nullptr));
        ASSERT_TRUE(pipeline);
        output = gst::Element::TakeRef(gst_bin_get_by_name(GST_BIN_CAST(pipeline.get()), "out"));
        ASSERT_NE(gst_element_set_state(pipeline.get(), GST_STATE_PLAYING),
                  GST_STATE_CHANGE_FAILURE);
        ASSERT_TRUE(MovesOn()) << "the sink did not start to play";
    }

    std::int64_t Position() const {
        gint64 position = -1;
        gst_element_query_position(output.get(), GST_FORMAT_TIME, &position);
        return position;
    }

    bool MovesOn() const {
        const std::int64_t from = Position();
        const auto deadline = Clock::now() + std::chrono::seconds(3);
        while (Clock::now() < deadline) {
            if (Position() > from + 100 * GST_MSECOND) {
                return true;
            }
            std::this_thread::sleep_for(milliseconds(10));
        }
        return false;
    }

    // The bus's first error, if any.
    std::string ErrorOnTheBus() const {
        gst::Bus bus = gst::Bus::TakeRef(gst_element_get_bus(pipeline.get()));
        gst::Message error{gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR)};
        if (!error) {
            return "";
        }
        GError* raw = nullptr;
        gst_message_parse_error(error.get(), &raw, nullptr);
        const gst::Error parsed(raw);
        return parsed ? parsed->message : "an error";
    }

    void TearDown() override {
        if (pipeline) {
            gst_element_set_state(pipeline.get(), GST_STATE_NULL);
        }
        output.reset();
        pipeline.reset();
        server.reset();
        serverForTheSink.reset();
    }

    std::unique_ptr<SoundServer> server;
    std::optional<EnvironmentOverride> serverForTheSink;
    gst::Element pipeline;
    gst::Element output;
};

TEST_P(ServerStreamTest, RenewedWhileTheSinkRendersItPlaysOnInOneNewStream) {
    ASSERT_NO_FATAL_FAILURE(Play());
    for (int i = 0; i < 30; ++i) {
        EXPECT_TRUE(RenewServerStream(output.get())) << "renewal " << i;
        std::this_thread::sleep_for(milliseconds(i % 3 * 15));
    }
    EXPECT_EQ(ErrorOnTheBus(), "");
    EXPECT_TRUE(MovesOn()) << "the sound stood after the renewals";
    EXPECT_EQ(server->PlayingStreams(), 1);
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerStreamTest, ::testing::ValuesIn(kEveryServer),
                         ServerTestName);

}  // namespace
}  // namespace zorvel::testing
