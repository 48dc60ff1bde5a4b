// Records of the statistic buffer manager: three buffers per sensor carry host statistics from
// the statistic control to the estimation core's input step.
#ifndef AWB_STAT_BUF_H
#define AWB_STAT_BUF_H

#include <cstdint>

constexpr int32_t AWB_STAT_BUF_COUNT = 3;
constexpr uint8_t AWB_STAT_BUF_NONE = 255;  // latest or next names no buffer

// Buffer states.
constexpr int32_t AWB_STAT_BUF_UNALLOCATED = 0;
constexpr int32_t AWB_STAT_BUF_FREE = 1;
constexpr int32_t AWB_STAT_BUF_IN_USE = 2;
constexpr int32_t AWB_STAT_BUF_FILLED = 3;

struct awb_stat_buf {
    int8_t id;
    int32_t state;
    void* data;
    int32_t magic;     // magic number of the statistic held
    int32_t capacity;  // bytes allocated
};

struct awb_stat_buf_set {
    awb_stat_buf buf[AWB_STAT_BUF_COUNT];
    uint8_t latest;
    uint8_t next;
};

// What the manager hands out and takes back; callers zero-fill it before use.
struct awb_stat_buf_desc {
    int8_t id;
    void* data;
    int32_t capacity;
    int32_t magic;
};

#endif  // AWB_STAT_BUF_H
