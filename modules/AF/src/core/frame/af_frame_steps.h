// The steps a frame of auto focus runs around the state machine: its inputs prepared (tuning
// words, interval, AE, zoom, focus area, mode forcing, frame time, the scene input) and its
// outputs finished (sync, CAF EV-difference words, lens control). Each is a function of its own
// so that the frame's flow calls them in its order; every step does nothing for a device without
// a Main buffer.
#pragma once

#include <stdint.h>
#include "af_device.h"

#include "af_frame_items.h"   // af_HandleInput, af_Rect
#include "af_hw_items.h"
#include "af_scene.h"       // af_Scene_RefIn
#include "af_tuning_view.h"   // af_common_View, af_coefs_View
#include "af_v1_items.h"

// Applies the common and coefs tuning blocks (null: that block is absent) to the device; the
// common block takes its word 176 back as 12 when it is 0.
void afc_applyCommonParam(const af_Device& dev, af_common_View* common, const af_coefs_View* coefs);
// Keeps the focus area {x, y, w, h} and its type when x, y, w or h changed.
void SetFocusAreas(const af_Device& dev, const af_Rect* area, int32_t type);
// Fills the scene module's input record; `in` null at initialisation (words count as 0).
// 0, or 1 when the scene buffer is missing.
int32_t AF_FillScdInput(const af_Device& dev, const af_HandleInput* in);
// Serves the histogram-history request the scene module's last reference operation raised:
// the statistics module's two 256-bin histogram histories cleared or taken from the current
// histogram. Called as each scene reset or anti-hunting renewal returns.
void AF_ServeSceneHistRequest(const af_Device& dev);
// The reference renewals a state run (or a synchronised result) asks of the scene module, in one
// call: the histogram-history request they raise is served and the record they answer kept.
void AF_RenewSceneRefs(const af_Device& dev, const af_Scene_RefIn& renew);
// One-shot bookkeeping after a capture request; the state machine's dispatcher runs it after the
// scene-change step.
void AFOneShot(const af_Device& dev);

// ---- Inputs.

// The frame interval from the AFIntervalN and AFInterval10 slots, or the large-aperture rule.
void AF_UpdateFrameInterval(const af_Device& dev);
// The AE inputs of the frame and the soft-AE-stable rule.
void AF_UpdateAeInputs(const af_Device& dev, const af_HandleInput* in);
// A new zoom crop: the zoom ratio and the zoom-ROI check flag (`iso` the frame's clamped ISO).
void AF_CheckZoomChange(const af_Device& dev, const af_HandleInput* in, int32_t iso);
// The frame's zoom words: zoom active, optical zoom, digital ratio x100 and the zoom travel.
void AF_UpdateZoomWords(const af_Device& dev);
// With the optical zoom's motor limits on: the focus travel of one frame, DAC (else 0), and the
// zoom travel word (else 0). The zoom factor x 100 at the zoom position (100 without a table).
int32_t AF_GetLensTravelPerFrame(const af_Device& dev);
int32_t AF_GetZoomTravel(const af_Device& dev);
int32_t AF_GetZoomFactor100(const af_Device& dev);
// The debug slots that force a mode or a scan, with the full-scan step of the frame.
void AF_ApplyModeForcing(const af_Device& dev, int32_t full_scan_step);
// One frame of the full scan (AF modes 7 and 8).
void AF_RunFullScanStep(const af_Device& dev);
// Frame time in ms from the frame's timestamp; the mean of the 16 newest frames.
int32_t CalFrameTime(const af_Device& dev, int32_t seconds, int32_t microseconds);
// The scene module's reference requests served and the histogram results copied.
void AF_SceneStatStep(const af_Device& dev);
// 1 when the scene is a flat sky (or a night sky) in front of a lens at or beyond the flat-FV
// table position, or the scene ROI marks a flat sky; else 0.
int32_t flatSky(const af_Device& dev);

// The debug laser input ("vendor.debug.af.laser_input" 1): a laser reading made up from the
// phase-detection list's reference window, moving with the frame number.
void AF_DebugLaserInput(af_HandleInput* in, const af_WinStatBuf* list);
// The same on the first-generation frame input, which carries its own window list.
void AF_DebugLaserInputV1(af_V1FrameInput* in);

// The AI segmentation's frame input (the AI map item and its size), then its per-frame step.
void afc_setAisegInput(const af_Device& dev, const af_HandleInput* in, const af_AisegInfo* info, const void* map,
                       int32_t map_size);
// A synchronised result of the other camera, and the words the master and the slave exchange.
// True when a new result became the frame's focus position (the lens goes there).
bool AF_SyncInput(const af_Device& dev, const af_HandleInput* in);
// The face FV of the frame from the four face statistics sets; 7 without the face module.
int32_t AF_SelectFaceFv(const af_Device& dev);
// The depth map's input from the tracking words of the frame (window statistics 1 and the
// set-up's depth-map record, each null when not given), then its two steps.
void HandleObjectTrackingInput(const af_Device& dev, const af_HandleInput* in, const af_WinStatBuf* list,
                               const af_AfoFrameRecord* md_values);
// The depth map's slot fields from the set-up's 676-byte record (none without one): its Fg, Bg,
// map records and slot valid words, the slot count and the slots' PD window indexes.
struct af_md_Input;
void AF_FillMdSlots(af_md_Input* r, const af_AfoFrameRecord* md_values);
// The depth-map window: the window of the ROI's PD result in the depth map's output while the
// depth-map flag is set, else the window the set-up stored for the depth map.
struct af_Main_Data;
af_Rect AF_DepthMapWindow(const af_Main_Data& main);
// The AI-segmentation query the hybrid module calls back: `device` is the caller's
// device, `roi` the window {x, y, w, h, class}; with `map`, `out1` or `out2` the class map of the
// window into them (byte map, width, height), with `result` the 22 per-class entries. 3 without a
// window or the module, else the queries' statuses combined.
int32_t AF_RoiCallback(int32_t device, const int32_t* roi, void* map, void* out1, void* out2, void* result);
// One frame of the local full scan (AF mode 11 while the MF state is active).
void AF_RunLocalFullScanStep(const af_Device& dev);
// The frame's scene summary for the debug information (with the AFInfScnDataEn slot set).
void collect_isd_data(const af_Device& dev);

// ---- Outputs.

// The multi-camera sync step: the slave's hold, the first-launch wait, the master's face status.
void GetSync(const af_Device& dev);
// The CAF EV-difference words of af_HandleOutput for the AE.
void AF_UpdateCafEvOutputs(const af_Device& dev);
// The lens control: the debug slots' targets in their precedence, the bracket shift, and the
// manual zoom and focus words.
void af_lens_control(const af_Device& dev);
// The zoom and focus update flags from a mode word (nothing while optical zoom is off).
void AF_SetZoomUpdateFlag(const af_Device& dev, int32_t word);
void AF_SetFocusUpdateFlag(const af_Device& dev, int32_t word);

// The detailed frame log ("vendor.debug.af_alg.log.level" above 0): two lines of the frame's words.
void handleAF_log(const af_Device& dev, const af_HandleInput* in);

// ---- History queries.

// The frame before `frame`: frame - 1, or 9998 for a frame number below 2.
int32_t AF_PrevFrameNumber(int32_t frame);
// 1 when one of the 29 newest history entries records `state` entered in frame `frame`.
int32_t AF_IsStateEnteredInFrame(const af_Device& dev, int32_t state, int32_t frame);

// The statistics module's record of the frame (af_MainFlow::stats_record), taken once the host's
// inputs are in: the hybrid exchange, the hybrid move and the fine search read it through the frame.
void AF_TakeStatsRecord(const af_Device& dev);

// The per-frame exchange with the hybrid module (hybrid AF on): its frame input filled from the
// frame, the hybrid frame run, its source mode, latest target, PD window and curve range taken
// back. 100.
int32_t AF_HybridExchange(const af_Device& dev, const af_HandleInput* in, const af_WinStatBuf* list_a,
                          const af_WinStatBuf* list_b);
