// The auto-exposure instance of one sensor id and the ten-slot table that maps ids to instances.
//
// An instance is one zeroed block, allocated on the first call that names its id and freed by
// ae_algo_reset. Its head belongs to the front end, its tail holds what several parts share, and
// the platform state lies between: storage that the front end never reads, which the installed
// platform's code sees as its own state type.
#pragma once

#include <stdint.h>

#include "ae_platform.h"
#include "ae_property.h"
#include "cam_debug_channel.h"

struct ae_db_DBHandle;
struct ae_if_dump_handle;
namespace config {
struct ae_ParamMap;
struct ae_group_Param;
struct ae_grouppline_Param;
}  // namespace config

// Room for the largest platform state (v7_0's, 3,999,400 bytes in a 64-bit build) at the
// alignment of its widest member.
#define AE_PLATFORM_STATE_BYTES 3999400u
#define AE_PLATFORM_STATE_ALIGN 8

struct ae_algo_data {
    // Front end.
    int32_t master_cam_id;  // written by the platform main
    uint32_t sensor_id;     // the id that claimed the slot
    int32_t platform_id;    // the last platform number asked for, even an unsupported one
    ae_platform_func_table func;  // all null until a platform is installed
    ae_prop_pair props[AE_PROP_COUNT];
    int32_t req_num;    // request number of the host's per-frame information
    int32_t frame_key;  // frame key of the host's per-frame information
    int32_t perf_flag;  // "vendor.debug.ae.perf.enable" was non-zero at the last init
    int32_t host_log_switch;  // set by the host's per-frame log word: forces every log category

    // Platform state: part of the block, so it exists (zeroed) from the first call for the id,
    // whichever call that is (controls may come before the init), and goes with the block. Each
    // platform checks that its state fits (v7_0: ae_instance_v7_0.h).
    alignas(AE_PLATFORM_STATE_ALIGN) unsigned char platform_state[AE_PLATFORM_STATE_BYTES];

    // Shared tail.
    const int32_t* log2_table;  // set by the platform init
    int32_t dump_enable;        // "vendor.debug.ae.if.dump.enable" as last read by the API dump
    ae_if_dump_handle* dump_handle;  // null while the API dump is closed
    ae_db_DBHandle* db_handle;       // not owned: the per-id handles outlive the instances
    config::ae_ParamMap* param_map;  // the handle's current scenario key
    config::ae_group_Param* group_param;
    config::ae_grouppline_Param* grouppline_param;
    cam_debug_channel debug_channel;
    // The partner v7 platform's per-frame core, installed with the platform's row (ae_platform.h):
    // what the state machine runs in place of its own core while "vendor.debug.ae.meter_switch"
    // is set. Null when there is none; the platform's own core runs then.
    ae_platform_core_fn switched_core;
};

#define AE_ALGO_SLOT_COUNT 10

// Process-wide, unguarded: the host serialises the calls that claim or release slots.
struct ae_algo_data_table_t {
    int32_t keys[AE_ALGO_SLOT_COUNT];  // the sensor id as a u32, or -1 for a free slot
    ae_algo_data* data[AE_ALGO_SLOT_COUNT];
};
extern ae_algo_data_table_t ae_algo_data_table;

// The instance of the id: a known id keeps its slot, a new id claims the first free slot and gets
// a zeroed block. Null when no slot is free, the slot has no block or no memory is left. An id of
// 0xFFFFFFFF reads as a free slot's key and never yields an instance.
ae_algo_data* algo_data_select(uint32_t id);

// The instance of a known id, or null; never claims a slot.
ae_algo_data* algo_data_query(uint32_t id);

// Frees the id's block and its slot; nothing for an unknown id.
void algo_data_unselect(uint32_t id);

// Logs the occupied slots, whatever the log mask.
void algo_data_show(void);
