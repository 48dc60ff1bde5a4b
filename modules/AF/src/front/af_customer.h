// The customer-algorithm buffers of the IF buffer and the test remap that runs a
// first-generation host's commands on the customer commands ("vendor.debug.af.cus_algo").
#pragma once

#include <stdint.h>

#include "af_core.h"
#include "af_if.h"
#include "af_process_items.h"

// The buffers the remap works on, in the IF buffer's first customer pointer; the customer
// statistics (1,310,728 bytes) are the second.
struct af_CusAlgoBuffers {
    af_CusContext context;
    af_CusHandleInput handle_in;
    af_V1FrameOutput handle_out;
    af_CusHwConfig hw_config;
    af_CusHwConfigOut transferred;
    af_CusStatsInput parse_in;
    int64_t parse_afo_size;         // the AFO buffer's size for the remapped parse
    // AF_HANDLE's batch: AF_CUSTOMER_HANDLE, AF_GET_HW_CONFIG, AF_CUSTOMER_TARANS_HW_CONFIG.
    af_ProcessParam batch;
    af_ProcessItem batch_items[3];
    af_ProcessParam handle_param;
    af_ProcessItem handle_items[2];
    af_ProcessParam hw_param;
    af_ProcessItem hw_items[1];
    af_ProcessParam transfer_param;
    af_ProcessItem transfer_items[2];
    // AF_DO_FULL_AFO's list: the parse input and the customer statistics.
    af_ProcessParam parse_param;
    af_ProcessItem parse_items[2];
};

// Makes the buffers the IF buffer lacks and sets its customer flag. 0, or -1 without an IF
// buffer or when a buffer cannot be made.
int32_t AF_Create_CusAlgo(uint32_t device);
// Frees them and clears the flag.
int32_t AF_Delete_CusAlgo(uint32_t device);

// The buffers for the customer commands a host sends itself: made on first need (without the
// customer statistics), null when they cannot be.
af_CusAlgoBuffers* af_cus_buffers(af_IF_Data* iface);
// The buffers when they exist.
const af_CusAlgoBuffers* af_cus_existing(const af_IF_Data* iface);

// The command a call runs as: with the customer flag set, `command` (with the host's `list`)
// mapped by the remap, and `param` and `size` replaced by the library's list when the mapped
// command runs on it. Commands that run nothing become AF_COMMAND_COUNT (47).
uint32_t cus_algo(af_IF_Data* iface, uint32_t command, const af_ProcessParam& list,
                  af_ProcessParam** param, int32_t* size);

// After AF_HANDLE ran as the batch: the customer handle output into the host's item 1.
void cus_algo_copy_back(af_IF_Data* iface, uint32_t command, uint32_t mapped, const af_ProcessParam& host_list);
