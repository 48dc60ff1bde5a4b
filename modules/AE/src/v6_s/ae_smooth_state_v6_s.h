// What the convergence smoothing of platform v6_s keeps in the instance: the smoothing work it
// shares with the other platforms' control law (delta indexes in eighths of a fine step), the
// frame's motion, the AE limitor and the EV fraction below one fine step.
#pragma once

#include <stdint.h>

#include "smooth_frame.h"

struct ae_v6_s_smooth_state {
    ae_smooth_work work;
    ae_gyro_state motion;
    int32_t gyro;        // gyro rotation of the frame
    int32_t one_shot;    // AE one-shot: the next step takes the whole difference
    int32_t one_shot2;   // the flow's second one-shot word
    // AE limitor: holds the index near the host's reference.
    int32_t limitor_en;  // the host's limitor switch (1: on)
    int32_t last;        // reference fine index
    int32_t lastori;     // the index the band around the reference is measured from
    int32_t lim_idx;     // limitor index of the last limited frame; never cleared
    int32_t lim_prev;    // previous frame's limitor index; 0 when none
    int32_t lim_next;    // limited next index of the frame
    // EV fraction: the part of the EV difference below one fine step, carried as a gain.
    int32_t frac;        // thousandths of a stop, within +-(fine EV base - 1)
    int32_t prev_frac;
    int32_t frac_gain;   // 1024 = 1x
};
