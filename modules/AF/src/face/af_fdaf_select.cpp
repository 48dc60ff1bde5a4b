// The face the host reports, made usable (input check), filtered over the last frames (selection
// with the cv and rop medians) and judged, with the two lens-position hints it gives.
#include <stdlib.h>
#include <string.h>

#include "af_fdaf.h"
#include "af_fdaf_parts.h"
#include "af_log.h"
#include "af_numeric.h"

namespace {

// Upper stop of the face-less counter, which keeps it from growing without end; the tests on it
// look no further than 5.
constexpr int32_t kNonFaceMax = 100;
// Face-less frames after which the medians and histories start again.
constexpr int32_t kNonFaceRestart = 4;
constexpr int32_t kTypeNotOwnDetector = 9;

// n / d rounded to nearest, 0 for d 0; host values, so formed in 64 bits.
int64_t round_div(int64_t n, int64_t d) {
    // Halves round away from zero on both sides: 7 / 2 gives 4 and -7 / 2 gives -4. The sign is
    // moved to the numerator first, so one formula serves both signs of the divisor.
    if (d == 0) return 0;
    if (d < 0) {
        n = -n;
        d = -d;
    }
    return n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d);
}

af_FDAF_Rect5 rect_of(const af_FdInputBlock& f) { return {f.rect[0], f.rect[1], f.rect[2], f.rect[3], f.words_28[0]}; }

bool has_face(const af_FdInputBlock& f) { return f.valid != 0 && f.count != 0; }

void log_record(const af_FdInputBlock& f) {
    const int32_t* l = f.landmarks;
    af_log_print("le(%d,%d)(%d,%d) re(%d,%d)(%d,%d) mouth(%d,%d)(%d,%d) ", l[0], l[1], l[2], l[3], l[4], l[5], l[6],
                 l[7], l[8], l[9], l[10], l[11]);
}

}  // namespace

// First step of a frame: FDAF_CheckInput reads the raw block and the frame size stored here, and
// FDAF_SelectFace then works on what that check leaves in `usable`. A null input keeps the last
// frame's values.
int32_t FDAF_SetInput(af_FDAF_Data* data, const af_FDAF_Input* in) {
    if (!data) return fdaf_no_buffer();
    if (!in) return 0;
    af_FDAF_Frame& f = data->frame;
    f.scene_retrigger = in->scene_retrigger;
    f.iso = af_ClampI32(in->iso, 1, 999999);
    // The lower limit of 1 keeps the percentages formed from the frame size away from a zero
    // divisor.
    f.tg_w = af_ClampI32(in->image_w, 1, 999999);
    f.tg_h = af_ClampI32(in->image_h, 1, 999999);
    f.image = {0, 0, f.tg_w, f.tg_h, 0};
    f.hyperfocal = in->hyperfocal;
    f.macro_pos = in->macro_pos;
    f.inf_pos = in->inf_pos;
    // Cleared before the copy, so anything the delivered block does not cover reads as 0 and not
    // as last frame's data.
    data->raw = af_FdInputBlock{};
    memcpy(&data->raw, in->fd_block, sizeof in->fd_block);
    return 0;
}

int32_t FDAF_CheckInput(af_FDAF_Data* data) {
    if (!data) return fdaf_no_buffer();
    const af_FdInputBlock& in = data->raw;
    const af_FDAF_Param& p = data->param;
    int32_t t = p.min_face_pct;
    // One point of hysteresis while the last frame's face was usable.
    if (data->non_face_counter < 5 && has_face(data->usable)) t = af_ClampI32(t < 101 ? t : 101, 1, 101) - 1;
    const int32_t w = in.rect[2], h = in.rect[3];
    // A single negative value rejects the whole report. The angles rip and rop are left out, as
    // they may be negative.
    const bool invalid = in.valid < 0 || in.count < 0 || in.cv < 0 || in.rect[0] < 0 || in.rect[1] < 0 || w < 0 || h < 0;
    const int32_t tg_large = data->frame.tg_w > data->frame.tg_h ? data->frame.tg_w : data->frame.tg_h;
    const int32_t tg_small = data->frame.tg_w < data->frame.tg_h ? data->frame.tg_w : data->frame.tg_h;
    // The longer side is measured against the frame's longer side and the shorter against the
    // shorter, so orientation does not matter. A 100 x 120 face in a 4000 x 3000 frame gives 3 and
    // 3 percent, too small for a minimum of 5.
    const int32_t large = af_SatI32(round_div(static_cast<int64_t>(w > h ? w : h) * 100, tg_large));
    const int32_t small = af_SatI32(round_div(static_cast<int64_t>(w < h ? w : h) * 100, tg_small));
    const bool counted = has_face(in);
    const bool too_small = counted && (large < t || small < t);
    const bool usable = counted && !invalid && !too_small;
    if (usable) {
        data->usable = in;
        // The size test above used the reported rectangle; only the accepted face is clamped into
        // the image.
        const af_FDAF_Rect5 r = FDAF_ClampRect(rect_of(in), data->frame.image);
        data->usable.rect[0] = r.x;
        data->usable.rect[1] = r.y;
        data->usable.rect[2] = r.w;
        data->usable.rect[3] = r.h;
    } else {
        data->usable = af_FdInputBlock{};
        // Keeps a valid report without a usable face apart from no valid report. The count stays
        // 0, so has_face is still false.
        if (in.valid == 1) data->usable.valid = 1;
    }
    data->usable_flag = usable ? 1 : 0;
    if (g_af_log.level > 0) {
        af_log_print("[FDAF][Input]isFaceDetectionUsable:%d valid:%d count:%d (%d,%d,%d,%d) cv:%d rip:%d rop:%d type:%d ",
                     usable ? 1 : 0, in.valid, in.count, in.rect[0], in.rect[1], w, h, in.cv, in.rip, in.rop, in.type);
        log_record(in);
        af_log_print("[Check]inputInValid:%d skipSmallFace:%d w,h=%d,%d(%d)\n", invalid ? 1 : 0, too_small ? 1 : 0,
                     small, large, t);
    }
    return 0;
}

// A count of 0 restarts at entry 0, so emptying a ring takes no more than resetting its count.
// FDAF_Median depends on that filling order.
void FDAF_RingPush(af_FDAF_Ring* ring, int32_t value) {
    const int32_t next = ring->count == 0 ? 0 : (ring->newest + 1) % kFdafRing;
    ring->values[next] = value;
    ring->newest = next;
    if (ring->count < kFdafRing) ++ring->count;
}

int32_t FDAF_Median(const af_FDAF_Ring* ring) {
    const int32_t n = af_ClampI32(ring->count, 0, kFdafRing);
    if (n == 0) return 0;
    // The ring is filled from entry 0, so its first n entries are its values.
    int32_t v[kFdafRing];
    // Sorts a copy, because the ring's own order tells which value is the oldest and gets
    // overwritten next.
    memcpy(v, ring->values, sizeof v);
    for (int32_t i = 1; i < n; ++i) {
        for (int32_t j = i; j > 0 && af_CompareU32(static_cast<uint32_t>(v[j - 1]), static_cast<uint32_t>(v[j])) > 0; --j) {
            const int32_t s = v[j];
            v[j] = v[j - 1];
            v[j - 1] = s;
        }
    }
    if (n % 2 == 1) return v[n / 2];
    // With an even number of values the two middle ones are averaged, rounding down: 3 and 4 give
    // 3. The sum is formed in 64 bits so that it cannot overflow.
    return static_cast<int32_t>((static_cast<int64_t>(v[n / 2 - 1]) + v[n / 2]) >> 1);
}

// Makes the selected face from the usable one, with cv and rop smoothed by their medians, then
// derives the lens hints and the judgement from it. Without a face only the counter moves, and the
// last judgement stays in place.
int32_t FDAF_SelectFace(af_FDAF_Data* data) {
    if (!data) return fdaf_no_buffer();
    const bool face = has_face(data->usable);
    if (face) {
        // The whole block is copied first and cv and rop are replaced afterwards; the other way
        // round the copy would undo the medians. `usable` keeps the frame's own values.
        data->selected = data->usable;
        FDAF_RingPush(&data->cv_ring, data->usable.cv);
        data->selected.cv = FDAF_Median(&data->cv_ring);
        FDAF_RingPush(&data->rop_ring, data->usable.rop);
        data->selected.rop = FDAF_Median(&data->rop_ring);
    } else {
        // Only the flag is cleared: the rectangle and the angles of the last face remain readable
        // in `selected`.
        data->selected.valid = 0;
    }
    const af_FdInputBlock& s = data->selected;
    AF_LOG("[FDAF][Select]valid:%d,count:%d ", s.valid, face ? s.count : data->usable.count);
    if (face && g_af_log.level > 0) {
        af_log_print("[%d](%d,%d,%d,%d) ", 0, s.rect[0], s.rect[1], s.rect[2], s.rect[3]);
        log_record(s);
        af_log_print("cv:%d rip:%d rop:%d type:%d ", s.cv, s.rip, s.rop, s.type);
    }
    if (face) {
        data->non_face_counter = 0;
        // Comes before the judgement, whose log line prints the two positions computed here.
        FDAF_CalFacePos(data);
        FDAF_Judgement(data);
        return 0;
    }
    if (data->non_face_counter < kNonFaceMax) ++data->non_face_counter;
    AF_LOG("nonFaceCounter:%d ", data->non_face_counter);
    // True from the fifth face-less frame on, so shorter gaps leave the medians and histories
    // intact.
    if (data->non_face_counter > kNonFaceRestart) {
        // PD slots 1 and 2 keep their histories: their windows follow the body, not the face.
        data->cv_ring.count = 0;
        data->rop_ring.count = 0;
        data->face_history.count = 0;
        data->pd_slots[0].history.count = 0;
        data->pd_slots[3].history.count = 0;
    }
    return 0;
}

// Derives two lens positions from the hyperfocal one: `fail_pos` at a fixed 6.7 percent of the
// lens range, and `face_size_pos` further along the larger the face is. It reads the selected
// face's rectangle, so that must be set first.
void FDAF_CalFacePos(af_FDAF_Data* data) {
    const af_FDAF_Frame& f = data->frame;
    // The absolute value makes the result independent of which end of the range has the larger
    // number, and 64 bits hold any difference of two 32-bit positions.
    const uint64_t span = static_cast<uint64_t>(llabs(static_cast<int64_t>(f.macro_pos) - f.inf_pos));
    const int64_t base = f.hyperfocal;
    auto offset = [span](uint64_t k) { return static_cast<int64_t>(span * k / 1000); };
    data->judge.fail_pos = af_SatI32(base + offset(67));
    // Dividing the frame by 10000 first gives the share directly: 4000 x 3000 gives 1200, and a
    // 400 x 400 face then has 133. A frame below 10000 pixels gives a divisor of 0, which the next
    // line catches.
    const int64_t divisor = static_cast<int64_t>(f.tg_w) * f.tg_h / 10000;
    const int64_t area = divisor == 0 ? 0 : static_cast<int64_t>(data->selected.rect[2]) * data->selected.rect[3] / divisor;
    // The face's share of the frame, ten-thousandths, against the offset it earns.
    static const int32_t kPoints[5] = {43, 49, 134, 462, 960};
    static const uint64_t kPerMille[5] = {67, 118, 152, 203, 263};
    int64_t off;
    if (area <= 42) {
        off = offset(67);
    } else if (area >= 960) {
        off = offset(263);
    } else {
        // Finds the segment that holds the area; the limit of 3 keeps `k + 1` inside the five
        // points. A share of 133 lies between 49 and 134, so k is 1 and the offset falls between
        // 118 and 152 per mille.
        int32_t k = 0;
        while (k < 3 && area >= kPoints[k + 1]) ++k;
        off = af_Interpolate(static_cast<int32_t>(area), kPoints[k], kPoints[k + 1], af_SatI32(offset(kPerMille[k])),
                             af_SatI32(offset(kPerMille[k + 1])));
    }
    data->judge.face_size_pos = af_SatI32(base + off);
}

// Compares the rectangle with every one held, then stores it together with the number of matches,
// which FDAF_PickStableRect reads later. Each call adds an entry, so it should run once per frame
// and history.
int32_t FDAF_IsFdStable(af_FDAF_RectHistory* history, const af_FDAF_Rect5* rect, int32_t overlap_pct) {
    const int32_t n = af_ClampI32(history->count, 0, kFdafRing);
    int32_t matches = 0;
    const int64_t area = static_cast<int64_t>(rect->w) * rect->h;
    for (int32_t k = 0; k < n; ++k) {
        const af_FDAF_Rect5& o = history->rects[((history->newest - k) % kFdafRing + kFdafRing) % kFdafRing];
        const int64_t right = static_cast<int64_t>(rect->x) + rect->w - 1, o_right = static_cast<int64_t>(o.x) + o.w - 1;
        const int64_t bottom = static_cast<int64_t>(rect->y) + rect->h - 1, o_bottom = static_cast<int64_t>(o.y) + o.h - 1;
        // The right and bottom edges are inclusive, so the overlap counts one less than the pixels
        // shared: two identical 100 x 100 rectangles give 99 x 99 and a share of 98.01, well above
        // a limit of 80.
        int64_t ow = (right < o_right ? right : o_right) - (rect->x > o.x ? rect->x : o.x);
        int64_t oh = (bottom < o_bottom ? bottom : o_bottom) - (rect->y > o.y ? rect->y : o.y);
        if (ow < 0) ow = 0;
        if (oh < 0) oh = 0;
        // Measuring against the larger area makes a small rectangle inside a big one a poor match,
        // so a change of size counts as movement too.
        int64_t larger = static_cast<int64_t>(o.w) * o.h;
        if (area > larger) larger = area;
        // Two empty rectangles would otherwise divide by zero.
        if (larger < 1) larger = 1;
        // Rectangles of any size: the share is formed in floating point (exact for image sizes).
        const double share = static_cast<double>(ow) * static_cast<double>(oh) * 100.0 / static_cast<double>(larger);
        // The added half rounds the share to the nearest percent: 79.5 passes a limit of 80.
        if (share + 0.5 >= static_cast<double>(overlap_pct)) ++matches;
    }
    // Stored only after the comparison, so a rectangle never matches itself. When the ring is full
    // this replaces the oldest entry.
    const int32_t next = history->count == 0 ? 0 : (history->newest + 1) % kFdafRing;
    history->rects[next] = *rect;
    history->match[next] = matches;
    history->newest = next;
    if (history->count < kFdafRing) ++history->count;
    return matches;
}

// Turns the selected face into the flags and ratios that FDAF_WinSelect and the output steps read.
// It needs the medians in `selected` and pushes into the face history, so a second call for the
// same frame would count that face twice.
void FDAF_Judgement(af_FDAF_Data* data) {
    const af_FDAF_Param& p = data->param;
    const af_FdInputBlock& s = data->selected;
    af_FDAF_Judge& j = data->judge;
    const int64_t rip = s.rip;
    // Rounds the in-plane angle to a quarter turn: 30 gives 0, 100 gives 90, and 170 is near none
    // of the first three and gives -180.
    j.direction = llabs(rip) <= 44 ? 0 : (llabs(rip + 90) <= 44 ? -90 : (llabs(rip - 90) <= 44 ? 90 : -180));
    const af_FDAF_Rect5 face = rect_of(s);
    // Stable means that at least three earlier rectangles overlap this one, so a new history needs
    // four frames with a face before the flag can be set.
    j.is_fd_stable = FDAF_IsFdStable(&data->face_history, &face, p.stable_overlap_pct) > 2 ? 1 : 0;
    j.width_pct = af_SatI32(round_div(static_cast<int64_t>(s.rect[2]) * 100, data->frame.tg_w));
    j.height_pct = af_SatI32(round_div(static_cast<int64_t>(s.rect[3]) * 100, data->frame.tg_h));
    j.is_big_face = j.width_pct >= p.big_face_thr && j.height_pct >= p.big_face_thr ? 1 : 0;
    // The exact opposite of a big face: one side below the limit is enough. With a limit of 20, a
    // face of 25 by 18 percent is small; a tiny face, by contrast, must be below its limit on both
    // sides.
    j.is_small_face = j.width_pct < p.big_face_thr || j.height_pct < p.big_face_thr ? 1 : 0;
    j.is_tiny_face = j.width_pct < p.tiny_face_thr && j.height_pct < p.tiny_face_thr ? 1 : 0;
    j.is_ipe_face_size = j.width_pct < p.ipe_face_thr || j.height_pct < p.ipe_face_thr ? 1 : 0;
    const int32_t rop = af_SatI32(af_AbsI64(s.rop));
    // The sign of the turn is dropped, so left and right count alike. With the default range of 45
    // to 46, a turn of 45 gives 0 and one of 46 gives 100.
    j.is_side_face_ratio = af_ClampI32(af_Interpolate(rop, p.side_rop_start, p.side_rop_end, 0, 100), 0, 100);
    // Measures how far the face is from the nearest quarter turn. With a limit of 30, an angle of
    // 40 lies between 30 and 60 and is tilted, while 100 leaves 10 and is not.
    const int32_t tilt = static_cast<int32_t>(llabs(rip) % 90);
    j.is_tilt_face = p.tilt_thr < tilt && tilt < 90 - p.tilt_thr ? 1 : 0;
    j.is_extre_high_iso = data->frame.iso > p.extreme_iso_thr ? 1 : 0;
    j.is_fd_conf_usable_ratio = af_ClampI32(af_Interpolate(s.cv, p.cv_start, p.cv_end, 0, 100), 0, 100);
    j.is_zov_face_detection = s.type != kTypeNotOwnDetector ? 1 : 0;
    j.is_face_extendable =
        (p.hw_win_flags & 1) != 0 && j.is_small_face && j.is_side_face_ratio == 0 && !j.is_tilt_face ? 1 : 0;
    // With bit 1 clear the flag is not written and keeps its earlier value, which is 0 after
    // FDAF_Init.
    if ((p.hw_win_flags & 2) != 0) {
        j.is_lm_valid = s.type == kTypeNotOwnDetector || s.cv < p.lm_cv_thr || j.is_ipe_face_size ||
                                j.is_side_face_ratio != 0
                            ? 0
                            : 1;
    }
    if (g_af_log.level > 0) {
        af_log_print("[FDAF][Judgement]FDInfo:width %d height %d dir %d isFdStable:%d isBigFace:%d(%d) isSmallFace:%d "
                     "isTinyFace:%d(%d) isSideFaceRatio:%d rop %d(%d,%d) isTiltFace:%d rip %d(%d) ",
                     j.width_pct, j.height_pct, j.direction, j.is_fd_stable, j.is_big_face, p.big_face_thr,
                     j.is_small_face, j.is_tiny_face, p.tiny_face_thr, j.is_side_face_ratio, s.rop, p.side_rop_start,
                     p.side_rop_end, j.is_tilt_face, s.rip, p.tilt_thr);
        af_log_print("isLmValid:%d isFaceExtendable:%d isExtreHighIso:%d iso %d(%d) isFdConfUsableRatio:%d cv %d(%d,%d) "
                     "isIPEFaceSize:%d(%d) isZOVFaceDetection:%d ",
                     j.is_lm_valid, j.is_face_extendable, j.is_extre_high_iso, data->frame.iso, p.extreme_iso_thr,
                     j.is_fd_conf_usable_ratio, s.cv, p.cv_start, p.cv_end, j.is_ipe_face_size, p.ipe_face_thr,
                     j.is_zov_face_detection);
        af_log_print("failPos:%d faceSizePos:%d winMode:%d dev:%d\n", j.fail_pos, j.face_size_pos, p.win_mode,
                     p.dev_mode);
    }
}

// The face's lens-position hint the contrast search falls back to for a face ROI.
namespace {
// A bit mask, not a bit number: it tests bit 1 of fdFlags.
constexpr int32_t kFdafFlagFailPos = 2;
}  // namespace

// Hands out the position FDAF_CalFacePos last computed, without asking whether a face is present
// now. On a return of 0 `*pos` is untouched, so the caller must test the result before using it.
int32_t FDAF_GetFailPos(const af_FDAF_Data* data, int32_t* pos) {
    if (!data || !pos || (data->param.fd_flags & kFdafFlagFailPos) == 0) return 0;
    *pos = data->judge.face_size_pos;
    return 1;
}
