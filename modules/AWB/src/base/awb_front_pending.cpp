// Interim front-end services until the statistic buffer manager and the NVRAM scrambler are
// built: no statistic buffer is ever filled, and NVRAM word arrays are read as stored.
#include <cstring>

#include "base/awb_front_services.h"

int32_t bufmgr_get_latest_buf(int32_t, awb_stat_buf_desc*) { return -1; }

int32_t bufmgr_release_buf(int32_t, const awb_stat_buf_desc*) { return 0; }

int32_t awb_nvram_descramble(uint32_t* key, const uint32_t* src, int32_t count, uint32_t* dst) {
    if (key == nullptr || src == nullptr || dst == nullptr) return -1;
    if (count > 0 && src != dst) std::memmove(dst, src, static_cast<size_t>(count) * sizeof(uint32_t));
    return 0;
}
