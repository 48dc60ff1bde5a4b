#!/usr/bin/env bash
# Re-measures the figures that README.md and docs/performance.md give for the AE, AWB and AF
# frame benchmarks, the tuning load and libcorvin's start, and prints them as the documents'
# blocks, each naming the commit it was measured on.
#
#   bench/measure.sh [--update] [--no-time] [--no-build] [--cpu N] [--jobs N] [--build-dir DIR]
#                    [--from-json FILE]
#
#   --update       write the blocks into README.md and docs/performance.md, between their
#                  "<!-- measure.sh begin NAME -->" and "<!-- measure.sh end NAME -->" lines
#   --no-time      instruction counts, allocations and start figures only (no timed runs)
#   --no-build     use the benchmarks already built in the build folder
#   --cpu N        the CPU the timed runs are pinned to (default: the last one)
#   --jobs N       callgrind runs side by side (default 4)
#   --build-dir    the Release build with -DCAM3A_BENCH=ON (default build-bench)
#   --from-json    measure nothing: the blocks from the figures.json of an earlier run
#
# Instruction counts are callgrind's (valgrind --tool=callgrind --toggle-collect='*counted_*')
# over the count mode of each frame benchmark (AE_FRAME_BENCH_COUNT, AWB_FRAME_BENCH_COUNT,
# AF_FRAME_BENCH_COUNT: a fixed number of frames after the warm-up, each frame's library calls and
# one bare pass in functions of their own), divided by the frames: the same whatever else the
# machine runs, so they are the figures to compare. Times are Google Benchmark medians of 7
# repetitions pinned to one CPU; on a shared machine they move with its load, which the blocks
# state. The raw figures go to <build-dir>/measure/figures.json, the blocks to
# <build-dir>/measure/figures.md. Takes about four minutes (one without the timed runs); not
# part of CI.
set -euo pipefail
cd "$(dirname "$0")/.."
exec python3 - "$@" <<'PYTHON'
import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import sys
import textwrap
import time

ap = argparse.ArgumentParser(prog="bench/measure.sh")
ap.add_argument("--update", action="store_true")
ap.add_argument("--no-time", action="store_true")
ap.add_argument("--no-build", action="store_true")
ap.add_argument("--cpu", type=int, default=(os.cpu_count() or 1) - 1)
ap.add_argument("--jobs", type=int, default=4)
ap.add_argument("--build-dir", default="build-bench")
ap.add_argument("--from-json")
args = ap.parse_args(sys.argv[1:])

BUILD = os.path.abspath(args.build_dir)
BIN = os.path.join(BUILD, "bin")
OUT = os.path.join(BUILD, "measure")
CORVIN = os.path.join(BUILD, "lib", "libcorvin.so.0")
TARGETS = ["ae_frame_bench", "awb_frame_bench", "af_frame_bench", "ae_db_load_bench", "lib_load_count"]
DOCS = (("README.md", ["readme-ae", "readme-af", "readme-awb"]), ("docs/performance.md", ["performance-current"]))

AE_GRIDS = [("32 x 24", 32, 24, 0), ("120 x 90", 120, 90, 0), ("128 x 128", 128, 128, 0),
            ("120 x 90, one face", 120, 90, 1)]
AWB_CASES = [("grey", 0, 0), ("colourful", 1, 0), ("grey", 0, 1), ("colourful", 1, 1)]
AF_GRIDS = [("16 x 16", "16x16"), ("32 x 32", "32x32"), ("32 x 128", "32x128"), ("32 x 32, version 3", "32x32v3")]
AF_VARIANTS = [("steady", "steady"), ("hybrid move", "hybrid_move")]
FRAMES = {"ae": 100, "awb": 20, "af": 200}
started = time.time()


def say(text):
    print(text, file=sys.stderr, flush=True)


def git(*a):
    return subprocess.run(["git", *a], capture_output=True, text=True, check=True).stdout


# ---------------------------------------------------------------------------------------------
# Instruction counts: callgrind runs and their annotation.

LINE = re.compile(r"^\s*([\d,]+)\s+\([^)]*\)\s+(<|\*)?\s*(.*)$")


def base_name(text):
    """The bare function name of an annotate line's 'file:function [object]'."""
    _, _, fn = text.partition(":")
    fn = fn.rsplit(" [", 1)[0].replace("(anonymous namespace)::", "")
    return fn.split("(")[0].split(" [clone")[0].strip()


def annotate(out_file):
    """The inclusive cost of every function (the largest of a name and its clones), and each
    callee's cost by caller: {callee: {caller: cost}}."""
    def run(*extra):
        return subprocess.run(["callgrind_annotate", "--inclusive=yes", "--threshold=100", *extra, out_file],
                              capture_output=True, text=True, check=True).stdout
    inclusive = {}
    for line in run().splitlines():
        m = LINE.match(line)
        if m and not m.group(2) and "PROGRAM TOTALS" not in line:
            name = base_name(m.group(3))
            inclusive[name] = max(inclusive.get(name, 0), int(m.group(1).replace(",", "")))
    callers, block = {}, []
    for line in run("--tree=caller").splitlines() + [""]:
        m = LINE.match(line)
        if m and m.group(2):
            block.append((m.group(2), base_name(m.group(3)), int(m.group(1).replace(",", ""))))
            continue
        callee = [name for kind, name, _ in block if kind == "*"]
        if callee:
            shares = callers.setdefault(callee[0], {})
            for kind, name, cost in block:
                if kind == "<":
                    shares[name] = shares.get(name, 0) + cost
        block = []
    return inclusive, callers


def callgrind(key, program, env, frames, toggle="*counted_*", argv=()):
    out_file = os.path.join(OUT, key + ".callgrind")
    cmd = ["valgrind", "--tool=callgrind", "--toggle-collect=" + toggle, "--callgrind-out-file=" + out_file,
           os.path.join(BIN, program), *argv]
    run = subprocess.run(cmd, env={**os.environ, **env}, capture_output=True, text=True)
    if run.returncode != 0:
        raise RuntimeError("%s failed (%d): %s%s" % (key, run.returncode, run.stdout[-1000:], run.stderr[-2000:]))
    counted = re.search(r"counted (\d+) frames", run.stdout)
    if counted and int(counted.group(1)) != frames:
        raise RuntimeError("%s counted %s frames, not %d" % (key, counted.group(1), frames))
    allocs = re.search(r"heap allocations (\d+)", run.stdout)
    inclusive, callers = annotate(out_file)
    return {"inclusive": inclusive, "callers": callers, "frames": frames,
            "allocs": int(allocs.group(1)) if allocs else None}


# ---------------------------------------------------------------------------------------------
# Times: Google Benchmark medians, pinned.

def timed(program, filt, failures):
    out_file = os.path.join(OUT, program + ".json")
    if os.path.exists(out_file):
        os.unlink(out_file)
    cmd = ["taskset", "-c", str(args.cpu), os.path.join(BIN, program), "--benchmark_filter=" + filt,
           "--benchmark_repetitions=7", "--benchmark_report_aggregates_only=true", "--benchmark_min_time=0.2",
           "--benchmark_out=" + out_file, "--benchmark_out_format=json"]
    run = subprocess.run(cmd, capture_output=True, text=True)
    if not os.path.exists(out_file):
        raise RuntimeError("%s gave no results (%d): %s" % (program, run.returncode, run.stderr[-2000:]))
    if run.returncode != 0:
        say("measure: %s exited %d" % (program, run.returncode))
        failures.append(program)
    with open(out_file) as f:
        data = json.load(f)
    medians = {}
    for b in data["benchmarks"]:
        if b.get("aggregate_name") == "median":
            manual = b["run_name"].endswith("/manual_time")
            scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[b["time_unit"]]
            medians[b["run_name"].replace("/manual_time", "")] = dict(
                b, us=scale * (b["real_time"] if manual else b["cpu_time"]))
    return medians


# ---------------------------------------------------------------------------------------------
# The measurement.

def measure():
    commit = git("rev-parse", "--short", "HEAD").strip()
    # A change to anything but the two documents this script writes makes the figures no commit's.
    dirty = [l for l in git("status", "--porcelain", "--untracked-files=no").splitlines()
             if l[3:].strip() not in [path for path, _ in DOCS]]
    if dirty:
        say("measure: uncommitted changes; the figures are marked as such:\n  " + "\n  ".join(dirty))
        commit += " (with uncommitted changes)"
    if not args.no_build:
        say("measure: building the benchmarks in " + BUILD)
        subprocess.run(["cmake", "-S", ".", "-B", BUILD, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                        "-DCAM3A_BENCH=ON"], check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", BUILD, "-j4", "--target", *TARGETS], check=True, stdout=subprocess.DEVNULL)
    for t in TARGETS:
        if not os.access(os.path.join(BIN, t), os.X_OK):
            sys.exit("measure: %s not built in %s (a Release build with -DCAM3A_BENCH=ON)" % (t, BIN))
    if not os.path.exists(CORVIN):
        sys.exit("measure: no " + CORVIN)
    compiler = "c++"
    with open(os.path.join(BUILD, "CMakeCache.txt")) as f:
        for line in f:
            if line.startswith("CMAKE_CXX_COMPILER:"):
                compiler = line.split("=", 1)[1].strip()
    version = subprocess.run([compiler, "-dumpfullversion"], capture_output=True, text=True).stdout.strip()
    fig = {"commit": commit, "compiler": "%s %s" % (os.path.basename(compiler), version),
           "valgrind": subprocess.run(["valgrind", "--version"], capture_output=True, text=True).stdout.strip(),
           "frames": FRAMES, "ae": [], "awb": [], "af": [], "af_split": [], "af_start": [], "failures": []}

    jobs = {}
    for i, (_, w, h, face) in enumerate(AE_GRIDS):
        jobs["ae_%d" % i] = ("ae_frame_bench", {"AE_FRAME_BENCH_COUNT": "%d,%d,%d,%d" % (w, h, face, FRAMES["ae"])},
                             FRAMES["ae"], "*counted_*", ())
    for i, (_, scene, host) in enumerate(AWB_CASES):
        jobs["awb_%d" % i] = ("awb_frame_bench", {"AWB_FRAME_BENCH_COUNT": "%d,%d,%d" % (scene, host, FRAMES["awb"])},
                              FRAMES["awb"], "*counted_*", ())
    for g in range(len(AF_GRIDS)):
        for v in range(len(AF_VARIANTS)):
            jobs["af_%d_%d" % (g, v)] = ("af_frame_bench", {"AF_FRAME_BENCH_COUNT": "%d,%d,%d" % (g, v, FRAMES["af"])},
                                         FRAMES["af"], "*counted_*", ())
        jobs["afstart_%d" % g] = ("af_frame_bench", {"AF_FRAME_BENCH_START": str(g)}, 1, "*counted_start*", ())
    jobs["afload"] = ("lib_load_count", {}, 1, "*counted_load*", (CORVIN,))
    say("measure: %d callgrind runs, %d at a time" % (len(jobs), args.jobs))
    counts = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = {pool.submit(callgrind, key, *job): key for key, job in jobs.items()}
        for f in concurrent.futures.as_completed(futures):
            counts[futures[f]] = f.result()
    say("measure: callgrind runs done in %.0f s" % (time.time() - started))

    missing = set()

    def per_frame(key, fn):
        c = counts[key]
        if fn not in c["inclusive"]:
            # A function renamed or inlined away: its figure would read 0.
            if fn not in missing:
                say("measure: WARNING: no function %s in the %s counts; its figure reads 0" % (fn, key))
            missing.add(fn)
        return c["inclusive"].get(fn, 0) / c["frames"]

    for i, (label, _, _, _) in enumerate(AE_GRIDS):
        k = "ae_%d" % i
        part = lambda *names: sum(per_frame(k, name) for name in names)
        fig["ae"].append({
            "grid": label, "frame": per_frame(k, "ae_algo_main"), "bare": per_frame(k, "counted_bare_pass"),
            "allocs": counts[k]["allocs"] / FRAMES["ae"],
            "parts": {"metering kernels": part("get_stat_calc_7_0", "get_bin_calc_v7_0"),
                      "percentile scans": part("hist_bright_mean", "hist_mid_mean", "hist_dark_mean"),
                      "property reads": part("ae_get_prop_ints", "ae_get_prop_int"),
                      "face link": part("fd_link_targ_v7_0"),
                      "EXIF snapshot": part("save_stat_snapshot_v7_0")}})
    for i, (scene, _, host) in enumerate(AWB_CASES):
        k = "awb_%d" % i
        # The statistic's copy: the C library's copy called from SET_STAT_INFO's parser.
        copy = sum(shares.get("run_parser", 0) for callee, shares in counts[k]["callers"].items()
                   if "memcpy" in callee or "memmove" in callee)
        fig["awb"].append({"scene": scene, "streaming": host == 0, "frame": per_frame(k, "counted_frame"),
                           "copy": copy / FRAMES["awb"], "bare": per_frame(k, "counted_bare_pass"),
                           "allocs": counts[k]["allocs"] / FRAMES["awb"]})
    for g, (label, _) in enumerate(AF_GRIDS):
        for v, (variant, _) in enumerate(AF_VARIANTS):
            k = "af_%d_%d" % (g, v)
            fig["af"].append({"grid": label, "variant": variant, "frame": per_frame(k, "counted_frame"),
                              "bare": per_frame(k, "counted_bare_pass"), "allocs": counts[k]["allocs"] / FRAMES["af"]})
        k = "af_%d_0" % g
        parts = {"set-up (`afc_setupAFOV2`)": per_frame(k, "afc_setupAFOV2"),
                 "bank readers (`doFullAFO`)": per_frame(k, "doFullAFO"),
                 "of which the per-row window step (`mf_my_doBankAFO`)": per_frame(k, "mf_my_doBankAFO"),
                 "histogram data (`AF_SceneStatStep`)": per_frame(k, "AF_SceneStatStep"),
                 "state machine with the scene monitor (`AF_RunStateMachine`)": per_frame(k, "AF_RunStateMachine"),
                 "hybrid (`AF_HybridExchange`)": per_frame(k, "AF_HybridExchange")}
        parts["the rest (items, handle input and output, debug records, property reads)"] = (
            per_frame(k, "counted_frame") - sum(v for name, v in parts.items() if not name.startswith("of which")))
        fig["af_split"].append({"grid": label, "parts": parts})

    # The start's pages and heap: native runs, three of each (the pages move by a few).
    for g, (label, _) in enumerate(AF_GRIDS):
        pages = []
        for _ in range(3):
            run = subprocess.run([os.path.join(BIN, "af_frame_bench")], capture_output=True, text=True, check=True,
                                 env={**os.environ, "AF_FRAME_BENCH_START": str(g)})
            m = re.search(r"heap (\d+) bytes more \((\d+) allocated from the arena, (\d+) mapped\); (\d+) first-touch",
                          run.stdout)
            if not m:
                raise RuntimeError("no start figures in: " + run.stdout)
            pages.append(int(m.group(4)))
        fig["af_start"].append({"grid": label, "instructions": per_frame("afstart_%d" % g, "counted_start"),
                                "pages": [min(pages), max(pages)], "heap": int(m.group(1)),
                                "heap_mapped": int(m.group(3))})
    pages = []
    for _ in range(3):
        run = subprocess.run([os.path.join(BIN, "lib_load_count"), CORVIN], capture_output=True, text=True, check=True)
        pages.append(int(re.search(r"(\d+) first-touch pages", run.stdout).group(1)))
    fig["af_load"] = {"instructions": per_frame("afload", "counted_load"), "pages": [min(pages), max(pages)]}
    fig["missing"] = sorted(missing)

    if not args.no_time:
        say("measure: timed runs on CPU %d" % args.cpu)
        load = [os.getloadavg()[0]]
        t_ae = timed("ae_frame_bench", ".", fig["failures"])
        load.append(os.getloadavg()[0])
        t_db = timed("ae_db_load_bench", ".", fig["failures"])
        load.append(os.getloadavg()[0])
        t_awb = timed("awb_frame_bench", "BM_AwbFrame|BM_BarePass|BM_Classify/./2", fig["failures"])
        load.append(os.getloadavg()[0])
        t_af = timed("af_frame_bench", ".", fig["failures"])
        load.append(os.getloadavg()[0])
        fig["load"] = [min(load), max(load)]
        fig["cpu"] = args.cpu
        for row, (_, w, h, face) in zip(fig["ae"], AE_GRIDS):
            row["frame_us"] = t_ae["BM_AeFrame/%d/%d/%d" % (w, h, face)]["us"]
            row["bare_us"] = t_ae["BM_BarePass/%d/%d" % (w, h)]["us"]
        fig["db"] = {"changed": t_db["BM_LoadDataChangedKey"]["us"], "raw": t_db["BM_RawPreparedRead"]["us"],
                     "unchanged_ns": 1e3 * t_db["BM_LoadDataUnchangedKey"]["us"]}
        for row, (_, scene, host) in zip(fig["awb"], AWB_CASES):
            row["frame_us"] = t_awb["BM_AwbFrame/%d/%d" % (scene, host)]["us"]
            row["bare_us"] = t_awb["BM_BarePass/%d" % scene]["us"]
            row["classify_ns"] = 1e9 * t_awb["BM_Classify/%d/2" % scene]["per_block"]
        for row in fig["af"]:
            name = dict(AF_GRIDS)[row["grid"]]
            row["frame_us"] = t_af["BM_AfFrame/%s/%s" % (name, dict(AF_VARIANTS)[row["variant"]])]["us"]
            row["bare_us"] = t_af["BM_BarePass/" + name]["us"]
    with open(os.path.join(OUT, "figures.json"), "w") as f:
        json.dump(fig, f, indent=1)
    return fig


# ---------------------------------------------------------------------------------------------
# The documents' blocks.

def n(x):  # instructions, to the hundred
    return "{:,}".format(int(round(x / 100.0)) * 100)


def exact(x):
    return "{:,}".format(int(round(x)))


def mill(x):
    return "%.2f" % (x / 1e6)


def us(x):
    return ("%.2f" if x < 1 else "%.1f" if x < 100 else "%.0f") % x


def ratio(a, b):
    return "%.1f" % (a / b) if b else "-"


def span(pair):
    return "%d to %d" % tuple(pair) if pair[0] != pair[1] else str(pair[0])


def allocs(rows):
    values = {r["allocs"] for r in rows}
    return "0" if values == {0} else ", ".join("%g" % v for v in sorted(values))


def met(value, goal):
    return "met" if value <= goal else "not met"


def prose(lines):
    """Paragraphs wrapped at 100 columns as the documents are; table rows stay whole."""
    out = []
    for line in lines:
        if line.startswith("|") or not line:
            out.append(line)
        else:
            out.append(textwrap.fill(line, width=100, break_long_words=False, break_on_hyphens=False))
    return "\n".join(out)


def render(fig):
    timed_run = "load" in fig
    when = "measured on commit %s by `bench/measure.sh`" % fig["commit"]
    if timed_run:
        conditions = ("times are medians of 7 repetitions pinned to one CPU (`taskset -c %d`) of the shared "
                      "8-core virtual machine at a load average of %.0f to %.0f; at such loads a time moves by up to "
                      "half between runs, so the instruction counts are the figures to compare"
                      % (fig["cpu"], fig["load"][0], fig["load"][1]))
    else:
        conditions = "times not taken in this run"
    ae = {r["grid"]: r for r in fig["ae"]}
    af = {(r["grid"], r["variant"]): r for r in fig["af"]}
    awb = {(r["scene"], r["streaming"]): r for r in fig["awb"]}
    db = fig.get("db")
    blocks = {}

    # README: the auto-exposure targets.
    fixed = ae["32 x 24"]
    parts = ", ".join("%s %s" % (k, n(v)) for k, v in fixed["parts"].items())
    a, b = ae["120 x 90"], ae["128 x 128"]
    blocks["readme-ae"] = prose([
        "Auto-exposure targets (`bench/ae_frame_bench` and `bench/ae_db_load_bench`, v7_0), %s: instructions by "
        "callgrind per frame; %s (conditions and what stands in the way in docs/performance.md):" % (when, conditions),
        "",
        "| target | goal | measured |",
        "|---|---|---|",
        "| frame against the fair bare pass, 120 x 90 and 128 x 128, instructions | at most 3x | %sx, %sx: %s |" % (
            ratio(a["frame"], a["bare"]), ratio(b["frame"], b["bare"]),
            met(max(a["frame"] / a["bare"], b["frame"] / b["bare"]), 3.0)),
        "| the same in time | at most 3.5x | %s |" % (
            "%sx, %sx in one run under load" % (ratio(a["frame_us"], a["bare_us"]), ratio(b["frame_us"], b["bare_us"]))
            if timed_run else "not taken"),
        "| fixed work of a frame at 32 x 24 | at most 4 µs | %s instructions%s: %s |" % (
            n(fixed["frame"]), ", %s µs under load" % us(fixed["frame_us"]) if timed_run else "", parts),
        "| heap allocations per frame | 0 | %s |" % allocs(fig["ae"]),
        "| changed-key tuning load against the raw read | at most 1.5x | %s |" % (
            "%.2fx in one run under load" % (db["changed"] / db["raw"]) if db else "not taken"),
        "| unchanged key | below 100 ns | %s |" % ("%.1f ns" % db["unchanged_ns"] if db else "not taken"),
    ])

    # README: one AF frame.
    lines = [
        "One AF frame (`bench/af_frame_bench`: AF_SETUP_AFO_V2 and AF_HANDLE_V2 in continuous AF, face, PD, point "
        "light and the scene detectors on), %s: instructions by callgrind per frame over %d frames; %s (details in "
        "docs/performance.md). The bare pass reads the eight fields of every block where they lie:"
        % (when, fig["frames"]["af"], conditions),
        "",
        "| grid | variant | frame | bare pass | time ratio | instructions, frame / bare pass | instruction ratio "
        "| allocations per frame |",
        "|---|---|---|---|---|---|---|---|",
    ]
    for r in fig["af"]:
        t = ((us(r["frame_us"]) + " µs", us(r["bare_us"]) + " µs", ratio(r["frame_us"], r["bare_us"]))
             if timed_run else ("-",) * 3)
        lines.append("| %s | %s | %s | %s | %s | %s / %s | %s | %g |" % (
            r["grid"], r["variant"], t[0], t[1], t[2], n(r["frame"]), n(r["bare"]), ratio(r["frame"], r["bare"]),
            r["allocs"]))
    big_s, big_h = af[("32 x 128", "steady")], af[("32 x 128", "hybrid move")]
    starts = {s["grid"]: s for s in fig["af_start"]}
    small = [starts[g]["instructions"] for g in ("16 x 16", "32 x 32", "32 x 32, version 3")]
    pages = [p for s in fig["af_start"] for p in s["pages"]]
    lines += [
        "",
        "Goals of the statistics pass's third round, on the same commit: at 32 x 128 the instruction ratio is %s "
        "steady and %s in a hybrid move (2 aimed at: %s); the time ratio 4 aimed at there and 7 at 32 x 32 cannot be "
        "told on this machine's load (see the table); %s allocation in a frame; from `af_Init` to the end of the "
        "first frame %s to %s M instructions at 16 x 16, 32 x 32 and 32 x 32 version 3 and %s to %s first-touch "
        "pages on every grid (1 M and 100 aimed at; %s M at 32 x 128, where the C library hands the module buffers "
        "out of reused heap and clears them), after loading the library with its dependencies: %s M instructions "
        "and %s pages, most of it SQLite's relocations." % (
            ratio(big_s["frame"], big_s["bare"]), ratio(big_h["frame"], big_h["bare"]),
            met(max(big_s["frame"] / big_s["bare"], big_h["frame"] / big_h["bare"]), 2.0),
            "no" if allocs(fig["af"]) == "0" else "an", mill(min(small)), mill(max(small)), min(pages), max(pages),
            mill(starts["32 x 128"]["instructions"]), mill(fig["af_load"]["instructions"]),
            span(fig["af_load"]["pages"])),
    ]
    blocks["readme-af"] = prose(lines)

    # README: the white-balance targets.
    gs, cs, gg = awb[("grey", True)], awb[("colourful", True)], awb[("grey", False)]
    instr = "%sx grey, %sx colourful in instructions" % (ratio(gs["frame"], gs["bare"]), ratio(cs["frame"], cs["bare"]))
    if timed_run:
        frame_row = "%sx grey, %sx colourful in one run under load; %s" % (
            ratio(gs["frame_us"], gs["bare_us"]), ratio(cs["frame_us"], cs["bare_us"]), instr)
        scenes_row = "%.2fx streaming in one run under load; %.2fx in instructions" % (
            cs["frame_us"] / gs["frame_us"], cs["frame"] / gs["frame"])
        classify_row = "%.1f ns grey, %.1f ns colourful, four blocks at a time, in one run under load" % (
            gs["classify_ns"], cs["classify_ns"])
    else:
        frame_row = instr + " (times not taken)"
        scenes_row = "%.2fx in instructions" % (cs["frame"] / gs["frame"])
        classify_row = "not taken"
    blocks["readme-awb"] = prose([
        "White-balance frame targets (`bench/awb_frame_bench`, 120 x 90 blocks, every block classified by the "
        "library), %s: instructions by callgrind per frame; %s (what stands in the way in docs/performance.md):"
        % (when, conditions),
        "",
        "| target | goal | measured |",
        "|---|---|---|",
        "| streaming frame against the bare pass over every byte, grey and colourful scene | at most 18x (stretch 16x) "
        "| %s |" % frame_row,
        "| streaming frame, instructions | | %s million, %s million without the statistic's copy (%s million of "
        "them: callgrind counts the copy's `rep movsb` a byte at a time); the frame given its statistic %s million |"
        % (mill(gs["frame"]), mill(gs["frame"] - gs["copy"]), mill(gs["copy"]), mill(gg["frame"])),
        "| colourful scene against grey scene | at most 1.1x | %s |" % scenes_row,
        "| classification alone, per block | at most 7 ns | %s |" % classify_row,
        "| heap allocations per frame | 0 | %s |" % allocs(fig["awb"]),
    ])

    # docs/performance.md: the current figures.
    def times(r, extra=()):
        if not timed_run:
            return ("-",) * (3 + len(extra))
        return (us(r["frame_us"]) + " µs", us(r["bare_us"]) + " µs", ratio(r["frame_us"], r["bare_us"])) + tuple(
            e(r) for e in extra)

    lines = [
        "Every figure in this section was %s (Release build, %s, %s, x86-64 baseline). Instructions are "
        "callgrind's (`valgrind --tool=callgrind --toggle-collect='*counted_*'`) over the count mode of each frame "
        "benchmark (`AE_FRAME_BENCH_COUNT`, `AWB_FRAME_BENCH_COUNT`, `AF_FRAME_BENCH_COUNT`: a fixed number of "
        "frames after the warm-up, %d AE, %d AWB and %d AF frames, each frame's library calls and one bare pass "
        "over its statistics in functions of their own), divided by the frames; they are the same whatever else the "
        "machine runs. %s. Frames are timed in the thread's CPU time less the timer's own cost, the bare passes and "
        "the tuning load by Google Benchmark's CPU time." % (
            when, fig["compiler"], fig["valgrind"], fig["frames"]["ae"], fig["frames"]["awb"], fig["frames"]["af"],
            conditions[0].upper() + conditions[1:]),
        "",
        "`bench/ae_frame_bench`, one v7_0 frame (instructions: `ae_algo_main`):",
        "",
        "| grid | frame, instructions | bare pass | ratio | frame, CPU time | bare pass, CPU time | ratio "
        "| heap allocations per frame |",
        "|---|---|---|---|---|---|---|---|",
    ]
    for r in fig["ae"]:
        lines.append("| %s | %s | %s | %s | %s | %s | %s | %g |" % (
            (r["grid"], exact(r["frame"]), exact(r["bare"]), ratio(r["frame"], r["bare"])) + times(r) + (r["allocs"],)))
    lines += ["", "The fixed work, the 32 x 24 frame, by part (inclusive instructions a frame): %s." % parts]
    if db:
        lines += ["", "`bench/ae_db_load_bench`: `ae_db_loadData` with a changed key %s µs against the raw prepared "
                  "SQLite read of the same BLOB columns %s µs (%.2fx); with an unchanged key %.1f ns." % (
                      us(db["changed"]), us(db["raw"]), db["changed"] / db["raw"], db["unchanged_ns"])]
    lines += [
        "",
        "`bench/awb_frame_bench`, one 120 x 90 frame (instructions: the frame's calls; \"without the copy\" leaves "
        "out the copy of the statistic that SET_STAT_INFO makes, %s instructions as callgrind counts its "
        "`rep movsb`, a byte at a time; the classification a block is `BM_Classify` in runs):" % exact(gs["copy"]),
        "",
        "| scene | host | frame, instructions | without the copy | bare pass | ratio | frame, CPU time "
        "| bare pass, CPU time | ratio | classification a block | heap allocations per frame |",
        "|---|---|---|---|---|---|---|---|---|---|---|",
    ]
    for r in fig["awb"]:
        lines.append("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %g |" % (
            (r["scene"], "streaming" if r["streaming"] else "main given the statistic", exact(r["frame"]),
             exact(r["frame"] - r["copy"]) if r["copy"] else "-", exact(r["bare"]), ratio(r["frame"], r["bare"]))
            + times(r, (lambda r: "%.1f ns" % r["classify_ns"],)) + (r["allocs"],)))
    lines += [
        "",
        "`bench/af_frame_bench`, one continuous-AF frame (instructions: AF_SETUP_AFO_V2 and AF_HANDLE_V2; a hybrid "
        "move counts its moving frames only):",
        "",
        "| grid | variant | frame, instructions | bare pass | ratio | frame, CPU time | bare pass, CPU time | ratio "
        "| heap allocations per frame |",
        "|---|---|---|---|---|---|---|---|---|",
    ]
    for r in fig["af"]:
        lines.append("| %s | %s | %s | %s | %s | %s | %s | %s | %g |" % (
            (r["grid"], r["variant"], exact(r["frame"]), exact(r["bare"]), ratio(r["frame"], r["bare"]))
            + times(r) + (r["allocs"],)))
    grids = [s["grid"] for s in fig["af_split"]]
    lines += ["", "A steady AF frame by part (inclusive instructions a frame):", "",
              "| part | " + " | ".join(grids) + " |", "|---|" + "---|" * len(grids)]
    for name in fig["af_split"][0]["parts"]:
        lines.append("| %s | %s |" % (name, " | ".join(n(s["parts"][name]) for s in fig["af_split"])))
    lines += [
        "",
        "A device's start, from `af_Init` to the end of the first frame (`AF_FRAME_BENCH_START=<grid>`, "
        "instructions of `counted_start`; first-touch pages, the thread's minor page faults, over three runs; the "
        "heap the start takes, and of it what the C library maps as fresh pages rather than handing out of its "
        "arena):",
        "",
        "| grid | instructions | first-touch pages | heap | of it fresh pages |",
        "|---|---|---|---|---|",
    ]
    for s in fig["af_start"]:
        lines.append("| %s | %s | %s | %s bytes | %s bytes |" % (
            s["grid"], exact(s["instructions"]), span(s["pages"]), exact(s["heap"]), exact(s["heap_mapped"])))
    lines += [
        "",
        "Loading libcorvin with `dlopen` into a C++ host (`bench/lib_load_count`, libstdc++ and libm already "
        "there): %s instructions and %s first-touch pages." % (exact(fig["af_load"]["instructions"]),
                                                              span(fig["af_load"]["pages"])),
    ]
    if fig.get("missing"):
        lines += ["", "Note: no instructions found for %s (renamed or inlined away?): those parts read 0."
                  % ", ".join(fig["missing"])]
    if fig.get("failures"):
        lines += ["", "Note: %s exited with a failure in this run (a failed check or an allocation)."
                  % ", ".join(fig["failures"])]
    blocks["performance-current"] = prose(lines)
    return blocks


os.makedirs(OUT, exist_ok=True)
if args.from_json:
    with open(args.from_json) as f:
        fig = json.load(f)
else:
    fig = measure()
blocks = render(fig)
with open(os.path.join(OUT, "figures.md"), "w") as f:
    for name, text in blocks.items():
        f.write("<!-- measure.sh begin %s -->\n%s\n<!-- measure.sh end %s -->\n\n" % (name, text, name))
if args.update:
    for path, names in DOCS:
        with open(path) as f:
            doc = f.read()
        for name in names:
            pattern = re.compile(r"(<!-- measure\.sh begin %s -->\n).*?(\n<!-- measure\.sh end %s -->)"
                                 % (re.escape(name), re.escape(name)), re.S)
            if not pattern.search(doc):
                sys.exit("measure: no block %s in %s" % (name, path))
            doc = pattern.sub(lambda m: m.group(1) + blocks[name] + m.group(2), doc)
        with open(path, "w") as f:
            f.write(doc)
        say("measure: updated " + path)
else:
    with open(os.path.join(OUT, "figures.md")) as f:
        sys.stdout.write(f.read())
say("measure: done in %.0f s; figures in %s" % (time.time() - started, OUT))
PYTHON
