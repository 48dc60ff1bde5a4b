// The per-frame flow of a v7_0 instance: the main entry of the v7_0 row.
#pragma once

#include <stdint.h>

#include "ae_algo_interface.h"

struct ae_algo_data;

// One frame: statistics descriptors in (items 0, 1, 4, 5, 6), the exposure (item 2) and the
// iris request (item 3) out. Both groups must be given with size 16, else 0; otherwise 1, also
// while it still waits for the camera, statistics or exposure item.
int ae_algo_main_v7_0(ae_algo_data* instance, const ae_algo_item_group* input, uint32_t input_size,
                      const ae_algo_item_group* output, uint32_t output_size);
