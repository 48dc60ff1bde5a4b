# Sourced by the plot scripts (tools/plot_*.sh): reads their arguments, FILE.csv [OUT.png] (OUT
# defaults to FILE.png), checks that the CSV's header is the one the script draws, and installs
# gnuplot (Debian's gnuplot-nox) on first use. Sets csv and out.
#   plot_setup HEADER_REGEX "WHAT THE CSV SHOULD BE" "$@"
plot_setup() {
  local header=$1 what=$2 script root
  script=$(basename "$0")
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  shift 2
  if [ $# -lt 1 ] || [ $# -gt 2 ] || [ "$1" = "--help" ]; then
    echo "usage: $script FILE.csv [OUT.png]" >&2
    exit 2
  fi
  csv=$1
  out=${2:-${csv%.csv}.png}
  [ "$out" != "$csv" ] || out=$csv.png
  [ -r "$csv" ] || { echo "$script: cannot read $csv" >&2; exit 1; }
  head -n 1 "$csv" | grep -q "$header" || { echo "$script: $csv is not $what" >&2; exit 1; }
  command -v gnuplot >/dev/null || "$root/tools/ensure_deps.sh" gnuplot-nox
}
