// The smoothing tuning a sensor runs on when its tuning brings none: the built-in tuning of the
// v7 platforms, and the loop tuning of the tests and the demo. Header only, so that a tuning
// database builder can store the same record.
//
// Every case takes half of what is left to move per frame, with the exposure already commanded
// but not yet seen in the statistics taken out in full (compensation ramps of 100 %); there is no
// extra temporal smoothing. The over, over-exposed point-light and point-light probabilities stay
// off (their pixel shares are 0), the one-step latch, the AF-lock case and the gyro tables are off.
// A two-stop step thus leaves 2000 / 2^k thousandths of a stop after k frames (rounded up).
#pragma once

#include "ae_param_Records.h"

#define AE_SMOOTH_DEFAULT_RATIO 50  // per cent of the remaining step taken per frame, every case

constexpr void ae_smooth_constant_ramp(int32_t (&ramp)[4], int32_t value) {
    ramp[0] = 0;
    ramp[1] = 0;
    ramp[2] = value;
    ramp[3] = value;
}

constexpr void ae_smooth_default_tuning(ae_smooth_Param& t) {
    constexpr int32_t r = AE_SMOOTH_DEFAULT_RATIO;
    t.small_range_thd = 10;  // within the convergence threshold: the flow is stable before it applies
    t.fd_small_range_thd = 10;
    t.cycle_hold = 0;
    t.over_prc = 95;
    t.under_prc = 5;
    t.eo_ratio = 100;  // at a table bound the step only presses against it
    ae_smooth_constant_ramp(t.eo_cwv_ramp, 100);
    t.eu_ratio = 100;
    ae_smooth_constant_ramp(t.eu_cwv_ramp, 100);
    t.over_fix_ratio = r;
    t.over_raw_max = 3000;
    ae_smooth_constant_ramp(t.over_prob_ramp, 100);
    ae_smooth_constant_ramp(t.over_cwv_ramp, 100);
    ae_smooth_constant_ramp(t.over_avg_ramp, 100);
    t.opl_ratio = r;
    t.opl_raw_max = 3000;
    ae_smooth_constant_ramp(t.opl_prob_ramp, 100);
    ae_smooth_constant_ramp(t.opl_cwv_ramp, 100);
    ae_smooth_constant_ramp(t.opl_avg_ramp, 100);
    t.pl_ratio = r;
    t.pl_step_max = 500;
    ae_smooth_constant_ramp(t.pl_prob_ramp, 100);
    ae_smooth_constant_ramp(t.pl_cwv_ramp, 100);
    ae_smooth_constant_ramp(t.pl_avg_ramp, 100);
    t.normal_fix_neg = r;
    t.normal_fix_pos = r;
    ae_smooth_constant_ramp(t.normal_cwv_ramp, 100);
    ae_smooth_constant_ramp(t.normal_avg_ramp, 100);
    ae_smooth_constant_ramp(t.normal_raw_ramp, 100);
    t.normal_comp_thd = 100;
    t.fd_cycle_wt = 100;
    ae_smooth_constant_ramp(t.fd_ramp_neg, r);
    ae_smooth_constant_ramp(t.fd_ramp_pos, r);
    t.teo_ratio = 100;
    ae_smooth_constant_ramp(t.teo_cwv_ramp, 100);
    t.teu_ratio = 100;
    ae_smooth_constant_ramp(t.teu_cwv_ramp, 100);
    t.tn_fix_neg = r;
    t.tn_fix_pos = r;
    ae_smooth_constant_ramp(t.tn_cwv_ramp, 100);
    ae_smooth_constant_ramp(t.tn_avg_ramp, 100);
    ae_smooth_constant_ramp(t.tn_raw_ramp, 100);
    t.didx_thd = 100;
}
