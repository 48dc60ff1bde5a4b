/* libcorvin: the argument of af_Process and af_Init, and the command numbers. Plain C11 / C++17.
 * How the calls use these records: docs/api.md. */
#ifndef AF_PROCESS_ITEMS_H
#define AF_PROCESS_ITEMS_H

#include <stddef.h>
#include <stdint.h>

#include "camera3a_abi.h"

CAM3A_EXTERN_C_BEGIN

/* One item of a command: the library reads items by position; the id is only a label.
 *
 * Each command defines the size of each of its items (af_command_table.h). An item whose size
 * equals that size is used in place; any other size is copied into a library-owned buffer of the
 * defined size (min(size, defined size) bytes; a size of 0 or below copies nothing), and what the
 * command writes there goes back into the host's item, min(size, defined size) bytes. An item
 * with a null address, or beyond `number`, is missing and its command's action is skipped.
 *
 * Address items (AF_ITEM_ADDRESS in the table) are used at the host's address, never copied, and
 * follow one rule: a size of 0 means the host stated no size, and the library reads or writes the
 * length the table gives (0 there: the length that follows from a configuration the library
 * holds, such as the AFO buffer of the statistics set-up); a size below that length, or below 0,
 * makes the item missing, which the log says. Buffers whose length only the host knows (an AFO
 * statistics buffer, the OTP values of AF_SET_OTP_INFO, the debug buffers, the AI map) go down
 * with the host's size, and their reader refuses one too short for it. */
typedef struct af_ProcessItem {
    uint32_t id;
    uint32_t reserved_4;
    void* addr;      /* the item's data; null: the item is missing */
    int32_t size;    /* bytes at addr as the host allocated them */
    int32_t reserved_20;
} af_ProcessItem;

/* The param of af_Process (and of af_Init): `number` consecutive items at `items`. */
typedef struct af_ProcessParam {
    int32_t number;
    int32_t reserved_4;
    af_ProcessItem* items;
} af_ProcessParam;

#ifndef CORVIN_32BIT_COMPILE_CHECK
CAM3A_ABI_ASSERT(sizeof(af_ProcessItem) == 24);
CAM3A_ABI_ASSERT(offsetof(af_ProcessItem, addr) == 8);
CAM3A_ABI_ASSERT(offsetof(af_ProcessItem, size) == 16);
CAM3A_ABI_ASSERT(sizeof(af_ProcessParam) == 16);
CAM3A_ABI_ASSERT(offsetof(af_ProcessParam, items) == 8);
#endif

/* The command numbers of af_Process. The raw commands (0, 23, 25..30, 44) take the param
 * buffer itself as their one item. */
typedef enum af_CommandEnum {
    AF_PROCESS_BATCH = 0,
    AF_INIT = 1,
    AF_TRIGGER = 2,
    AF_CANCEL = 3,
    AF_LOCK = 4,
    AF_UNLOCK = 5,
    AF_SET_MODE = 6,
    AF_INIT_HW_CONFIG = 7,
    AF_HANDLE = 8,
    AF_SETUP_AFO = 9,
    AF_DO_BANK_AFO = 10,
    AF_GET_PD_BLOCKS = 11,
    AF_GET_DGB_INFO = 12,
    AF_SET_MF_POS = 13,
    AF_TARGET_ASSIST_MOVE = 14,
    AF_SET_SYNC_MANUAL_MODE = 15,
    AF_GET_SYNC_OUTPUT = 16,
    AF_GET_SYNC_IO = 17,
    AF_SET_SYNC_DATA = 18,
    AF_SET_SYNC_INFO = 19,
    AF_SET_FOCUS_POS = 20,
    AF_SET_OTP_INFO = 22,
    AF_SET_EXTERNAL_FUNCTION_SET = 23,
    AF_DO_FULL_AFO = 24,
    AF_GET_STATUS = 27,
    AF_SET_HYBRID_DATA1 = 28,
    AF_SET_HYBRID_DATA2 = 29,
    AF_SET_PARAM_MAP_KEY_ORG = 30,
    AF_GET_TUNING_PARAM = 31,
    AF_GET_HW_CONFIG = 32,
    AF_CUSTOMER_INIT_HW_CONFIG = 33,
    AF_CUSTOMER_PARSE_HW_STATS = 34,
    AF_CUSTOMER_TARANS_HW_CONFIG = 35,
    AF_SET_NVRAM_DATA = 36,
    AF_CUSTOMER_HANDLE = 37,
    AF_SYNC_AF = 38,
    AF_INIT_HW_CONFIG_V2 = 39,
    AF_INIT_V2 = 40,
    AF_SETUP_AFO_V2 = 41,
    AF_HANDLE_V2 = 42,
    AF_GET_PD_BLOCKS_V2 = 43,
    AF_GET_AF_INFO = 44,
    AF_SET_AFO_BUFFER_SIZE = 45,
    AF_ALLOC_WIN_STAT_BUFFER = 46
} af_CommandEnum;

/* The item of AF_GET_TUNING_PARAM (24 bytes, at the item's address): the host names the block
 * by `type`, the library answers with the block's address inside the library and its length in
 * 32-bit words, or null and 0 for a type it does not serve or a block not loaded. The address
 * stays valid until the next tuning load or af_Finalize. */
typedef struct af_TuningQuery {
    uint32_t type;   /* af_TuningParamEnum */
    uint32_t reserved_4;
    void* data;      /* out */
    int32_t size;    /* out: 32-bit words */
    int32_t reserved_20;
} af_TuningQuery;

#ifndef CORVIN_32BIT_COMPILE_CHECK
CAM3A_ABI_ASSERT(sizeof(af_TuningQuery) == 24);
CAM3A_ABI_ASSERT(offsetof(af_TuningQuery, data) == 8);
CAM3A_ABI_ASSERT(offsetof(af_TuningQuery, size) == 16);
#endif

/* The tuning blocks AF_GET_TUNING_PARAM serves. */
typedef enum af_TuningParamEnum {
    AF_TUNING_COMMON = 1,
    AF_TUNING_DUAL = 2,
    AF_TUNING_EASYTUNING = 3,
    AF_TUNING_FACE = 4,
    AF_TUNING_HB = 5,
    AF_TUNING_LD = 7,
    AF_TUNING_PD = 8,
    AF_TUNING_PL = 9,
    AF_TUNING_TEMPERR = 15,
    AF_TUNING_ZE = 16,
    AF_TUNING_CALITABLE = 17
} af_TuningParamEnum;

/* AF_GET_STATUS's raw record (12 bytes). */
typedef struct af_Status {
    int32_t log_active;      /* 1: a log function is installed */
    int32_t db_search_set;   /* 1: a database set is loaded and its search block's first word is set */
    int32_t hybrid_records;  /* 1: both hybrid records (commands 28, 29) begin with a non-zero word */
} af_Status;

CAM3A_ABI_ASSERT(sizeof(af_Status) == 12);
/* AF_GET_AF_INFO's answer (40 bytes, little-endian): the last contrast-search step and the
 * current frame. Positions are lens DAC codes kept as int16 (they wrap above 32,767). */
typedef struct af_AfInfoSummary {
    int16_t dac_valid_min;     /* the last search step's request and result */
    int16_t dac_valid_max;
    int16_t dac_search_min;
    int16_t dac_search_max;
    int16_t dac_fail;
    int16_t step_limit;
    int16_t dac_curr;          /* the search step's, then each frame's current position */
    int16_t dac_eq;
    float fv;
    uint32_t input_flag;
    uint8_t point_count;       /* low byte */
    int8_t frame_word_25;      /* each frame: a state word of the AF core */
    int8_t af_mode;            /* each frame: af_AlgoModeEnum */
    int8_t frame_word_27;      /* each frame: from the host's frame input */
    int32_t win_stat;          /* each frame: the window statistic of type 0 */
    int16_t frame_word_32;     /* each frame: from the host's frame input */
    int16_t output_words[2];   /* each frame: from the frame's output record */
    uint8_t reserved_38[2];
} af_AfInfoSummary;

CAM3A_ABI_ASSERT(sizeof(af_AfInfoSummary) == 40);
CAM3A_ABI_ASSERT(offsetof(af_AfInfoSummary, fv) == 16);
CAM3A_ABI_ASSERT(offsetof(af_AfInfoSummary, point_count) == 24);
CAM3A_ABI_ASSERT(offsetof(af_AfInfoSummary, win_stat) == 28);
CAM3A_ABI_ASSERT(offsetof(af_AfInfoSummary, output_words) == 34);

CAM3A_EXTERN_C_END

#endif /* AF_PROCESS_ITEMS_H */
