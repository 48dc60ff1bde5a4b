// The v7 core, which every platform id the library accepts (650, 700, 750) runs: its five
// platform functions, the core's lifecycle steps and its host callbacks.
#ifndef AWB_V7_0_H
#define AWB_V7_0_H

#include <cstdint>

#include "base/awb_slot.h"
#include "core/awb_core_data.h"
#include "tindle.h"

// The five platform functions, in the order of the slot's table.
const awb_platform_func_table* awb_v7_0_functions();

// Creates the core context of the slot's sensor, or resets the one it has to its defaults after
// releasing what it owns (database handle, dump context, working buffers). Slot state 0 -> 1.
int32_t awb_algo_create_v7_0(awb_algo_slot* slot, const void* in, uint32_t in_size);
// Releases everything the core owns, then the core; slot sensor -1, state 0.
int32_t awb_algo_destroy_v7_0(awb_algo_slot* slot, const void* in, uint32_t in_size);
// awb_init_input_t in, awb_init_output_t out: the steps of INIT, SET_PARAM and INIT_DONE.
int32_t awb_algo_init_v7_0(awb_algo_slot* slot, const void* in, uint32_t in_size, void* out, uint32_t out_size);
int32_t awb_algo_main_v7_0(awb_algo_slot* slot, const void* in, uint32_t in_size, void* out, uint32_t out_size);
int32_t awb_algo_ctrl_v7_0(awb_algo_slot* slot, uint32_t command, void* in, uint32_t in_size, void* out,
                           uint32_t out_size);

// The level of the "[CAT]" lines: 1 while logging or the auto-test tool is on.
int32_t awb_cat_level(const awb_core_data* core);

// The name of a control command (commands above AWB_ALGO_CTRL_MAX_NUM take its name).
const char* awb_algo_ctrl_name(uint32_t command);

// The record of AWB_ALGO_CTRL_INIT (40 bytes).
struct awb_ctrl_init_record {
    int32_t awb_mode;
    int32_t log_level;       // 1 or more replaces the log-enable word
    int32_t words[3];        // kept for the debug information
    int32_t stat_platform;   // 0 keeps the current id
    const char* map_path;    // null: the accessor's default
    const char* param_path;  // null: the accessor's default
};
static_assert(sizeof(void*) != 8 || sizeof(awb_ctrl_init_record) == 40, "the init record is 40 bytes");

// Properties, version banner, database, camera-debug client, sub-modules: AWB_ALGO_CTRL_INIT.
int32_t awb_ctrl_init(int32_t sensor, const awb_ctrl_init_record* record);
// Initial gains into the core and the host's buffers, slot state 2, statistic and opt buffers
// sized for the statistic platform and window: AWB_ALGO_CTRL_INIT_DONE.
int32_t awb_initialize_done(int32_t sensor, const awb_init_output_t* out);

// Installs the host's callbacks (each non-null pointer replaces the stored one), defaults the
// missing ones and publishes the core's logs process-wide.
void awb_core_set_ext_func(awb_core_data* core, const awb_ext_func* table);
// Fills the null entries of the core's callback block with the defaults and publishes its logs.
void awb_core_default_callbacks(awb_core_data* core);
// Re-reads every debug property and chooses the current log.
void awb_update_property(awb_core_data* core);
// The core side of AWB_ALGO_CTRL_SET_EXTERNAL_FUNCTION, _SET_TEST_MODE and _SET_DUMP_START_POINT.
int32_t awb_ctrl_set_ext_func(awb_core_data* core, const void* in, uint32_t in_size);
int32_t awb_ctrl_set_test_mode(awb_core_data* core, const void* in, uint32_t in_size, uint32_t out_size);
int32_t awb_ctrl_set_dump_start_point(awb_core_data* core);

// Frees what the core owns beyond its own block, without log lines: the dump context, the
// database handle (taken from the camera-debug client first), the working buffers.
void awb_release_core_resources(awb_core_data* core);

#endif  // AWB_V7_0_H
