// The AE information record of a v7_0 instance (ae_info_record, 1,936 bytes): the results of the
// last frame as the host asks for them between frames.
#pragma once

#include "ae_report_types.h"

struct ae_algo_data;

// Fills the record from the instance's state. Before any statistics only the EV fields are
// written; bytes the record reserves are never written.
void get_ae_info(ae_info_record* info, const ae_algo_data* instance);

// What another v7 platform writes differently: the dynamic-range and bound words, words of its
// own, and the first line with the automatic HDR decision (hdr_det).
struct ae_info_policy {
    int32_t (*dr)(const ae_algo_data*);
    int32_t (*reach_bound)(const ae_algo_data*);
    void (*extra)(ae_info_record*, const ae_algo_data*);
};

// get_ae_info with a platform's policy (null: v7_0's).
void get_ae_info_v7(ae_info_record* info, const ae_algo_data* instance, const ae_info_policy* p);
