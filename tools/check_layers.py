#!/usr/bin/env python3
"""Checks that a library's folders include and call one another only downward.

Each library declares its folders and, per folder, the folders it may include from (below it);
a folder may always include its own headers. A header name found in a declared folder other than
the including one and not allowed for it is an upward (or sideways) include: the check names the
file and line. Allowed folders may be narrowed to some of their headers. A circle among the
declared permissions is an error too, as is a folder of a library's source tree that is not
declared. A folder's subfolders belong to it: their files are checked as its own; a folder may
instead declare its subfolders apart, and then each subfolder is a folder of its own: none of them
includes another's headers or calls another's functions. A subfolder may also be declared by its
path ("core/state"), with the folders it may include from like any folder: it is then a folder of
its own, layered among the others; a folder that holds declared subfolders but is not declared
itself holds no sources of its own, and each of its subfolders must be declared. Includes of headers outside the declared
folders (include/, the shared code, the system) are not checked. A library may list known
exceptions: folders whose includes are not checked yet, or single headers a folder still includes
against the order; they stay out of the circle check.

A call needs no include (a declaration written in place is enough), so the built static libraries
are read too: each folder's library names the symbols it uses and does not define (nm, demangled);
one that only a folder it may not include from defines is an upward (or sideways) call, named by
source file and symbol. Symbols that no declared folder defines (the database accessor, the shared
code, the C and C++ runtime) are not checked. Known upward calls are listed by symbol; one that is
no longer made is a finding too, so that its entry goes with it. Where the calls cannot be read (no
build folder, no nm, a folder's library not built) the check fails and says why.

    tools/check_layers.py [--root DIR] [--build DIR] [--nm NM]
                           check the declared libraries; exit 1 on a finding, 2 where the check
                           cannot run; the build folder is DIR/build unless named
    tools/check_layers.py --self-test [--build DIR] [--nm NM] [--cxx CXX] [--ar AR]
                           check that the checker finds what it must (an upward call is planted
                           in copies of the built libraries, so they must be built)
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

# What a platform sees of the AE library beside its cores: the instance slots (slot/: the slot,
# the platform table's row, the property ids and the revision number).
AE_PLATFORM = {"slot": None, "smooth": None, "targets": None, "hdr": None, "sync": None, "pline": None,
               "common": None}

# The AF module folders under the core, and the core's inner folders with those below them that
# each may call.
AF_MODULES = {m: None for m in ("search", "stats", "scene", "table", "temperature", "sync", "zoom", "hybrid",
                                "face", "depthmap", "aiseg", "pointlight", "mf", "base")}
AF_CORE = {
    "paths": ("flow", "setup", "state", "frame", "status", "debug", "device"),
    "flow": ("setup", "state", "frame", "status", "debug", "device"),
    "setup": ("frame", "status", "debug", "device"),
    "state": ("frame", "status", "debug", "device"),
    "frame": ("status", "debug", "device"),
    "status": ("device",),
    "debug": ("device",),
    "device": (),
}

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
    # front -> core -> the module folders -> base; the depth map reads the AI segmentation's
    # records, so depthmap sits above aiseg. The core's inner folders run paths -> flow -> setup,
    # state -> frame -> status, debug -> device; the front end sees the core only through
    # core/device/af_core.h.
    "modules/AF/src": {
        "front": {"core/device": ["af_core.h"], "base": None},
        **{f"core/{inner}": dict({f"core/{b}": None for b in below}, **AF_MODULES)
           for inner, below in AF_CORE.items()},
        "search": {"base": None},
        "stats": {"base": None},
        "scene": {"base": None},
        "table": {"base": None},
        "temperature": {"base": None},
        "sync": {"base": None},
        "zoom": {"base": None},
        "hybrid": {"base": None},
        "face": {"base": None},
        "depthmap": {"aiseg": None, "base": None},
        "aiseg": {"base": None},
        "pointlight": {"base": None},
        "mf": {"base": None},
        "base": {},
    },
}

# library source root -> {folder: [folders below it that it calls without including their
# headers]}: the AE front end picks a platform's row and core through the table that slot/'s
# ae_platform.h declares, so it includes nothing of the platforms it calls.
CALLS = {
    "modules/AE/src": {"front": ["v6_s", "v7_0", "v7_s"]},
    # The AF front end calls what af_core.h declares, which the core's inner folders define.
    "modules/AF/src": {"front": [f"core/{inner}" for inner in AF_CORE]},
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


def undeclared(base, src, layers, within=""):
    """The folders under `within` that are not declared: a folder holding declared subfolders
    ("core" of "core/state") is no folder itself, so each of its subfolders must be declared and
    it may hold no sources of its own."""
    errors = []
    path = os.path.join(base, within)
    for d in sorted(d for d in os.listdir(path) if os.path.isdir(os.path.join(path, d))):
        folder = f"{within}/{d}" if within else d
        if folder in layers:
            continue
        if any(k.startswith(folder + "/") for k in layers):
            for name in sorted(os.listdir(os.path.join(base, folder))):
                if name.endswith(SOURCES):
                    errors.append(f"{src}/{folder}/{name}: source outside the declared subfolders of {folder}/")
            errors += undeclared(base, src, layers, folder)
        else:
            errors.append(f"{src}/{folder}: folder not declared in tools/check_layers.py")
    return errors


def check_library(root, src, layers, known=None, apart=None):
    known = known or {}
    errors = check_apart(root, src, apart or [])
    permitted = {f: dict(allowed, **{c: None for c in CALLS.get(src, {}).get(f, [])}) for f, allowed in layers.items()}
    for circle in circles(permitted):
        errors.append(f"{src}: folders include one another in a circle: {circle}")
    base = os.path.join(root, src)
    if not os.path.isdir(base):
        return errors
    errors += undeclared(base, src, layers)
    owner = {}  # header name -> folder
    for folder in layers:
        for file in room_files(base, folder, layers):
            owner.setdefault(os.path.basename(file), folder)
    for folder in layers:
        path = os.path.join(base, folder)
        if not os.path.isdir(path) or (folder in known and known[folder] is None):
            continue
        excused = known.get(folder) or []
        for file in room_files(base, folder, layers):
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


# library source root -> {folder: {symbol (demangled, as nm -C prints it): why it is still called
# against the order}}: known upward or sideways calls, each to be removed with the call.
KNOWN_CALLS = {}


class CannotRun(Exception):
    """The calls cannot be read: the check must fail, not pass over them."""


# A CMake target that builds a folder's static library: add_library(NAME STATIC ...), or the AWB
# folders' awb_folder(NAME SOURCES ...) (an awb_folder without sources is an interface library).
STATIC_TARGET = re.compile(r"\badd_library\(\s*([A-Za-z0-9_]+)\s+STATIC\b|\bawb_folder\(\s*([A-Za-z0-9_]+)\s+SOURCES\b")
# A line of `nm -A`: "<archive>:<member>:<address or blanks> <type> <symbol>".
NM_LINE = re.compile(r"^([^:]+):\s*[0-9a-fA-F]*\s+([A-Za-z?])\s+(.+)$")
# Symbol types that define a symbol other objects can use (global text, data, bss, read-only,
# weak, GNU unique, common).
DEFINES = set("TDBRGSVWuiC")


def rooms_of(base, layers, apart):
    """Each folder of the library that stands as a room of its own, with the folders it may call:
    a declared folder with its subfolders, or each subfolder of an apart folder alone (which may
    call what its folder may)."""
    rooms = {folder: set(allowed) for folder, allowed in layers.items()}
    for folder in apart or []:
        path = os.path.join(base, folder)
        subs = sorted(d for d in os.listdir(path) if os.path.isdir(os.path.join(path, d))) if os.path.isdir(path) else []
        for sub in subs:
            rooms[f"{folder}/{sub}"] = set(layers.get(folder, {}))
    return rooms


def room_files(base, room, rooms):
    """The files of a room: its folder's files, less those of subfolders that are rooms apart."""
    path = os.path.join(base, room)
    inner = [os.path.join(base, r) + os.sep for r in rooms if r.startswith(room + "/")]
    return [f for f in files_of(path) if not any(f.startswith(i) for i in inner)]


def room_libraries(root, build, src, rooms):
    """room -> the static libraries its CMakeLists.txt files build, as paths in the build folder.
    A library declared but not built cannot be read: CannotRun."""
    base = os.path.join(root, src)
    found = {}
    for room in rooms:
        libs = []
        for file in room_files(base, room, rooms):
            if os.path.basename(file) != "CMakeLists.txt":
                continue
            with open(file, encoding="utf-8", errors="replace") as f:
                text = re.sub(r"#[^\n]*", "", f.read())
            for m in STATIC_TARGET.finditer(text):
                name = f"lib{m.group(1) or m.group(2)}.a"
                path = os.path.join(build, "lib", name)
                if not os.path.isfile(path):
                    # A build that keeps the libraries beside their folders' objects.
                    path = os.path.join(build, src, os.path.relpath(os.path.dirname(file), base), name)
                if not os.path.isfile(path):
                    raise CannotRun(f"{src}/{room}: its library {name} is not in the build folder {build}: "
                                    "build it first (the calls between folders are read from it)")
                libs.append(path)
        if not libs and any(f.endswith((".c", ".cc", ".cpp")) for f in room_files(base, room, rooms)):
            raise CannotRun(f"{src}/{room}: has sources but builds no static library that the check can read "
                            "(add_library(NAME STATIC ...) in its CMakeLists.txt)")
        found[room] = libs
    return found


_SYMBOLS = {}  # (nm, library, its size and time) -> what read_symbols found


def read_symbols(nm, libs):
    """library -> (defined symbols, [(member, undefined symbol)]) of static libraries, demangled;
    one run of nm reads all those not read before (starting nm costs more than reading a library)."""
    key = {lib: (nm, lib, os.stat(lib).st_size, os.stat(lib).st_mtime_ns) for lib in libs}
    todo = sorted({lib for lib in libs if key[lib] not in _SYMBOLS})
    if todo:
        try:
            out = subprocess.run([nm, "-A", "-C"] + todo, capture_output=True, text=True, check=False)
        except OSError as e:
            raise CannotRun(f"nm ({nm}) cannot be run: {e}")
        if out.returncode != 0:
            raise CannotRun(f"nm ({nm}) failed on {' '.join(todo)}: {out.stderr.strip()}")
        found = {lib: (set(), []) for lib in todo}
        by_length = sorted(todo, key=len, reverse=True)
        for line in out.stdout.splitlines():
            lib = next((l for l in by_length if line.startswith(l + ":")), None)
            m = NM_LINE.match(line[len(lib) + 1:]) if lib else None
            if not m:
                continue
            member, kind, symbol = m.groups()
            if kind == "U":
                found[lib][1].append((member, symbol))
            elif kind in DEFINES:
                found[lib][0].add(symbol)
        for lib in todo:
            _SYMBOLS[key[lib]] = found[lib]
    return {lib: _SYMBOLS[key[lib]] for lib in libs}


def source_of(base, room, rooms, member):
    """The source file (relative to the room) an archive member was compiled from: CMake names
    the object after it ("x.cpp.o"); the member's own name where no file of the room matches."""
    name = member[:-2] if member.endswith(".o") else member
    for file in room_files(base, room, rooms):
        if os.path.basename(file) == name:
            return os.path.relpath(file, os.path.join(base, room))
    return name


def check_calls(root, build, nm, src, layers, known=None, apart=None, replace=None):
    """Calls from a room to a symbol that only rooms it may not call define, each named by source
    file and symbol; known calls are passed over, and a known call no longer made is named too.
    `replace` maps rooms to other library paths (the self-test's planted copies). CannotRun where
    the libraries cannot be read."""
    if not os.path.isdir(build):
        raise CannotRun(f"no build folder {build}: build first, or name it with --build "
                        "(the calls between folders are read from the built static libraries)")
    if nm is None or (os.sep not in nm and shutil.which(nm) is None) or (os.sep in nm and not os.access(nm, os.X_OK)):
        raise CannotRun(f"nm ({nm}) not found: install binutils, or name it with --nm")
    base = os.path.join(root, src)
    rooms = rooms_of(base, layers, apart)
    libs = room_libraries(root, build, src, rooms)
    libs.update(replace or {})
    symbols = read_symbols(nm, [lib for paths in libs.values() for lib in paths])
    defined, used = {}, {}
    for room, paths in libs.items():
        defined[room], used[room] = set(), []
        for lib in paths:
            defined[room] |= symbols[lib][0]
            used[room] += symbols[lib][1]
    homes = {}  # symbol -> rooms defining it
    for room, symbols in defined.items():
        for symbol in symbols:
            homes.setdefault(symbol, set()).add(room)
    known = known or {}
    calls = CALLS.get(src, {})
    errors, seen = [], set()
    for room in sorted(rooms):
        may = rooms[room] | set(calls.get(room, [])) | {room}
        # A folder that may call an apart folder may call each of its subfolders.
        may |= {r for r in rooms if "/" in r and r.split("/")[0] in may and r.split("/")[0] in (apart or [])}
        # A subfolder apart may call what its folder may, and the folder's own files, but not
        # its sibling subfolders.
        if "/" in room and room.split("/")[0] in (apart or []):
            may.add(room.split("/")[0])
        for member, symbol in used[room]:
            if symbol in defined[room]:
                continue
            where = homes.get(symbol, set()) - {room}
            if not where or where & may:
                continue
            if symbol in known.get(room, {}):
                seen.add((room, symbol))
                continue
            source = source_of(base, room, rooms, member)
            for home in sorted(where):
                errors.append(f"{src}/{room}/{source}: {room}/ calls {symbol}, defined in {home}/, which it may not")
    for room, symbols in sorted(known.items()):
        for symbol in sorted(symbols):
            if (room, symbol) not in seen:
                errors.append(f"{src}/{room}: known call of {symbol} is no longer made: remove it from KNOWN_CALLS")
    return sorted(set(errors))


def check_all_calls(root, build, nm, libraries, known=None):
    known = KNOWN_CALLS if known is None else known
    errors = []
    for src, layers in libraries.items():
        errors += check_calls(root, build, nm, src, layers, known.get(src), APART.get(src))
    return errors


# Upward includes planted in a copy of a library: (library, file, header its folder may not include).
PLANTINGS = [
    ("modules/AE/src", "smooth/smooth_frame.h", "v7_0/ae_instance_v7_0.h"),
    ("modules/AE/src", "targets/targets_frame.h", "v7_0/ae_instance_v7_0.h"),
    # A file of an assist's own folder belongs to assists/; base holds the core context by pointer.
    ("modules/AWB/src", "assists/face/face_internal.h", "core/awb_core_data.h"),
    ("modules/AWB/src", "base/awb_slot.h", "core/awb_core_data.h"),
    ("modules/AWB/src", "tuning/awb_tuning_records.h", "v7_0/awb_tuning.h"),
    # The AI segmentation sits below the depth map that reads it.
    ("modules/AF/src", "aiseg/af_aiseg.h", "depthmap/af_depthmap.h"),
    # The core's inner folders: the frame's steps sit below the states, the record below all.
    ("modules/AF/src", "core/frame/af_frame_sources.cpp", "core/state/af_state_machine.h"),
    ("modules/AF/src", "core/device/af_main.h", "core/status/af_state_history.h"),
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
                    folder = max((f for f in LIBRARIES[src] if rel.startswith(f + "/")), key=len)
                    found += plant(copy, src, rel, os.path.basename(header),
                                   f"{folder}/ includes {header}, which it may not", "planted include not found")
            for lib, rel, header in APART_PLANTINGS:
                if lib == src:
                    parts = rel.split("/")
                    found += plant(copy, src, rel, header, f"{parts[0]}/{parts[1]}/ includes {header}, which stands apart",
                                   "planted include across apart folders not found")
    return None if found == [] else found


# Calls without an include planted in copies of the built libraries: (library, the folder whose
# library gains the call, the folder above or beside it that defines the symbol called).
PLANTED_CALLS = [
    ("modules/AE/src", "smooth", "v7_0"),
    ("modules/AWB/src", "assists/pwb", "assists/face"),
    ("modules/AF/src", "table", "core/device"),
    ("modules/AF/src", "core/frame", "core/state"),
    ("modules/AF/src", "core/debug", "core/status"),
    ("modules/AF/src", "aiseg", "depthmap"),
    ("modules/AF/src", "stats", "scene"),
]


def mangled_functions(nm, lib):
    """(mangled, demangled) names of the global functions a static library defines, in nm's order."""
    plain = subprocess.run([nm, "--defined-only", lib], capture_output=True, text=True, check=True).stdout
    nice = subprocess.run([nm, "-C", "--defined-only", lib], capture_output=True, text=True, check=True).stdout
    pairs = []
    for a, b in zip(plain.splitlines(), nice.splitlines()):
        fa, fb = a.split(None, 2), b.split(None, 2)
        if len(fa) == 3 and fa[1] == "T":
            pairs.append((fa[2], fb[2]))
    return pairs


def planted_call(root, build, nm, cxx, ar):
    """Each call of PLANTED_CALLS, planted as one object that declares a function of the folder
    above in place and calls it, added to a copy of the calling folder's library, is found, naming
    the source and the symbol; the libraries are clean before the planting; a known call silences
    just itself, and a known call not made is named. The errors found, or None when the check holds."""
    found = []
    for src, low, high in PLANTED_CALLS:
        layers, apart, known = LIBRARIES[src], APART.get(src), KNOWN_CALLS.get(src)
        found += check_calls(root, build, nm, src, layers, known, apart)
        base = os.path.join(root, src)
        rooms = rooms_of(base, layers, apart)
        libs = room_libraries(root, build, src, rooms)
        symbols = read_symbols(nm, [lib for room in rooms if room != high for lib in libs[room]])
        elsewhere = set().union(*(d for d, _ in symbols.values()))
        callee = next(((m, d) for lib in libs[high] for m, d in mangled_functions(nm, lib) if d not in elsewhere), None)
        if callee is None:
            found.append(f"{src}/{high}: defines no function of its own to plant a call of")
            continue
        with tempfile.TemporaryDirectory() as tmp:
            code = os.path.join(tmp, "planted.cpp")
            with open(code, "w") as f:
                f.write(f'extern "C" void planted_callee() __asm__("{callee[0]}");\n'
                        'extern "C" void planted_caller() { planted_callee(); }\n')
            obj = os.path.join(tmp, "planted.cpp.o")
            copy = os.path.join(tmp, os.path.basename(libs[low][0]))
            shutil.copy(libs[low][0], copy)
            for command in ([cxx, "-c", code, "-o", obj], [ar, "q", copy, obj]):
                run = subprocess.run(command, capture_output=True, text=True)
                if run.returncode != 0:
                    raise CannotRun(f"{' '.join(command)} failed: {run.stderr.strip()}")
            replace = {low: [copy] + libs[low][1:]}
            got = check_calls(root, build, nm, src, layers, known, apart, replace)
            want = [f"{src}/{low}/planted.cpp: {low}/ calls {callee[1]}, defined in {high}/, which it may not"]
            if got != want:
                found += got or [f"{src}/{low}: planted call of {callee[1]} not found"]
            # Listed as known, the planted call passes; a known call that no one makes is named.
            excused = dict(known or {}, **{low: {callee[1]: "planted"}})
            if check_calls(root, build, nm, src, layers, excused, apart, replace) != []:
                found.append(f"{src}/{low}: a known call of {callee[1]} is still reported")
            stale = [f"{src}/{low}: known call of {callee[1]} is no longer made: remove it from KNOWN_CALLS"]
            if check_calls(root, build, nm, src, layers, excused, apart) != stale:
                found.append(f"{src}/{low}: a known call not made is not reported")
    return None if found == [] else found


def cannot_run(root, build, nm):
    """Where the calls cannot be read, the check says why instead of passing: no build folder, no
    nm, a folder's library not built. The failures it missed."""
    missed = []
    src = "modules/AF/src"
    with tempfile.TemporaryDirectory() as empty:
        cases = [
            ("no build folder", os.path.join(empty, "none"), nm),
            ("not found", build, os.path.join(empty, "nm")),
            ("is not in the build folder", empty, nm),
        ]
        for words, at, tool in cases:
            try:
                check_calls(root, at, tool, src, LIBRARIES[src], KNOWN_CALLS.get(src))
                missed.append(f"passed where it should say '{words}'")
            except CannotRun as e:
                if words not in str(e):
                    missed.append(f"said '{e}' where it should say '{words}'")
        # From the command line: exit 2 and the reason on standard error.
        run = subprocess.run([sys.executable, os.path.abspath(__file__), "--root", root, "--build", empty, "--nm", nm],
                             capture_output=True, text=True)
        if run.returncode != 2 or "cannot check" not in run.stderr:
            missed.append(f"the command exited {run.returncode} on an empty build folder: {run.stderr.strip()}")
    return missed


def self_test(repo, build, nm, cxx, ar):
    """The checker flags an upward include, a header beyond the allowed ones, a circle and a call
    upward without an include, and fails where it cannot read the calls."""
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
        # Subfolders declared by path are folders of their own, layered like any other; their
        # parent holds no sources, and an undeclared sibling is named.
        nested_files = {
            "in/upper/upper.h": "#pragma once\n",
            "in/lower/lower.cpp": '#include "upper.h"\n',
            "in/other/other.h": "#pragma once\n",
            "in/loose.cpp": "\n",
        }
        for rel, text in nested_files.items():
            path = os.path.join(root, "nest", rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        nested = check(root, {"nest": {"in/upper": {"in/lower": None}, "in/lower": {}}})
        bad |= sorted(nested) != sorted([
            "nest/in/lower/lower.cpp:1: in/lower/ includes in/upper/upper.h, which it may not",
            "nest/in/loose.cpp: source outside the declared subfolders of in/",
            "nest/in/other: folder not declared in tools/check_layers.py",
        ])
    planted = planted_include(repo)
    calls = planted_call(repo, build, nm, cxx, ar)
    loud = cannot_run(repo, build, nm)
    if bad or planted is not None or calls is not None or loud:
        print("self-test failed:", got, circle, undeclared, nested, planted, calls, loud, sep="\n")
        return 1
    print("self-test passed")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--build", help="the build folder whose static libraries are read (ROOT/build)")
    parser.add_argument("--nm", default="nm", help="the nm that reads them (nm on PATH)")
    parser.add_argument("--cxx", default="c++", help="the compiler of the self-test's planted call")
    parser.add_argument("--ar", default="ar", help="the archiver of the self-test's planted call")
    parser.add_argument("--self-test", action="store_true")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    build = os.path.abspath(args.build or os.path.join(root, "build"))
    try:
        if args.self_test:
            return self_test(root, build, args.nm, args.cxx, args.ar)
        errors = check(root, LIBRARIES)
        errors += check_all_calls(root, build, args.nm, LIBRARIES)
    except CannotRun as e:
        print(f"layers: cannot check: {e}", file=sys.stderr)
        return 2
    for src, rooms in sorted(KNOWN_CALLS.items()):
        for room, symbols in sorted(rooms.items()):
            for symbol, why in sorted(symbols.items()):
                print(f"known: {src}/{room}/ calls {symbol} against the order: {why}")
    for e in errors:
        print(e)
    if not errors:
        print("layers: " + ", ".join(LIBRARIES) + " include and call only downward")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
