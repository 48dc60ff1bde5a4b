// The face AF windows: the AF statistics windows 0..6, the PD face windows 7..10 and the body
// window 12, built from the selected face by its judgement.
#include <stdlib.h>

#include "af_fdaf_parts.h"
#include "af_log.h"
#include "af_numeric.h"

namespace {

// These values index windows and are also the bit numbers that enabled() tests in win_mode, so
// changing one moves both the stored window and its tuning bit.
enum : int32_t {
    kHw = 0, kFd = 1, kFdExt = 2, kLm = 3, kLmExt = 4, kFace = 5, kLmAll = 6, kPdFirst = 7, kPdLast = 10, kBody = 12
};
// A face of this type counts as confident in build_fd and build_fd_ext even when
// is_fd_conf_usable_ratio is 0.
constexpr int32_t kTypeNotOwnDetector = 9;
constexpr int32_t kFdafFlagSide = 1;
constexpr int32_t kFdafFlagNoBody = 4;

// The shift binds before the mask, so a win_mode of 0x81 enables windows 0 and 7.
bool enabled(const af_FDAF_Param& p, int32_t window) { return (p.win_mode >> window & 1) != 0; }
bool has_face(const af_FdInputBlock& f) { return f.valid != 0 && f.count != 0; }

af_FDAF_Rect5 face_rect(const af_FdInputBlock& f) { return {f.rect[0], f.rect[1], f.rect[2], f.rect[3], 0}; }

// Replaces the whole rectangle, its fifth word included; bound_of and the summary log go by the
// valid mark set here.
void set_window(af_FDAF_Data* d, int32_t i, const af_FDAF_Rect5& r) {
    d->windows[i].rect = r;
    d->windows[i].valid = 1;
}

// Windows clamp into window 0; while it is not built, into the image.
const af_FDAF_Rect5& bound_of(const af_FDAF_Data* d) {
    // FDAF_CalWin clears the marks and then builds window 0 first, so the later windows see the
    // bound of the same pass. FDAF_CalWinSummary does not touch window 0 and therefore has to run
    // after FDAF_CalWin.
    return d->windows[kHw].valid ? d->windows[kHw].rect : d->frame.image;
}

// The AI-scene body fitting of PD window `window` (height percent h, shift sign x mag), unless
// the tuning turns it off; then the window is kept inside window 0.
void fit_body(af_FDAF_Data* d, int32_t window, int32_t h, int32_t sign, int32_t mag) {
    if ((d->param.fd_flags & kFdafFlagNoBody) == 0) {
        int32_t max_cut = 0, max_ext = 0;
        FDAF_BodyLimits(h, sign, mag, &max_cut, &max_ext);
        // AIScene gets the address of the stored rectangle, so the caller must have run set_window
        // for this window first.
        AIScene(d, face_rect(d->selected), &d->windows[window].rect, max_cut, max_ext);
    }
    // The clamp comes last and runs with or without the fitting, so the fitted rectangle is
    // bounded too.
    d->windows[window].rect = FDAF_ClampRect(d->windows[window].rect, bound_of(d));
}

// Both shifts follow from the percents through FDAF_CentreAxis. Builders that need another
// vertical shift overwrite v_mag and v_sign afterwards, so the call has to come before those
// writes.
af_FDAF_WinSpec centred(int32_t w_pct, int32_t h_pct) {
    af_FDAF_WinSpec s{};
    s.width_pct = w_pct;
    s.height_pct = h_pct;
    FDAF_CentreAxis(w_pct, &s.h_mag, &s.h_sign);
    FDAF_CentreAxis(h_pct, &s.v_mag, &s.v_sign);
    return s;
}

// +1 or -1: the side a turned face's window moves to, by the turn and the face direction.
int32_t side_sign(int32_t rop, int32_t direction) {
    // A turn of 0 falls in the same branch as a negative one: at direction 0, a rop of -30 or 0
    // gives 1 and a rop of 30 gives -1; at direction -90 the signs swap.
    const bool upright = direction == 0 || direction == 90;
    return rop < 1 ? (upright ? 1 : -1) : (upright ? -1 : 1);
}

// Works in up to two passes: the window is built from the tuning percents, and if it exceeds a
// maximum, the percents are reduced and it is built again from the face.
void build_hw(af_FDAF_Data* d) {
    const af_FDAF_Param& p = d->param;
    const af_FDAF_Frame& f = d->frame;
    const af_FDAF_Rect5 face = face_rect(d->selected);
    const int32_t dir = d->judge.direction;
    af_FDAF_WinSpec s = centred(p.hw_win_width_pct, p.hw_win_height_pct);
    // The specification holds shifts at ten times the tuning value: an up shift of 15 becomes a
    // magnitude of 150 with sign -1, replacing the one from centred().
    s.v_mag = af_SatI32(static_cast<int64_t>(p.hw_win_up_shift) * 10);
    s.v_sign = s.v_mag != 0 ? -1 : 0;
    af_FDAF_Rect5 r = FDAF_MarginClamp(FDAF_BuildWin(face, s, dir), f.tg_w, f.tg_h);
    // The limits are shares of the target size, multiplied in 64 bits: a tg_w of 4000 at 50
    // percent allows 2000.
    const int32_t max_w = af_SatI32(static_cast<int64_t>(f.tg_w) * p.hw_win_max_width_pct / 100);
    const int32_t max_h = af_SatI32(static_cast<int64_t>(f.tg_h) * p.hw_win_max_height_pct / 100);
    // Faces at +-90 lay the window's height percent along the image x axis.
    const bool turned = dir == 90 || dir == -90;
    // Pointers into the specification let the limits below change whichever percent lies along the
    // image axis that was exceeded.
    int32_t* along_x = turned ? &s.height_pct : &s.width_pct;
    int32_t* along_y = turned ? &s.width_pct : &s.height_pct;
    const int32_t old_height = s.height_pct;
    bool changed = false;
    // For whole numbers this is the same as r.w > max_w. The percent is then recomputed from the
    // face: a max_w of 2000 on a face 800 wide gives 250 percent; a face without width keeps its
    // percent.
    if (static_cast<int64_t>(r.w) - 1 >= max_w) {
        *along_x = face.w > 0 ? af_SatI32(static_cast<int64_t>(max_w) * 100 / face.w) : *along_x;
        AF_LOG("width limitation(%d) ", *along_x);
        changed = true;
    }
    if (max_h < r.h) {
        *along_y = face.h > 0 ? af_SatI32(static_cast<int64_t>(max_h) * 100 / face.h) : *along_y;
        AF_LOG("height limitation(%d) ", *along_y);
        changed = true;
    }
    if (changed) {
        // The horizontal shift was derived from the old width percent, so it has to be derived
        // again before the rebuild.
        FDAF_CentreAxis(s.width_pct, &s.h_mag, &s.h_sign);
        // The up shift shrinks with the height: going from 300 to 200 percent turns a v_mag of 150
        // into 100. The test for 0 guards the division.
        if (s.height_pct != old_height && old_height != 0) {
            s.v_mag = af_SatI32(static_cast<int64_t>(s.v_mag) * s.height_pct / old_height);
        }
        r = FDAF_MarginClamp(FDAF_BuildWin(face, s, dir), f.tg_w, f.tg_h);
    }
    set_window(d, kHw, r);
    AF_LOG("(%d/%d/%d/%d/%d/%d) ", s.width_pct, 0, 0, s.height_pct, s.v_mag, -1);
}

void build_fd(af_FDAF_Data* d) {
    const af_FDAF_Param& p = d->param;
    const af_FDAF_Judge& j = d->judge;
    const af_FdInputBlock& s = d->selected;
    const bool confident = j.is_fd_conf_usable_ratio > 0 || s.type == kTypeNotOwnDetector;
    // A face without confidence keeps this specification, whether frontal or turned.
    af_FDAF_WinSpec spec = centred(100, 100);
    int32_t k = 0, sign = 0;
    if (j.is_side_face_ratio == 0) {
        if (confident) {
            if (j.is_extre_high_iso && j.is_tiny_face) {
                spec = centred(p.iso_tiny_width_pct, p.iso_tiny_height_pct);
            } else if (j.is_extre_high_iso) {
                spec = centred(p.iso_width_pct, p.iso_height_pct);
            } else {
                spec = centred(p.fd_width_pct, p.fd_height_pct);
            }
        }
    } else if (confident) {
        // The absolute value is taken in 64 bits, so even the lowest 32-bit turn has one, and it
        // is then saturated.
        const int32_t rop = af_SatI32(llabs(static_cast<int64_t>(s.rop)));
        if (p.dynamic_enable != 0) {
            // The ratio runs from 5 at side_rop_start to side_dyn_ratio_max at a turn of 90.
            k = af_Interpolate(rop, p.side_rop_start, 90, 5, p.side_dyn_ratio_max);
            AF_LOG("sideFaceRatio %d dynamicEnable %d curROP %d (%d,%d)<->(%d,%d) dynamicRatio %d ", p.side_face_ratio,
                   p.dynamic_enable, rop, p.side_rop_start, 5, 100, p.side_dyn_ratio_max, k);
        } else {
            k = p.side_face_ratio;
        }
        sign = side_sign(s.rop, j.direction);
        const int64_t shift = static_cast<int64_t>(k) * 10;
        // The magnitude stays non-negative and a negative ratio flips the sign instead: k of -5
        // with sign 1 becomes magnitude 50 and sign -1. There is no vertical shift.
        spec = af_FDAF_WinSpec{p.side_width_pct, af_SatI32(af_AbsI64(shift)),
                               shift < 0 ? -sign : sign, p.side_height_pct, 0, 0};
    }
    set_window(d, kFd, FDAF_ClampRect(FDAF_BuildWin(face_rect(s), spec, j.direction), bound_of(d)));
    AF_LOG("[%d](%d/%d/%d/%d/%d/%d) ", kFd, spec.width_pct, k, sign, spec.height_pct, 0, 0);
}

void build_fd_ext(af_FDAF_Data* d) {
    const af_FDAF_Param& p = d->param;
    const af_FDAF_Judge& j = d->judge;
    const af_FdInputBlock& s = d->selected;
    const bool confident = j.is_fd_conf_usable_ratio > 0 || s.type == kTypeNotOwnDetector;
    af_FDAF_WinSpec spec = centred(p.fd_ext_width_pct, p.fd_ext_height_pct);
    // Only the horizontal centring is kept; the vertical shift is cleared here and again below,
    // because each centred() call sets it anew.
    spec.v_mag = 0;
    spec.v_sign = 0;
    if (j.is_side_face_ratio == 0 && confident && !j.is_extre_high_iso && j.is_ipe_face_size) {
        spec = centred(p.ipe_width_pct, p.ipe_height_pct);
        spec.v_mag = 0;
        spec.v_sign = 0;
    }
    // A confident side face takes over the rectangle of window 0, so the specification above then
    // only reaches the log.
    if (j.is_side_face_ratio != 0 && confident) {
        set_window(d, kFdExt, d->windows[kHw].rect);
    } else {
        set_window(d, kFdExt, FDAF_ClampRect(FDAF_BuildWin(face_rect(s), spec, j.direction), bound_of(d)));
    }
    AF_LOG("[%d](%d/%d/%d/%d/%d/%d) ", kFdExt, spec.width_pct, spec.h_mag, spec.h_sign, spec.height_pct, spec.v_mag,
           spec.v_sign);
}

void build_lm(af_FDAF_Data* d) {
    const af_FDAF_Param& p = d->param;
    const af_FDAF_Rect5 face = face_rect(d->selected);
    const af_FDAF_Rect5 box = FDAF_LandmarkBox(d->selected, face);
    const af_FDAF_WinSpec spec = centred(p.lm_width_pct, p.lm_height_pct);
    // The bound here is the face rectangle, not window 0 as for the other windows of this group.
    const af_FDAF_Rect5 r = FDAF_ClampRect(FDAF_BuildWin(box, spec, d->judge.direction), face);
    set_window(d, kLm, r);
    AF_LOG("[%d](%d/%d/%d/%d)->(%d/%d/%d/%d) (%d/%d/%d/%d/%d/%d) ", kLm, box.x, box.y, box.w, box.h, r.x, r.y, r.w, r.h,
           spec.width_pct, spec.h_mag, spec.h_sign, spec.height_pct, spec.v_mag, spec.v_sign);
}

// Below the landmark box, towards the chin: the mouth's spread widened by extC, starting extD of
// the box below it and extE face sizes long.
void build_lm_ext(af_FDAF_Data* d) {
    const af_FDAF_Param& p = d->param;
    const af_FdInputBlock& s = d->selected;
    const af_FDAF_Rect5 face = face_rect(s);
    const af_FDAF_Rect5 b = FDAF_LandmarkBox(s, face);
    const int32_t* m = &s.landmarks[8];  // m_x0, m_y0, m_x1, m_y1
    const int32_t dir = d->judge.direction;
    // At these directions the face's length lies along image y; otherwise x and y change roles in
    // all the steps below.
    const bool upright = dir == 0 || dir == -180;
    // Across: the mouth's spread on the axis across the face.
    const int64_t a0 = upright ? m[0] : m[1], a1 = upright ? m[2] : m[3];
    // The two mouth points may come in either order, so the distance is taken without sign.
    const int64_t spread = a0 > a1 ? a0 - a1 : a1 - a0;
    const int64_t across = p.ext_c * spread / 100;
    // Half the widened spread is taken off the middle of the mouth: points at 100 and 180 with
    // ext_c 150 give a width of 120 and an origin of 140 - 60 = 80.
    const int64_t across_origin = (a0 + a1) / 2 - p.ext_c * spread / 200;
    // Along: from the box's far edge, extD of the box on, extE face sizes long.
    const int64_t b_origin = upright ? b.y : b.x, b_size = upright ? b.h : b.w;
    // ext_e is a whole factor, not a percent: 2 on a face 300 high gives 600. The clamp at the end
    // cuts what goes beyond the bound.
    const int64_t length = static_cast<int64_t>(p.ext_e) * (upright ? face.h : face.w);
    const int64_t gap = p.ext_d * b_size / 100;
    int64_t along_origin;
    if (dir == 0 || dir == -90) {
        along_origin = b_origin + b_size - 1 + gap;
    } else {
        const int64_t end = b_origin + b_size - 1 - gap;
        along_origin = end - length + 1;
    }
    af_FDAF_Rect5 r{};
    // The sums above are in 64 bits and are saturated only here, where the two axes are put back
    // into image order.
    if (upright) {
        r = {af_SatI32(across_origin), af_SatI32(along_origin), af_SatI32(across), af_SatI32(length), 0};
    } else {
        r = {af_SatI32(along_origin), af_SatI32(across_origin), af_SatI32(length), af_SatI32(across), 0};
    }
    r = FDAF_ClampRect(r, bound_of(d));
    set_window(d, kLmExt, r);
    AF_LOG("[%d](%d,%d,%d,%d)->(%d,%d,%d,%d) mouth0:(%d,%d) mouth1:(%d,%d) (extC/extD/extE)=(%d/%d/%d) ", kLmExt, b.x,
           b.y, b.w, b.h, r.x, r.y, r.w, r.h, m[0], m[1], m[2], m[3], p.ext_c, p.ext_d, p.ext_e);
}

void build_lm_all(af_FDAF_Data* d) {
    // A copy is changed because the selected face's own rop is still needed: build_pd reads its
    // sign for the side shift.
    af_FdInputBlock all = d->selected;
    all.rop = 0;  // every point counts
    set_window(d, kLmAll, FDAF_LandmarkBox(all, face_rect(d->selected)));
}

// A very high ISO at devMode 0 widens PD windows 7 and 8 and the body window (whose width stays
// 100 percent: `w` null): the ISO sizes and shift, a tiny face the tiny sizes without a shift.
void high_iso_spec(const af_FDAF_Data* d, int32_t* w, int32_t* h, int32_t* mag, int32_t* sign) {
    const af_FDAF_Param& p = d->param;
    const af_FDAF_Judge& j = d->judge;
    // Leaving early keeps the caller's values, so they must already hold the normal tuning.
    if (p.dev_mode != 0 || !j.is_extre_high_iso) return;
    if (j.is_tiny_face) {
        if (w) *w = p.iso_tiny_width_pct;
        *h = p.iso_tiny_height_pct;
        *mag = 0;
        *sign = 0;
        AF_LOG("[isTinyFace]");
    } else {
        if (w) *w = p.iso_width_pct;
        *h = p.iso_height_pct;
        *mag = p.iso_shift_mag;
        *sign = p.iso_shift_sign;
    }
    AF_LOG("[isExtreHighIso](%d/%d/%d/%d) ", w ? *w : 100, *h, *mag, *sign);
}

void build_pd(af_FDAF_Data* d, int32_t window) {
    const af_FDAF_Param& p = d->param;
    const af_FDAF_Judge& j = d->judge;
    const af_FdInputBlock& s = d->selected;
    // Tuning slots count from the first PD window: window 7 uses slot 0 and window 10 slot 3.
    const int32_t k = window - kPdFirst;
    int32_t w = p.pd_width_pct[k], h = p.pd_height_pct[k], mag = p.pd_shift_mag[k], sign = p.pd_shift_sign[k];
    if (window == 7 || window == 8) high_iso_spec(d, &w, &h, &mag, &sign);
    // Kept before the side-face widening, so that the log shows the values the window started
    // from.
    const int32_t base[4] = {w, h, mag, sign};
    const bool side = j.is_side_face_ratio > 0 && (p.fd_flags & kFdafFlagSide) != 0;
    // Window 8 has its own side-face tuning; windows 7, 9 and 10 share the first group.
    const int32_t group = window == 8 ? 1 : 0;
    int32_t sft = 0;
    if (side) {
        // The side ratio is weighted by the confidence: 80 at a usable ratio of 50 gives 40. At 0
        // the interpolations start from 100 percent size and no shift, so the window stays as it
        // was.
        const int32_t r = af_SatI32(static_cast<int64_t>(j.is_side_face_ratio) * j.is_fd_conf_usable_ratio / 100);
        const int32_t ext_x = af_Interpolate(r, 0, 100, 100, p.side_ext_x[group]);
        const int32_t ext_y = af_Interpolate(r, 0, 100, 100, p.side_ext_y[group]);
        sft = af_Interpolate(r, 0, 100, 0, p.side_sft_x[group]);
        w = af_SatI32(static_cast<int64_t>(w) * ext_x / 100);
        h = af_SatI32(static_cast<int64_t>(h) * ext_y / 100);
        AF_LOG("[sideFaceShift]ratio:%d ExtX:%d(%d,%d,%d) ExtY:%d(%d,%d,%d) SftX:%d(0,%d) ", r, ext_x, r, 100,
               p.side_ext_x[group], ext_y, r, 100, p.side_ext_y[group], sft, p.side_sft_x[group]);
    }
    af_FDAF_WinSpec spec = centred(w, h);
    // The tuning's vertical shift replaces the centring one, in the tenfold unit of the
    // specification.
    spec.v_mag = af_SatI32(static_cast<int64_t>(mag) * 10);
    spec.v_sign = sign;
    if (side) {
        // FDAF_SideShiftX: the window moves towards the side the face turns from.
        const int64_t total = static_cast<int64_t>(spec.h_mag) * spec.h_sign +
                              static_cast<int64_t>(sft) * 10 * side_sign(s.rop, j.direction);
        // The two horizontal shifts are added with their signs and split again: -100 from centring
        // and 150 towards the side give magnitude 50 and sign 1.
        spec.h_mag = af_SatI32(af_AbsI64(total));
        spec.h_sign = total < 0 ? -1 : (total == 0 ? 0 : 1);
    }
    af_FDAF_Rect5 r = FDAF_BuildWin(face_rect(s), spec, j.direction);
    set_window(d, window, r);
    AF_LOG("(%d/%d/%d/%d/%d/%d) ", base[0], 0, 0, base[1], base[2], base[3]);
    // The fitting gets the height after the side-face widening, but the shift as the tuning states
    // it.
    fit_body(d, window, h, sign, mag);
}

// Window 12: across, the body's width on the narrowest line just beyond the face; along, the
// PD window 7's height and shift on the face.
void build_body(af_FDAF_Data* d) {
    const af_FDAF_Param& p = d->param;
    const af_FDAF_Judge& j = d->judge;
    const af_FDAF_Rect5 face = face_rect(d->selected);
    const int32_t dir = j.direction;
    const af_FDAF_Cells f = FDAF_RectToMapCells(d, face);
    int32_t first = 0, last = 0;
    FDAF_BodyLineSpan(d, f, dir, &first, &last);
    // Starting from the face's cells keeps its extent along the face; only the range across it is
    // replaced by the body's span.
    af_FDAF_Cells body = f;
    if (dir == 0 || dir == -180) {
        body.x0 = first;
        body.x1 = last;
    } else {
        body.y0 = first;
        body.y1 = last;
    }
    const af_FDAF_Rect5 b = FDAF_MapCellsToRect(d, face, f, body);
    AF_LOG("faceDetectionWinPoint:(%d,%d,%d,%d) AISceneOutWinPoint:(%d,%d,%d,%d)->roi:(%d,%d,%d,%d)", f.x0, f.x1, f.y0,
           f.y1, body.x0, body.x1, body.y0, body.y1, b.x, b.y, b.w, b.h);
    int32_t h = p.pd_height_pct[0], mag = p.pd_shift_mag[0], sign = p.pd_shift_sign[0];
    // The null width tells high_iso_spec that this window has no width percent to change.
    high_iso_spec(d, nullptr, &h, &mag, &sign);
    af_FDAF_WinSpec spec = centred(100, h);
    spec.v_mag = af_SatI32(static_cast<int64_t>(mag) * 10);
    spec.v_sign = sign;
    set_window(d, kBody, FDAF_BuildWin(b, spec, dir));
    AF_LOG("(%d/%d/%d/%d/%d/%d) ", 100, 0, 0, h, mag, sign);
    fit_body(d, kBody, h, sign, mag);
}

}  // namespace

// Without a selected face it returns 0 before any valid mark is cleared, so the marks of an
// earlier pass stay as they are.
int32_t FDAF_CalWin(af_FDAF_Data* data) {
    if (!data) return fdaf_no_buffer();
    if (!has_face(data->selected)) return 0;
    const af_FDAF_Param& p = data->param;
    for (int32_t i = kHw; i <= kLmAll; ++i) data->windows[i].valid = 0;
    // Windows 0..4 also need the landmark and AF-window flag of the tuning.
    const bool af_windows = (p.hw_win_flags & 2) != 0;
    // The position in this table is the window number, so its order must match the enum.
    void (*const builders[5])(af_FDAF_Data*) = {build_hw, build_fd, build_fd_ext, build_lm, build_lm_ext};
    AF_LOG("[FDAF][CalWin]");
    // Ascending order is required: window 0 has to be stored before the others clamp into it.
    for (int32_t i = kHw; i <= kLmExt; ++i) {
        if (af_windows && enabled(p, i)) builders[i](data);
    }
    AF_LOG("\n");
    if (enabled(p, kFace)) {
        af_FDAF_Rect5 face = face_rect(data->selected);
        // The fifth word of window 5 carries this word of the selected face; the other windows
        // keep 0 from face_rect or their builder.
        face.word = data->selected.words_28[0];
        set_window(data, kFace, face);
    }
    if (enabled(p, kLmAll)) build_lm_all(data);
    return 0;
}

int32_t FDAF_CalWinSummary(af_FDAF_Data* data) {
    if (!data) return fdaf_no_buffer();
    if (!has_face(data->selected)) return 0;
    const af_FDAF_Param& p = data->param;
    // Clears only the windows this function builds; 0 to 6 keep the results of FDAF_CalWin, which
    // the clamping and the summary below still use.
    for (int32_t i = kPdFirst; i < kFdafWindows; ++i) data->windows[i].valid = 0;
    // Window 11 is never built.
    static const int32_t kPdOrder[] = {7, 8, 9, 10, kBody};
    for (const int32_t i : kPdOrder) {
        if (!enabled(p, i)) continue;
        AF_LOG("[FDAF][CalWin][%d]", i);
        if (i == kBody) {
            build_body(data);
        } else {
            build_pd(data, i);
        }
        AF_LOG("\n");
    }
    // The level is tested once around the loop, which lists the valid windows of both passes.
    if (g_af_log.level > 0) {
        af_log_print("[FDAF][CalWin]Summary:");
        for (int32_t i = 0; i < kFdafWindows; ++i) {
            const af_FDAF_Window& w = data->windows[i];
            if (w.valid) af_log_print("[%d](%d,%d,%d,%d) ", i, w.rect.x, w.rect.y, w.rect.w, w.rect.h);
        }
        af_log_print("\n");
    }
    return 0;
}
