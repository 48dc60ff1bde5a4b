#!/usr/bin/env bash
# Draws a focus run that a contrast-search test wrote to the file named by CAM3A_AF_SWEEP_CSV
# (columns frame, command, lens_position, fv, best: see tools/camera/af_lens.h), or that the demo
# host's AF run wrote (cam3a_host --af --csv FILE: the same columns, the FV the library measured,
# then searching, done and sharpest, the scene's sharpest position; a scenario run, cam3a_host
# --af --af-..., adds state, sharpness, research and reversal): the lens position, the position
# commanded, the best position and the scene's sharpest position over the frames (and the frames
# where a search runs, re-searches and reversals); the FV over the frames; and the FV against the
# lens position, the curve as the search sampled it, with the sharpest position. The end of each
# search and a depth step (the sharpest position moving) are marked in the panels over the frames.
# Installs gnuplot (Debian's gnuplot-nox) on first use in the source tree.
#   tools/plot_af.sh FILE.csv [OUT.png]      (OUT defaults to FILE.png)
set -euo pipefail
# The set-up script beside this one, wherever a link to it (or a chain of them) stands.
. "$(dirname -- "$(readlink -f -- "$0")")/plot_setup.sh"
plot_setup '^frame,command,lens_position,fv,best\(,searching,done\(,sharpest\(,state,sharpness,research,reversal\)\?\)\?\)\?$' \
  "a focus run (frame,command,lens_position,fv,best[,searching,done[,sharpest[,state,sharpness,research,reversal]]])" "$@"
header=$(head -n 1 < "$csv")
# The host's run also marks the frames of a search.
search=""
if [[ $header == *,searching,done* ]]; then
  search=', "" using "frame":(column("searching") > 0 ? 1000 : 1/0) with points pt 5 ps 0.4 lc rgb "#808080" title "searching"'
fi
# A scenario run marks the searches started and the lens's reversals.
if [[ $header == *,research,reversal ]]; then
  search="$search"', "" using "frame":(column("research") > 0 ? 960 : 1/0) with points pt 9 ps 1.2 lc rgb "#c00000" title "re-search", \
     "" using "frame":(column("reversal") > 0 ? column("lens_position") : 1/0) with points pt 6 ps 1.5 lc rgb "#0060c0" title "reversal"'
fi

# The frames a search ended (searching turns 0), the depth step (the first frame whose sharpest
# position differs from the first frame's) and the sharpest positions, from the CSV's columns,
# which go into gnuplot's script as numbers (+ 0): no text of the CSV's does.
read -r ends step positions <<<"$(awk -F, '
  NR == 1 { for (i = 1; i <= NF; ++i) col[$i] = i; next }
  {
    f = $col["frame"] + 0
    if ("searching" in col) {
      if (prev == 1 && $col["searching"] == 0) ends = ends (ends == "" ? "" : ",") f
      prev = $col["searching"]
    }
    if ("sharpest" in col) {
      s = $col["sharpest"] + 0
      if (NR == 2) { first = s; positions = s }
      else if (step == "" && s != first) { step = f; positions = positions "," s }
    }
  }
  END { print (ends == "" ? "-" : ends), (step == "" ? "-" : step), (positions == "" ? "-" : positions) }' < "$csv")"
marks=""
if [ "$ends" != - ]; then
  height=0.94
  for f in ${ends//,/ }; do
    marks+="$(plot_mark "$f" "search end" "#008000" "$height")"$'\n'
    height=$([ "$height" = 0.94 ] && echo 0.86 || echo 0.94)
  done
fi
[ "$step" = - ] || marks+="$(plot_mark "$step" "depth step" "#c00000" 0.78)"$'\n'
sharpest=""
[ "$positions" = - ] || sharpest=', "" using "frame":"sharpest" with steps lw 2 dt 3 lc rgb "#c00000" title "sharpest"'
# In the FV-against-position panel: a vertical line at each sharpest position.
at_sharpest=""
if [ "$positions" != - ]; then
  height=0.94
  for p in ${positions//,/ }; do
    at_sharpest+="set arrow from $p, graph 0 to $p, graph 1 nohead dt 3 lw 2 lc rgb \"#c00000\" front"$'\n'
    at_sharpest+="set label \"sharpest $p\" at $p, graph $height offset 0.5, 0 tc rgb \"#c00000\" front"$'\n'
    height=0.84
  done
fi

# Columns by name, so that the plot follows the CSV's header. FV labels in SI units (120k, 1.2M)
# so that they fit the margin.
plot_draw <<GP
set datafile separator ","
set datafile columnheaders
set terminal pngcairo size 1000,900 noenhanced
set output "plot.png"
set multiplot layout 3,1 title ARG1
set grid
set key outside right top
# The same plot area in every panel, whatever the width of its key or its labels.
set lmargin at screen 0.1
set rmargin at screen 0.78
$marks
set xlabel "frame"
set ylabel "lens DAC"
set yrange [0:1023]
plot "data.csv" using "frame":"lens_position" with linespoints lw 2 pt 7 ps 0.5 title "lens position", \
     "" using "frame":"command" with steps dt 2 lw 2 title "command", \
     "" using "frame":"best" with steps lw 3 lc rgb "#e08000" title "best"$sharpest$search
set autoscale y
set ylabel "FV"
set format y "%.1s%c"
plot "data.csv" using "frame":"fv" with linespoints lw 2 pt 7 ps 0.5 title "FV"
unset arrow
unset label
$at_sharpest
set xlabel "lens DAC"
set xrange [0:1023]
plot "data.csv" using "lens_position":"fv" with linespoints lt 3 pt 7 ps 0.7 title "FV by position"
unset multiplot
GP
plot_finish
