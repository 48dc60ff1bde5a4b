/* libcorvin: what every af_Process command takes: per item the size the command defines and how
 * it is used (af_process_items.h states the binding rule). The library binds, copies back and
 * records items by this table alone; a host or a test may read it to build its lists.
 * Plain C11 / C++17; not included by corvin.h, so that only its readers carry the table.
 * How the calls use these records: docs/api.md. */
#ifndef AF_COMMAND_TABLE_H
#define AF_COMMAND_TABLE_H

#include <stdint.h>

#include "af_process_items.h"
#include "camera3a_abi.h"

CAM3A_EXTERN_C_BEGIN

/* How an item is used; IN and OUT combine with the kinds below. */
#define AF_ITEM_IN 0x01u       /* read */
#define AF_ITEM_OUT 0x02u      /* written; a copied item goes back to the host */
#define AF_ITEM_ADDRESS 0x04u  /* used at the host's address; size: the length read (0: see af_process_items.h) */
#define AF_ITEM_RAW 0x08u      /* the param itself is the one item; size: the most the library reads */
#define AF_ITEM_SIZE 0x10u     /* only the item's size is read, as a value */
#define AF_ITEM_ENTRY 0x20u    /* the library writes the host's list entry itself (address and size) */

typedef struct af_ItemSpec {
    int32_t size;  /* defined size in bytes */
    uint32_t use;  /* AF_ITEM_* */
} af_ItemSpec;

#define AF_MAX_COMMAND_ITEMS 8
/* item_count: the items the command defines; AF_EVERY_ITEM: each item of the list is item 0. */
#define AF_EVERY_ITEM (-1)

typedef struct af_CommandSpec {
    const char* name;  /* null for the numbers without a command */
    int32_t item_count;
    af_ItemSpec items[AF_MAX_COMMAND_ITEMS];
} af_CommandSpec;

#define AF_COMMAND_COUNT 47

#define AF_I_ AF_ITEM_IN
#define AF_O_ AF_ITEM_OUT
#define AF_IO_ (AF_ITEM_IN | AF_ITEM_OUT)
#define AF_A_ AF_ITEM_ADDRESS

/* Indexed by command number. Commands 7 and 33 share their library-owned buffers. */
static const af_CommandSpec af_CommandTable[AF_COMMAND_COUNT] = {
    {"AF_PROCESS_BATCH", 1, {{16, AF_ITEM_RAW | AF_I_}}},
    {"AF_INIT", 2, {{8728, AF_I_}, {36, AF_O_}}},
    {"AF_TRIGGER", 0, {{0, 0}}},
    {"AF_CANCEL", 0, {{0, 0}}},
    {"AF_LOCK", 0, {{0, 0}}},
    {"AF_UNLOCK", 0, {{0, 0}}},
    {"AF_SET_MODE", 1, {{4, AF_I_}}},
    {"AF_INIT_HW_CONFIG", 2, {{1720, AF_I_}, {1692, AF_O_}}},
    {"AF_HANDLE", 2, {{3776, AF_I_}, {1936, AF_O_}}},
    {"AF_SETUP_AFO", 1, {{3776, AF_I_}}},
    {"AF_DO_BANK_AFO", 3, {{0, AF_A_ | AF_I_}, {4, AF_I_}, {4, AF_I_}}},
    {"AF_GET_PD_BLOCKS", 8,
     {{72, AF_A_ | AF_I_}, {4, AF_I_}, {4, AF_I_}, {124, AF_I_}, {864, AF_A_ | AF_I_}, {0, AF_A_ | AF_I_},
      {144, AF_O_}, {144, AF_O_}}},
    {"AF_GET_DGB_INFO", 2, {{0, AF_A_ | AF_O_}, {0, AF_A_ | AF_O_}}},
    {"AF_SET_MF_POS", 1, {{4, AF_I_}}},
    {"AF_TARGET_ASSIST_MOVE", 0, {{0, 0}}},
    {"AF_SET_SYNC_MANUAL_MODE", 1, {{4, AF_I_}}},
    {"AF_GET_SYNC_OUTPUT", 1, {{384, AF_IO_}}},
    {"AF_GET_SYNC_IO", 2, {{384, AF_IO_}, {4, AF_O_}}},
    {"AF_SET_SYNC_DATA", 1, {{384, AF_IO_}}},
    {"AF_SET_SYNC_INFO", 1, {{384, AF_IO_}}},
    {"AF_SET_FOCUS_POS", 2, {{384, AF_IO_}, {4, AF_I_}}},
    {0, 0, {{0, 0}}},
    {"AF_SET_OTP_INFO", 1, {{0, AF_A_ | AF_I_}}},
    {"AF_SET_EXTERNAL_FUNCTION_SET", 1, {{32, AF_ITEM_RAW | AF_I_}}},
    {"AF_DO_FULL_AFO", 1, {{0, AF_A_ | AF_I_}}},
    {0, 1, {{0, AF_ITEM_RAW}}},
    {0, 1, {{0, AF_ITEM_RAW}}},
    {"AF_GET_STATUS", 1, {{12, AF_ITEM_RAW | AF_IO_}}},
    {"AF_SET_HYBRID_DATA1", 1, {{144, AF_ITEM_RAW | AF_I_}}},
    {"AF_SET_HYBRID_DATA2", 1, {{144, AF_ITEM_RAW | AF_I_}}},
    {"AF_SET_PARAM_MAP_KEY_ORG", 1, {{36, AF_ITEM_RAW | AF_I_}}},
    {"AF_GET_TUNING_PARAM", AF_EVERY_ITEM, {{24, AF_A_ | AF_IO_}}},
    {"AF_GET_HW_CONFIG", 1, {{52, AF_IO_}}},
    {"AF_CUSTOMER_INIT_HW_CONFIG", 2, {{1720, AF_I_}, {1692, AF_O_}}},
    {"AF_CUSTOMER_PARSE_HW_STATS", 2, {{48, AF_I_}, {1310728, AF_O_}}},
    {"AF_CUSTOMER_TARANS_HW_CONFIG", 2, {{52, AF_I_}, {1688, AF_O_}}},
    {"AF_SET_NVRAM_DATA", 1, {{6408, AF_I_}}},
    {"AF_CUSTOMER_HANDLE", 2, {{112, AF_I_}, {1936, AF_O_}}},
    {"AF_SYNC_AF", 2, {{384, AF_IO_}, {4, AF_I_}}},
    {"AF_INIT_HW_CONFIG_V2", 3, {{32, AF_I_}, {348, AF_I_}, {348, AF_O_}}},
    {"AF_INIT_V2", 4, {{616, AF_I_}, {348, AF_I_}, {6408, AF_I_}, {20, AF_O_}}},
    {"AF_SETUP_AFO_V2", 6,
     {{440, AF_I_}, {0, AF_A_ | AF_I_}, {1888, AF_I_}, {1888, AF_I_}, {676, AF_I_}, {0, AF_A_ | AF_I_}}},
    {"AF_HANDLE_V2", 6, {{408, AF_I_}, {216, AF_O_}, {348, AF_O_}, {0, AF_A_ | AF_I_}, {200, AF_O_}, {64, AF_I_}}},
    {"AF_GET_PD_BLOCKS_V2", 2, {{204, AF_I_}, {1156, AF_O_}}},
    {"AF_GET_AF_INFO", 1, {{40, AF_ITEM_RAW | AF_O_}}},
    {"AF_SET_AFO_BUFFER_SIZE", 1, {{0, AF_ITEM_SIZE}}},
    {"AF_ALLOC_WIN_STAT_BUFFER", 2, {{0, AF_ITEM_SIZE}, {0, AF_ITEM_ENTRY}}},
};

#undef AF_I_
#undef AF_O_
#undef AF_IO_
#undef AF_A_

CAM3A_EXTERN_C_END

#endif /* AF_COMMAND_TABLE_H */
