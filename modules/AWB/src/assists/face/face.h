// What the core and the front end call in the face sub-module (face statistics, face assist, face
// preference). Its context lives inside the core context; 0 is success.
#ifndef AWB_FACE_H
#define AWB_FACE_H

#include <cstdint>

#include "assists/face/awb_face_types.h"
#include "base/awb_dbg_blocks.h"

// Stores the configuration; 4 without a context.
int32_t face_constr(face_ast_data* ctx, const face_ast_config& config);
// Takes the configuration's sensor index, resets the face buffer queue and frees the AIFA buffer.
int32_t face_init(face_ast_data* ctx);
// Frees the AIFA buffer of an initialised record.
int32_t face_uninit(face_ast_data* ctx);
// The face parameter record; 4 without a context.
int32_t face_set_param(face_ast_data* ctx, const awb_face_param& param);
// The per-frame face input; 4 without a context.
int32_t face_set_input(face_ast_data* ctx, const face_input& input);
// The three enables; 4 without a context.
int32_t face_set_enable(face_ast_data* ctx, const face_enables& enables);
int32_t face_notify(face_ast_data* ctx, int32_t event);

// The controls; each returns 3 without a context.
// The frame's face-detection information; faces beyond the limit are dropped.
int32_t face_set_fd_info(face_ast_data* ctx, const face_fd_info& fd);
// Measures the faces on the frame's statistic and picks the golden one.
int32_t face_get_stat_result(face_ast_data* ctx, const face_stat_request& request);
int32_t face_set_stat_geometry(face_ast_data* ctx, const face_stat_geometry& geometry);
// The faces' windows in statistic blocks, from their detection boxes.
int32_t face_set_windows(face_ast_data* ctx);
// The faces' statistic windows, empty windows removed; 4 for more than 16 faces.
int32_t face_set_stat_windows(face_ast_data* ctx);
// The face count and the 16 statistic windows.
int32_t face_get_window_list(const face_ast_data* ctx, face_window_list& list);
// The face words of the first debug block; nothing while the block is missing or short.
int32_t face_write_debug(face_ast_data* ctx, const awb_dbg_blocks& blocks);
// The face-assist enable.
int32_t face_get_assist_enable(const face_ast_data* ctx, int32_t& enable);
// The face assist's prediction of the frame from its two level words (the sun/sky scene
// probability and the face state); 2 when the face statistic is unusable.
int32_t face_assist_predict(face_ast_data* ctx, const int32_t (&levels)[2]);
// The face probability and P3 of a light into {Pface, P3}, over the caller's preset.
int32_t face_calc_p3(face_ast_data* ctx, const face_p3_input& in, int32_t (&out)[2]);
// The face assist's answer of the frame.
int32_t face_get_assist_result(face_ast_data* ctx, face_assist_result& out);
// The face-preference enable: 1 when face preference can run.
int32_t face_get_pref_enable(const face_ast_data* ctx, int32_t& enable);
// The face preference's gain R, G, B of the frame.
int32_t face_pref_predict(face_ast_data* ctx, const face_pref_input& in, int32_t (&gain)[3]);
// The frame's AI face information; non-zero (logged) when it cannot be used.
int32_t face_set_aifa_info(face_ast_data* ctx, const face_aifa_info& info);
// 1 when AIFA is enabled and valid, else 0.
int32_t face_get_aifa_state(const face_ast_data* ctx, int32_t& state);
// AIFA on or off; off also drops the AIFA information held.
int32_t face_set_aifa_enable(face_ast_data* ctx, int32_t enable);
// The face debug points over the record given: the named fields are written, the others keep
// their values.
int32_t face_get_debug_points(const face_ast_data* ctx, face_dbg_points& points);
// Frees the AIFA buffer.
int32_t face_free_aifa(face_ast_data* ctx);

#endif  // AWB_FACE_H
