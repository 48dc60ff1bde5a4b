// A recording double of the assist sub-modules and the statistic adaptor: every operation of
// their seam headers records its name, and the records the registry packs are kept for the test.
#pragma once

#include <string>
#include <vector>

#include "assists/aimap/aimap.h"
#include "assists/colorsensor/colorsensor.h"
#include "assists/face/face.h"
#include "assists/paneldamping/paneldamping.h"
#include "assists/pwb/pwb.h"
#include "assists/sunsky/sunsky.h"
#include "hw_adapt/awb_hw_adapt.h"

namespace assist_double {

// The operations called, in order.
std::vector<std::string>& calls();

struct Seen {
    face_ast_config face_config;
    sunast_config sa_config;
    moonast_config ma_config;
    awb_pdamp_config pdamp_config;
    awb_pwb_config pwb_config;
    cs_ast_config cs_config;
    awb_pdamp_param pdamp_param;
    int32_t pdamp_param_size;
    int32_t pwb_param[2];
    const void* cs_block;
    int32_t cs_size;
    int32_t cs_with_revision;
    cs_light_geometry cs_geometry;
    const void* sa_nvram;
    int32_t sa_size;
    awb_stat_config stat_config;
    int32_t stat_config_size;
    awb_hw_adapt_print print;
    sunast_pb_config sa_pb;
    moonast_pb_config ma_pb;
    std::vector<int32_t> events;  // hw_adapt_notify's
    // What the statistic set-up sends: the geometry records of face and sun/sky, PWB's statistic
    // reference, the adaptor's layout, statistic requests and the buffer it writes.
    face_stat_geometry face_geometry;
    std::vector<uint8_t> sa_geometry, pwb_stat_ref;
    awb_stat_layout layout;
    int32_t layout_size;
    std::vector<std::string> adapt_calls;  // the adaptor's controls called, in order
    awb_aao_request aao_request;           // of the last AAO parse, deferred or into the adaptor's buffer
    awb_hls_desc hls_target;               // of the last deferred parse
    void* aao_store;                       // of the last deferred parse: where the AAO bytes may be kept
    int32_t aao_store_capacity;
    // Scripted answers of the core-side calls: face_pref_predict's result and the preference
    // enable face_get_pref_enable reports, sa_get_scene_prob's result; the face enables last set.
    int32_t face_pref_predict_result;
    int32_t face_pref_ready;
    int32_t sa_scene_prob_result;
    int32_t face_enables[3];
    // The block scene types the AI map's grid pass received (the double's sun/sky grid reports
    // none for the first block, type 7 for the others).
    std::vector<int32_t> ma_grid_scene_types;
};
Seen& seen();

}  // namespace assist_double
