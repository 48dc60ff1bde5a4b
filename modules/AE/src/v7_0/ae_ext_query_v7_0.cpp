/*
 * Copies item payloads between host items and fixed-size records, and turns a scenario-key item
 * into a tuning load with a replaceable loader.
 */
#include "ae_ext_query_v7_0.h"

#include <string.h>

#include "ae_db_param_v7_0.h"
#include "ae_init_v7_0.h"
#include "ae_item_rule_v7_0.h"
#include "ae_state_v7_0.h"

size_t ae_ext_read_input(const ae_ext_items* items, uint32_t type, void* record, size_t size) {
    const ae_algo_item* item = items->in[type];
    if (item) return ae_read_item(record, size, *item);
    memset(record, 0, size);
    return 0;
}

void ae_ext_write_output(const ae_algo_item* item, const void* record) { memcpy(item->data, record, item->size); }

void ae_ext_load_scenario_key(ae_algo_data* instance, const ae_algo_item& item) {
    ae_ext_load_scenario_key_with(instance, item, load_db_param);
}

void ae_ext_load_scenario_key_with(ae_algo_data* instance, const ae_algo_item& item,
                                   void (*load)(ae_algo_data* instance, const int32_t* key)) {
    ae_scenario_key key;
    read_scenario_key_v7_0(&item, &key);
    int32_t ids[AE_KEY_ID_COUNT];
    scenario_key_ids_v7_0(&key, ids);
    // The loader receives only the instance and the ids, so the key's two paths have to be used
    // here, before it runs.
    init_ae_db_param(instance, key.map_path, key.param_path);
    load(instance, ids);
}
