// Compiled into each test program that links the test support. GLib and
// GStreamer are built without frame pointers, so the fast unwinder cuts their
// allocation stacks short at g_malloc; full stacks let the leak suppressions
// name a process-lifetime cache exactly instead of all of GLib.
extern "C" const char* __asan_default_options();
extern "C" const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}
