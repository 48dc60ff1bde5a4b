#!/usr/bin/env bash
# Builds and runs the whole test suite; ends in ctest's summary.
#   tools/test.sh             Release build in build/
#   tools/test.sh --sanitize  AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build" type=Release sanitize=OFF bench=ON compilers=()
if [ "${1:-}" = "--sanitize" ]; then
  # clang, with its sanitizer runtimes: it compiles the instrumented test programs in half the
  # time GCC takes, and the Release build already holds the suite to GCC's warnings.
  "$root/tools/ensure_deps.sh" clang libclang-rt-dev
  compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
  # A folder first configured with another compiler starts again (CMake keeps the first one).
  if [ -f "$root/build-asan/CMakeCache.txt" ] &&
     ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$root/build-asan/CMakeCache.txt"; then
    rm -rf "$root/build-asan/CMakeCache.txt" "$root/build-asan/CMakeFiles"
  fi
  # No benchmarks: the Release build compiles them, and no one times sanitized code.
  dir="$root/build-asan" type=RelWithDebInfo sanitize=ON bench=OFF
  # Any report fails the test that caused it.
  export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
else
  "$root/tools/ensure_deps.sh"
fi
# As many jobs as CPUs this process may use (nproc follows taskset and .ci/run --cpus).
jobs=$(nproc)
# ccache, when installed, is set up by the build itself (cmake/Ccache.cmake).
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=$type -DCAM3A_SANITIZE=$sanitize -DCAM3A_BENCH=$bench \
  "${compilers[@]}" >/dev/null
cmake --build "$dir" -j "$jobs"
ctest --test-dir "$dir" --output-on-failure -j "$jobs"
