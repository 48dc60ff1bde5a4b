#!/usr/bin/env bash
# Draws an auto-exposure run that cam3a_host wrote with --csv: the metered value against its
# target, and the exposure time and gain the sensor ran, over the frames. Installs gnuplot
# (Debian's gnuplot-nox) on first use.
#   tools/plot_ae.sh FILE.csv [OUT.png]      (OUT defaults to FILE.png)
set -euo pipefail
. "$(dirname "$0")/plot_setup.sh"
plot_setup '^frame,.*,metered,target,' "a cam3a_host --csv file" "$@"

# Columns by name, so that the plot follows the CSV's header.
gnuplot <<EOF
set datafile separator ","
set datafile columnheaders
set terminal pngcairo size 1000,700 noenhanced
set output "$out"
set multiplot layout 2,1 title "$(basename "$csv")"
set grid
set xlabel "frame"
set ylabel "12-bit value"
set key outside right top
plot "$csv" using "frame":"metered" with lines lw 2 title "metered", \
     "" using "frame":"target" with lines dt 2 lw 2 title "target"
set ylabel "exposure (ms)"
set y2label "total gain (x)"
set ytics nomirror
set y2tics
set logscale y2
plot "$csv" using "frame":(column("exp_applied_us") / 1000) with steps lw 2 title "exposure applied", \
     "" using "frame":(column("exp_decided_us") / 1000) with steps dt 3 title "exposure decided", \
     "" using "frame":(column("afe_applied") / 1024.0 * column("isp_applied") / 4096.0) axes x1y2 with steps lw 2 title "gain applied"
unset multiplot
EOF
echo "$out"
