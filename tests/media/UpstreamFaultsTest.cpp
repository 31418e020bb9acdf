// Faults of GStreamer's that the device works around, shown on plain
// pipelines with none of the device in them: each test fails once GStreamer
// mends its fault, and then the workaround it names can go.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "ChildProcess.h"
#include "DecoderPolicy.h"
#include "GstHandles.h"
#include "Pactl.h"
#include "SoundServer.h"
#include "TestMedia.h"

namespace zorvel::testing {
namespace {

using namespace std::chrono_literals;

gst::Element Launch(const std::string& description) {
    InitMediaLayer();
    GError* error = nullptr;
    gst::Element pipeline = gst::Element::SinkRef(gst_parse_launch(description.c_str(), &error));
    if (error != nullptr) {
        ADD_FAILURE() << description << ": " << error->message;
        g_error_free(error);
    }
    return pipeline;
}

// The next message of `types`, within `limit`; null when none came.
gst::Message Await(GstElement* pipeline, GstMessageType types, std::chrono::milliseconds limit) {
    gst::Bus bus = gst::Bus::TakeRef(gst_element_get_bus(pipeline));
    return gst::Message(gst_bus_timed_pop_filtered(
        bus.get(), static_cast<GstClockTime>(limit.count()) * GST_MSECOND,
        static_cast<GstMessageType>(types | GST_MESSAGE_ERROR)));
}

bool Settle(GstElement* pipeline, GstState state) {
    gst_element_set_state(pipeline, state);
    return gst_element_get_state(pipeline, nullptr, nullptr, 10 * GST_SECOND) ==
           GST_STATE_CHANGE_SUCCESS;
}

GstPadProbeReturn KeepLatestTime(GstPad*, GstPadProbeInfo* info, gpointer latest) {
    const GstClockTime pts = GST_BUFFER_PTS(GST_PAD_PROBE_INFO_BUFFER(info));
    if (GST_CLOCK_TIME_IS_VALID(pts)) {
        *static_cast<GstClockTime*>(latest) = pts;
    }
    return GST_PAD_PROBE_OK;
}

// SeeksNeedTheirStop (app/media/SoundPipeline.h): a seek in a Sun AU file
// that names no stop ends its stream at once.
TEST(UpstreamFaultsTest, AnAuSeekWithoutAStopEndsTheStream) {
    const std::string file = TestMedia({MediaKind::SunAu, 4});
    gst::Element pipeline =
        Launch("filesrc location=\"" + file + "\" ! auparse ! fakesink name=out sync=false");
    ASSERT_TRUE(pipeline);
    ASSERT_TRUE(Settle(pipeline.get(), GST_STATE_PAUSED));
    ASSERT_TRUE(
        gst_element_seek(pipeline.get(), 1.0, GST_FORMAT_TIME,
                         static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                         GST_SEEK_TYPE_SET, GST_SECOND, GST_SEEK_TYPE_NONE, -1));
    ASSERT_TRUE(Settle(pipeline.get(), GST_STATE_PAUSED));
    GstClockTime latest = 0;
    gst::Element out =
        gst::Element::TakeRef(gst_bin_get_by_name(GST_BIN_CAST(pipeline.get()), "out"));
    gst::Pad input = gst::Pad::TakeRef(gst_element_get_static_pad(out.get(), "sink"));
    gst_pad_add_probe(input.get(), GST_PAD_PROBE_TYPE_BUFFER, KeepLatestTime, &latest, nullptr);
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    const gst::Message end = Await(pipeline.get(), GST_MESSAGE_EOS, 10s);
    ASSERT_TRUE(end);
    EXPECT_EQ(GST_MESSAGE_TYPE(end.get()), GST_MESSAGE_EOS);
    EXPECT_LT(latest, 2 * GST_SECOND) << "auparse now plays on to the end after such a seek";
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
}

// MakeAudioFormatGuard (app/media/AudioFormatGuard.h): the resampler, asked
// to convert from an absurd rate, aborts the whole process.
TEST(UpstreamFaultsTest, TheResamplerAbortsOnAnAbsurdRate) {
    ChildOptions options;
    options.argv = {"gst-launch-1.0",
                    "-q",
                    "audiotestsrc",
                    "num-buffers=2",
                    "!",
                    "audio/x-raw,rate=2147483647,channels=1",
                    "!",
                    "audioresample",
                    "!",
                    "audio/x-raw,rate=44100",
                    "!",
                    "fakesink"};
    options.logPath = "/dev/null";
    ChildProcess launch(options);
    const std::optional<ChildExit> ended = launch.WaitForExit(60s);
    ASSERT_TRUE(ended) << "gst-launch-1.0 neither ended nor aborted";
    EXPECT_TRUE(ended->signalled) << "the resampler now refuses such a rate: " << ended->Describe();
}

// SeekAndWait's settle (app/media/MediaSession.cpp): after a flushing seek
// while playing, the bus says the seek is done while the pipeline is still on
// its way back to PLAYING; a pause then would take the running time of before
// the seek. Seen at least once in twenty seeks.
TEST(UpstreamFaultsTest, ASeekWhilePlayingIsDoneBeforeThePipelinePlays) {
    gst::Element pipeline = Launch("audiotestsrc ! audio/x-raw,rate=44100 ! fakesink sync=true");
    ASSERT_TRUE(pipeline);
    ASSERT_TRUE(Settle(pipeline.get(), GST_STATE_PLAYING));
    int beforePlaying = 0;
    for (int seek = 0; seek < 20; ++seek) {
        ASSERT_TRUE(gst_element_seek_simple(
            pipeline.get(), GST_FORMAT_TIME,
            static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), 0));
        const gst::Message done = Await(pipeline.get(), GST_MESSAGE_ASYNC_DONE, 10s);
        ASSERT_TRUE(done);
        ASSERT_EQ(GST_MESSAGE_TYPE(done.get()), GST_MESSAGE_ASYNC_DONE);
        if (gst_element_get_state(pipeline.get(), nullptr, nullptr, 0) == GST_STATE_CHANGE_ASYNC) {
            ++beforePlaying;
        }
        ASSERT_TRUE(Settle(pipeline.get(), GST_STATE_PLAYING));
    }
    EXPECT_GT(beforePlaying, 0) << "a seek is now done only once the pipeline plays";
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
}

// The server stream that plays into the private server's null sink; empty
// when there is none or more than one.
std::string ServerStream(const std::string& address) {
    const std::optional<std::string> streams = Pactl(address, {"list", "short", "sink-inputs"});
    if (!streams || streams->empty() || streams->find('\n') + 1 < streams->size()) {
        return {};
    }
    return streams->substr(0, streams->find('\t'));
}

// KeepOutputFormat (app/media/SoundPipeline.cpp): a sound server's sink given
// a new format in mid-stream makes a new server stream, and what the old one
// held is dropped.
TEST(UpstreamFaultsTest, ANewFormatGivesTheOutputANewServerStream) {
    const std::unique_ptr<SoundServer> server = StartSoundServer(SoundServerKind::kPulseAudio);
    gst::Element pipeline = Launch(
        "audiotestsrc is-live=true ! capsfilter name=format caps=audio/x-raw,rate=44100 ! "
        "pulsesink server=\"" +
        server->Address() + "\"");
    ASSERT_TRUE(pipeline);
    ASSERT_TRUE(Settle(pipeline.get(), GST_STATE_PLAYING));
    std::this_thread::sleep_for(500ms);
    const std::string first = ServerStream(server->Address());
    ASSERT_FALSE(first.empty());
    gst::Element format =
        gst::Element::TakeRef(gst_bin_get_by_name(GST_BIN_CAST(pipeline.get()), "format"));
    gst::Caps caps(gst_caps_from_string("audio/x-raw,rate=48000"));
    g_object_set(format.get(), "caps", caps.get(), nullptr);
    std::string now = first;
    for (auto waited = 0ms; now == first && waited < 5s; waited += 100ms) {
        std::this_thread::sleep_for(100ms);
        now = ServerStream(server->Address());
    }
    EXPECT_NE(now, first) << "the sink now keeps its server stream through a new format";
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
}

}  // namespace
}  // namespace zorvel::testing
