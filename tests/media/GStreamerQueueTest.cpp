#include <gst/gst.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "DecoderPolicy.h"
#include "GstHandles.h"
#include "TestMedia.h"

namespace zorvel::testing {
namespace {

// GStreamer's queue, once downstream returns EOS for a buffer, drops what
// waits behind it; a serialized query among it is dropped without an answer
// (gst_queue_push_one leaves last_handled_query unset, in 1.22.0 and still
// in 1.29.2), and the thread that sent it waits for good. wavparse returns
// EOS at the buffer that ends its data, and filesrc sends an ALLOCATION query
// whenever it is asked to renegotiate. This is why the reference decode
// reads a WAV with pushfilesrc rather than through a queue. The pass-through
// case shows that the pipeline ends otherwise; the other one fails once
// GStreamer answers the dropped query.
//
// The whole WAV is one buffer, which the queue holds back (its minimum of
// buffers is never reached) until something that is not a buffer comes
// behind it: so the query is sure to wait behind the buffer at which
// wavparse ends.
struct QueueCase {
    const char* name;
    bool renegotiate;  // a RECONFIGURE reaches filesrc as its buffer goes by
    bool ends;
};

void PrintTo(const QueueCase& c, std::ostream* out) {
    *out << c.name;
}

std::string CaseName(const ::testing::TestParamInfo<QueueCase>& c) {
    return c.param.name;
}

GstPadProbeReturn CountAllocationQueries(GstPad*, GstPadProbeInfo* info, gpointer count) {
    if (GST_QUERY_TYPE(GST_PAD_PROBE_INFO_QUERY(info)) == GST_QUERY_ALLOCATION) {
        ++*static_cast<std::atomic<int>*>(count);
    }
    return GST_PAD_PROBE_OK;
}

void CountAllocationQueries(GstPad* pad, std::atomic<int>& count) {
    gst_pad_add_probe(
        pad,
        static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM | GST_PAD_PROBE_TYPE_PUSH),
        CountAllocationQueries, &count, nullptr);
}

// As a link made downstream does.
GstPadProbeReturn AskToRenegotiate(GstPad*, GstPadProbeInfo*, gpointer queueOutput) {
    gst_pad_send_event(static_cast<GstPad*>(queueOutput), gst_event_new_reconfigure());
    return GST_PAD_PROBE_REMOVE;
}

class GStreamerQueueTest : public ::testing::TestWithParam<QueueCase> {};

TEST_P(GStreamerQueueTest, AQueryBehindTheBufferDownstreamEndsAtIsDroppedUnanswered) {
    InitMediaLayer();
    const std::string path = TestMedia({.kind = MediaKind::WavPcm8, .seconds = 1});
    const std::string description =
        "filesrc name=source location=\"" + path +
        "\" blocksize=" + std::to_string(std::filesystem::file_size(path)) +
        " ! queue name=queue min-threshold-buffers=1000 ! wavparse ! fakesink sync=false";
    gst::Element pipeline = gst::Element::SinkRef(gst_parse_launch(description.c_str(), nullptr));
    ASSERT_TRUE(pipeline);
    gst::Element source =
        gst::Element::TakeRef(gst_bin_get_by_name(GST_BIN_CAST(pipeline.get()), "source"));
    gst::Element queue =
        gst::Element::TakeRef(gst_bin_get_by_name(GST_BIN_CAST(pipeline.get()), "queue"));
    gst::Pad sourceOutput = gst::Pad::TakeRef(gst_element_get_static_pad(source.get(), "src"));
    gst::Pad queueOutput = gst::Pad::TakeRef(gst_element_get_static_pad(queue.get(), "src"));
    std::atomic<int> asked{0};
    std::atomic<int> passedOn{0};
    CountAllocationQueries(sourceOutput.get(), asked);
    CountAllocationQueries(queueOutput.get(), passedOn);
    if (GetParam().renegotiate) {
        gst_pad_add_probe(sourceOutput.get(), GST_PAD_PROBE_TYPE_BUFFER, AskToRenegotiate,
                          queueOutput.get(), nullptr);
    }
    gst::Bus bus = gst::Bus::TakeRef(gst_element_get_bus(pipeline.get()));
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    // An end takes milliseconds; a second is a wide margin.
    gst::Message end{gst_bus_timed_pop_filtered(
        bus.get(), GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR))};
    const int dropped = asked - passedOn;
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);

    if (GetParam().ends) {
        ASSERT_TRUE(end) << "the stream never ended";
        EXPECT_EQ(GST_MESSAGE_TYPE(end.get()), GST_MESSAGE_EOS);
        EXPECT_EQ(dropped, 0);
    } else {
        EXPECT_FALSE(end) << "the stream ended: GStreamer's queue answers the dropped query now";
        EXPECT_EQ(dropped, 1) << "filesrc's second ALLOCATION query, dropped by the queue";
    }
}

INSTANTIATE_TEST_SUITE_P(PassThroughOrRenegotiate, GStreamerQueueTest,
                         ::testing::Values(QueueCase{"passed_through", false, true},
                                           QueueCase{"renegotiated_behind_the_buffer", true,
                                                     false}),
                         CaseName);

}  // namespace
}  // namespace zorvel::testing
