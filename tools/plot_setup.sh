# Sourced by the plot scripts (tools/plot_*.sh): reads their arguments, FILE.csv [OUT.png] (OUT
# defaults to FILE.png; it must be a writable .png path), checks that the CSV's header is the one
# the script draws and that it holds frames, and installs gnuplot (Debian's gnuplot-nox) on first
# use in the source tree. Sets csv, out (where the plot goes) and png (the temporary file gnuplot
# writes, which plot_finish moves to out once the picture is complete).
#   plot_setup HEADER_REGEX "WHAT THE CSV SHOULD BE" "$@"
plot_setup() {
  local header=$1 what=$2 script root usage
  script=$(basename "$0")
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  shift 2
  usage="usage: $script FILE.csv [OUT.png]   (OUT defaults to FILE.png; an existing OUT is replaced only when it is a plot of these scripts)"
  if [ $# -ge 1 ] && { [ "$1" = "--help" ] || [ "$1" = "-h" ]; }; then
    echo "$usage"
    exit 0
  fi
  if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "$usage" >&2
    exit 2
  fi
  csv=$1
  out=${2:-${csv%.csv}.png}
  [ "$out" != "$csv" ] || out=$csv.png
  # gnuplot writes a picture wherever it is told, the terminal included: only a .png file in a
  # folder that can be written.
  case "$out" in
    *.png) ;;
    *) echo "$script: $out is not a .png file name" >&2; exit 2 ;;
  esac
  local dir
  dir=$(dirname -- "$out")
  if [ -d "$out" ] || [ ! -d "$dir" ] || [ ! -w "$dir" ] || { [ -e "$out" ] && [ ! -w "$out" ]; }; then
    echo "$script: cannot write $out" >&2
    exit 1
  fi
  # A picture of the user's that shares the CSV's name is not ours to replace.
  if [ -e "$out" ] && ! plot_is_ours "$out"; then
    echo "$script: $out exists and is not a plot of these scripts; name another OUT.png" >&2
    exit 1
  fi
  [ -r "$csv" ] || { echo "$script: cannot read $csv" >&2; exit 1; }
  head -n 1 "$csv" | grep -q "$header" || { echo "$script: $csv is not $what" >&2; exit 1; }
  [ "$(head -n 2 "$csv" | wc -l)" -ge 2 ] && [ -n "$(sed -n 2p "$csv")" ] ||
    { echo "$script: $csv holds no frames" >&2; exit 1; }
  # A file cut mid-row (a run still writing it, a copy cut short) would be drawn with a wrong
  # last point: every row has the header's columns, and the last one its line end.
  local cut
  cut=$(awk -F, 'NR == 1 { n = NF; next } NF != n { print "row " NR - 1 " has " NF " of its header'"'"'s " n " columns"; exit }' "$csv")
  [ -n "$cut" ] || [ -z "$(tail -c 1 -- "$csv")" ] || cut="its last row has no line end"
  [ -z "$cut" ] || { echo "$script: $csv is cut short: $cut" >&2; exit 1; }
  if ! command -v gnuplot >/dev/null; then
    # In the source tree the set-up script installs it (its progress on standard error: standard
    # output names the picture); an install tree has none.
    if [ -x "$root/tools/ensure_deps.sh" ]; then
      "$root/tools/ensure_deps.sh" gnuplot-nox >&2
    else
      echo "$script: gnuplot is missing (Debian: apt-get install gnuplot-nox)" >&2
      exit 1
    fi
  fi
  # gnuplot writes a temporary file beside OUT; a run that fails leaves OUT as it was.
  png=$(mktemp "$dir/.$(basename -- "$out" .png).XXXXXX.png")
  trap 'rm -f -- "$png"' EXIT
}

# True when FILE is a picture these scripts drew: a PNG of one of their two sizes (1000 x 700,
# 1000 x 900), read from its header.
plot_is_ours() {
  local head
  head=$(od -An -tx1 -N24 -- "$1" 2>/dev/null | tr -d ' \n')
  case "$head" in
    89504e470d0a1a0a0000000d49484452000003e8000002bc | 89504e470d0a1a0a0000000d49484452000003e800000384) return 0 ;;
    *) return 1 ;;
  esac
}

# The picture is complete: it replaces OUT, whose name is printed.
plot_finish() {
  # The permissions a new file gets, not the temporary file's owner-only ones.
  chmod =rw -- "$png"
  mv -f -- "$png" "$out"
  trap - EXIT
  echo "$out"
}

# "set arrow" lines that mark a frame in every panel: a vertical line and a label near the top, at
# HEIGHT of the panel (so that two marks close together keep their labels apart).
#   plot_mark FRAME LABEL COLOUR HEIGHT
plot_mark() {
  [ -n "$1" ] || return 0
  echo "set arrow from $1, graph 0 to $1, graph 1 nohead dt 4 lw 2 lc rgb \"$3\" front"
  echo "set label \"$2 $1\" at $1, graph $4 offset 0.5, 0 tc rgb \"$3\" front"
}

# The gnuplot lines both two-panel plots begin with: the CSV read by column names, the picture,
# one x axis for both panels (frames 1 to LAST, the same plot area whatever each panel's key),
# and the MARKS (plot_mark lines).
#   plot_panels LAST MARKS
plot_panels() {
  cat <<EOF
set datafile separator ","
set datafile columnheaders
set terminal pngcairo size 1000,700 noenhanced
set output "$png"
set multiplot layout 2,1 title "$(basename "$csv")"
set grid
set key outside right top
set xrange [1:$1]
set lmargin at screen 0.09
set rmargin at screen 0.72
$2
set xlabel "frame"
EOF
}
