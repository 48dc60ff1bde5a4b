// A statistic adaptor as the front end drives it: platform id and host loggers set, initialised,
// a block grid given; and reading the HLS planes back.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "awb_test_log.h"
#include "hw_adapt/awb_hls_buffer.h"
#include "hw_adapt/awb_hw_adapt.h"
#include "log_capture.h"

namespace awb_hw_test {

using awb_test::HostLog;
using cam3a_test::LoggerCapture;

struct Grid {
    int32_t x;
    int32_t y;
    int32_t n;
    int32_t block_w;
    int32_t block_h;
    int32_t k;  // coverage shift
};

// Words not assigned here stay zero from the initialiser. The block count is taken from n as
// given, not computed from x * y, so a caller can pass a count that disagrees with the grid.
inline awb_stat_layout make_layout(const Grid& g) {
    awb_stat_layout layout = {};
    layout.word[kLayoutBlockCount] = g.n;
    layout.word[kLayoutBlocksX] = g.x;
    layout.word[kLayoutBlocksY] = g.y;
    layout.word[kLayoutBlockW] = g.block_w;
    layout.word[kLayoutBlockH] = g.block_h;
    layout.word[kLayoutCoverageShift] = g.k;
    return layout;
}

struct Adaptor {
    std::unique_ptr<awb_hw_adapt_ctx> ctx = std::make_unique<awb_hw_adapt_ctx>();

    // EXPECT is used because gtest's fatal ASSERT macros cannot be used in a constructor; a failed
    // step marks the test failed but the later steps still run.
    explicit Adaptor(int32_t platform, int32_t sensor = 0) {
        std::memset(ctx.get(), 0, sizeof(*ctx));
        const awb_hw_adapt_print print = {platform, sensor, HostLog::log, LoggerCapture::log};
        EXPECT_EQ(hw_adapt_set_print_func(ctx.get(), print), 0);
        EXPECT_EQ(hw_adapt_init(ctx.get()), 0);
    }
    ~Adaptor() { hw_adapt_free_local_buf(ctx.get()); }

    void layout(const awb_stat_layout& l) {
        EXPECT_EQ(hw_adapt_set_layout(ctx.get(), l), 0);
    }
    void grid(const Grid& g) { layout(make_layout(g)); }

    // The AAO into the given HLS buffer.
    int32_t parse(const void* aao, int32_t size, int32_t pitch, std::vector<uint8_t>* hls, int32_t multi = 0,
                  int32_t ratio = 100, int32_t mode = 0) {
        awb_aao_request req = {1, multi, aao, pitch, size, ratio, mode};
        // Both size entries carry the length of the whole vector, not of one image, even when
        // multi selects 2.
        awb_hls_desc desc = {multi ? 2 : 1, hls->data(), {static_cast<int32_t>(hls->size()),
                                                          static_cast<int32_t>(hls->size())}};
        // The status is returned unchecked, so tests can also expect an error code.
        return hw_adapt_aao_to_hls(ctx.get(), req, desc);
    }

    awb_parse_result result() const {
        awb_parse_result r;
        EXPECT_EQ(hw_adapt_get_result(ctx.get(), r), 0);
        return r;
    }
};

// A plane entry of the LE (image 0) or SE (image 1) image.
inline uint32_t plane(const std::vector<uint8_t>& hls, int32_t image, int32_t p, int32_t i) {
    // Widths are in bytes: for image 1, a 2-byte plane and i = 3, this is kHlsImageSize + the
    // plane offset + 6. Nothing is bounds-checked, so the vector must reach that far.
    const size_t at = static_cast<size_t>(image) * kHlsImageSize + kHlsPlaneOffset[p] + kHlsPlaneWidth[p] * i;
    uint32_t v = 0;
    // Narrow entries fill only the first bytes of the zeroed v, which gives the right value on a
    // little-endian host.
    std::memcpy(&v, &hls[at], kHlsPlaneWidth[p]);
    return v;
}

// Inverse of plane(). Bits above the plane width are dropped on a little-endian host: 0x12345 in a
// 2-byte plane reads back as 0x2345.
inline void set_plane(std::vector<uint8_t>* hls, int32_t image, int32_t p, int32_t i, uint32_t v) {
    const size_t at = static_cast<size_t>(image) * kHlsImageSize + kHlsPlaneOffset[p] + kHlsPlaneWidth[p] * i;
    std::memcpy(&(*hls)[at], &v, kHlsPlaneWidth[p]);
}

}  // namespace awb_hw_test
