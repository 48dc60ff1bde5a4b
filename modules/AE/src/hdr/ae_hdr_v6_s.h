// What platform v6_s calls of the HDR code so far: its mode predicate and the flicker exposure
// bases of its HDR split.
#pragma once

#include <stdint.h>

#define AE_HDR_FLICKER_BASE_50HZ 0  // index of the 50 Hz base (10,000 us)
#define AE_HDR_FLICKER_BASE_60HZ 1  // index of the 60 Hz base (8,333 us)

// 1 for the mVHDR target modes (2 and 6), else 0.
int32_t is_mvhdr_mode_v6_s(int32_t target_mode);

// The flicker half periods (10,000 us and 8,333 us) rounded to whole exposure units of exp_unit
// ns, in us: base[AE_HDR_FLICKER_BASE_50HZ] and base[AE_HDR_FLICKER_BASE_60HZ]. A unit longer
// than the period logs an error and gives 1024; a rounding to nothing gives the unit. A unit of 0
// counts as 1 ns.
void cal_hdr_flicker_base_v6_s(uint32_t exp_unit, uint32_t base[2]);
