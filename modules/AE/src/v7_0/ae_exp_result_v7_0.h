// The exposure result of a v7_0 frame, built in three steps that every action of the state
// machine and the per-frame core run in this order: the EV compensation of the indexes
// (cal_ev_comp_v7_0, ae_ev_comp_v7_0.h), the iris (check_iris_change), then the exposure of the
// EV index written into the result (update_algo_ev_setting). The HDR split and the highlight
// switch gain, where a frame runs them, start from that result.
#pragma once

struct ae_algo_data;
struct ae_exp_entry;

// The target iris, when the iris can move and a check is requested: the fixed iris of the
// run-time information or of "vendor.debug.ae.iris", else the entry of the iris tuning whose EV
// range holds the EV index (without compensation). Changes nothing else.
void check_iris_change(ae_algo_data* instance);

// The instance's exposure result becomes one exposure (entry 4, ratio 1x): the setting of the EV
// index without compensation in the exposure table, at the current iris and flicker frequency
// (left zero without the sensor's device information).
void update_algo_ev_setting(ae_algo_data* instance);

// The same result without the log line; returns its exposure entry.
ae_exp_entry* fill_algo_ev_setting(ae_algo_data* instance);
