// Interim AI-map assist until it is built: never enabled; blocks and gains pass through unchanged
// and every light's probability is 100.
#include <cstring>

#include "submodules/awb_assist_services.h"

// Keeps only the configuration: construction copies it into the context and no other function here
// reads or changes that context, so the calls can come in any order. Each one returns 0, even
// construction with a null argument, which just skips the copy. Results reach the caller in two
// places, the configuration query and the light probabilities.
int32_t moonast_constr(moonast_data* ctx, const moonast_config* config) {
    if (ctx != nullptr && config != nullptr) ctx->config = *config;
    return 0;
}

int32_t moonast_init(moonast_data*) { return 0; }

int32_t moonast_set_nvram(moonast_data*, const moonast_tuning*, const void*) { return 0; }

int32_t moonast_set_enable(moonast_data*, int32_t) { return 0; }

int32_t moonast_set_input(moonast_data*, const moonast_info*, int32_t) { return 0; }

int32_t moonast_get_config(const moonast_data*, void* out) {
    // No size is passed in, so a non-null buffer must hold at least 112 bytes.
    if (out != nullptr) std::memset(out, 0, 112);
    return 0;
}

int32_t moonast_count_invalid_blocks(moonast_data*, const void*, int32_t, int32_t, int32_t) { return 0; }

int32_t moonast_reset_frame_sum(moonast_data*) { return 0; }

int32_t moonast_get_block_weight(moonast_data*, int32_t, int32_t, moonast_block*, int32_t, void*, int32_t*) {
    return 0;
}

int32_t moonast_calc_light_prob(moonast_data*, int32_t prob[AWB_LIGHT_COUNT]) {
    // prob must be non-null with room for AWB_LIGHT_COUNT entries.
    for (int i = 0; i < AWB_LIGHT_COUNT; ++i) prob[i] = 100;
    return 0;
}

int32_t moonast_predict_gain(moonast_data*, awb_gain_triple*) { return 0; }

int32_t moonast_get_feature_gain(moonast_data*, awb_gain_triple*) { return 0; }

int32_t moonast_set_pb_config(moonast_data*, const moonast_pb_config*) { return 0; }

int32_t moonast_is_enabled(const moonast_data*) { return 0; }

int32_t ma_cal_dbginfo(moonast_data*, void*, const void*) { return 0; }
