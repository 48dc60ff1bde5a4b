#!/usr/bin/env python3
"""Checks that a library's folders include one another only downward.

Each library declares its folders and, per folder, the folders it may include from (below it);
a folder may always include its own headers. A header name found in a declared folder other than
the including one and not allowed for it is an upward (or sideways) include: the check names the
file and line. Allowed folders may be narrowed to some of their headers. A circle among the
declared permissions is an error too, as is a folder of a library's source tree that is not
declared. A folder's subfolders belong to it: their files are checked as its own; a folder may
instead declare its subfolders apart, and then none of them includes another's headers. Includes of headers outside the declared folders (include/, the shared code, the system)
are not checked. A library may list known exceptions: folders whose includes are not checked yet,
or single headers a folder still includes against the order; they stay out of the circle check.

    tools/check_layers.py [--root DIR]    check the declared libraries; exit 1 on a finding
    tools/check_layers.py --self-test     check that the checker finds what it must
"""
import argparse
import os
import re
import shutil
import sys
import tempfile

# What a platform sees of the AE library beside its cores: the instance slots (slot/: the slot,
# the platform table's row, the property ids and the revision number).
AE_PLATFORM = {"slot": None, "smooth": None, "targets": None, "hdr": None, "sync": None, "pline": None,
               "common": None}

# library source root -> {folder: {allowed folder: None (any header) or [headers]}}
LIBRARIES = {
    # front -> platforms -> subsystem cores -> pline -> common, the instance slots below the front
    # end and the platforms. v7_s runs on the v7_0 state and v6_s shares v7_0's smoothing face view.
    "modules/AE/src": {
        "front": {"slot": None, "sync": ["ae_sync.h", "ae_sync_log.h", "sync_frame.h"], "common": None},
        "v7_0": dict(AE_PLATFORM),
        "v7_s": dict(AE_PLATFORM, v7_0=None),
        "v6_s": dict(AE_PLATFORM, v7_0=["ae_smooth_v7_0.h"]),
        "smooth": {"pline": None, "common": None},
        "hdr": {"pline": None, "common": None},
        "targets": {"pline": None, "common": None},
        "sync": {"pline": None, "common": None},
        "pline": {"common": None},
        "slot": {"common": None},
        "common": {},
    },
    # replay -> front -> v7_0 -> core -> assists -> hw_adapt -> tuning -> toolbox -> base. The replay
    # harness drives the exports; the core composes the per-sensor context and wires the assists;
    # the statistic parsers of hw_adapt sit under the core that calls them; the six assists share
    # one folder (assists/<assist>/).
    "modules/AWB/src": {
        "replay": {f: None for f in ("front", "v7_0", "core", "assists", "hw_adapt", "tuning", "toolbox", "base")},
        "front": {f: None for f in ("v7_0", "core", "assists", "hw_adapt", "tuning", "toolbox", "base")},
        "v7_0": {f: None for f in ("core", "assists", "hw_adapt", "tuning", "toolbox", "base")},
        "core": {f: None for f in ("assists", "hw_adapt", "tuning", "toolbox", "base")},
        "assists": {f: None for f in ("hw_adapt", "tuning", "toolbox", "base")},
        "hw_adapt": {f: None for f in ("tuning", "toolbox", "base")},
        "tuning": {"toolbox": None, "base": None},
        "toolbox": {"base": None},
        "base": {},
    },
    "modules/AF/src": {
        "front": {"core": ["af_core.h"], "base": None},
        "core": {m: None for m in ("search", "stats", "scene", "lens", "hybrid", "face", "pointlight", "mf", "base")},
        "search": {"base": None},
        "stats": {"base": None},
        "scene": {"base": None},
        "lens": {"base": None},
        "hybrid": {"base": None},
        "face": {"base": None},
        "pointlight": {"base": None},
        "mf": {"base": None},
        "base": {},
    },
}

# library source root -> folders whose subfolders stand apart: a file of one subfolder includes no
# header of another (the six white-balance assists each see only their own records).
APART = {
    "modules/AWB/src": ["assists"],
}

# library source root -> {folder: None (its includes not checked yet) or [headers it may still
# include against the order]}
KNOWN_EXCEPTIONS = {}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCES = (".h", ".hpp", ".c", ".cc", ".cpp")


def circles(layers):
    """The folders on a circle of the declared permissions, as texts "a -> b -> a"."""
    found, state = [], {}

    def visit(folder, path):
        state[folder] = 1
        for below in layers.get(folder, {}):
            if state.get(below) == 1:
                found.append(" -> ".join(path[path.index(below):] + [below]))
            elif below not in state:
                visit(below, path + [below])
        state[folder] = 2

    for folder in sorted(layers):
        if folder not in state:
            visit(folder, [folder])
    return found


def files_of(path):
    """The files of a folder and of the folders within it, in a fixed order: a subfolder belongs
    to the folder that holds it."""
    found = []
    for at, dirs, names in os.walk(path):
        dirs.sort()
        found += [os.path.join(at, name) for name in sorted(names)]
    return found


def check_apart(root, src, folders):
    """Includes from one subfolder of an apart folder into another, each named by file and line."""
    errors = []
    for folder in folders:
        path = os.path.join(root, src, folder)
        if not os.path.isdir(path):
            continue
        subs = sorted(d for d in os.listdir(path) if os.path.isdir(os.path.join(path, d)))
        owner = {}  # header name -> subfolder
        for sub in subs:
            for file in files_of(os.path.join(path, sub)):
                owner.setdefault(os.path.basename(file), sub)
        for sub in subs:
            for file in files_of(os.path.join(path, sub)):
                if not file.endswith(SOURCES):
                    continue
                with open(file, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        home = owner.get(os.path.basename(m.group(1))) if m else None
                        if home is not None and home != sub:
                            rel = os.path.relpath(file, root)
                            errors.append(f"{rel}:{number}: {folder}/{sub}/ includes {folder}/{home}/"
                                          f"{os.path.basename(m.group(1))}, which stands apart")
    return errors


def check_library(root, src, layers, known=None, apart=None):
    known = known or {}
    errors = check_apart(root, src, apart or [])
    for circle in circles(layers):
        errors.append(f"{src}: folders include one another in a circle: {circle}")
    base = os.path.join(root, src)
    if not os.path.isdir(base):
        return errors
    present = sorted(d for d in os.listdir(base) if os.path.isdir(os.path.join(base, d)))
    for folder in present:
        if folder not in layers:
            errors.append(f"{src}/{folder}: folder not declared in tools/check_layers.py")
    owner = {}  # header name -> folder
    for folder in layers:
        for file in files_of(os.path.join(base, folder)):
            owner.setdefault(os.path.basename(file), folder)
    for folder in layers:
        path = os.path.join(base, folder)
        if not os.path.isdir(path) or (folder in known and known[folder] is None):
            continue
        excused = known.get(folder) or []
        for file in files_of(path):
            if not file.endswith(SOURCES):
                continue
            with open(file, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    header = os.path.basename(m.group(1))
                    home = owner.get(header)
                    if home is None or home == folder or header in excused:
                        continue
                    allowed = layers[folder].get(home, False)
                    if allowed is False or (allowed is not None and header not in allowed):
                        rel = os.path.relpath(file, root)
                        errors.append(f"{rel}:{number}: {folder}/ includes {home}/{header}, which it may not")
    return errors


def check(root, libraries, known=None):
    known = KNOWN_EXCEPTIONS if known is None else known
    errors = []
    for src, layers in libraries.items():
        errors += check_library(root, src, layers, known.get(src), APART.get(src))
    return errors


# Upward includes planted in a copy of a library: (library, file, header its folder may not include).
PLANTINGS = [
    ("modules/AE/src", "smooth/smooth_frame.h", "v7_0/ae_instance_v7_0.h"),
    ("modules/AE/src", "targets/targets_frame.h", "v7_0/ae_instance_v7_0.h"),
    # A file of an assist's own folder belongs to assists/; base holds the core context by pointer.
    ("modules/AWB/src", "assists/face/face_internal.h", "core/awb_core_data.h"),
    ("modules/AWB/src", "base/awb_slot.h", "core/awb_core_data.h"),
    ("modules/AWB/src", "tuning/awb_tuning_records.h", "v7_0/awb_tuning.h"),
]

# Includes across apart subfolders planted in a copy: (library, file, header of another subfolder).
APART_PLANTINGS = [
    ("modules/AWB/src", "assists/pwb/pwb.cpp", "assists/face/face.h"),
    ("modules/AWB/src", "assists/colorsensor/colorsensor_internal.h", "assists/sunsky/awb_sunsky_types.h"),
]


def plant(copy, src, rel, include, message, missing):
    """Appends an include of `include` to file `rel` of library `src` in the copy, checks that the
    check reports exactly it at its line with `message`, and restores the file. The errors found."""
    target = os.path.join(copy, src, rel)
    with open(target) as f:
        text = f.read()
    lines = text.count("\n")
    with open(target, "a") as f:
        f.write(f'#include "{include}"\n')
    got = check(copy, {src: LIBRARIES[src]})
    with open(target, "w") as f:
        f.write(text)
    if got == [f"{src}/{rel}:{lines + 1}: {message}"]:
        return []
    return got or [f"{src}/{rel}: {missing}"]


def planted_include(root):
    """Each upward include of PLANTINGS, planted in a copy of its library, is found, naming file
    and line; the copy is clean before the planting. The errors found, or None when the check holds."""
    found = []
    for src in sorted({p[0] for p in PLANTINGS}):
        with tempfile.TemporaryDirectory() as copy:
            for folder in LIBRARIES[src]:
                from_dir = os.path.join(root, src, folder)
                for file in files_of(from_dir):
                    if file.endswith(SOURCES):
                        to = os.path.join(copy, src, folder, os.path.relpath(file, from_dir))
                        os.makedirs(os.path.dirname(to), exist_ok=True)
                        shutil.copy(file, to)
            found += check(copy, {src: LIBRARIES[src]})
            for lib, rel, header in PLANTINGS:
                if lib == src:
                    folder = rel.split("/")[0]
                    found += plant(copy, src, rel, os.path.basename(header),
                                   f"{folder}/ includes {header}, which it may not", "planted include not found")
            for lib, rel, header in APART_PLANTINGS:
                if lib == src:
                    parts = rel.split("/")
                    found += plant(copy, src, rel, header, f"{parts[0]}/{parts[1]}/ includes {header}, which stands apart",
                                   "planted include across apart folders not found")
    return None if found == [] else found


def self_test():
    """The checker flags an upward include, a header beyond the allowed ones and a circle."""
    layers = {"top": {"mid": ["mid_api.h"], "low": None}, "mid": {"low": None}, "low": {}}
    files = {
        "top/top.cpp": '#include "mid_api.h"\n#include "low.h"\n#include <stdio.h>\n#include "outside.h"\n',
        "top/bad.cpp": '#include "mid_inner.h"\n',
        "mid/mid_api.h": "#pragma once\n",
        "mid/mid_inner.h": '#pragma once\n#include "low.h"\n',
        "low/low.h": '#pragma once\n\n#include "top.h"\n',
        "top/top.h": "#pragma once\n",
    }
    with tempfile.TemporaryDirectory() as root:
        for rel, text in files.items():
            path = os.path.join(root, "lib", rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        got = check(root, {"lib": layers})
        want = [
            "lib/top/bad.cpp:1: top/ includes mid/mid_inner.h, which it may not",
            "lib/low/low.h:3: low/ includes top/top.h, which it may not",
        ]
        bad = sorted(got) != sorted(want)
        circle = check(root, {"lib": {"top": {"mid": None}, "mid": {"low": None}, "low": {"top": None}}})
        bad |= not any("circle: low -> top -> mid -> low" in e for e in circle)
        undeclared = check(root, {"lib": {"top": {}, "mid": {}}})
        bad |= "lib/low: folder not declared in tools/check_layers.py" not in undeclared
        # A known exception silences its folder or its header, and only those.
        excused = check(root, {"lib": layers}, {"lib": {"top": ["mid_inner.h"], "low": None}})
        bad |= excused != []
        narrow = check(root, {"lib": layers}, {"lib": {"top": ["other.h"]}})
        bad |= sorted(narrow) != sorted(want)
    planted = planted_include(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    if bad or planted is not None:
        print("self-test failed:", got, circle, undeclared, planted, sep="\n")
        return 1
    print("self-test passed")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--self-test", action="store_true")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    errors = check(os.path.abspath(args.root), LIBRARIES)
    for e in errors:
        print(e)
    if not errors:
        print("layers: " + ", ".join(LIBRARIES) + " include only downward")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
