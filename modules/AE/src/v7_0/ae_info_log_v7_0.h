// Diagnostic summaries of the v7 algorithm in the host log, read by tuning engineers and parsed by
// the automatic camera test: the per-frame "[AE_ALGO]" line, and the "[CAT][AE]" frame and tuning
// lines of the auto-test tool. Their texts and order are an interface.
#pragma once

struct ae_algo_data;

// One line with the state of every stage (log-mask bit 0x1), built in the prefixed line buffer.
void print_ae_algo_info(ae_algo_data* instance);

// Four frame lines while "vendor.autotesttool.enable" is set and the frame is a calibration frame.
void print_cat_frame_info(ae_algo_data* instance);

// Four lines describing the loaded tuning while "vendor.autotesttool.enable" is set.
void print_cat_param_info(ae_algo_data* instance);
