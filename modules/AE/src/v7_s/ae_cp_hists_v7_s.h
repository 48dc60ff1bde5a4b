// The four histograms of the statistics block that the control-point meter and the LTM anchors
// measure, copied out of the host's buffer (not aligned for the library) once per call.
#pragma once

#include <stdint.h>

#include "targets_frame.h"

struct ae_algo_data;

struct ae_cp_hists {
    uint32_t le_y[AE_HIST_BINS];
    uint32_t le_mix[AE_HIST_BINS];
    uint32_t se_mix[AE_HIST_BINS];
    uint32_t se_y[AE_HIST_BINS];
    uint32_t le_y_cnt, le_mix_cnt, se_mix_cnt, se_y_cnt;
    ae_hist_ref le_y_ref() const { return {le_y, le_y_cnt}; }
    ae_hist_ref le_mix_ref() const { return {le_mix, le_mix_cnt}; }
    ae_hist_ref se_mix_ref() const { return {se_mix, se_mix_cnt}; }
    ae_hist_ref se_y_ref() const { return {se_y, se_y_cnt}; }
};

// Fills the histograms from the frame's statistics (under EV-compensation restore the restored
// copy); without statistics everything is 0. Returns 0 then, else 1.
int32_t load_cp_hists(const ae_algo_data* instance, ae_cp_hists* h);
