// What the v7_0 flow uses of platform v7_s: its per-frame core.
#pragma once

struct ae_algo_data;

// The v7_s per-frame exposure core; the v7_0 state machine runs it in place of its own while
// "vendor.debug.ae.meter_switch" is non-zero.
void process_ae_perframe_v7_s(ae_algo_data* instance);
