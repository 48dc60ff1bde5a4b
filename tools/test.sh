#!/usr/bin/env bash
# Builds and runs the whole test suite; ends in ctest's summary.
#   tools/test.sh             Release build in build/
#   tools/test.sh --sanitize  AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/ensure_deps.sh"
dir="$root/build" type=Release sanitize=OFF bench=ON
if [ "${1:-}" = "--sanitize" ]; then
  # No benchmarks: the Release build compiles them, and no one times sanitized code.
  dir="$root/build-asan" type=RelWithDebInfo sanitize=ON bench=OFF
  # Any report fails the test that caused it.
  export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
fi
# As many jobs as CPUs this process may use (nproc follows taskset and .ci/run --cpus).
jobs=$(nproc)
# ccache, when installed, is set up by the build itself (cmake/Ccache.cmake).
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=$type -DCAM3A_SANITIZE=$sanitize -DCAM3A_BENCH=$bench >/dev/null
cmake --build "$dir" -j "$jobs"
ctest --test-dir "$dir" --output-on-failure -j "$jobs"
