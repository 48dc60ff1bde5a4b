// The frame of the v7_0 extended queries: a query lists the item types it takes with their maxima
// and its steps (ae_ext_query); the entry (ae_ext_v7_0.h) walks a call's items under the item rule
// (ae_item_rule_v7_0.h) and hands the accepted ones (ae_ext_items) to the query's steps, which read
// and write them through the helpers below.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "ae_algo_interface.h"

struct ae_algo_data;

#define AE_EXT_ITEM_TYPES 13  // item types 0..12 of every query

// The items of one call after the walk: inputs are held, outputs collected, and the query's steps
// then read and write them in the order they name.
struct ae_ext_items {
    const ae_algo_item* in[AE_EXT_ITEM_TYPES];   // the last accepted input of each type; null: none
    const ae_algo_item* out[AE_EXT_ITEM_TYPES];  // the last accepted output of each type; null: none
    uint32_t out_count;                          // outputs accepted (each with a buffer to write)
};

// One query: the maxima of the types it lists (0: not listed), the warnings for the others, the
// inputs it applies during the walk, and its steps.
struct ae_ext_query {
    uint32_t in_max[AE_EXT_ITEM_TYPES];
    uint32_t out_max[AE_EXT_ITEM_TYPES];
    const char* missing_group;  // (input, output)
    const char* unknown_in;     // (index, type)
    const char* unknown_out;    // (index, type)
    void (*take_now)(ae_algo_data* instance, uint32_t type, const ae_algo_item& item);  // may be null
    int (*run)(ae_algo_data* instance, const ae_ext_items* items);
};

// An input's record over a zeroed record of size bytes; all zeros when the input is absent.
// Returns the bytes the input covered, for the address rule.
size_t ae_ext_read_input(const ae_ext_items* items, uint32_t type, void* record, size_t size);

// The first item.size bytes of the record into the host's output item (the walk has held the size
// to the type's maximum, which the record covers).
void ae_ext_write_output(const ae_algo_item* item, const void* record);

// A scenario-key item (ae_scenario_key): opens the sensor's database when the instance has none
// and loads the key's tuning into the instance.
void ae_ext_load_scenario_key(ae_algo_data* instance, const ae_algo_item& item);
// The same with a platform's tuning loader.
void ae_ext_load_scenario_key_with(ae_algo_data* instance, const ae_algo_item& item,
                                   void (*load)(ae_algo_data* instance, const int32_t* key));
