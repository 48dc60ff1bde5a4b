#!/usr/bin/env bash
# Draws an auto-exposure run that cam3a_host wrote with --csv: the metered value against its
# target, and the exposure time and gain the sensor ran, over the frames (one x axis for both
# panels; the 1x gain line drawn; the scene's step and the frame the exposure settled for good
# marked). Installs gnuplot (Debian's gnuplot-nox) on first use in the source tree.
#   tools/plot_ae.sh FILE.csv [OUT.png]      (OUT defaults to FILE.png)
set -euo pipefail
# The set-up script beside this one, wherever a link to it (or a chain of them) stands.
. "$(dirname -- "$(readlink -f -- "$0")")/plot_setup.sh"
plot_setup '^frame,.*,metered,target,' "a cam3a_host --csv file" "$@"

# The step: the first frame whose scene level differs from the first frame's. Settled: the first
# frame of the run (5 frames or more) that lasts to the end with the metered value within 5 % of
# the target or the exposure at a limit of the table, as the summary counts it. The frames go into
# gnuplot's script as numbers (+ 0): no text of the CSV's does.
read -r step settled last <<<"$(awk -F, '
  NR == 1 { for (i = 1; i <= NF; ++i) col[$i] = i; next }
  { f = $col["frame"] + 0; d = $col["metered"] - $col["target"]; if (d < 0) d = -d }
  NR == 2 { first = $col["scene"] }
  step == "" && $col["scene"] != first { step = f }
  {
    ok = ("at_limit" in col && $col["at_limit"] == 1) || ($col["target"] > 0 && d * 20 <= $col["target"])
    if (ok) { if (run == 0) from = f; ++run } else run = 0
  }
  END { print (step == "" ? "-" : step), (run >= 5 ? from : "-"), f }' < "$csv")"
marks=$( { [ "$step" = - ] || plot_mark "$step" "step" "#c00000" 0.94; [ "$settled" = - ] || plot_mark "$settled" "settled" "#008000" 0.84; } )

# Columns by name, so that the plot follows the CSV's header.
plot_draw <<EOF
$(plot_panels "$last" "$marks")
set ylabel "12-bit value"
plot "data.csv" using "frame":"metered" with lines lw 2 title "metered", \
     "" using "frame":"target" with lines dt 2 lw 2 title "target"
set ylabel "exposure (ms)"
set y2label "total gain (x)"
set ytics nomirror
set y2tics
set logscale y2
# The gain axis always holds 1x, and the 1x line is drawn: a run at base gain lies on it.
set y2range [0.5:*]
plot "data.csv" using "frame":(column("exp_applied_us") / 1000) with steps lw 2 title "exposure applied", \
     "" using "frame":(column("exp_decided_us") / 1000) with steps dt 3 title "exposure decided", \
     "" using "frame":(column("afe_applied") / 1024.0 * column("isp_applied") / 4096.0) axes x1y2 with steps lw 2 title "gain applied", \
     1 axes x1y2 with lines dt 2 lc rgb "#808080" title "gain 1x"
unset multiplot
EOF
plot_finish
