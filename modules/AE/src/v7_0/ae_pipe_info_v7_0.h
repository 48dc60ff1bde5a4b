// The pipe-information query (AE_EXT_CTRL_GET_PIPE_INFO): fills ae_pipe_info, the record the host
// carries to the auto-exposure pipe library. Without its calculation flag it reports the exposure
// ratio between the result and the statistics; with it, it first takes the frame's face, AI-scene,
// AI-face, brightness and colour records as the VSYNC control does and reports the face results.
// The query may come before the instance's tuning exists: a call with a scenario key then loads it.
#pragma once

#include "ae_ext_items.h"
#include "ae_ext_query_v7_0.h"

struct ae_algo_data;

// The query's items and steps (ae_ext_query_v7_0.h).
extern const ae_ext_query ae_ext_pipe_query;

// What sets a platform's pipe information apart: whether a call answers from the instance alone,
// the inputs only it takes, the step after the face statistics, and the two record builders.
struct ae_pipe_policy {
    bool (*plain)(const ae_algo_data* instance, uint32_t calc);
    int32_t (*has_db)(const ae_algo_data* instance);
    void (*load_db)(ae_algo_data* instance, const int32_t* key);  // a scenario key's tuning
    void (*take_more)(ae_algo_data* instance, const ae_ext_items* items);  // may be null
    void (*after_face)(ae_algo_data* instance);                           // may be null
    void (*fill_plain)(ae_pipe_info* info, ae_algo_data* instance);
    void (*fill_cust)(ae_pipe_info* info, ae_algo_data* instance);
};

// The query's steps with a platform's policy, and its input 0 (the target size).
int ae_run_pipe_info(ae_algo_data* instance, const ae_ext_items* items, const ae_pipe_policy& policy);
void ae_pipe_take_now(ae_algo_data* instance, uint32_t type, const ae_algo_item& item);

// The exposure ratio x1024 of the result to the statistics (exposure x AFE gain, the entry a
// ratio compares), a zero divisor counting as 1, saturated to the word.
int32_t ae_pipe_exp_ratio(const ae_algo_data* instance);

// The head every builder writes: platform word, revision, request, frame key, customer flag 0.
void ae_pipe_fill_head(ae_pipe_info* info, const ae_algo_data* instance, int32_t plat);

// The fields of the uncalculated path: platform, revision, request, frame key, customer flag, the
// exposure ratio and the two ISP gains, and the words at 180 and 280. No other field is written.
void get_ae_pipe_v7_0(ae_pipe_info* info, const ae_algo_data* instance);

// The fields of the calculated path: platform, revision, request, frame key, customer flag, the
// face state (also into the instance), the face tuning and face results, and the words at 176 and
// 180. No other field is written.
void get_ae_cust_pipe_v7_0(ae_pipe_info* info, ae_algo_data* instance);
