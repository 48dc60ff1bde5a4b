// One frame's statistics held by an EV-compensation test and handed to a v7 instance as the
// frame's (the AAO blocks and the histogram block).
#pragma once

#include <string.h>

#include <vector>

#include "ae_instance_v7_0.h"
#include "ae_stat_layout.h"

namespace ae_v7_0_test {

// Byte offsets of histogram k of the histogram block and of its count.
constexpr size_t hist_at(uint32_t k) { return 4u * AE_HIST_BINS * k; }
constexpr size_t count_at(uint32_t k) { return AE_HIST_COUNTS + 4u * k; }

// One frame's statistics, held by the test and handed to the instance as the frame's.
struct Stats {
    std::vector<uint8_t> aao = std::vector<uint8_t>(AE_STAT_AAO_SIZE);
    std::vector<uint8_t> aaho = std::vector<uint8_t>(AE_STAT_HIST_SIZE);

    Stats(uint8_t cols, uint8_t rows) {
        aao[0] = cols;
        aao[1] = rows;
    }
    uint32_t word(const std::vector<uint8_t>& block, size_t offset) const {
        uint32_t v;
        memcpy(&v, block.data() + offset, sizeof v);
        return v;
    }
    void put(std::vector<uint8_t>& block, size_t offset, uint32_t v) { memcpy(block.data() + offset, &v, sizeof v); }
    size_t index(uint32_t row, uint32_t col) const { return 4u * (row * aao[0] + col); }
    void set_block(uint32_t row, uint32_t col, uint32_t le, uint32_t se) {
        put(aao, AE_AAO_PLANE_Y + index(row, col), le);
        put(aao, AE_AAO_PLANE_L + index(row, col), se);
    }
    void fill(uint32_t le, uint32_t se) {
        for (uint32_t r = 0; r < aao[1]; ++r)
            for (uint32_t c = 0; c < aao[0]; ++c) set_block(r, c, le, se);
    }
    uint32_t le(uint32_t row, uint32_t col) const { return word(aao, AE_AAO_PLANE_Y + index(row, col)); }
    uint32_t se(uint32_t row, uint32_t col) const { return word(aao, AE_AAO_PLANE_L + index(row, col)); }
    uint32_t bin(uint32_t histogram, uint32_t b) const { return word(aaho, hist_at(histogram) + 4u * b); }
    void attach(ae_algo_data* instance) {
        v7_0_state(instance)->links.aao_stat = aao.data();
        v7_0_state(instance)->links.aaho_stat = aaho.data();
    }
};

}  // namespace ae_v7_0_test
