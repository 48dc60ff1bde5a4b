# Sourced by the plot scripts (tools/plot_*.sh): reads their arguments, FILE.csv [OUT.png] (OUT
# defaults to FILE.png; it must be a writable .png path), checks that the CSV's header is the one
# the script draws and that it holds frames, and installs gnuplot (Debian's gnuplot-nox) on first
# use in the source tree. Sets csv, out (where the plot goes, as given), dest (the file replaced:
# out, or where its links lead) and plot_dir, the private folder gnuplot works in.
#
# No name the user gave enters gnuplot's script, where a backtick runs a command and a double
# quote or a backslash ends or changes a string: the script reads the CSV as data.csv (a link to
# it in plot_dir) and writes plot.png there, which plot_finish moves to dest once the picture is
# complete; the CSV's name, the title, reaches gnuplot as an argument (ARG1), a value it never
# interprets. plot_dir is made beside dest, so that the move is a rename.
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
  # A stream is no file to replace, and a plot is never written into one: OUT that leads to a
  # descriptor (/dev/stdout, /dev/fd/N, /proc/self/fd/N, a link to one), whose links readlink -f
  # would follow to the file the stream goes to, or that is the file standard output or standard
  # error goes to (`>> OUT`).
  local fd
  if fd=$(plot_descriptor "$out"); then
    echo "$script: $out leads to a stream (descriptor $fd), not a file; name another OUT.png" >&2
    exit 1
  fi
  if [ -f "$out" ] && { [ "$out" -ef /dev/stdout ] || [ "$out" -ef /dev/stderr ]; }; then
    echo "$script: $out is the file standard output or standard error goes to; name another OUT.png" >&2
    exit 1
  fi
  # A link is written through: its target is replaced, in its own folder. (dest ends in .png,
  # which command substitution keeps whole; the folder is cut from it, as a folder's name may end
  # in a line end, which dirname's output would lose.)
  dest=$(readlink -f -- "$out") || { echo "$script: cannot write $out" >&2; exit 1; }
  local dir=${dest%/*}
  dir=${dir:-/}
  # A file or folder without any write permission is the user's to keep, whoever runs the script.
  if [ -d "$dest" ] || [ ! -d "$dir" ] || [ ! -w "$dir" ] || plot_read_only "$dir" ||
     { [ -e "$dest" ] && { [ ! -w "$dest" ] || plot_read_only "$dest"; }; }; then
    echo "$script: cannot write $out" >&2
    exit 1
  fi
  # A picture of the user's that shares the CSV's name is not ours to replace, nor is anything but
  # a regular file (a FIFO or a device is never opened to find out), nor the CSV itself.
  if [ -e "$dest" ] && { [ ! -f "$dest" ] || [ "$dest" -ef "$csv" ] || ! plot_is_ours "$dest"; }; then
    echo "$script: $out exists and is not a plot of these scripts; name another OUT.png" >&2
    exit 1
  fi
  # A plot with other names (hard links): a new file would part them.
  if [ -e "$dest" ] && [ "$(stat -c %h -- "$dest")" -gt 1 ]; then
    echo "$script: $out has other names (hard links), which a new picture would part from it; name another OUT.png" >&2
    exit 1
  fi
  # The CSV is read several times (its header, its rows, then by gnuplot): a FIFO would hold the
  # first read, without a word, until a program writes it, and leave the later ones nothing, and a
  # device or a folder holds no run. Only a regular file (or a link to one) is read.
  [ ! -e "$csv" ] || [ -f "$csv" ] || { echo "$script: $csv is not a regular file" >&2; exit 1; }
  # The CSV is read through a redirection: a name such as -n.csv or x=1.csv is then no option of
  # head or sed, nor a variable assignment to awk.
  [ -r "$csv" ] || { echo "$script: cannot read $csv" >&2; exit 1; }
  head -n 1 < "$csv" | grep -q "$header" || { echo "$script: $csv is not $what" >&2; exit 1; }
  [ "$(head -n 2 < "$csv" | wc -l)" -ge 2 ] && [ -n "$(sed -n 2p < "$csv")" ] ||
    { echo "$script: $csv holds no frames" >&2; exit 1; }
  # A file cut mid-row (a run still writing it, a copy cut short) would be drawn with a wrong
  # last point: every row has the header's columns, and the last one its line end.
  local cut
  cut=$(awk -F, 'NR == 1 { n = NF; next } NF != n { print "row " NR - 1 " has " NF " of its header'"'"'s " n " columns"; exit }' < "$csv")
  [ -n "$cut" ] || [ -z "$(tail -c 1 < "$csv")" ] || cut="its last row has no line end"
  [ -z "$cut" ] || { echo "$script: $csv is cut short: $cut" >&2; exit 1; }
  # The gnuplot program on PATH (type -P: a shell function of that name is never it). In the
  # source tree the set-up script installs it (its progress on standard error: standard output
  # names the picture); an install tree has none.
  if ! type -P gnuplot >/dev/null; then
    if [ -x "$root/tools/ensure_deps.sh" ]; then
      "$root/tools/ensure_deps.sh" gnuplot-nox >&2 ||
        { echo "$script: gnuplot could not be installed (Debian: apt-get install gnuplot-nox)" >&2; exit 1; }
    fi
    type -P gnuplot >/dev/null ||
      { echo "$script: gnuplot is missing (Debian: apt-get install gnuplot-nox)" >&2; exit 1; }
  fi
  # A run that fails, or that a signal ends, leaves OUT as it was and removes plot_dir (gnuplot,
  # run by plot_draw, is stopped first); the script then ends by that signal. The signals are
  # every one whose default action ends a process and that a script can catch, from the shell's
  # own list: all but those whose default is to go on or to stop, and the two none can catch.
  plot_dir=
  plot_signals=()
  local sig
  for sig in $(kill -l); do
    [[ $sig == SIG* ]] || continue
    sig=${sig#SIG}
    case $sig in KILL | STOP | CHLD | CONT | URG | WINCH | TSTP | TTIN | TTOU) continue ;; esac
    plot_signals+=("$sig")
  done
  trap plot_cleanup EXIT
  for sig in "${plot_signals[@]}"; do
    if [ "$sig" = QUIT ]; then
      # bash ignores SIGQUIT of its own once no trap takes it: the script ends by it as a program
      # in its place, the signal at its default action.
      trap "plot_cleanup; trap - QUIT EXIT; exec env --default-signal=QUIT sh -c 'kill -s QUIT \$\$'; exit 131" QUIT
      continue
    fi
    # shellcheck disable=SC2064
    trap "plot_cleanup; trap - $sig EXIT; kill -s $sig \$\$" "$sig"
  done
  plot_dir=$(mktemp -d -- "$dir/.${script%.sh}.XXXXXX")
  # The CSV by a name that holds from plot_dir.
  local from=$csv
  [[ $from == /* ]] || from=$PWD/$csv
  ln -s -- "$from" "$plot_dir/data.csv"
}

# Runs gnuplot on the script read from standard input, in plot_dir, with the CSV's name as its
# title (ARG1). gnuplot runs as a job of its own, so that a signal to the script is handled at once
# (a trap waits for a command in the foreground to end) and stops it before plot_dir is removed.
plot_draw() {
  cat > "$plot_dir/plot.gp"
  (cd -- "$plot_dir" && exec gnuplot -c plot.gp "${csv##*/}") < /dev/null &
  plot_gnuplot=$!
  local status=0
  wait "$plot_gnuplot" || status=$?
  plot_gnuplot=
  return "$status"
}

plot_cleanup() {
  if [ -n "${plot_gnuplot:-}" ]; then
    kill "$plot_gnuplot" 2>/dev/null || true
    wait "$plot_gnuplot" 2>/dev/null || true
  fi
  [ -z "${plot_dir:-}" ] || rm -rf -- "$plot_dir"
}

# Prints N and is true when NAME leads to descriptor N of a process: followed through its links
# hop by hop (at most 40), each hop's folder resolved, a hop in /proc/PID/fd or
# /proc/PID/task/TID/fd (where /dev/fd, /proc/self and /proc/thread-self lead) named by a number.
# The folders are resolved in a subshell, whose own number stands for the script's: any process's
# descriptor is a stream, never a plot.
plot_descriptor() {
  local at=$1 hop folder name link
  for ((hop = 0; hop <= 40; ++hop)); do
    if [[ $at == */* ]]; then
      folder=${at%/*}
      folder=${folder:-/}
      name=${at##*/}
    else
      folder=. name=$at
    fi
    # A folder's name may end in a line end, which command substitution would cut: a mark after it.
    folder=$(CDPATH='' cd -P -- "$folder" 2>/dev/null && pwd -P && echo .) || return 1
    folder=${folder%$'\n.'}
    if [[ $folder =~ ^/proc/[0-9]+(/task/[0-9]+)?/fd$ && $name =~ ^(0|[1-9][0-9]*)$ ]]; then
      echo "$name"
      return 0
    fi
    [ -L "$folder/$name" ] || return 1
    link=$(readlink -- "$folder/$name" && echo .) || return 1
    link=${link%$'\n.'}
    [[ $link == /* ]] || link=${folder%/}/$link
    at=$link
  done
  return 1
}

# True when FILE (or folder) has no write permission bit at all.
plot_read_only() {
  local mode
  mode=$(stat -L -c %a -- "$1") || return 1
  (( (8#$mode & 8#222) == 0 ))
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

# The picture is complete: it replaces OUT, whose name is printed. gnuplot that could not write it
# all (a full disk) leaves no picture of ours: that fails.
plot_finish() {
  local png=$plot_dir/plot.png
  if ! plot_is_ours "$png"; then
    echo "$(basename "$0"): gnuplot did not write the picture $out" >&2
    exit 1
  fi
  # A replaced plot keeps its permissions; a new one has those gnuplot gave it, a new file's.
  [ ! -e "$dest" ] || chmod --reference="$dest" -- "$png"
  sync -- "$png" 2>/dev/null || true
  mv -f -- "$png" "$dest"
  rm -rf -- "$plot_dir"
  plot_dir=
  trap - EXIT "${plot_signals[@]}"
  printf '%s\n' "$out"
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
set output "plot.png"
set multiplot layout 2,1 title ARG1
set grid
set key outside right top
set xrange [1:$1]
set lmargin at screen 0.09
set rmargin at screen 0.72
$2
set xlabel "frame"
EOF
}
