// Per-platform dispatch: every ISP generation brings one row of five entries, and an instance
// runs on the row its platform selection installed (the selection is the front end's,
// front/ae_platform_select.h). Entries return 1 when the call was handled
// (also when single items were refused) and 0 when it was refused as a whole.
#pragma once

#include <stdint.h>

#include "ae_algo_interface.h"

struct ae_algo_data;

typedef int (*ae_platform_init_fn)(ae_algo_data* instance, const ae_algo_item_group* input, uint32_t input_size);
typedef int (*ae_platform_main_fn)(ae_algo_data* instance, const ae_algo_item_group* input, uint32_t input_size,
                                   const ae_algo_item_group* output, uint32_t output_size);
typedef int (*ae_platform_ctrl_fn)(ae_algo_data* instance, uint32_t ctrl_id, const void* input, uint32_t input_size,
                                   void* output, uint32_t output_size);
typedef int (*ae_platform_ext_fn)(ae_algo_data* instance, uint32_t ext_id, const void* input, uint32_t input_size,
                                  void* output, uint32_t output_size);
typedef int (*ae_platform_reset_fn)(ae_algo_data* instance);
typedef void (*ae_platform_core_fn)(ae_algo_data* instance);

// A null entry is a call the platform does not serve; the front end logs it as unsupported.
struct ae_platform_func_table {
    ae_platform_init_fn init;
    ae_platform_main_fn main;
    ae_platform_ctrl_fn ctrl;
    ae_platform_ext_fn ext;
    ae_platform_reset_fn reset;
};

#define AE_PLATFORM_COUNT 3

// The row each platform defines in its own code; the front end reaches a platform through it alone.
extern const ae_platform_func_table ae_platform_row_v7_0;
extern const ae_platform_func_table ae_platform_row_v6_s;
extern const ae_platform_func_table ae_platform_row_v7_s;

// The per-frame exposure cores of the v7 platforms, each defined beside its row. v7_0 and v7_s run
// on one state, and while "vendor.debug.ae.meter_switch" is set each one's state machine runs the
// other's core: the platform selection installs the partner's core into the instance
// (ae_algo_data.switched_core), so neither platform reaches into the other. (Not a row entry: the
// row is copied into the instance's head, whose byte offsets real-time tuning addresses.)
extern const ae_platform_core_fn ae_platform_core_v7_0;
extern const ae_platform_core_fn ae_platform_core_v7_s;

// The multi-camera sync's operations of each platform (ae_sync.h), over its own instances: v6_s
// serves sync platform 0, v7_0 sync platforms 1 and 2. Defined beside the platforms' sync.
struct aesync_func_table;
extern const aesync_func_table aesync_row_v6_s;
extern const aesync_func_table aesync_row_v7_0;
