// The multi-camera sync as the AF core's tests see it: its frame interface answers what the test
// set and records what the core handed it, with the few calls the state machine makes outside
// the frame records (the mirrored state, the OTP middle, the role and phase, the face wait's end).
#pragma once

#include <stdint.h>

#include <vector>

#include "af_syncaf.h"

namespace af_syncaf_double {

struct SyncAFDouble {
    // The frame: the answer of the sync input step (a new result is taken once), and the records
    // the input step and the frame's end handed over.
    af_SyncAF_FrameOut answer{};
    std::vector<af_SyncAF_FrameIn> frame_ins;
    std::vector<af_SyncAF_FrameEnd> frame_ends;
    // Outside the frame records.
    std::vector<int32_t> states;        // the mirrored AF states
    int32_t manual_otp_mid = 0;
    std::vector<int32_t> otp_mids;
    int32_t sync_mode = 0;
    int32_t sync_phase = 0;             // i4SyncPhase: another camera runs AF
    std::vector<int32_t> fd_wait_ends;  // the lens position of every end of the wait
};
SyncAFDouble& syncaf();

}  // namespace af_syncaf_double
