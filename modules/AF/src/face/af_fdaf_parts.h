// The face AF module's inner steps: the judgement helpers, the window geometry and the output
// choice. The module's files share them; tests reach them here.
#pragma once

#include <stdint.h>

#include "af_fdaf.h"

// A missing buffer: logged, and the operation gives this.
inline constexpr int32_t kFdafNoBuffer = 7;
int32_t fdaf_no_buffer();

// FDAF_TriState: 2 -> +1, 1 -> -1, anything else 0.
int32_t FDAF_TriState(int32_t v);

// The median of a ring's entries; 0 for an empty ring.
int32_t FDAF_Median(const af_FDAF_Ring* ring);
void FDAF_RingPush(af_FDAF_Ring* ring, int32_t value);

// Pushes `rect` into `history` with the number of earlier rectangles (newest first) it overlaps
// by at least `overlap_pct`; returns that number.
int32_t FDAF_IsFdStable(af_FDAF_RectHistory* history, const af_FDAF_Rect5* rect, int32_t overlap_pct);

// The lens-position hints and the judgement of the selected face.
void FDAF_CalFacePos(af_FDAF_Data* data);
void FDAF_Judgement(af_FDAF_Data* data);

// A window spec: width percent, horizontal shift, height percent, vertical shift; a shift is a
// per-mille of the reference's size kept as magnitude and sign (+1, 0, -1).
struct af_FDAF_WinSpec {
    int32_t width_pct, h_mag, h_sign;
    int32_t height_pct, v_mag, v_sign;
};
// The shift that centres an axis of `pct` percent on the reference's centre.
void FDAF_CentreAxis(int32_t pct, int32_t* mag, int32_t* sign);

// The window of `spec` on the reference R for a face turned by `direction` (0, -90, 90, -180).
af_FDAF_Rect5 FDAF_BuildWin(const af_FDAF_Rect5& r, const af_FDAF_WinSpec& spec, int32_t direction);
// `rect` clamped into `bound`: never smaller than 32 pixels a side.
af_FDAF_Rect5 FDAF_ClampRect(const af_FDAF_Rect5& rect, const af_FDAF_Rect5& bound);
// Window 0's clamp: 32 pixels from each edge of the tg_w x tg_h frame.
af_FDAF_Rect5 FDAF_MarginClamp(const af_FDAF_Rect5& rect, int32_t tg_w, int32_t tg_h);
// The box of the eye and mouth points the face's turn (rop) leaves visible, clamped into `face`.
af_FDAF_Rect5 FDAF_LandmarkBox(const af_FdInputBlock& f, const af_FDAF_Rect5& face);

// The window index that choice type `type` takes.
int32_t FDAF_WinSelect(const af_FDAF_Data* data, int32_t type);
// The stable pick of a PD slot's history.
af_FDAF_Rect5 FDAF_PickStableRect(const af_FDAF_RectHistory* history);
// Appends one PD block entry at index *count of a list of `capacity` entries (count taken within
// 0..capacity - 1 first); once the list is full each further entry overwrites the last one. Returns
// the index written, or -1 for a capacity below 1 (nothing written).
int32_t FDAF_AppendPdEntry(int32_t capacity, af_PdWindow* entries, int32_t* count, int32_t* words, int32_t* ids,
                           int32_t type, const af_FDAF_Rect5& rect);

// The uncalled hybrid-select clear with its devMode 2 histogram log.
int32_t FDAF_ClearHybridSelect(af_FDAF_Data* data);

// The AI-scene body fitting of PD window `window` with the largest cut and extension in percent.
void FDAF_FitBody(af_FDAF_Data* data, int32_t window, int32_t max_cut, int32_t max_ext);
