/* The init item records compile as C11, with their layout checks. */
#include "ae_init_items.h"

size_t ae_init_items_c_key_size(void);
size_t ae_init_items_c_key_size(void) { return sizeof(ae_scenario_key); }
