// The manual focus and full scan as the AF core's tests see them: the scan control the mode
// forcing reads and sets, and the scan runs, which answer what the test set and record what the
// core handed them.
#pragma once

#include <stdint.h>

#include <vector>

#include "af_mf.h"

namespace af_mf_double {

struct MFDouble {
    af_MF_ScanControl scan{};                       // what the scan control reads, and was set to
    std::vector<af_MF_FullScanInput> full_scans;
    std::vector<af_MF_LocalScanInput> local_scans;
    af_MF_ScanResult scan_result{};                 // what a scan run answers, its state aside
    int32_t state_after = 1;                        // the MF state a scan run leaves
    std::vector<int32_t> lens_group;                // the 4 steps and word 36 last given
};
MFDouble& mf();

}  // namespace af_mf_double
