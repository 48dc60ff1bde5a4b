#!/usr/bin/env bash
# Sets up what is missing, builds in Release and runs the demo camera host with the given options
# (build/bin/cam3a_host --help lists them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/ensure_deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" -j "$(nproc)" --target cam3a_host
"$root/build/bin/cam3a_host" "$@"
