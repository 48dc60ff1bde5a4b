#!/usr/bin/env bash
# Builds and tests for the production targets under qemu-user:
#   arm64 (aarch64-linux-gnu): every library and test program;
#   armhf (arm-linux-gnueabihf): the 32-bit build, where the pipe library ships: every library is
#   built, and every test runs but libmerrow's and libtindle's own (64-bit libraries; labels
#   merrow64, tindle64).
# Installs the cross packages when missing (idempotent). Usage: tools/arm.sh [arm64|armhf|all]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
legs=${1:-all}

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
want=(cmake ninja-build ccache qemu-user g++-aarch64-linux-gnu g++-arm-linux-gnueabihf
      libsqlite3-dev:arm64 libgtest-dev:arm64 libsqlite3-dev:armhf libgtest-dev:armhf)
for arch in arm64 armhf; do
  dpkg --print-foreign-architectures | grep -qx "$arch" || { $SUDO dpkg --add-architecture "$arch"; }
done
missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
leg() {  # leg <name> <triple> [ctest args...]
  local name=$1 triple=$2; shift 2
  local dir="$root/build-$name"
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCAM3A_BENCH=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/$triple.cmake" "${launcher[@]}" >/dev/null
  cmake --build "$dir"
  ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" "$@"
}
case "$legs" in
  arm64) leg arm64 aarch64-linux-gnu ;;
  armhf) leg armhf arm-linux-gnueabihf -LE 'merrow64|tindle64' ;;
  all) leg arm64 aarch64-linux-gnu; leg armhf arm-linux-gnueabihf -LE 'merrow64|tindle64' ;;
  *) echo "usage: $0 [arm64|armhf|all]" >&2; exit 2 ;;
esac
