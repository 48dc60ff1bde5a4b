// The pipe instance of one caller id and the ten-slot table that maps ids to instances.
//
// An instance is one zeroed record, allocated on the first call that names its id and freed by
// ae_pipe_reset. Its platform binding comes from the Platform control; until then every platform
// call logs "unsupport platform".
#pragma once

#include <stdint.h>

#include "sallow.h"

struct ae_pipe_data;
struct ae_db_DBHandle;
namespace config {
struct ae_ParamMap;
struct ae_group_Param;
struct ae_grouppline_Param;
}  // namespace config

// Bits of ae_log_mask that the pipe tests; error and warning lines print whatever the mask.
#define AE_PIPE_LOG 0x1u         // ordinary lines
#define AE_PIPE_LOG_DB_RESET 0x4u  // the database-handle reset line

#define AE_PIPE_KEY_COUNT 13
#define AE_PIPE_CURVE_COUNT 17

// The bound platform's four functions; all null until the Platform control binds a row.
struct ae_pipe_platform_func_table {
    void (*init)(ae_pipe_data* instance, const ae_algo_item_group* in, uint32_t in_size);
    void (*main)(ae_pipe_data* instance, const ae_algo_item_group* in, uint32_t in_size,
                 const ae_algo_item_group* out, uint32_t out_size);
    void (*ctrl)(ae_pipe_data* instance, uint32_t ctrl_id, const void* in, uint32_t in_size, void* out,
                 uint32_t out_size);
    void (*reset)(ae_pipe_data* instance);
};

// The debug properties, in the order they are re-read (ae_pipe_property.cpp has names and defaults).
enum ae_pipe_prop_id : int32_t {
    AE_PIPE_PROP_LOG_ENABLE = 0,  // "vendor.debug.ae.pipe.log.enable"
    AE_PIPE_PROP_LOG_LEVEL,       // "vendor.debug.ae.pipe.log.level": the mask while log.enable is set
    AE_PIPE_PROP_PERF_ENABLE,     // "vendor.debug.ae.pipe.perf.enable"
    AE_PIPE_PROP_PLATFORM,        // "vendor.debug.ae.pipe.platform": platform override, 0 = none
    AE_PIPE_PROP_COUNT
};

struct ae_pipe_prop_pair {
    int32_t default_value;
    int32_t last;
};

// What a platform keeps of the host's scenario key and customer tone record. Each platform has
// its own area; v7_0 leaves the tone fields of its area unused.
struct ae_pipe_area {
    int32_t key[AE_PIPE_KEY_COUNT];  // ae_ParamMap key order
    int32_t cust_enable;
    int32_t cust_x[AE_PIPE_CUST_POINTS];  // 12-bit levels
    int32_t cust_y[AE_PIPE_CUST_POINTS];
    int32_t cust_curve[AE_PIPE_CURVE_COUNT];
    int32_t curve_mode;
    int32_t mid_tone, dark_tone, bright_tone;           // brightness levels
    int32_t mid_tone_th, dark_tone_th, bright_tone_th;  // their targets
    int32_t anchor_x[3];
    int32_t anchor_y[3];
};

struct ae_pipe_data {
    int32_t platform;  // AE_PIPE_PLATFORM_..., or the unsupported number last asked for
    int32_t aao_size[2];
    ae_pipe_platform_func_table func;
    ae_pipe_prop_pair props[AE_PIPE_PROP_COUNT];
    int32_t second_cam_id;  // only logged
    int32_t instance_id;    // the id of every log line and of the database handle
    int32_t log_flag;       // the host's log switch: every line on
    int32_t perf_flag;      // perf.enable was non-zero at the last init
    int32_t request;
    int32_t magic;
    ae_pipe_area area_v7_0;
    ae_pipe_area area_v7_s;
    ae_db_DBHandle* db_handle;  // borrowed from ae_pipe_data_table, never freed here
    config::ae_ParamMap* param_map;  // the handle's current scenario key
    config::ae_group_Param* group_param;
    config::ae_grouppline_Param* grouppline_param;
};

#define AE_PIPE_SLOT_COUNT 10

// Process-wide, unguarded: the host serialises its calls.
struct ae_pipe_data_table_t {
    int32_t keys[AE_PIPE_SLOT_COUNT];  // the caller id, or -1 for a free slot
    ae_pipe_data* data[AE_PIPE_SLOT_COUNT];
    // By instance id 0..9, not by slot: a handle outlives the instances of its id.
    ae_db_DBHandle* db_handle[AE_PIPE_SLOT_COUNT];
};
extern ae_pipe_data_table_t ae_pipe_data_table;

// The instance of the id: a known id keeps its slot, a new id takes the first free slot and a
// zeroed record. Null when no slot is free, the slot has no record or no memory is left (the slot
// is then given back).
ae_pipe_data* pipe_data_select(int32_t id);

// The instance of a known id, or null; never takes a slot.
ae_pipe_data* pipe_data_query(int32_t id);

// Frees the id's record and its slot; nothing for an unknown id. The handles stay.
void pipe_data_unselect(int32_t id);

// Logs the taken slots.
void pipe_data_show(void);
