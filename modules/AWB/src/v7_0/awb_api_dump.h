// The API dump of the v7 core: a per-sensor context that describes each host call (its input and
// output items) as a numbered record line for offline replay. Nothing is written to a file: each
// data item and each finished line goes to the host log as a "skip, not device" line.
#ifndef AWB_API_DUMP_H
#define AWB_API_DUMP_H

#include <cstdint>

#include "core/awb_platform_types.h"
#include "tindle.h"

// Context results.
constexpr int32_t AWB_DUMP_OK = 0;
constexpr int32_t AWB_DUMP_E_NULL = 1;
constexpr int32_t AWB_DUMP_E_MEMORY = 2;
constexpr int32_t AWB_DUMP_E_SIZE = 6;
constexpr int32_t AWB_DUMP_E_NOT_DUMPING = 7;
constexpr int32_t AWB_DUMP_E_STATE = 8;

// Context states.
constexpr int32_t AWB_DUMP_CLOSED = 1;
constexpr int32_t AWB_DUMP_OPEN = 2;
constexpr int32_t AWB_DUMP_DUMPING = 3;

// Item types of a call description.
constexpr uint32_t AWB_DUMP_ITEM_UNUSED = 0;
constexpr uint32_t AWB_DUMP_ITEM_IN_DATA = 1;
constexpr uint32_t AWB_DUMP_ITEM_OUT_DATA = 2;
constexpr uint32_t AWB_DUMP_ITEM_IN_VALUE = 3;  // the int32 at data
constexpr uint32_t AWB_DUMP_ITEM_OUT_VALUE = 4;
constexpr uint32_t AWB_DUMP_ITEM_CMD_ONLY = 5;

// Record phases: a control call without output, before a call, after it.
constexpr uint32_t AWB_DUMP_PHASE_SINGLE = 1;
constexpr uint32_t AWB_DUMP_PHASE_BEFORE = 2;
constexpr uint32_t AWB_DUMP_PHASE_AFTER = 3;

constexpr uint32_t AWB_DUMP_MAX_ITEMS = 8;
constexpr int32_t AWB_DUMP_LINE_SIZE = 1024;
constexpr int32_t AWB_DUMP_NAME_SIZE = 64;
constexpr uint32_t AWB_DUMP_CHAINS = 64;
// API index of a control record: this plus the command.
constexpr uint32_t AWB_DUMP_CTRL_BASE = 1000;

// One item of a call description.
struct awb_api_dump_item {
    uint32_t type;  // AWB_DUMP_ITEM_*
    const void* data;
    uint32_t size;  // bytes
};

// The description of one call: count item slots (unused ones of type 0) and the record's phase.
struct awb_api_dump_group {
    uint32_t count;
    const awb_api_dump_item* items;
    uint32_t phase;  // AWB_DUMP_PHASE_*
};

// The dumper's loggers (16 bytes).
struct awb_api_dump_print {
    awb_log_flag_func log;
    awb_log_func err_log;
};

// The open record (24 bytes): loggers (null keeps the stored one) and the log switch.
struct awb_api_dump_config {
    awb_log_flag_func log;
    awb_log_func err_log;
    uint32_t enable;
};

// Allocates a zeroed context for the sensor into *ctx (closed); 1 for a null pointer, 2 without memory.
int32_t awb_api_dump_create(awb_api_dump_context** ctx, int32_t sensor);
// Frees the context and clears the pointer; 0 also when it is null already, 1 for a null pointer.
int32_t awb_api_dump_destroy(awb_api_dump_context** ctx);
// Opens a closed context: buffers, the time id, record count 0; 1, 6 (size not 24), 8 (not
// closed), 2 (no memory, the context stays closed).
int32_t awb_api_dump_open(awb_api_dump_context* ctx, const awb_api_dump_config* config, int32_t size);
// Frees the nodes and the buffers and closes the record file; 8 when already closed.
int32_t awb_api_dump_close(awb_api_dump_context* ctx);
// The log switch first; then 0 stops dumping (3 -> 2), anything else starts it (1 is opened).
int32_t awb_api_dump_set_enable(awb_api_dump_context* ctx, int32_t value);
// Stores both loggers (null included); the log also becomes the node search's process-wide log.
int32_t awb_api_dump_set_ext_func(awb_api_dump_context* ctx, const awb_api_dump_print* print, int32_t size);
// Records one call: 0, 1 (null argument or a null data item), 6 (an empty data item), 7 (not dumping).
int32_t awb_api_dump_dump_all(awb_api_dump_context* ctx, int32_t sensor, uint32_t command, const char* name,
                              const awb_api_dump_group* group);
// The API index of a record: 1000 + command for a control, else by the call's name (0 when unknown).
uint32_t awb_api_dump_api_index(uint32_t command, const char* name);
// The context's state (0 for a null context) and the nodes its chains hold, for inspection.
int32_t awb_api_dump_state(const awb_api_dump_context* ctx);
uint32_t awb_api_dump_node_count(const awb_api_dump_context* ctx);

// Call records of the platform functions: kind 1 before the call, 2 after it. Results:
// 0x80000306 for a missing pointer, core or dump context, 0x80000303 while not dumping, else 0.
constexpr int32_t AWB_DUMP_BEFORE = 1;
constexpr int32_t AWB_DUMP_AFTER = 2;
int32_t awb_dump_init(int32_t sensor, const awb_init_input_t* in, const awb_init_output_t* out, int32_t kind);
int32_t awb_dump_ctrl(int32_t sensor, uint32_t command, const void* in, uint32_t in_size, const void* out,
                      uint32_t out_size, int32_t kind);
int32_t awb_dump_main(int32_t sensor, const awb_input_t* in, const awb_output_t* out, int32_t kind);
// The statistic copy's record (not called by the library itself).
int32_t awb_dump_get_stat_ext(int32_t sensor, const awb_input_t* record, uint32_t value, int32_t width,
                              int32_t height, const void* out, int32_t kind);
// The sub-modules' shared-information snapshot (also made by the dump-start-point control).
int32_t awb_dump_handleAWB(int32_t sensor);

#endif  // AWB_API_DUMP_H
