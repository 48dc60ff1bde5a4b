// What the files of the face sub-module share: log helpers and the steps one file calls in another.
#ifndef AWB_FACE_INTERNAL_H
#define AWB_FACE_INTERNAL_H

#include <cstdint>

#include "assists/face/awb_face_types.h"
#include "base/awb_dbg_blocks.h"

constexpr int32_t FACE_E_NULL = 3;
constexpr int32_t FACE_E_ARGUMENT = 4;
constexpr int32_t FACE_E_SIZE = 5;

// Logs through the record's callbacks; either may be absent.
#define FACE_LOG(ctx, ...) \
    do { if ((ctx)->config.log != nullptr) (ctx)->config.log((ctx)->config.log_enable, __VA_ARGS__); } while (0)
#define FACE_LOG2(ctx, ...) \
    do { if ((ctx)->config.log2 != nullptr) (ctx)->config.log2(__VA_ARGS__); } while (0)

// Face common.
int32_t fcmn_set_fd_info(face_ast_data* ctx, const face_fd_info* fd);
void face_free_aifa_buffer(face_ast_data* ctx);
int32_t fcmn_set_aifa_info(face_ast_data* ctx, const face_aifa_info& info);
void fcmn_get_aifa_bound_box(face_ast_data* ctx, int32_t count);

void fcmn_get_stat_result(face_ast_data* ctx, const face_stat_request& request);
void face_fill_debug_info(face_ast_data* ctx, const awb_dbg_blocks& blocks);
void face_fill_debug_points(const face_ast_data* ctx, face_dbg_points& p);

// Face windows.
void face_setup_windows(face_ast_data* ctx);
int32_t face_setup_stat_windows(face_ast_data* ctx);

// The face statistic of face `face` on the frame's blocks (per_row blocks a row): its colour into
// out, its side results into ctx->stat.
void fstat_get_stat_result(face_ast_data* ctx, const awb_face_block* blocks, int32_t per_row, int32_t face,
                           int32_t out[3]);

// The skin-colour light predictor. The weights are cleared by the caller; the weighting functions
// write the lights they weigh (from the first light of the frame to 7).
void fast_interp_skin_refs(const face_ast_data* ctx, int32_t level, face_point refs[FACE_LIGHTS]);
int32_t fast_calc_distance_weight(face_ast_data* ctx, face_point skin, const face_point* refs, int32_t* weight);
int32_t fast_calc_locus_weight(face_point skin, const face_point* refs, int32_t* weight);
int32_t fast_predict_neutral(face_ast_data* ctx, face_point skin, int32_t level, const face_point* refs,
                             const int32_t* weight, fast_predict_result* out);
int32_t fast_get_light_area(const face_ast_data* ctx, face_point p);
// The prediction of no light: unit gains, light 8.
void fast_no_prediction(fast_predict_result* p);
// The neutral point from the weighted one: the skin's deviation from the prediction's reference
// beyond its tolerance moves it.
void fast_shift_neutral(face_point skin, face_point weighted, fast_predict_result* p);
// The light, gain (with the prediction's gain factors) and neutral RGB at `level` of a predicted
// neutral point.
void fast_finish_prediction(const face_ast_data* ctx, int32_t level, fast_predict_result* p);

// The face assist. The P3 step writes {Pface, P3} over the caller's preset.
int32_t fast_predict_frame(face_ast_data* ctx, const int32_t (&levels)[2]);
void face_assist_calc_p3(face_ast_data* ctx, const face_p3_input& in, int32_t (&out)[2]);
void fast_get_result(face_ast_data* ctx, face_assist_result& out);
void fast_gone(face_ast_data* ctx);
void fast_reset_buf_queue(face_ast_data* ctx);
// One face of the face assist's target list: its colour, its weight and what the targets predict
// for it.
struct fast_list_face {
    int32_t index, race, race_conf, weight;
    int32_t g;
    face_point xy;
    int32_t ref_weight[FACE_TARGETS];
    fast_predict_result pred;
};
// Merges `count` faces of the target list into one prediction: faces far from their consensus
// leave it, the others weigh by how near they stay; 0, or 2 when no face weighs anything.
int32_t fast_combine_target_list(face_ast_data* ctx, const fast_list_face* faces, int32_t count, fast_predict_result* out);
void fast_calc_p3_strength(int32_t p, int32_t distance, int32_t* strength, int32_t* p3, const int32_t rec[8]);

// The face preference: the gain R, G, B of the frame.
void fpref_predict_proc(face_ast_data* ctx, const face_pref_input& in, int32_t (&out)[3]);
void fpref_face_gone_proc(face_ast_data* ctx, const int32_t gain[3], int32_t out[3]);
// R/G and B/G (x1000) of the face colour under a gain and the unit gain.
void fpref_get_face_ratio(const int32_t rgb[3], const int32_t gain[3], int32_t out[2], const int32_t unit[3]);
void fpref_smooth_gain(const int32_t from[3], const int32_t to[3], int32_t out[3], int32_t speed, int32_t step);
// Limits a ratio pair (x1000) to the box 1000 +- r, keeping its direction.
void fpref_restrict_ratio(int32_t pair[2], int32_t r);
// The add- and reduce-saturation ratio pairs of the face ratios x, y into ctx->fps; false without
// a real root (the ratio pair then holds or relaxes the last good one).
bool fpref_get_gain_ratio(face_ast_data* ctx, const fpref_tuning& t, int32_t x, int32_t y);
// A frame without a real root: the last good pair is kept for four frames, then relaxes toward
// (1000, 1000) by an eighth a frame; it becomes the frame's ratio pair.
void fpref_no_solution(face_ast_data* ctx);

#endif  // AWB_FACE_INTERNAL_H
