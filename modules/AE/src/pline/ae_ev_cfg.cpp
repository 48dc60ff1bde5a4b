/*
 * Overrides a tuning record's EV-compensation table and thresholds from debug properties, and logs
 * the outcome. Both jobs reach the table through ae_evc_lut_word, which gives its two structured
 * rows one flat numbering. Reading gathers pointers to the words in the order of the property
 * names, fetches all the values in one call and stores them back in the record. The enable switch
 * has no property and is only logged.
 */
#include "ae_ev_cfg.h"

#include <stdio.h>

#include "ae_ext_func.h"
#include "ae_log.h"
#include "ae_param_Records.h"

namespace {

constexpr uint32_t kLogEvComp = 0x10u;

void log_lut_row(ae_evc_cfg* cfg, uint32_t first) {
    int32_t w[10];
    // first is a flat word number, so 0 selects the first row and 10 the second.
    for (uint32_t k = 0; k < 10; ++k) w[k] = *ae_evc_lut_word(cfg, first + k);
    AE_LOG_IF(kLogEvComp, "[get_ev_cfg] lut[%d]:%d/%d/%d/%d/%d/%d/%d/%d/%d/%d\n", first, w[0], w[1], w[2], w[3], w[4],
              w[5], w[6], w[7], w[8], w[9]);
}

}  // namespace

int32_t* ae_evc_lut_word(ae_evc_cfg* cfg, uint32_t i) {
    // Word 13 is row 1, k = 3, so node[2]; word 17 is row 1, k = 7, so ratio[2]. The modulo by 2
    // keeps the row inside the table for larger i.
    ae_evc_lut_row& row = cfg->lut[i / 10 % 2];
    const uint32_t k = i % 10;
    if (k == 0) return &row.ev;
    if (k <= 4) return &row.node[k - 1];
    return &row.ratio[k - 5];
}

// The property of each table word, then of the four thresholds (read every frame: names written
// out once, not formatted).
#define AE_EVC_LUT_NAME(i) "vendor.debug.ae.ev.lut_" #i
const char* const kEvCfgNames[] = {
    AE_EVC_LUT_NAME(0),  AE_EVC_LUT_NAME(1),  AE_EVC_LUT_NAME(2),  AE_EVC_LUT_NAME(3),  AE_EVC_LUT_NAME(4),
    AE_EVC_LUT_NAME(5),  AE_EVC_LUT_NAME(6),  AE_EVC_LUT_NAME(7),  AE_EVC_LUT_NAME(8),  AE_EVC_LUT_NAME(9),
    AE_EVC_LUT_NAME(10), AE_EVC_LUT_NAME(11), AE_EVC_LUT_NAME(12), AE_EVC_LUT_NAME(13), AE_EVC_LUT_NAME(14),
    AE_EVC_LUT_NAME(15), AE_EVC_LUT_NAME(16), AE_EVC_LUT_NAME(17), AE_EVC_LUT_NAME(18), AE_EVC_LUT_NAME(19),
    "vendor.debug.ae.ev.stable.thd", "vendor.debug.ae.ev.stable.in", "vendor.debug.ae.ev.stable.out",
    "vendor.debug.ae.ev.trans.thd",
};
#undef AE_EVC_LUT_NAME
constexpr uint32_t kEvCfgProps = sizeof kEvCfgNames / sizeof kEvCfgNames[0];
// This guards the count only. The order of the names must also match the pointers that
// read_ev_cfg_props collects, or a property would land in another field.
static_assert(kEvCfgProps == AE_EVC_LUT_WORDS + 4, "one property per table word and threshold");

void read_ev_cfg_props(ae_evc_cfg* cfg) {
    int32_t* words[kEvCfgProps];
    for (uint32_t i = 0; i < AE_EVC_LUT_WORDS; ++i) words[i] = ae_evc_lut_word(cfg, i);
    words[AE_EVC_LUT_WORDS] = &cfg->stable_thd;
    words[AE_EVC_LUT_WORDS + 1] = &cfg->stable_in;
    words[AE_EVC_LUT_WORDS + 2] = &cfg->stable_out;
    words[AE_EVC_LUT_WORDS + 3] = &cfg->trans_thd;
    int32_t values[kEvCfgProps];
    for (uint32_t i = 0; i < kEvCfgProps; ++i) values[i] = *words[i];
    // The same array supplies the defaults and takes the results. As these are then stored in the
    // record, a later call on that record starts from them.
    ae_get_prop_ints(kEvCfgProps, kEvCfgNames, values, values);
    for (uint32_t i = 0; i < kEvCfgProps; ++i) *words[i] = values[i];
}

void log_ev_cfg(ae_evc_cfg* cfg) {
    AE_LOG_IF(kLogEvComp, "[get_ev_cfg] en:%d, stable:(%d/%d/%d), trans:%d\n", cfg->en, cfg->stable_thd,
              cfg->stable_in, cfg->stable_out, cfg->trans_thd);
    log_lut_row(cfg, 0);
    log_lut_row(cfg, 10);
}
