// The EV-compensation configuration of a tuning record (ae_evc_cfg: the restore switch, the
// restore LUT and the stable and transition thresholds) as the debug properties
// "vendor.debug.ae.ev.*" override it. Every platform's EV compensation reads it this way.
#pragma once

#include <stdint.h>

struct ae_evc_cfg;

#define AE_EVC_LUT_WORDS 20u  // two rows of ten words: key, four nodes, five ratios

// Word i (0..19) of the LUT: row i / 10's key, nodes and ratios in that order.
int32_t* ae_evc_lut_word(ae_evc_cfg* cfg, uint32_t i);

// The LUT words and the four thresholds from "vendor.debug.ae.ev.lut_0" .. "lut_19",
// "vendor.debug.ae.ev.stable.thd", ".stable.in", ".stable.out" and ".trans.thd", each with the
// record's value as default, written into the record.
void read_ev_cfg_props(ae_evc_cfg* cfg);

// Logs the configuration: the switch and thresholds, then LUT rows 0 and 10 (EV-compensation
// category, 0x10).
void log_ev_cfg(ae_evc_cfg* cfg);
