// The API replay harness: replays a csv list of recorded calls (the API dump's record groups
// behind a leading call description) against the library's own entry points, rebuilding each
// call's buffers from the data files the records name, and compares what the replayed call
// produces with the recorded after-call data. Outcomes go to a test log, details to a main log.
//
// The csv list and the data files are outside input: lines are read in 1,023-character pieces
// that are counted as they are read, data-file names are plain names inside the data folder, and
// every item lies inside its file and is at most 16 MiB.
#ifndef AWB_API_TEST_H
#define AWB_API_TEST_H

#include <cstdint>
#include <cstdio>

#include "tindle.h"
#include "v7_0/awb_api_dump.h"

constexpr uint32_t AWB_TEST_SLOTS = 20;
constexpr uint32_t AWB_TEST_ITEMS = 8;
constexpr size_t AWB_TEST_PATH_SIZE = 1024;
constexpr size_t AWB_TEST_LOG_NAME_SIZE = 128;
constexpr size_t AWB_TEST_LINE_SIZE = 2048;
constexpr size_t AWB_TEST_NAME_SIZE = 64;
constexpr uint32_t AWB_TEST_CHAINS = 64;
constexpr uint32_t AWB_TEST_MAX_ITEM_BYTES = 16u << 20;

// Results of a replayed call; any other is counted as unknown.
constexpr int32_t AWB_TEST_PASS = 12;
constexpr int32_t AWB_TEST_FAIL = 13;
constexpr int32_t AWB_TEST_SKIP = 14;
constexpr int32_t AWB_TEST_ERROR = 15;
// Other results of the harness's operations.
constexpr int32_t AWB_TEST_E_NULL = 1;
constexpr int32_t AWB_TEST_E_MEMORY = 2;
constexpr int32_t AWB_TEST_E_MISMATCH = 3;  // open: size; a pair: item kinds or sizes differ
constexpr int32_t AWB_TEST_E_LOG = 4;       // a log file or the list cannot be opened
constexpr int32_t AWB_TEST_E_NO_DATA = 5;
constexpr int32_t AWB_TEST_E_SIZE = 6;
constexpr int32_t AWB_TEST_E_CALL = 8;
constexpr int32_t AWB_TEST_E_NO_LIST = 11;

// Item kinds of a record.
constexpr uint32_t AWB_TEST_KIND_OTHER = 0;
constexpr uint32_t AWB_TEST_KIND_IN_DATA = 1;
constexpr uint32_t AWB_TEST_KIND_OUT_DATA = 2;
constexpr uint32_t AWB_TEST_KIND_IN_VALUE = 3;
constexpr uint32_t AWB_TEST_KIND_OUT_VALUE = 4;
constexpr uint32_t AWB_TEST_KIND_CMD = 5;

// What awb_api_test_open takes (64 bytes as passed).
struct awb_api_test_config {
    awb_log_flag_func log;
    awb_log_func err_log;
    awb_get_prop_func get_prop;
    awb_set_prop_func set_prop;
    const char* csv_path;
    uint32_t csv_length;
    const char* data_folder;
    uint32_t data_length;
};
static_assert(sizeof(void*) != 8 || sizeof(awb_api_test_config) == 64, "the open record is 64 bytes");

// One node per (API index, item index): the data file of that item, open until close.
struct awb_api_test_file_node {
    uint32_t api;
    uint32_t item;
    char name[AWB_TEST_NAME_SIZE];
    FILE* file;
    awb_api_test_file_node* next;
};

struct awb_api_test_item {
    uint32_t kind;  // AWB_TEST_KIND_*
    char name[AWB_TEST_NAME_SIZE];
    uint32_t size;
    int64_t offset;
    FILE* file;  // the node's data file, or null
    int32_t value;
    uint8_t from_file;  // 1 when the group named a ".bin" file
};

// One parsed csv line.
struct awb_api_test_record {
    uint32_t cam;
    int64_t tid;
    uint32_t dp;
    uint32_t frm;
    uint32_t api;
    int32_t state;
    char name[AWB_TEST_NAME_SIZE];
    uint32_t count;
    awb_api_test_item items[AWB_TEST_ITEMS];
};

// A replay buffer kept across records: its memory and the size its first record gave.
struct awb_api_test_buffer {
    void* data;
    uint32_t size;
};

// The item slots of one record, as replayed: {kind, data, size} and the record's state.
struct awb_api_test_slots {
    awb_api_dump_item item[AWB_TEST_ITEMS];
    int32_t state;
};

struct awb_api_test_context {
    awb_log_flag_func log;
    awb_log_func err_log;
    awb_get_prop_func get_prop;
    awb_set_prop_func set_prop;
    char* map_db_path;
    char* param_db_path;
    FILE* test_log;
    char* test_log_name;
    char* test_line;
    FILE* main_log;
    char* main_log_name;
    char* main_line;
    char* data_folder;
    char* csv_path;
    awb_api_test_file_node* file_nodes[AWB_TEST_CHAINS];
    awb_api_test_buffer hls[2];
    awb_api_test_buffer ma;
    awb_api_test_buffer sa;
    awb_api_test_buffer aifa[2];
    int32_t create_pending;
    int32_t open;  // 1 between open and close
};

// Context operations.
int32_t awb_api_test_context_create(awb_api_test_context** ctx);
int32_t awb_api_test_context_destroy(awb_api_test_context** ctx);
int32_t awb_api_test_open(awb_api_test_context* ctx, const awb_api_test_config* config, int32_t size);
int32_t awb_api_test_close(awb_api_test_context* ctx);
int32_t awb_api_test_set_db_path(awb_api_test_context* ctx, const char* const paths[2], int32_t size);
int32_t awb_api_test_run(awb_api_test_context* ctx);

int32_t awb_api_test_parse_line(awb_api_test_context* ctx, const char* line, awb_api_test_record* record);
int32_t awb_api_test_replay_record(awb_api_test_context* ctx, const awb_api_test_record* a,
                                   const awb_api_test_record* b);
int32_t awb_api_test_dispatch(awb_api_test_context* ctx, uint32_t cam, uint32_t command, const char* name,
                              const awb_api_test_slots* a, const awb_api_test_slots* b);
// The control replay and its comparison.
int32_t awb_api_test_ctrl_cmd(awb_api_test_context* ctx, uint32_t cam, uint32_t command, const char* name,
                              const awb_api_test_slots* a, const awb_api_test_slots* b);
int32_t awb_api_test_compare_ctrl(awb_api_test_context* ctx, uint32_t command, const char* name, const void* output,
                                  uint32_t size, const void* expected, uint32_t expected_size);

// Log writers: the main log; the test log (level 0 or less also to the shared log sink).
void awb_api_test_main_log(awb_api_test_context* ctx, const char* format, ...) __attribute__((format(printf, 2, 3)));
void awb_api_test_log(awb_api_test_context* ctx, int32_t level, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The Exif words of the debug block that no comparison looks at (they carry times and counters).
bool awb_api_test_exif_skipped(uint32_t word);
void awb_api_test_mark_exif_skipped();

#endif  // AWB_API_TEST_H
