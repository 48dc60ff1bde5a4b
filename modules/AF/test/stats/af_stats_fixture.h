// A Stats buffer of its own for each test, its log lines captured, and the geometry the tests
// build their frames on.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "af_log.h"
#include "af_stats.h"
#include "log_capture.h"

namespace af_stats_test {

inline std::unique_ptr<af_Stats_Data> new_stats() {
    std::unique_ptr<af_Stats_Data> s(new af_Stats_Data());
    g_af_log.active = cam3a_test::LoggerCapture::log;
    g_af_log.level = 1;
    return s;
}

// blkNumX x blkNumY blocks of sx x sy pixels, 48-byte blocks in AF mode 1.
inline af_AfoConfig geometry(int32_t nx, int32_t ny, int32_t sx = 8, int32_t sy = 8, int32_t bytes = 48) {
    af_AfoConfig c{};
    c.blk_num_x = nx;
    c.blk_num_y = ny;
    c.afo_stride = nx;
    c.blk_sz_x = sx;
    c.blk_sz_y = sy;
    c.af_mode = 1;
    c.afo_blk_sz_byte = bytes;
    c.config_number = 1;
    return c;
}

inline bool logged(const char* text) { return cam3a_test::LoggerCapture::joined().find(text) != std::string::npos; }

}  // namespace af_stats_test
