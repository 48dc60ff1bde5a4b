// A white-balance tuning derived from the scene model, under which the library's output gain is
// its estimation target up to normalisation: unit D65 gain, no calibration, unit rotation, every
// preference and probability neutral, the assists and smoothing off, and one light box around
// each model illuminant's XY point, the same in the statistic configuration and in the tuning.
#pragma once

#include <cstdint>

#include "awb_scene.h"
#include "awb_tuning.h"
#include "toolbox/awb_toolbox.h"
#include "tindle.h"

namespace awb_tuning {

// The rotation pair of the neutral tuning (256 = 1.0).
constexpr int32_t kNeutralRotA = 256;
constexpr int32_t kNeutralRotB = 0;

// The XY point of a grey under the model illuminant `light` (the model's 12-bit block values).
awb_xy_point neutral_grey_xy(const cam3a_camera::awb_scene::Spectrum& light);

// The eight light boxes: along the black-body locus tungsten 2,856 K, warm fluorescent 3,300 K,
// cool white 4,000 K, daylight fluorescent 5,000 K, daylight 6,500 K and shade 7,500 K, adjacent
// in X from 2,600 K to beyond 9,000 K; the model fluorescent (off the locus) in a box of its own;
// no strobe box.
awb_box_set neutral_boxes();

// The NVRAM block and the statistic configuration (grid `win_x` x `win_y`, 16-pixel windows)
// of the neutral tuning.
NvramBlock neutral_nvram();
awb_stat_conf_t neutral_stat_conf(int32_t win_x, int32_t win_y);

// A camera frame as a host hands it over: the statistic at `stat` with rows of `row_bytes`, the
// frame's magic number and LV, 30 frames a second, one frame per estimate (not streaming); and
// the SET_STAT_INFO record of that statistic (single exposure).
awb_input_t frame_input(const void* stat, int32_t row_bytes, int32_t magic, int32_t lv);
awb_stat_info_t frame_stat_info(const void* stat, int32_t row_bytes, int32_t magic);

}  // namespace awb_tuning
