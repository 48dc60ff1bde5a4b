// What the front end calls in the six assist sub-modules (face, sun/sky, AI map, colour sensor,
// panel damping, preference white balance). Each keeps its context inside the core context. A
// ctrl operation takes (context, type, input, input size, output, output size); 0 is success.
#ifndef AWB_ASSIST_SERVICES_H
#define AWB_ASSIST_SERVICES_H

#include <cstdint>

#include "assists/aimap/awb_aimap_types.h"
#include "assists/colorsensor/awb_colorsensor_types.h"
#include "assists/face/awb_face_types.h"
#include "assists/paneldamping/awb_paneldamping_types.h"
#include "assists/pwb/awb_pwb_types.h"
#include "assists/sunsky/awb_sunsky_types.h"
#include "toolbox/awb_toolbox.h"

// Face assist.

// Stores the configuration; 4 for a null argument or a size above 72.
int32_t face_constr(face_ast_data* ctx, const face_ast_config* config, int32_t size);
// Resets the face buffer queue and frees the AIFA buffer.
int32_t face_init(int32_t sensor, face_ast_data* ctx);
int32_t face_uninit(int32_t sensor, face_ast_data* ctx);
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

// Sun/sky assist (SA).

// Stores the configuration; 5 for a null argument or a size above 80.
int32_t sa_constr(sunast_data* ctx, const sunast_config* config, int32_t size);
int32_t sa_init(int32_t sensor, sunast_data* ctx);
int32_t sa_uninit(int32_t sensor, sunast_data* ctx);
// The 8,008-byte SA NVRAM block, which the sub-module descrambles itself.
int32_t sa_set_param(sunast_data* ctx, const void* nvram, int32_t size, int32_t flag);
// Does nothing.
int32_t sa_set_input(sunast_data* ctx);
int32_t sa_notify(sunast_data* ctx, int32_t event);
// 4 without a context.
int32_t sa_ctrl(sunast_data* ctx, int32_t type, const void* in, int32_t in_size, void* out, int32_t out_size);
// Forces SA on or off from a flag byte and updates the SA map.
int32_t sa_set_enable(sunast_data* ctx, const void* flag, int32_t size);
// 1 when SA is enabled and not disabled.
int32_t sa_is_enabled(const sunast_data* ctx);
// The SA scene type of one block for one light; SUNAST_SCENE_NONE when none.
int32_t sa_get_block_scene_type(const sunast_data* ctx, int32_t light, int32_t block, int32_t unused);
// The stored scene type of every cell of a rows x cols grid whose blocks are numbered
// row * pitch + column, into types (row order); SUNAST_SCENE_NONE where a block has none.
void sa_get_grid_scene_types(const sunast_data* ctx, int32_t rows, int32_t cols, int32_t pitch, int32_t* types);

// sa_ctrl types.
constexpr int32_t SA_CTRL_SET_SCENE_INFO = 1;       // in: 64 bytes
constexpr int32_t SA_CTRL_SET_STAT_GEOMETRY = 2;    // in: at most 40 bytes
constexpr int32_t SA_CTRL_DEBUG_BLOCKS = 4;         // out: the 32-byte debug-block descriptor
constexpr int32_t SA_CTRL_SET_PB_CONFIG = 5;        // in: sunast_pb_config (16 bytes)
constexpr int32_t SA_CTRL_SCENE_PROB = 7;           // out: the two scene probabilities (8 bytes)
constexpr int32_t SA_CTRL_SET_LOG = 8;              // in: at most 12 bytes

// AI-map assist (MA).

int32_t moonast_constr(moonast_data* ctx, const moonast_config* config);
// Reads the AI-map debug properties and resets the working state.
int32_t moonast_init(moonast_data* ctx);
// The MA tuning and NVRAM block, which the sub-module decodes itself.
int32_t moonast_set_nvram(moonast_data* ctx, const moonast_tuning* tuning, const void* nvram);
int32_t moonast_set_enable(moonast_data* ctx, int32_t enable);
// The frame's map; mode 1 allows temporal smoothing.
int32_t moonast_set_input(moonast_data* ctx, const moonast_info* info, int32_t mode);
// The 112-byte AI-map configuration.
int32_t moonast_get_config(const moonast_data* ctx, void* out);
int32_t moonast_count_invalid_blocks(moonast_data* ctx, const void* stat, int32_t width, int32_t height,
                                     int32_t row_stride);
int32_t moonast_reset_frame_sum(moonast_data* ctx);
// The map's colour for one block of the PB grid in proportion to its confidence, and the block's
// weight reduction (extra; 0 for none).
int32_t moonast_get_block_weight(moonast_data* ctx, int32_t column, int32_t row, const moonast_block* in,
                                 int32_t scene_type, moonast_block* out, int32_t* extra);
// The block-weight pass over a rows x cols grid, in row order: moonast_get_block_weight of each
// block (in, the scene type of its block) into out and extra. One call a frame.
int32_t moonast_get_grid_weights(moonast_data* ctx, const moonast_block* in, const int32_t* scene_types, int32_t rows,
                                 int32_t cols, moonast_block* out, int32_t* extra);
// The per-light probabilities; 100 each while inactive.
int32_t moonast_calc_light_prob(moonast_data* ctx, int32_t prob[AWB_LIGHT_COUNT]);
// The map's target gain, into gain (kept while inactive).
int32_t moonast_predict_gain(moonast_data* ctx, awb_gain_triple* gain);
// The scene windows' pull toward the map's gain, applied to gain in place.
int32_t moonast_get_feature_gain(moonast_data* ctx, awb_gain_triple* gain);
int32_t moonast_get_weight_config(const moonast_data* ctx, moonast_weight_config* out);
int32_t moonast_set_pb_config(moonast_data* ctx, const moonast_pb_config* config);
// 1 when the AI-map assist is active this frame.
int32_t moonast_is_enabled(const moonast_data* ctx);
// Writes the AI-map section of the first debug block; factors: eight per-light percentages.
int32_t ma_cal_dbginfo(moonast_data* ctx, void* dbg_block, const int32_t* light_factors);

// Colour sensor (CS).

// Stores the configuration; 5 for a null argument or a size above 72.
int32_t cs_constr(cs_ast_data* ctx, const cs_ast_config* config, int32_t size);
int32_t cs_init(int32_t sensor, cs_ast_data* ctx);
// The colour-sensor tuning (22,344 bytes from NVRAM with a revision word, or the 24,316-byte
// database record) and the light geometry.
int32_t cs_set_param(cs_ast_data* ctx, const void* block, int32_t size, const cs_light_geometry* geometry,
                     int32_t with_revision);
// Forces CS on or off.
int32_t cs_set_enable(cs_ast_data* ctx, const void* flag, int32_t size);
// Reads the CS debug properties.
int32_t cs_notify(cs_ast_data* ctx, int32_t event);
int32_t cs_ctrl(cs_ast_data* ctx, int32_t type, const void* in, int32_t in_size, void* out, int32_t out_size);

// cs_ctrl types.
constexpr int32_t CS_CTRL_SET_INFO = 1;      // in: the 60-byte colour-sensor record
constexpr int32_t CS_CTRL_PREDICTION = 3;    // out: 28 bytes
constexpr int32_t CS_CTRL_DEBUG_BLOCKS = 4;  // out: the 32-byte debug-block descriptor

// Panel damping.

// Stores the configuration; 5 for a null argument or a size other than the record's.
int32_t pdamp_constr(awb_pdamp_ctx* ctx, const awb_pdamp_config* config, int32_t size);
// Clears the luminance window and the probabilities; 4 without a context.
int32_t pdamp_init(int32_t sensor, awb_pdamp_ctx* ctx);
int32_t pdamp_uninit(int32_t sensor, awb_pdamp_ctx* ctx);
// Up to 136 bytes of parameters, clamped into their ranges; 5 for a null record or a larger size.
int32_t pdamp_set_param(awb_pdamp_ctx* ctx, const awb_pdamp_param* param, int32_t size);
// Up to 16 bytes of per-frame input; 5 for a null record or a larger size.
int32_t pdamp_set_input(awb_pdamp_ctx* ctx, const awb_pdamp_input* input, int32_t size);
// Sets the enable word (up to 4 bytes); 5 for a null record or a larger size.
int32_t pdamp_set_enable(awb_pdamp_ctx* ctx, const int32_t* enable, int32_t size);
int32_t pdamp_notify(awb_pdamp_ctx* ctx, int32_t event);
// 4 without a context, 5 for an unknown type. PDAMP_CTRL_GET_ENABLE: 6 unless out holds 4 bytes.
// PDAMP_CTRL_STEP: 0 with a damped gain and speed, PDAMP_NOT_APPLIED while disabled (the default
// speed), 6 for a null record or a size other than 60 in, 28 out.
int32_t pdamp_ctrl(awb_pdamp_ctx* ctx, int32_t type, const void* in, int32_t in_size, void* out, int32_t out_size);
constexpr int32_t PDAMP_CTRL_GET_ENABLE = 1;  // out: one int32
constexpr int32_t PDAMP_CTRL_STEP = 2;        // in: awb_pdamp_step_in; out: awb_pdamp_step_out

// Preference white balance (PWB).

// Stores the two callbacks; 4 for a null argument, a size above 376 or one short of the callbacks.
int32_t pwb_constr(awb_pwb_ctx* ctx, const awb_pwb_config* config, int32_t size);
// Clears all but the callbacks; the temperature gain becomes the unit gain. 1 without a context.
int32_t pwb_init(int32_t sensor, awb_pwb_ctx* ctx);
int32_t pwb_uninit(int32_t sensor, awb_pwb_ctx* ctx);
// Up to two parameter words (8 bytes).
int32_t pwb_set_param(awb_pwb_ctx* ctx, const int32_t* param, int32_t size);
// Does nothing.
int32_t pwb_set_input(awb_pwb_ctx* ctx, const void* input, int32_t size);
int32_t pwb_notify(awb_pwb_ctx* ctx, int32_t event);
// No caller: 4.
int32_t pwb_stub();
// 1 without a context. PWB_CTRL_SET_STAT_REF: 3 for a null record or one above 40 bytes (a
// shorter one reads as zero-padded). PWB_CTRL_MANUAL_GAIN: the target gain of the manual mode from
// the context's statistics, indexes, threshold and default gain. Other types do nothing.
int32_t pwb_ctrl(awb_pwb_ctx* ctx, int32_t type, const void* in, int32_t in_size, void* out, int32_t out_size);
constexpr int32_t PWB_CTRL_SET_STAT_REF = 1;  // in: awb_pwb_stat_ref
constexpr int32_t PWB_CTRL_MANUAL_GAIN = 2;   // no records

#endif  // AWB_ASSIST_SERVICES_H
