#!/usr/bin/env bash
# Draws a white-balance run that cam3a_host wrote with --light ... --csv: the gains the library
# put out (1x line drawn), and the angle between its estimate and the true light with the colour
# temperature it reported, over the frames (one x axis for both panels; the light step and the
# frame the estimate settled for good marked). Installs gnuplot (Debian's gnuplot-nox) on first use
# in the source tree.
#   tools/plot_awb.sh FILE.csv [OUT.png]      (OUT defaults to FILE.png)
set -euo pipefail
# The set-up script beside this one, wherever a link to it (or a chain of them) stands.
. "$(dirname -- "$(readlink -f -- "$0")")/plot_setup.sh"
plot_setup '^frame,light,lv,gain_r,gain_g,gain_b,cct,error_deg,' "a cam3a_host --light ... --csv file" "$@"

# The step: the first frame under another light than the first frame's. Settled: as the host's
# summary counts it for the last event, the first frame from which every estimate (the inverse of
# the gains) lies within 0.5 degrees of the last one, when 5 frames or more are left. The frames go
# into gnuplot's script as numbers (+ 0): no text of the CSV's does.
read -r step settled last <<<"$(awk -F, '
  function angle(a, b,   dot, na, nb, c) {
    dot = er[a] * er[b] + eg[a] * eg[b] + eb[a] * eb[b]
    na = sqrt(er[a] ^ 2 + eg[a] ^ 2 + eb[a] ^ 2); nb = sqrt(er[b] ^ 2 + eg[b] ^ 2 + eb[b] ^ 2)
    c = dot / (na * nb); if (c > 1) c = 1; if (c < -1) c = -1
    return atan2(sqrt(1 - c * c), c) * 180 / 3.141592653589793
  }
  NR == 1 { for (i = 1; i <= NF; ++i) col[$i] = i; next }
  {
    n = $col["frame"] + 0; frame[NR] = n; rows = NR
    er[NR] = 1 / $col["gain_r"]; eg[NR] = 1 / $col["gain_g"]; eb[NR] = 1 / $col["gain_b"]
  }
  NR == 2 { first = $col["light"] }
  step == "" && $col["light"] != first { step = n; steprow = NR }
  END {
    start = steprow == "" ? 2 : steprow
    k = rows; while (k > start && angle(k - 1, rows) <= 0.5) --k
    print (step == "" ? "-" : step), (rows - k + 1 >= 5 ? frame[k] : "-"), n
  }' < "$csv")"
marks=$( { [ "$step" = - ] || plot_mark "$step" "light step" "#c00000" 0.94; [ "$settled" = - ] || plot_mark "$settled" "settled" "#008000" 0.84; } )

plot_draw <<EOF
$(plot_panels "$last" "$marks")
set ylabel "gain (x)"
# The 1x line clear of the panel's edge.
set yrange [0.5:*]
plot "data.csv" using "frame":(column("gain_r") / 512.0) with lines lw 2 lc rgb "#d00000" title "R gain", \
     "" using "frame":(column("gain_g") / 512.0) with lines lw 2 lc rgb "#00a000" title "G gain", \
     "" using "frame":(column("gain_b") / 512.0) with lines lw 2 lc rgb "#0000d0" title "B gain", \
     1 with lines dt 2 lc rgb "#808080" title "gain 1x"
set ylabel "error (degrees)"
set yrange [0:*]
set y2label "CCT (K)"
set ytics nomirror
set y2tics
plot "data.csv" using "frame":"error_deg" with lines lw 2 title "error", \
     "" using "frame":"cct" axes x1y2 with steps dt 3 lw 2 title "CCT"
unset multiplot
EOF
plot_finish
