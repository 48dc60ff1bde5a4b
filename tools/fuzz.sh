#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz/, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time from the committed seed corpus.
# Any finding (crash, sanitizer report, leak, timeout, runaway memory) fails the script; its
# reproducer is left in build-fuzz/findings/<target>/ and the report in build-fuzz/<target>.log.
#   tools/fuzz.sh [seconds per target, default 60] [target...]   (all targets when none is named)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
# clang and its sanitizer and fuzzer runtimes besides the usual build dependencies.
"$root/tools/ensure_deps.sh" clang libclang-rt-dev

dir="$root/build-fuzz"
# As many jobs as CPUs this process may use (nproc follows taskset and .ci/run --cpus).
jobs=$(nproc)
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCAM3A_FUZZ=ON -DCAM3A_BENCH=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
targets=(ae_db ae_exports ae_sync ae_pipe awb_exports awb_replay awb_db af_exports af_db)
if (($# > 1)); then
  targets=("${@:2}")
fi
cmake --build "$dir" -j "$jobs" --target "${targets[@]/#/fuzz_}"

# Leaks are checked after every input; what a library keeps for the process (the per-id
# database handles) stays reachable and is no leak.
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1
fuzz() {  # fuzz <target>: one bounded run; fails on a finding
  local target=$1
  local work="$dir/fuzz-corpus/$target"  # what the run adds to the seeds; kept between runs, not committed
  local findings="$dir/findings/$target"
  mkdir -p "$work" "$findings"
  # -close_fd_mask=1: the libraries' own lines on standard output would drown the report.
  "$dir/bin/fuzz_$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=3072 -close_fd_mask=1 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$work" "$root/fuzz/corpus/$target" >"$dir/$target.log" 2>&1
}
report() {  # report <target> <exit status of its run>
  local target=$1 log="$dir/$1.log"
  if [ "$2" -eq 0 ]; then
    echo "fuzz_$target: no finding in ${seconds} s ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') inputs)"
  else
    echo "fuzz_$target: FINDING (reproducer in $dir/findings/$target/)"
    grep -m1 -A40 -E "ERROR|runtime error|Timeout|out-of-memory|leak" "$log" || tail -40 "$log"
  fi
}

# Each target is one process: with two CPUs or more they run side by side, each for the full time.
status=0
if ((jobs >= 2)); then
  pids=()
  for target in "${targets[@]}"; do
    fuzz "$target" &
    pids+=($!)
  done
  for i in "${!targets[@]}"; do
    result=0
    wait "${pids[$i]}" || result=$?
    report "${targets[$i]}" "$result"
    ((result == 0)) || status=1
  done
else
  for target in "${targets[@]}"; do
    result=0
    fuzz "$target" || result=$?
    report "$target" "$result"
    ((result == 0)) || status=1
  done
fi
exit $status
