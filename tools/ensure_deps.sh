#!/usr/bin/env bash
# Installs the build and test dependencies that are missing (Debian packages); quiet when all are there.
#   tools/ensure_deps.sh [more packages a script needs]
set -euo pipefail
pkgs=(cmake ninja-build g++ pkg-config ccache libsqlite3-dev sqlite3 libgtest-dev libgmock-dev libbenchmark-dev libstb-dev "$@")
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
((${#missing[@]})) || exit 0

# The locks apt-get takes: the package lists' (update), the downloaded packages' and dpkg's
# (install; dpkg's lock-frontend too).
lists='' archives='' status=''
eval "$(apt-config shell lists Dir::State::Lists/d archives Dir::Cache::Archives/d status Dir::State::status/f)"
locks=("${lists%/}/lock" "${archives%/}/lock" "${status%/*}/lock")

# Sets held to the first line of apt-get's standard error TEXT that names one of its locks,
# without its "E: "; empty when none does.
find_held() {
  local line lock
  held=
  while IFS= read -r line; do
    for lock in "${locks[@]}"; do
      if [[ $line == *"$lock"* ]]; then
        held=${line#E: }
        return
      fi
    done
  done <<<"$1"
}

# apt-get with ARGS. While another package-manager run holds a lock it needs (the system's own
# updates hold them for minutes after a boot; another set-up may), apt-get fails at once: it is
# tried again every 20 s, for up to 10 minutes of waiting, with a line saying so. (apt-get's own
# wait, DPkg::Lock::Timeout, covers dpkg's locks alone, not the lists' that update takes (apt 2.6),
# and waits without a word when quiet.) Its standard error is read, then passed on.
apt_get() {
  local err status waits=0 held=
  while :; do
    status=0
    { err=$($SUDO apt-get "$@" 2>&1 >&3 3>&-) || status=$?; } 3>&1
    ((status == 0)) || find_held "$err"
    if [ -z "$held" ] || ((waits == 30)); then
      [ -z "$err" ] || printf '%s\n' "$err" >&2
      return "$status"
    fi
    ((waits > 0)) || echo "waiting up to 10 minutes for another package-manager run to end: $held"
    waits=$((waits + 1))
    held=
    sleep 20
  done
}

echo "installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
apt_get update -qq
DEBIAN_FRONTEND=noninteractive apt_get install -y -qq --no-install-recommends "${missing[@]}"
