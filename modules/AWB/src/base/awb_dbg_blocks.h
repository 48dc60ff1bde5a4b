// The descriptor of the two debug blocks that the assists write their debug data into: pointer
// and size of each (32 bytes on a 64-bit build).
#ifndef AWB_DBG_BLOCKS_H
#define AWB_DBG_BLOCKS_H

#include <cstdint>

struct awb_dbg_blocks {
    void* block1;
    int64_t size1;
    void* block2;
    int64_t size2;
};
static_assert(sizeof(void*) != 8 || sizeof(awb_dbg_blocks) == 32, "the debug-block descriptor is 32 bytes");

#endif  // AWB_DBG_BLOCKS_H
