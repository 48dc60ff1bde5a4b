// Helpers the v6_s HDR files share: the instance's state and tuning, tables and saturations.
#pragma once

#include <stdint.h>

#include "hdr_frame.h"
#include "ae_math.h"
#include "ae_param_Records.h"
#include "ae_wide_arith.h"
#include "ae_state_v6_s.h"

namespace hdr_v6_s {

constexpr uint32_t kLogHdr = 0x200u;  // HDR lines
constexpr uint32_t kRatioUnity = 1000u;
constexpr uint32_t kRatioMax = 64000u;

inline uint32_t sat32(uint64_t v) { return v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v); }
inline uint32_t clamp_u32(uint32_t v, uint32_t lo, uint32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

inline int32_t table_at(const ae_hdr_table_Param& t, int32_t x) { return hdr_table_at(t, x); }

// The tuning record of the instance; an all-zero record while the host has given none.
const config::ae_group_Param& tuning(const ae_algo_data* instance);

// 1 for the 60 Hz flicker base: flicker mode 0, or the automatic mode 2 with result 1.
inline bool flicker_60hz(const ae_v6_s_flow_state& f) { return f.flicker_mode == 0 || (f.flicker_mode == 2 && f.flicker_auto == 1); }

// ISO of the four exposures of a setting (base gain 1024), scaled by the bin-sum ratio / 1000
// when binning sums; returns the HDR ISO: (SE ISO x the ratio word + 500) / 1000. Logged under tag.
uint32_t hdr_real_iso_v6_s(const char* tag, uint32_t base_iso, uint32_t bin_sum_en, uint32_t bin_sum_ratio,
                           const ae_hdr_ev_setting_v6_s& s, uint32_t ratio_word, uint32_t iso[AE_HDR_EXP_COUNT]);

}  // namespace hdr_v6_s
