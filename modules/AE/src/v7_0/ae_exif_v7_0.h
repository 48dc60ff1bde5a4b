// The EXIF block (information and data halves) and the debug summary of a v7_0 instance, and the
// statistics snapshot they read: the host's statistics buffer is valid only within the main call
// that hands it over, so what later requests read is copied into the instance at its end.
#pragma once

#include <stdint.h>

#include "ae_report_types.h"

struct ae_algo_data;

// Called at the end of every main call: copies what later requests read of the histogram,
// metering-map and AAO regions of the frame's statistics (the data half's histograms of both
// sources and the AAO grid) into the instance (unless its addresses are already the instance's
// restored copies) and points the instance at the copies; the further blocks, read only within
// the call, are dropped. Afterwards no statistics address of the instance points into the host's
// buffer.
void save_stat_snapshot_v7_0(ae_algo_data* instance);

// Fills whichever halves are given; a half that cannot be filled keeps the host's bytes.
void get_ae_exif_info(ae_exif_info* info, ae_exif_data* data, const ae_algo_data* instance, uint32_t size);
// Fills the 412-byte summary; nothing when the record or the instance is missing.
void get_ae_dbg_summary(ae_dbg_summary* summary, const ae_algo_data* instance);
