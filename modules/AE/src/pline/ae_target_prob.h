// The target-probability record of the metering targets: 30 consecutive int32 values (x1024) in
// this order: AET; ABL 1 to 5; MT; HS 1 to 4; NS 1 to 8; Face 1 to 4; Touch 1 to 4; FLT 1 to 3.
#pragma once

#include <stdint.h>

#define AE_TARGET_PROB_COUNT 30

struct ae_target_prob_info {
    int32_t prob[AE_TARGET_PROB_COUNT];
};
