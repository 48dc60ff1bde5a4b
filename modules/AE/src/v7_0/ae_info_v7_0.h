// The AE information record of a v7_0 instance (ae_info_record, 1,936 bytes): the results of the
// last frame as the host asks for them between frames.
#pragma once

#include "ae_report_types.h"

struct ae_algo_data;

// Fills the record from the instance's state. Before any statistics only the EV fields are
// written; bytes the record reserves are never written.
void get_ae_info(ae_info_record* info, const ae_algo_data* instance);
