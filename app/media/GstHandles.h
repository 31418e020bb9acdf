#pragma once

// Owning holders for GStreamer and GLib objects. Each way of making one says
// what happens to the reference count: TakeRef adopts a reference the caller
// already owns, AddRef takes a new one, SinkRef claims a floating reference.

#include <gst/gst.h>

#include <memory>

namespace zorvel::gst {

struct ObjectUnref {
    void operator()(void* object) const { gst_object_unref(object); }
};

template <typename T>
class ObjectHandle {
public:
    ObjectHandle() = default;
    static ObjectHandle TakeRef(T* object) { return ObjectHandle(object); }
    static ObjectHandle AddRef(T* object) {
        return ObjectHandle(object ? static_cast<T*>(gst_object_ref(object)) : nullptr);
    }
    static ObjectHandle SinkRef(T* object) {
        return ObjectHandle(object ? static_cast<T*>(gst_object_ref_sink(object)) : nullptr);
    }

    T* get() const { return object_.get(); }
    explicit operator bool() const { return object_ != nullptr; }
    void reset() { object_.reset(); }

private:
    explicit ObjectHandle(T* object) : object_(object) {}
    std::unique_ptr<T, ObjectUnref> object_;
};

using Element = ObjectHandle<GstElement>;
using Bus = ObjectHandle<GstBus>;
using Pad = ObjectHandle<GstPad>;

struct MessageUnref {
    void operator()(GstMessage* message) const { gst_message_unref(message); }
};
struct CapsUnref {
    void operator()(GstCaps* caps) const { gst_caps_unref(caps); }
};
struct SampleUnref {
    void operator()(GstSample* sample) const { gst_sample_unref(sample); }
};
struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
struct StringFree {
    void operator()(gchar* text) const { g_free(text); }
};

// These always adopt the reference they are given (the API hands them over).
using Message = std::unique_ptr<GstMessage, MessageUnref>;
using Caps = std::unique_ptr<GstCaps, CapsUnref>;
using Sample = std::unique_ptr<GstSample, SampleUnref>;
using Error = std::unique_ptr<GError, ErrorFree>;
using String = std::unique_ptr<gchar, StringFree>;

}  // namespace zorvel::gst
