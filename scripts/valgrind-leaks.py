#!/usr/bin/env python3
"""Sorts the definite leaks in valgrind memcheck logs by who made them.

  ours     the allocation was made by our own code
  through  made inside a library, called from our code: a missing unref
           looks like this, so each is listed unless it is a kind that
           libraries keep for the life of the process (plugin loading,
           type registration)
  library  no frame of ours at all

Usage: valgrind-leaks.py LOG... ; exit code 1 when "ours" or "through" is
not empty.
"""
import re
import sys

ALLOCATORS = re.compile(
    r"\b(malloc|calloc|realloc|memalign|posix_memalign|operator new(\[\])?|"
    r"g_malloc0?|g_malloc_n|g_malloc0_n|g_realloc|g_try_malloc0?|g_slice_alloc0?|g_slice_copy|"
    r"g_memdup2?|g_strdup|g_strndup|g_type_create_instance)\b")
# Process-lifetime caches of libraries, reached the first time we use them.
LIFETIME = re.compile(
    r"(_dl_open|_dl_init|dl_open_worker|gst_plugin_load|gst_plugin_feature_load|g_type_register|"
    r"g_type_class_ref|g_quark_from|gst_init|gst_registry|FcInit|FcConfig|QFontDatabase|"
    r"QLibraryPrivate|qt_plugin|QFactoryLoader)")
OURS = re.compile(r"(zorvel::|/app/|/core/|/tests/|/bench/)")
# "N bytes in M blocks", or "T (D direct, I indirect) bytes in M blocks": D counts.
RECORD = re.compile(
    r"==\d+== ([\d,]+) (?:\(([\d,]+) direct, [\d,]+ indirect\) )?bytes in ([\d,]+) blocks "
    r"are definitely lost")


def records(path):
    block = None
    with open(path, errors="replace") as log:
        for line in log:
            match = RECORD.search(line)
            if match:
                if block:
                    yield block
                direct = match.group(2) or match.group(1)
                block = {"bytes": int(direct.replace(",", "")), "frames": [], "file": path}
            elif block is not None:
                frame = re.match(r"==\d+==\s+(?:at|by) 0x[0-9A-F]+: (.*)", line)
                if frame:
                    block["frames"].append(frame.group(1))
                else:
                    yield block
                    block = None
    if block:
        yield block


def classify(block):
    frames = block["frames"]
    inner = next((f for f in frames if not ALLOCATORS.search(f)), "")
    if OURS.search(inner):
        return "ours"
    if any(OURS.search(f) for f in frames):
        if any(LIFETIME.search(f) for f in frames):
            return "lifetime"
        return "through"
    return "library"


def main(paths):
    totals = {"ours": [0, 0], "through": [0, 0], "lifetime": [0, 0], "library": [0, 0]}
    shown = []
    for path in paths:
        for block in records(path):
            kind = classify(block)
            totals[kind][0] += 1
            totals[kind][1] += block["bytes"]
            if kind in ("ours", "through"):
                shown.append((kind, block))
    for kind, block in shown:
        print(f"DEFINITE LEAK ({kind}) {block['bytes']} bytes, {block['file']}:")
        for frame in block["frames"][:14]:
            print(f"    {frame}")
    print("definite leaks: " + "; ".join(
        f"{kind} {count} ({size} bytes direct)" for kind, (count, size) in totals.items()))
    return 1 if totals["ours"][0] or totals["through"][0] else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
