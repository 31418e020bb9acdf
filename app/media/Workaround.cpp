#include "Workaround.h"

#include <gst/gst.h>

#include <string>

#include "GstHandles.h"
#include "MediaDebug.h"

namespace zorvel {
namespace {

// The outermost object `part` belongs to (a reference of its own).
gst::ObjectHandle<GstObject> Outermost(GstObject* part) {
    auto outer = gst::ObjectHandle<GstObject>::TakeRef(GST_OBJECT_CAST(gst_object_ref(part)));
    while (GstObject* parent = gst_object_get_parent(outer.get())) {
        outer = gst::ObjectHandle<GstObject>::TakeRef(parent);
    }
    return outer;
}

// True the first time `name` is noted on `outer`.
bool FirstTime(GstObject* outer, const char* name) {
    const GQuark mark = g_quark_from_string((std::string("zorvel-workaround-") + name).c_str());
    GST_OBJECT_LOCK(outer);
    const bool first = g_object_get_qdata(G_OBJECT(outer), mark) == nullptr;
    if (first) {
        g_object_set_qdata(G_OBJECT(outer), mark, GINT_TO_POINTER(1));
    }
    GST_OBJECT_UNLOCK(outer);
    return first;
}

}  // namespace

void NoteWorkaround(GstObject* part, const char* name, const char* why) {
    if (zorvel_debug == nullptr ||
        gst_debug_category_get_threshold(zorvel_debug) < GST_LEVEL_INFO) {
        return;
    }
    const gst::ObjectHandle<GstObject> outer = Outermost(part);
    if (FirstTime(outer.get(), name)) {
        GST_CAT_INFO_OBJECT(zorvel_debug, outer.get(), "workaround: %s (%s)", name, why);
    }
}

}  // namespace zorvel
