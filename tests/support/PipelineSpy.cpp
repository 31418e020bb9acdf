/*
 * Finds out which elements a pipeline contains, starting from the audio sink inside it. The
 * wrapped factory notes each sink it makes in a State shared with the spy. Elements climbs from
 * that sink to its topmost parent and walks everything below, and the decoder lists filter that
 * result by klass. Nothing is cached, so each call looks at the pipeline as it is then.
 */
#include "PipelineSpy.h"

#include <gst/gst.h>

#include <mutex>

#include "GstHandles.h"

namespace zorvel::testing {

// Not copyable, because GLib tracks a GWeakRef by its address.
struct PipelineSpy::State {
    AudioSinkFactory inner;
    GWeakRef lastSink{};
    State() { g_weak_ref_init(&lastSink, nullptr); }
    ~State() { g_weak_ref_clear(&lastSink); }
    State(const State&) = delete;
    State& operator=(const State&) = delete;
};

namespace {

// Each step takes a reference to the parent before letting the child go. An empty element comes
// back empty.
gst::Element TopOf(gst::Element element) {
    while (element) {
        gst::Element parent = gst::Element::TakeRef(static_cast<GstElement*>(static_cast<void*>(
            gst_object_get_parent(static_cast<GstObject*>(static_cast<void*>(element.get()))))));
        if (!parent) {
            return element;
        }
        element = std::move(parent);
    }
    return element;
}

// An element without a factory gives empty strings, which no decoder test matches.
ElementInfo InfoOf(GstElement* element) {
    GstElementFactory* factory = gst_element_get_factory(element);
    if (factory == nullptr) {
        return {};
    }
    const gchar* klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
    return {gst_plugin_feature_get_name(factory), klass ? klass : ""};
}

}  // namespace

PipelineSpy::PipelineSpy(AudioSinkFactory inner) : state_(std::make_shared<State>()) {
    state_->inner = std::move(inner);
}

AudioSinkFactory PipelineSpy::Factory() const {
    // Captures the State by shared pointer, so the factory still works after the spy is gone.
    return [state = state_] {
        GstElement* sink = state->inner();
        g_weak_ref_set(&state->lastSink, sink);
        return sink;
    };
}

std::vector<ElementInfo> PipelineSpy::Elements() const {
    // Gives a strong reference, or null once the sink is destroyed, so the sink can't vanish
    // during the climb.
    gst::Element sink =
        gst::Element::TakeRef(static_cast<GstElement*>(g_weak_ref_get(&state_->lastSink)));
    gst::Element top = TopOf(std::move(sink));
    std::vector<ElementInfo> elements;
    // A plain sink not yet placed in a pipeline is its own top and no bin, so the list is empty.
    if (!top || !GST_IS_BIN(top.get())) {
        return elements;
    }
    GstIterator* iterator = gst_bin_iterate_recurse(GST_BIN_CAST(top.get()));
    GValue item = G_VALUE_INIT;
    bool more = true;
    while (more) {
        switch (gst_iterator_next(iterator, &item)) {
            case GST_ITERATOR_OK:
                elements.push_back(InfoOf(static_cast<GstElement*>(g_value_get_object(&item))));
                // Drops the element's reference but keeps the value's type for the next round;
                // InfoOf has already copied the strings.
                g_value_reset(&item);
                break;
            case GST_ITERATOR_RESYNC:
                // The bin's contents changed during the walk, which starts over, so what was
                // gathered is cleared to avoid duplicates.
                elements.clear();
                gst_iterator_resync(iterator);
                break;
            default:
                more = false;
                break;
        }
    }
    g_value_unset(&item);
    gst_iterator_free(iterator);
    return elements;
}

namespace {

bool Has(const std::string& text, const char* word) {
    return text.find(word) != std::string::npos;
}

// "Codec/Decoder/Audio" passes; "Generic/Bin/Decoder" does not, as it only wraps the real
// decoders.
bool IsDecoder(const ElementInfo& element) {
    return Has(element.klass, "Decoder") && !Has(element.klass, "Bin");
}

}  // namespace

std::vector<std::string> PipelineSpy::Decoders() const {
    std::vector<std::string> decoders;
    for (const ElementInfo& element : Elements()) {
        if (IsDecoder(element)) {
            decoders.push_back(element.factory);
        }
    }
    return decoders;
}

std::vector<std::string> PipelineSpy::PictureDecoders() const {
    std::vector<std::string> decoders;
    for (const ElementInfo& element : Elements()) {
        if (IsDecoder(element) && (Has(element.klass, "Video") || Has(element.klass, "Image"))) {
            decoders.push_back(element.factory);
        }
    }
    return decoders;
}

}  // namespace zorvel::testing
