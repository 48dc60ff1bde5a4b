#!/usr/bin/env bash
# Builds and tests for the production targets under qemu-user:
#   arm64 (aarch64-linux-gnu): every library, every test;
#   armhf (arm-linux-gnueabihf): the 32-bit build, where the pipe library ships: the tests
#   labelled arm32 (the code that ships 32-bit: libsallow, libVaultrix_VER_ALL, the database
#   accessor and shared utilities; the C record layouts and the arithmetic) and what they load.
# Installs the cross packages when missing (asks first unless CI=true).
#   tools/arm.sh [arm64|armhf|all]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
legs=${1:-all}
case "$legs" in
  arm64|armhf|all) ;;
  *) echo "usage: $0 [arm64|armhf|all]" >&2; exit 2 ;;
esac

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
want=(cmake ninja-build ccache qemu-user clang g++-aarch64-linux-gnu g++-arm-linux-gnueabihf
      libsqlite3-dev:arm64 libgtest-dev:arm64 libsqlite3-dev:armhf libgtest-dev:armhf)
arches=()
for arch in arm64 armhf; do
  dpkg --print-foreign-architectures | grep -qx "$arch" || arches+=("$arch")
done
missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#arches[@]} || ${#missing[@]})); then
  ((${#arches[@]})) && echo "to add as foreign architectures: ${arches[*]}"
  ((${#missing[@]})) && echo "to install: ${missing[*]}"
  echo "Note: installing libraries of a foreign architecture can upgrade this machine's own packages:"
  echo "libc6 and every other library installed for several architectures must be the same version"
  echo "for all of them, so apt upgrades the host's copy to the version it installs for arm64/armhf."
  if [ "${CI:-}" != true ]; then
    answer=""
    read -r -p "Go on? [y/N] " answer || true
    case "$answer" in
      [yY]*) ;;
      *) echo "nothing changed; the ARM legs need these packages" >&2; exit 1 ;;
    esac
  fi
  for arch in "${arches[@]}"; do
    $SUDO dpkg --add-architecture "$arch"
  done
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# As many jobs as CPUs this process may use (nproc follows taskset and .ci/run --cpus).
jobs=$(nproc)
leg() {  # leg <name> <triple> <label or empty: every test>
  local name=$1 triple=$2 label=$3
  local dir="$root/build-$name" target=() select=()
  if [ -n "$label" ]; then
    target=(--target "tests_$label")
    select=(-L "^$label\$")
  fi
  # ccache, when installed, is set up by the build itself (cmake/Ccache.cmake).
  local toolchain="$root/cmake/toolchains/$triple.cmake"
  # A folder configured with another compiler than its toolchain file names starts again (CMake
  # keeps the compiler it first found).
  local cxx
  cxx=$(sed -n 's/^set(CMAKE_CXX_COMPILER \([^ )]*\))$/\1/p' "$toolchain")
  if [ -f "$dir/CMakeCache.txt" ] && ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=\(.*/\)\?$cxx\$" "$dir/CMakeCache.txt"; then
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
  fi
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCAM3A_BENCH=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" >/dev/null
  cmake --build "$dir" -j "$jobs" "${target[@]}"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" "${select[@]}"
}
case "$legs" in
  arm64) leg arm64 aarch64-linux-gnu "" ;;
  armhf) leg armhf arm-linux-gnueabihf arm32 ;;
  all) leg arm64 aarch64-linux-gnu ""; leg armhf arm-linux-gnueabihf arm32 ;;
esac
