// Recording doubles the AF core's tests link in place of the neutral bodies of modules not built
// yet: each records what the core handed it and answers what the test set.
#pragma once

#include <stdint.h>

#include <vector>

namespace af_core_doubles {

// SyncAF: the mirrored AF states, and the manual OTP middle it reports.
struct SyncAFDouble {
    std::vector<int32_t> states;
    int32_t manual_otp_mid = 0;
    std::vector<int32_t> otp_mids;
};
SyncAFDouble& syncaf();

}  // namespace af_core_doubles
