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

// The fields of the uncalculated path: platform, revision, request, frame key, customer flag, the
// exposure ratio and the two ISP gains, and the words at 180 and 280. No other field is written.
void get_ae_pipe_v7_0(ae_pipe_info* info, const ae_algo_data* instance);

// The fields of the calculated path: platform, revision, request, frame key, customer flag, the
// face state (also into the instance), the face tuning and face results, and the words at 176 and
// 180. No other field is written.
void get_ae_cust_pipe_v7_0(ae_pipe_info* info, ae_algo_data* instance);
