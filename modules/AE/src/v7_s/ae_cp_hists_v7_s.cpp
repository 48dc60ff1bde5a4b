#include "ae_cp_hists_v7_s.h"

#include <string.h>

#include "ae_instance_v7_0.h"

namespace {

// Histogram k of the histogram block: r, g, b, mix, y, centre y of the long, then the short exposure.
constexpr uint32_t kLeMix = 3, kLeY = 4, kSeMix = 9, kSeY = 10;

uint32_t copy_hist(const uint8_t* block, uint32_t k, uint32_t* bins) {
    memcpy(bins, block + 4u * AE_HIST_BINS * k, 4u * AE_HIST_BINS);
    uint32_t count;
    memcpy(&count, block + AE_HIST_COUNTS + 4u * k, sizeof count);
    return count;
}

}  // namespace

int32_t load_cp_hists(const ae_algo_data* instance, ae_cp_hists* h) {
    memset(h, 0, sizeof *h);
    const uint8_t* block = v7_0_state(instance)->stat_links.main.hist;
    if (block == nullptr) return 0;
    h->le_y_cnt = copy_hist(block, kLeY, h->le_y);
    h->le_mix_cnt = copy_hist(block, kLeMix, h->le_mix);
    h->se_mix_cnt = copy_hist(block, kSeMix, h->se_mix);
    h->se_y_cnt = copy_hist(block, kSeY, h->se_y);
    return 1;
}
