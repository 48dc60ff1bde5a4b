/*
 * Stands in for the face, sun/sky, AI-map, colour-sensor, panel-damping and PWB assists and for
 * the statistic adaptor, so that a test can watch how the core drives them. Most stubs append
 * their own name to the list behind calls() and return 0; those that receive a record of interest
 * also copy it, or its address, into the one object behind seen(). A few work the other way and
 * hand back an answer the test has put into seen() beforehand. Both stores live as long as the
 * process, so a test has to clear what an earlier loop or test left before it compares.
 */
#include "awb_assist_double.h"

#include <cstring>

namespace assist_double {

// The list is built on first use and returned by reference, so a clear() in a test empties the
// same list the stubs append to.
std::vector<std::string>& calls() {
    static std::vector<std::string> names;
    return names;
}

// Static storage starts zeroed, so the scripted results read 0 until a test sets them. Later
// values stay until overwritten; assigning a fresh Seen{} through this reference resets the lot.
Seen& seen() {
    static Seen s;
    return s;
}

}  // namespace assist_double

using assist_double::calls;
using assist_double::seen;

// This has to be a macro: __func__ then expands inside the stub and yields that stub's name,
// whereas a helper function would record its own name each time.
#define RECORD() calls().push_back(__func__)

// The configuration is copied by value, so the test can read it after the caller's record has gone
// out of scope.
int32_t face_constr(face_ast_data*, const face_ast_config& config) {
    RECORD();
    seen().face_config = config;
    return 0;
}
int32_t face_init(face_ast_data*) { RECORD(); return 0; }
int32_t face_uninit(face_ast_data*) { RECORD(); return 0; }
int32_t face_set_param(face_ast_data*, const awb_face_param&) { RECORD(); return 0; }
int32_t face_set_input(face_ast_data*, const face_input&) { RECORD(); return 0; }
int32_t face_set_enable(face_ast_data*, const face_enables& enables) {
    RECORD();
    // The three flags are flattened in the order preference, avoid area, assist. With the last two
    // forced off in automatic mode, for example, the test reads back {1, 0, 0}.
    seen().face_enables[0] = enables.pref;
    seen().face_enables[1] = enables.avoid_area;
    seen().face_enables[2] = enables.assist;
    return 0;
}
int32_t face_notify(face_ast_data*, int32_t) { RECORD(); return 0; }
// The bytes of a record handed in.
std::vector<uint8_t> bytes_of(const void* in, int32_t size) {
    const auto* p = static_cast<const uint8_t*>(in);
    // A null pointer or a size of zero or less gives an empty vector, so an empty result means
    // nothing was captured. Otherwise the object's full representation is copied, padding
    // included.
    return in != nullptr && size > 0 ? std::vector<uint8_t>(p, p + size) : std::vector<uint8_t>();
}

int32_t face_set_fd_info(face_ast_data*, const face_fd_info&) { RECORD(); return 0; }
int32_t face_get_stat_result(face_ast_data*, const face_stat_request&) { RECORD(); return 0; }
int32_t face_set_stat_geometry(face_ast_data*, const face_stat_geometry& geometry) {
    RECORD();
    seen().face_geometry = geometry;
    return 0;
}
int32_t face_set_windows(face_ast_data*) { RECORD(); return 0; }
int32_t face_set_stat_windows(face_ast_data*) { RECORD(); return 0; }
int32_t face_get_window_list(const face_ast_data*, face_window_list&) { RECORD(); return 0; }
int32_t face_write_debug(face_ast_data*, const awb_dbg_blocks&) { RECORD(); return 0; }
int32_t face_assist_predict(face_ast_data*, const int32_t (&)[2]) { RECORD(); return 0; }
int32_t face_calc_p3(face_ast_data*, const face_p3_input&, int32_t (&)[2]) { RECORD(); return 0; }
int32_t face_get_assist_result(face_ast_data*, face_assist_result&) { RECORD(); return 0; }
int32_t face_get_pref_enable(const face_ast_data*, int32_t& enable) {
    RECORD();
    // Reports the readiness the test scripted; with 0 the core's face-preference prediction stops
    // with a bad argument, with 1 it goes on to face_pref_predict.
    enable = seen().face_pref_ready;
    return 0;
}
int32_t face_pref_predict(face_ast_data*, const face_pref_input&, int32_t (&)[3]) {
    RECORD();
    // The gain array is left unwritten, so only the scripted result steers the caller. A 7 here
    // shows up as "(7)" in the caller's error line while the target gain keeps its value.
    return seen().face_pref_predict_result;
}
int32_t face_set_aifa_info(face_ast_data*, const face_aifa_info&) { RECORD(); return 0; }
int32_t face_get_aifa_state(const face_ast_data*, int32_t&) { RECORD(); return 0; }
int32_t face_set_aifa_enable(face_ast_data*, int32_t) { RECORD(); return 0; }
// Names the first light area {1, 2, 3, 4} and the face colour (5, 6), nothing else.
int32_t face_get_debug_points(const face_ast_data*, face_dbg_points& points) {
    RECORD();
    points.area[0] = {1, 2, 3, 4};
    points.face_xy = {5, 6};
    return 0;
}
int32_t face_free_aifa(face_ast_data*) { RECORD(); return 0; }

int32_t sa_constr(sunast_data*, const sunast_config& config) {
    RECORD();
    seen().sa_config = config;
    return 0;
}
int32_t sa_init(sunast_data*) { RECORD(); return 0; }
int32_t sa_uninit(sunast_data*) { RECORD(); return 0; }
int32_t sa_set_param(sunast_data*, const awb_aisanvram_Param& nvram) {
    RECORD();
    // Only the address is kept, to prove that the caller passes its own working tuning and not a
    // copy. It must not be read once the core that owns the tuning is gone.
    seen().sa_nvram = &nvram;
    // sizeof on a reference gives the size of the record type, not of a pointer; the test expects
    // 8008.
    seen().sa_size = sizeof nvram;
    return 0;
}
int32_t sa_set_input(sunast_data*) { RECORD(); return 0; }
int32_t sa_notify(sunast_data*, int32_t) { RECORD(); return 0; }
int32_t sa_set_stat_geometry(sunast_data*, const sunast_stat_config& geometry) {
    RECORD();
    // Kept as raw bytes in a vector, which owns its copy independently of the caller's geometry
    // record.
    seen().sa_geometry = bytes_of(&geometry, static_cast<int32_t>(sizeof geometry));
    return 0;
}
int32_t sa_set_pb_config(sunast_data*, const sunast_pb_config& pb) {
    RECORD();
    seen().sa_pb = pb;
    return 0;
}
int32_t sa_get_scene_prob(sunast_data*, int32_t (&)[2]) {
    RECORD();
    // The two probabilities are not touched, even for a failing result. If they read 0 after a
    // scripted 5, it was the caller that cleared them.
    return seen().sa_scene_prob_result;
}
int32_t sa_set_map(sunast_data*, const sunast_map_record*) { RECORD(); return 0; }
int32_t sa_set_log(sunast_data*, int32_t, int32_t, int32_t) { RECORD(); return 0; }
int32_t sa_write_debug(const sunast_data*, const awb_dbg_blocks&) { RECORD(); return 0; }
int32_t sa_set_enable(sunast_data*, int32_t) { RECORD(); return 0; }
// Reads the real context instead of a scripted value: null gives 0, and a nonzero enabled field is
// normalised to 1. The query adds no name to calls(), so expected call lists must leave it out.
int32_t sa_is_enabled(const sunast_data* ctx) { return ctx != nullptr && ctx->enabled != 0 ? 1 : 0; }
int32_t sa_get_block_scene_type(const sunast_data*, int32_t, int32_t, int32_t) { return SUNAST_SCENE_NONE; }
void sa_get_grid_scene_types(const sunast_data*, int32_t rows, int32_t cols, int32_t, int32_t* types) {
    RECORD();
    // Fills rows * cols entries without gaps, so the caller's buffer must hold that many. For a 2
    // by 3 grid, entry 0 is "no scene" and entries 1 to 5 are 7, which lets the test follow both
    // kinds into the AI map.
    for (int32_t k = 0; k < rows * cols; ++k) types[k] = k == 0 ? SUNAST_SCENE_NONE : 7;
}

int32_t moonast_constr(moonast_data*, const moonast_config* config) {
    RECORD();
    // The pointer is dereferenced unconditionally, so the caller must pass a valid configuration.
    seen().ma_config = *config;
    return 0;
}
int32_t moonast_init(moonast_data*) { RECORD(); return 0; }
int32_t moonast_set_nvram(moonast_data*, const moonast_tuning&, const awb_aimanvram_Param&) { RECORD(); return 0; }
int32_t moonast_set_enable(moonast_data*, int32_t) { RECORD(); return 0; }
int32_t moonast_set_input(moonast_data*, const moonast_info*, int32_t) { RECORD(); return 0; }
int32_t moonast_get_config(const moonast_data*, moonast_nvram_config&) { RECORD(); return 0; }
int32_t moonast_count_invalid_blocks(moonast_data*, const moonast_stat_block*, int32_t, int32_t, int32_t) {
    RECORD();
    return 0;
}
int32_t moonast_reset_frame_sum(moonast_data*) { RECORD(); return 0; }
int32_t moonast_get_block_weight(moonast_data*, int32_t, int32_t, const moonast_block* in, int32_t,
                                 moonast_block* out, int32_t* extra) {
    RECORD();
    *out = *in;
    // Overwriting one field after the full copy marks the block as having come through the assist,
    // while the other fields still show the input.
    out->r = 4321;
    *extra = 9;
    return 0;
}
int32_t moonast_get_grid_weights(moonast_data*, const moonast_block* in, const int32_t* scene_types, int32_t rows,
                                 int32_t cols, moonast_block* out, int32_t* extra) {
    RECORD();
    // The received types are copied before the outputs are written; assign also drops those of an
    // earlier call, so the list holds just the latest grid.
    seen().ma_grid_scene_types.assign(scene_types, scene_types + rows * cols);
    for (int32_t k = 0; k < rows * cols; ++k) {
        out[k] = in[k];
        out[k].r = 4321;
        // The negative first entry exercises the caller's lower bound. Block 0 gives -3, which the
        // caller must turn into 0, and block 1 gives 9 + 1 = 10, which must arrive unchanged.
        extra[k] = k == 0 ? -3 : 9 + k;
    }
    return 0;
}
// Hands out a zeroed configuration and leaves no entry in calls().
int32_t moonast_get_weight_config(const moonast_data*, moonast_weight_config* out) {
    *out = {};
    return 0;
}
int32_t moonast_calc_light_prob(moonast_data*, int32_t*) { RECORD(); return 0; }
int32_t moonast_predict_gain(moonast_data*, awb_gain_triple*) { RECORD(); return 0; }
int32_t moonast_get_feature_gain(moonast_data*, awb_gain_triple*) { RECORD(); return 0; }
int32_t moonast_set_pb_config(moonast_data*, const moonast_pb_config* config) {
    RECORD();
    seen().ma_pb = *config;
    return 0;
}
int32_t moonast_is_enabled(const moonast_data*) { return 0; }
int32_t ma_cal_dbginfo(moonast_data*, const awb_dbg_blocks&, const int32_t*) { RECORD(); return 0; }

int32_t cs_constr(cs_ast_data*, const cs_ast_config& config) {
    RECORD();
    seen().cs_config = config;
    return 0;
}
int32_t cs_init(cs_ast_data*) { RECORD(); return 0; }
// Both cs_set_param overloads record the same name, so cs_with_revision is what tells them apart:
// 1 for the NVRAM block, 0 for the database record below.
int32_t cs_set_param(cs_ast_data*, const awb_cs_nvram_block& block, const cs_light_geometry* geometry) {
    RECORD();
    seen().cs_block = &block;
    seen().cs_size = sizeof block;
    seen().cs_with_revision = 1;
    // The geometry is copied while the block is kept by address, since the test checks the
    // geometry's values but the block's identity.
    seen().cs_geometry = *geometry;
    return 0;
}
int32_t cs_set_param(cs_ast_data*, const awb_colorsensor_Param& record, const cs_light_geometry* geometry) {
    RECORD();
    seen().cs_block = &record;
    seen().cs_size = sizeof record;
    seen().cs_with_revision = 0;
    seen().cs_geometry = *geometry;
    return 0;
}
int32_t cs_set_enable(cs_ast_data*) { RECORD(); return 0; }
int32_t cs_notify(cs_ast_data*, int32_t) { RECORD(); return 0; }
int32_t cs_set_info(cs_ast_data*, const awb_cs_info_t&) { RECORD(); return 0; }
int32_t cs_get_prediction(cs_ast_data*, cs_neutral_result&) { RECORD(); return 0; }
int32_t cs_write_debug(const cs_ast_data*, const awb_dbg_blocks&) { RECORD(); return 0; }

int32_t pdamp_constr(awb_pdamp_ctx*, const awb_pdamp_config& config) {
    RECORD();
    seen().pdamp_config = config;
    return 0;
}
int32_t pdamp_init(awb_pdamp_ctx*) { RECORD(); return 0; }
int32_t pdamp_uninit(awb_pdamp_ctx*) { RECORD(); return 0; }
int32_t pdamp_set_param(awb_pdamp_ctx*, const awb_pdamp_param* param, int32_t size) {
    RECORD();
    seen().pdamp_param = *param;
    // Stores the size the caller claims, not sizeof *param, so the test can check the argument
    // itself against 136.
    seen().pdamp_param_size = size;
    return 0;
}
int32_t pdamp_set_input(awb_pdamp_ctx*, const awb_pdamp_input*, int32_t) { RECORD(); return 0; }
int32_t pdamp_notify(awb_pdamp_ctx*, int32_t) { RECORD(); return 0; }
int32_t pdamp_get_enable(const awb_pdamp_ctx*, int32_t&) { RECORD(); return 0; }
int32_t pdamp_step(awb_pdamp_ctx*, const awb_pdamp_step_in&, awb_pdamp_step_out&) { RECORD(); return 0; }

int32_t pwb_constr(awb_pwb_ctx*, const awb_pwb_config& config) {
    RECORD();
    seen().pwb_config = config;
    return 0;
}
int32_t pwb_init(awb_pwb_ctx*) { RECORD(); return 0; }
int32_t pwb_uninit(awb_pwb_ctx*) { RECORD(); return 0; }
int32_t pwb_set_param(awb_pwb_ctx*, const int32_t (&param)[2]) {
    RECORD();
    // The parameter is a reference to an array of two, so the compiler rejects other lengths and
    // the 8 bytes copied here are always there to read.
    std::memcpy(seen().pwb_param, param, sizeof(seen().pwb_param));
    return 0;
}
int32_t pwb_set_input(awb_pwb_ctx*) { RECORD(); return 0; }
int32_t pwb_notify(awb_pwb_ctx*, int32_t) { RECORD(); return 0; }
int32_t pwb_set_stat_ref(awb_pwb_ctx*, const awb_pwb_stat_ref& ref) {
    RECORD();
    seen().pwb_stat_ref = bytes_of(&ref, static_cast<int32_t>(sizeof ref));
    return 0;
}
int32_t pwb_manual_gain(awb_pwb_ctx*) { RECORD(); return 0; }

int32_t hw_adapt_init(awb_hw_adapt_ctx*) { RECORD(); return 0; }
int32_t hw_adapt_set_print_func(awb_hw_adapt_ctx*, const awb_hw_adapt_print& print) {
    RECORD();
    seen().print = print;
    return 0;
}
int32_t hw_adapt_set_stat_config(awb_hw_adapt_ctx*, const awb_stat_config& config) {
    RECORD();
    // A full copy lets the test compare the 68 bytes one by one, which pins the field order as
    // well as the values.
    seen().stat_config = config;
    seen().stat_config_size = sizeof config;
    return 0;
}
int32_t hw_adapt_notify(awb_hw_adapt_ctx*, int32_t event) {
    RECORD();
    // Events accumulate over calls. A test that expects a single event has to clear this list as
    // well as calls().
    seen().events.push_back(event);
    return 0;
}
// The adaptor's controls: each is recorded by name.
#define ADAPT() (RECORD(), seen().adapt_calls.push_back(__func__))
int32_t hw_adapt_set_layout(awb_hw_adapt_ctx*, const awb_stat_layout& layout) {
    // From here on the name goes into two lists: calls() for the order across modules and
    // adapt_calls for the adaptor alone. Clearing one leaves the other as it was.
    ADAPT();
    seen().layout = layout;
    seen().layout_size = sizeof layout;
    return 0;
}
int32_t hw_adapt_aao_to_hls_deferred(awb_hw_adapt_ctx*, const awb_aao_deferred_request& request,
                                     awb_hls_deferred_desc& desc) {
    ADAPT();
    seen().aao_request = request.aao;
    seen().aao_store = request.store;
    seen().aao_store_capacity = request.capacity;
    // The descriptor is only read, to note where the caller wants the result; no statistics are
    // converted and the target buffer stays as it was.
    seen().hls_target = desc.hls;
    return 0;
}
int32_t hw_adapt_hls_buffer(awb_hw_adapt_ctx*, const awb_aao_request& request) {
    ADAPT();
    // Shares its slot with the deferred parse above, so aao_request shows whichever of the two ran
    // last; the other fields of a deferred parse are left standing.
    seen().aao_request = request;
    return 0;
}
int32_t hw_adapt_pending_to_hls(awb_hw_adapt_ctx*, const awb_hls_pending&) { ADAPT(); return 0; }
int32_t hw_adapt_pending_to_algo(awb_hw_adapt_ctx*, const awb_pending_request&, const awb_algo_stat_desc&) {
    ADAPT();
    return 0;
}
int32_t hw_adapt_set_cell_sums(awb_hw_adapt_ctx*, const awb_cell_request&) { ADAPT(); return 0; }
int32_t hw_adapt_hls_to_algo(awb_hw_adapt_ctx*, const awb_hls_request&, const awb_algo_stat_desc&) {
    ADAPT();
    return 0;
}
int32_t hw_adapt_host_to_algo(awb_hw_adapt_ctx*, const awb_aao_request&, const awb_hls_request&,
                              const awb_algo_stat_desc&) {
    ADAPT();
    return 0;
}
int32_t hw_adapt_get_result_kind(const awb_hw_adapt_ctx*, int32_t&) { ADAPT(); return 0; }
int32_t hw_adapt_hdr_wb_output(awb_hw_adapt_ctx*, awb_hdr_wb_compact&, awb_hdr_wb_record&) { ADAPT(); return 0; }
int32_t hw_adapt_remap_hdr_wb_output(awb_hw_adapt_ctx*, const awb_hdr_wb_remap_input&, awb_hdr_wb_record&) {
    ADAPT();
    return 0;
}
int32_t hw_adapt_set_hls_image_unread(awb_hw_adapt_ctx*, int32_t) { ADAPT(); return 0; }
int32_t hw_adapt_free_local_buf(awb_hw_adapt_ctx*) { ADAPT(); return 0; }
