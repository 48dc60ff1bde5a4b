#!/usr/bin/env bash
# Installs the build and test dependencies that are missing (Debian packages); quiet when all are there.
#   tools/ensure_deps.sh [more packages a script needs]
set -euo pipefail
pkgs=(cmake ninja-build g++ pkg-config ccache libsqlite3-dev sqlite3 libgtest-dev libgmock-dev libbenchmark-dev libstb-dev "$@")
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
