// The front end's calls into the assist sub-modules: the registry's loops over the six entries
// and the small functions that pack core state into the records each sub-module expects. The
// estimation core and the per-frame main call these, never the sub-modules' operations directly.
#ifndef AWB_SUBMODULE_CALLS_H
#define AWB_SUBMODULE_CALLS_H

#include <cstdint>

#include "core/awb_core_data.h"
#include "toolbox/awb_toolbox.h"

// Registry: face, sun/sky, AI map, panel damping, PWB, colour sensor, in this order. Each loop
// takes the sensor's context (a null one does nothing and returns as a missing context would) and
// runs the entries' operation in that order (a missing one is logged and skipped), then gives
// the statistic adaptor the matching call; results are not collected, every loop returns 0.

// Fills the registry and constructs every sub-module from its configuration record.
int32_t awb_submodule_constr(awb_core_data* core);
int32_t awb_submodule_init(awb_core_data* core);
int32_t awb_submodule_uninit(awb_core_data* core);
// Every sub-module reloads its parameters from the working tuning; the adaptor gets its
// statistic configuration.
int32_t awb_submodule_set_param(awb_core_data* core);
// Notifies every sub-module, then the statistic adaptor. Events of the estimation steps:
// 1 before step 0, 2 before step 1, 3 before step 2, 4 at the start of step 3, 5 after the
// illuminant calibration, 6 before the preference colour. Any number is passed on.
int32_t awb_submodule_notify(awb_core_data* core, int32_t event);
// Refreshes the information the sub-modules read without a call; AWB_E_NO_CONTEXT without a core.
int32_t awb_submodule_update_shared_info(awb_core_data* core);
// Gives the sun/sky and AI-map assists the PB grid after it changed.
int32_t awb_submodule_set_pb_config(awb_core_data* core);

// Face.

int32_t awb_face_set_fd_info(awb_core_data* core, const face_fd_info& fd);
// The host's face-detection information: to the face modules, then logged.
int32_t set_fd_area(awb_core_data* core, const face_fd_info& fd);
int32_t awb_face_set_input(awb_core_data* core);
// Writes {face preference, avoid face area, face assist}; AWB_E_NO_CONTEXT for a null output.
int32_t awb_face_set_enable(awb_core_data* core, int32_t enables[3]);
int32_t face_awb_apply_prefer_color(awb_core_data* core);
// The face as a source of the extra-colour entry weights: false unless the face assist's result of
// the frame has its detected flag; else its neutral point, its confidence P2 P3 P4 / 10,000 mapped
// over the entry's knots to 0..100, and the face size ratio (largest face size / 40).
bool awb_face_entry_source(const awb_core_data* core, const int32_t knots[2], awb_xy_point* p, int32_t* q,
                           int32_t* size_ratio);
// Face-assist probabilities of one light (its XY point, the calibration point, its probability
// P): writes Pface and P3 where the pointers are not null; 0.
int32_t awb_face_assist_calc_p3(awb_core_data* core, int32_t light, awb_xy_point light_xy,
                                const awb_xy_point* calibration_xy, int32_t default_p, int32_t* pface_out,
                                int32_t* p3_out);
int32_t awb_face_get_state(face_ast_data* face);
// 0, or AWB_E_BAD_ARGUMENT when face preference cannot run.
int32_t predict_face_pref_process(awb_core_data* core);
int32_t awb_face_set_aifa_enable(awb_core_data* core, int32_t enable);
int32_t awb_face_set_aifa_info(awb_core_data* core, const awb_aifa_info& record);

// Panel damping.

int32_t awb_pdamp_set_input(awb_core_data* core);
// The damping step: result 0 replaces the gain estimate and the frame's smoothing speed,
// result 1 sets the smoothing speed to the tuning's default.
int32_t awb_pdamp_process(awb_core_data* core);

// Sun/sky.

int32_t awb_sa_set_input(awb_core_data* core);
// 0, or AWB_E_NO_FUNCTION (the scene probabilities cleared) when the assist fails.
int32_t awb_sa_get_scene_prob(awb_core_data* core);

// AI map.

// The host's map of the frame with the frame's smooth-enable flag.
int32_t awb_moonast_set_input(awb_core_data* core);
int32_t awb_moonast_set_enable(awb_core_data* core, int32_t flag);
int32_t awb_moonast_get_config(awb_core_data* core, moonast_nvram_config& out);
// The invalid blocks of the frame's statistic; nothing while the statistic does not hold the grid.
int32_t awb_moonast_count_invalid_blocks(awb_core_data* core);
int32_t awb_moonast_reset_frame_sum(awb_core_data* core);
// The block pass's AI-map step over a rows x cols grid (blocks in row order), once a frame: each
// block as the map sees it into out and its weight reduction (at least 0) into extra, the scene
// type of its block from the sun/sky assist. Outside the block-weight mode every block passes
// through with no reduction. AWB_E_BAD_ARGUMENT for a grid beyond the PB store.
int32_t awb_moonast_grid_weights(awb_core_data* core, const moonast_block* in, int32_t rows, int32_t cols,
                                 moonast_block* out, int32_t* extra);
// Block-weight mode: the scene windows' pull on the first and third gains; predicted-gain mode:
// the map's gain into the first, copied into the other three.
int32_t awb_moonast_predict_gain(awb_core_data* core, awb_gain_triple* gain_a, awb_gain_triple* out_a,
                                 awb_gain_triple* gain_b, awb_gain_triple* out_b);
// The eight per-light AI-map probabilities (block-weight mode only).
int32_t awb_moonast_calc_light_prob(awb_core_data* core, int32_t prob[AWB_LIGHT_COUNT]);

// PWB.

int32_t awb_pwb_set_input(awb_core_data* core);

#endif  // AWB_SUBMODULE_CALLS_H
