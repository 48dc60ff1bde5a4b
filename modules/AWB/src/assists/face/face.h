// What the core and the front end call in the face sub-module (face statistics, face assist, face
// preference). Its context lives inside the core context. A ctrl operation takes (context, type,
// input, input size, output, output size); 0 is success.
#ifndef AWB_FACE_H
#define AWB_FACE_H

#include <cstdint>

#include "assists/face/awb_face_types.h"

// Stores the configuration; 4 without a context.
int32_t face_constr(face_ast_data* ctx, const face_ast_config& config);
// Takes the configuration's sensor index, resets the face buffer queue and frees the AIFA buffer.
int32_t face_init(face_ast_data* ctx);
// Frees the AIFA buffer of an initialised record.
int32_t face_uninit(face_ast_data* ctx);
// The 5,520-byte face parameter record.
int32_t face_set_param(face_ast_data* ctx, const void* param, int32_t size);
// The 36-byte per-frame face input.
int32_t face_set_input(face_ast_data* ctx, const void* input, int32_t size);
// The three enables {face preference, avoid face area, face assist} (12 bytes).
int32_t face_set_enable(face_ast_data* ctx, const int32_t* enables, int32_t size);
int32_t face_notify(face_ast_data* ctx, int32_t event);
// 3 without a context; non-zero for a null pointer or a size mismatch of the type.
int32_t face_ctrl(face_ast_data* ctx, int32_t type, const void* in, int32_t in_size, void* out, int32_t out_size);

// face_ctrl types.
constexpr int32_t FACE_CTRL_SET_FD_INFO = 1;         // in: at most 3,292 bytes
constexpr int32_t FACE_CTRL_STAT_RESULT = 2;         // in: the statistic request, at most 16 bytes
constexpr int32_t FACE_CTRL_SET_STAT_GEOMETRY = 3;   // in: four int32
constexpr int32_t FACE_CTRL_FRAME_STEP = 4;          // the core's side-information step: face windows
constexpr int32_t FACE_CTRL_STAT_WINDOWS = 5;        // the statistic windows of the faces
constexpr int32_t FACE_CTRL_WINDOW_LIST = 6;         // out: exactly 1,796 bytes
constexpr int32_t FACE_CTRL_DEBUG_BLOCKS = 7;        // in: none; out: the 32-byte debug-block descriptor
constexpr int32_t FACE_CTRL_QUERY_8 = 8;             // out: one word
constexpr int32_t FACE_CTRL_ASSIST_INPUT = 9;        // in: 8 bytes
constexpr int32_t FACE_CTRL_ASSIST_P3 = 10;          // in: 24 bytes; out: {Pface, P3}
constexpr int32_t FACE_CTRL_PREDICTION = 11;         // out: 60 bytes
constexpr int32_t FACE_CTRL_PREF_READY = 12;         // out: one word, 1 when face preference can run
constexpr int32_t FACE_CTRL_PREF_PREDICT = 13;       // in: 60 bytes; out: a 12-byte gain
constexpr int32_t FACE_CTRL_SET_AIFA_INFO = 14;      // in: at most 4,528 bytes
constexpr int32_t FACE_CTRL_AIFA_STATE = 15;         // out: one word
constexpr int32_t FACE_CTRL_SET_AIFA_ENABLE = 16;    // in: one int32
constexpr int32_t FACE_CTRL_DEBUG_INFO = 17;         // out: at most 608 bytes
constexpr int32_t FACE_CTRL_FREE_AIFA = 18;

#endif  // AWB_FACE_H
