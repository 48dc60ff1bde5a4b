// The IF module: the front end's per-device state (the create record, the local buffers that
// items of a size other than the command's are copied into, and the other buffers the command
// switch owns). Deleting the IF buffer frees every buffer it points to.
#pragma once

#include <stdint.h>

#include "af_init_items.h"
#include "af_sync_items.h"

// The buffer's allocated size.
inline constexpr uint32_t kAfIfDataSize = 1424;
// Local item buffers: one per (command, item) that the command table gives a defined size, and
// one for AF_SETUP_AFO_V2's item 3 when the library's own window-statistics buffer serves it.
inline constexpr int kAfLocalItemSlots = 56;
// First-generation adaptor buffers.
inline constexpr int kAfAdaptorBuffers = 9;
// Customer-algorithm buffers.
inline constexpr int kAfCustomerBuffers = 4;

// What the debug laser input reads of list A of the last AF_SETUP_AFO_V2, copied at that call: the
// host's list need not outlive it.
struct af_IF_LaserList {
    int32_t valid;  // 1 once a set-up gave list A
    int32_t count;
    uint16_t target_dac[36];
    uint16_t confidence[36];
};

struct af_IF_Data {
    int32_t device;
    int32_t frame_number;                      // of the last host record that carries one
    af_CreateInfo create_info;                 // item 0 of af_Init; the disable word may be the property's
    void* local_items[kAfLocalItemSlots];      // owned
    void* adaptor[kAfAdaptorBuffers];          // owned
    af_SyncRecord sync;                        // commands 16 to 20 and 38 work on this copy
    void* win_stat_buf;                        // owned (AF_ALLOC_WIN_STAT_BUFFER)
    int32_t win_stat_size;
    int32_t systrace;                          // "vendor.debug.af.systrace"
    int32_t customer_enable;
    int32_t reserved_916;
    void* customer[kAfCustomerBuffers];        // owned
    void* dump;                                // the API dump recorder, closed by af_Finalize
    int32_t dumpif;                            // "vendor.debug.af.dumpif"
    int32_t dumpif_dev;                        // "vendor.debug.af.dumpif_dev"
    int32_t laser_input;                       // "vendor.debug.af.laser_input", when above 0
    int32_t reserved_972;
    af_IF_LaserList laser_list;
};
static_assert(sizeof(af_IF_Data) <= kAfIfDataSize, "af_IF_Data fits its buffer");

int32_t AF_Create_IF(uint32_t device);
int32_t AF_Delete_IF(uint32_t device);
af_IF_Data* AF_GetBuf_IF(uint32_t device);
int32_t AF_GetState_IF(uint32_t device);
