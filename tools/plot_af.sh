#!/usr/bin/env bash
# Draws a focus run that a contrast-search test wrote to the file named by CAM3A_AF_SWEEP_CSV
# (columns frame, command, lens_position, fv, best: see tools/camera/af_lens.h), or that the demo
# host's AF run wrote (cam3a_host --af --csv FILE: the same columns, the FV the library measured,
# then searching and done; a scenario run, cam3a_host --af --af-..., adds state, sharpness, research
# and reversal): the lens position, the position commanded and the best position over
# the frames (and the frames where a search runs, re-searches and reversals); the FV over the frames; and the FV against the
# lens position, the curve as the search sampled it. Installs gnuplot (Debian's gnuplot-nox) on
# first use.
#   tools/plot_af.sh FILE.csv [OUT.png]      (OUT defaults to FILE.png)
set -euo pipefail
. "$(dirname "$0")/plot_setup.sh"
plot_setup '^frame,command,lens_position,fv,best\(,searching,done\(,state,sharpness,research,reversal\)\?\)\?$' \
  "a focus run (frame,command,lens_position,fv,best[,searching,done[,state,sharpness,research,reversal]])" "$@"
# The host's run also marks the frames of a search.
search=""
if head -n 1 "$csv" | grep -q ',searching,done$'; then
  search=', "" using "frame":(column("searching") > 0 ? 1000 : 1/0) with points pt 5 ps 0.4 lc rgb "#808080" title "searching"'
fi
# A scenario run marks the searches started and the lens's reversals.
if head -n 1 "$csv" | grep -q ',research,reversal$'; then
  search="$search"', "" using "frame":(column("research") > 0 ? 960 : 1/0) with points pt 9 ps 1.2 lc rgb "#c00000" title "re-search", \
     "" using "frame":(column("reversal") > 0 ? column("lens_position") : 1/0) with points pt 6 ps 1.5 lc rgb "#0060c0" title "reversal"'
fi

# Columns by name, so that the plot follows the CSV's header.
gnuplot <<GP
set datafile separator ","
set datafile columnheaders
set terminal pngcairo size 1000,900 noenhanced
set output "$png"
set multiplot layout 3,1 title "$(basename "$csv")"
set grid
set key outside right top
# The same plot area in every panel, whatever the width of its key.
set lmargin at screen 0.1
set rmargin at screen 0.78
set xlabel "frame"
set ylabel "lens DAC"
set yrange [0:1023]
plot "$csv" using "frame":"lens_position" with linespoints lw 2 pt 7 ps 0.5 title "lens position", \
     "" using "frame":"command" with steps dt 2 lw 2 title "command", \
     "" using "frame":"best" with steps lw 3 lc rgb "#e08000" title "best"$search
set autoscale y
set ylabel "FV"
plot "$csv" using "frame":"fv" with linespoints lw 2 pt 7 ps 0.5 title "FV"
set xlabel "lens DAC"
set xrange [0:1023]
plot "$csv" using "lens_position":"fv" with linespoints lt 3 pt 7 ps 0.7 title "FV by position"
unset multiplot
GP
plot_finish
