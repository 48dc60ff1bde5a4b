// Initialisation and reset of a v7_0 instance: the init entry collects the init items
// (ae_init_items.h) over one or more calls, loads the tuning of the scenario key and, once the
// statistics size, the last exposure and the key have all arrived, starts the flow afresh.
#pragma once

#include <stdint.h>

#include "ae_algo_interface.h"
#include "ae_init_items.h"

struct ae_algo_data;

// The init entry of the v7_0 row: 0 when the input size is not that of an item group, else 1
// (also while items are still missing).
int ae_algo_init_v7_0(ae_algo_data* instance, const ae_algo_item_group* input, uint32_t input_size);

// What a v7 platform's init does its own way; everything else is the v7_0 init.
struct ae_v7_init_policy {
    int32_t (*rev_ev_comp)(ae_algo_data* instance);  // item 1: the EV indexes from the host's ev_ext
    void (*set_cam_debug_cb)(ae_algo_data* instance);  // registers the platform's debug handlers
    void (*start_flow)(ae_algo_data* instance);  // the platform's own start values; may be null
};

extern const ae_v7_init_policy ae_v7_init_policy_v7_0;

// The v7 init with a platform's policy; ae_algo_init_v7_0 is it with v7_0's.
int ae_algo_init_v7(ae_algo_data* instance, const ae_algo_item_group* input, uint32_t input_size,
                    const ae_v7_init_policy* policy);

// The reset entry: drops the database handle pointer and frees the dump buffers. Returns 1.
int ae_algo_reset_v7_0(ae_algo_data* instance);

// The scenario key of an item no larger than the record (init item 3, and the key item of the
// extended queries): the item's bytes over a zeroed record, and a path pointer that the item's
// size cuts counts as none, never as a text at half an address.
void read_scenario_key_v7_0(const ae_algo_item* item, ae_scenario_key* key);

// The 13 key ids of a scenario key in ae_ParamMap order (the order load_db_param takes).
void scenario_key_ids_v7_0(const ae_scenario_key* key, int32_t* ids);

// Copies the flow-tuning face switch and the six face-tuning words of the instance's tuning into
// its face state (the trust count by whether the face state is 0).
void init_face_tuning_v7_0(ae_algo_data* instance);
