// What the object and face judges share: the area change and stable judges over a history of
// rectangles, the spread of the PD targets over a history, and the PD set of the frame.
#include <math.h>
#include <string.h>

#include "af_log.h"
#include "af_numeric.h"
#include "af_scene.h"
#include "af_scene_parts.h"

namespace {

// Sides and percentages are held to bounds no image reaches, so that the products below stay far
// inside 64 bits whatever the host writes.
constexpr int32_t kMaxSide = 1 << 20;
// A negative side counts as 0, which makes its rectangle empty.
int32_t side(int32_t v) { return af_ClampI32(v, 0, kMaxSide); }
// An area is at most 2^40, so a percentage of 1000 times an area stays near 2^50.
int64_t percent(int32_t v) { return af_ClampI32(v, -1000, 1000); }

// The length of the intersection of two segments (start, length); 0 when they do not meet.
int64_t overlap(int32_t a, int32_t la, int32_t b, int32_t lb) {
    // The ends are summed in 64 bits, as a start near INT32_MAX plus a side would overflow.
    // Segments (10, 20) and (25, 30) give lo 25, hi 30 and an overlap of 5.
    const int64_t lo = a > b ? a : b;
    const int64_t hi_a = static_cast<int64_t>(a) + side(la), hi_b = static_cast<int64_t>(b) + side(lb);
    const int64_t hi = hi_a < hi_b ? hi_a : hi_b;
    return hi > lo ? hi - lo : 0;
}

// Overlap area x 100 of two rectangles {x, y, w, h}.
int64_t overlap100(const scd_AreaEntry& a, const int32_t b[4]) {
    // The factor 100 lets callers compare directly with a percentage times an area, with no
    // division and no rounding.
    return overlap(a.x, a.w, b[0], b[2]) * overlap(a.y, a.h, b[1], b[3]) * 100;
}

int64_t area(int32_t w, int32_t h) { return static_cast<int64_t>(side(w)) * side(h); }

// Progress towards a needed count: 3 of 4 gives 75. A need below 1 is already met and gives 100.
int32_t pct(int32_t count, int32_t num) {
    if (num < 1) return 100;
    return af_ClampI32(static_cast<int32_t>(static_cast<int64_t>(count) * 100 / num), 0, 100);
}


// A face entry counts as stable only while its pose matches the newest one's, when both
// landmark measures are trustworthy.
bool position_stable(const scd_AreaEntry& e, const scd_AreaEntry& newest, const scd_AreaParams& p) {
    // With no face in the entry, or either threshold at 0, the pose check is off and the entry
    // counts.
    if (e.count == 0 || p.lmcv_thr == 0 || p.posture_thr == 0) return true;
    // A weak measure on either side cannot prove a pose change, so the entry is let through.
    if (e.cv < p.lmcv_thr || newest.cv < p.lmcv_thr) return true;
    const bool stb = af_AbsI64(static_cast<int64_t>(e.rop) - newest.rop) < p.posture_thr &&
                     af_AbsI64(static_cast<int64_t>(e.rip) - newest.rip) < p.posture_thr;
    AF_LOGV("pos stb %d, cv %d rop %d rip %d", stb ? 1 : 0, e.cv, e.rop, e.rip);
    return stb;
}

}  // namespace

// Entry 0 is the newest and is read whatever n is, so the array must hold at least one. Change is
// measured against chg_ref, stability against the newest entry, and stat_chg against stat_ref.
void scd_judgeArea(const scd_AreaEntry* e, int32_t n, const int32_t chg_ref[4], const int32_t stat_ref[4],
                   const scd_AreaParams& p, scd_AreaResult* r) {
    *r = scd_AreaResult{};
    const int64_t thr = percent(p.chg_thr), stb_thr = percent(p.stb_thr), fs_thr = percent(p.fs_stb_thr);
    const int64_t ref_area = area(chg_ref[2], chg_ref[3]);
    const int32_t chg_range = af_ClampI32(p.chg_range, 0, n);
    for (int32_t i = 0; i < chg_range; ++i) {
        // One unfilled entry inside the range voids the whole change count, so frames from before
        // a gap cannot trigger alone.
        if (e[i].filled == 0) {
            r->chg_count = 0;
            break;
        }
        // The overlap must reach thr percent of both areas. Two 100x100 rectangles shifted by 30
        // overlap by 7000, so 700000 is below 80 * 10000 and the entry has moved; their sizes are
        // equal, so without the change mode it is not counted.
        const int64_t ov = overlap100(e[i], chg_ref), ea = area(e[i].w, e[i].h);
        const bool moved = ov < thr * ref_area || ov < thr * ea;
        // Without the change mode only a change of size counts: a shifted subject of the same
        // size is followed by the tracker, not refocused.
        const bool resized = ea * 100 < thr * ref_area || ref_area * 100 < thr * ea;
        if (moved && (p.chg_mode != 0 || resized)) ++r->chg_count;
    }
    if (n > 0) {
        const int64_t ov = overlap100(e[0], stat_ref);
        const int64_t ea = area(e[0].w, e[0].h), sa = area(stat_ref[2], stat_ref[3]);
        // Only the newest entry counts here, with a fixed 80 percent that does not follow chg_thr.
        r->stat_chg = ov < 80 * ea || ov < 80 * sa ? 1 : 0;
        AF_LOGV("[StatChg] %d %d : ", 80, 1);
        AF_LOGV("(%d,%d) ", stat_ref[0], stat_ref[1]);
        AF_LOGV("%d %d %d=%dx%d. ", e[0].x, e[0].y, static_cast<int32_t>(ov / 100), e[0].w, e[0].h);
    }
    r->chg = r->chg_count >= p.chg_num ? 1 : 0;
    r->chg_pct = pct(r->chg_count, p.chg_num);
    const int32_t stb_range = af_ClampI32(p.stb_range, 0, n);
    // Entry 0 is also compared with itself, so the newest frame is normally the first one counted
    // towards stb_num.
    const int32_t newest[4] = {e[0].x, e[0].y, e[0].w, e[0].h};
    const int64_t na = area(e[0].w, e[0].h);
    for (int32_t i = 0; i < stb_range; ++i) {
        if (e[i].filled == 0) {
            // An unfilled entry reads as stable: 999 passes any stb_num up to that value, so a
            // history just cleared does not hold focus back.
            r->stb_count = r->fs_count = 999;
            break;
        }
        const int64_t ov = overlap100(e[i], newest), ea = area(e[i].w, e[i].h);
        // An entry with another pose is skipped without ending the loop, so the stable entries
        // need not be adjacent.
        if (!position_stable(e[i], e[0], p)) continue;
        if (ov >= stb_thr * ea && ov >= stb_thr * na) ++r->stb_count;
        if (ov >= fs_thr * ea && ov >= fs_thr * na) ++r->fs_count;
    }
    // Without the permission both flags stay 0, though the counts and the percentage are still
    // reported.
    r->stb = r->stb_count >= p.stb_num && p.permission == 1 ? 1 : 0;
    r->fs_stb = r->fs_count >= p.stb_num && p.permission == 1 ? 1 : 0;
    r->stb_pct = pct(r->stb_count, p.stb_num);
}

// The root mean square distance of the last count targets from the newest, as a percentage of
// range. Targets 500, 530 and 540 give sqrt(2500 / 3), cut to 28, and with range 700 the answer is
// 4.
int32_t scd_historyDeviation(const scd_PdHistory& h, int32_t count, int32_t thr, int32_t range, int32_t range0,
                             bool present, const char* tag) {
    // At least one entry is used, so the divisions by n are defined.
    const int32_t n = af_ClampI32(count, 1, kScdTrackHistory - 1);
    // Squares of target differences may pass 2^63: summed as doubles.
    double sum = 0, cen_sum = 0;
    int32_t min_conf = 101, min_cen = 101;
    AF_LOG("%s", tag);
    for (int32_t i = 0; i < n; ++i) {
        const int64_t dt = static_cast<int64_t>(h.target[i]) - h.target[0];
        const int64_t dc = static_cast<int64_t>(h.cen_target[i]) - h.cen_target[0];
        sum += static_cast<double>(dt) * static_cast<double>(dt);
        cen_sum += static_cast<double>(dc) * static_cast<double>(dc);
        if (h.conf[i] < min_conf) min_conf = h.conf[i];
        if (h.cen_conf[i] < min_cen) min_cen = h.cen_conf[i];
        AF_LOG("%d(%d)/%d(%d), ", h.target[i], h.conf[i], h.cen_target[i], h.cen_conf[i]);
    }
    const int64_t dev = static_cast<int64_t>(sqrt(sum / n));
    const int64_t cen_dev = static_cast<int64_t>(sqrt(cen_sum / n));
    auto vari = [&](int32_t conf, int64_t d) -> int32_t {
        // A single entry below the confidence limit spoils the window: 999 stands for a spread too
        // large to trust.
        if (conf < thr) return 999;
        if (range == 0) return range0;
        return af_SatI32(d * 100 / range);
    };
    const int32_t v = vari(min_conf, dev), cv = vari(min_cen, cen_dev);
    AF_LOG("avg tar %d / %d, Tblsz %d,", h.target[0], h.cen_target[0], range);
    AF_LOG("std %d %d \n", v, cv);
    // Both spreads are worked out and logged; present picks the subject's own PD, otherwise the
    // centre's.
    return present ? v : cv;
}

void scd_pdSet(const af_Scene_Data* d, int32_t* conf, int32_t* target, int32_t* thr) {
    const af_SceneInput& in = d->input;
    // The second PD set serves AF mode 1 unless the region type is 1; every other case reads the
    // first set.
    const bool second = in.afMode == 1 && in.roiType != 1;
    *conf = second ? in.pdConf2 : in.pdConf1;
    *target = second ? in.pdTarget2 : in.pdTarget1;
    *thr = second ? in.pdThr2 : in.pdThr1;
}

// State 1 watches, state 2 counts towards a break and state 3 fires, answering 1. Any other state,
// such as the 0 a reset leaves, restarts at 1. State 2 no longer looks at stay, so it ends only by
// firing or by the caller changing the state.
int32_t scd_trackStates(scd_TrackJudge& t, bool stay, bool go, bool brk_test, int32_t brk_thr) {
    const int32_t brk0 = t.brk;
    int32_t st = t.state;
    if (st != 1 && st != 2) {
        t.brk = 0;
        t.conf_chk = 0;
        st = 1;
    }
    bool test = false;
    if (st == 1) {
        t.brk = 0;
        t.conf_chk = 0;
        if (!stay) {
            st = 2;
            t.brk = brk_thr < 1 ? brk_thr : 1;
            test = true;
        }
    } else {
        t.brk = t.brk < brk_thr ? t.brk + 1 : brk_thr;
        test = true;
    }
    // The count from before this call is tested. From brk 0 with brk_thr 3 it reads 0, 1, 2, 3, so
    // the fourth call fires unless go fires sooner. A brk_thr of 0 switches the break off.
    if (test && (go || (brk_test && brk_thr > 0 && brk0 >= brk_thr))) st = 3;
    t.state = st;
    return st == 3 ? 1 : 0;
}

// While counting, conf_chk rises on resting frames and holds on the others. In AF state 7 the
// answer waits for conf_thr of them: with 5, the first four give 0 and the fifth 1. In other
// states one resting frame is enough.
int32_t scd_moveStable(scd_TrackJudge& t, bool counting, bool is_stb, int32_t conf_thr, int32_t limit, int32_t af_state) {
    const bool rest = is_stb && t.area_stb != 0;
    if (counting) {
        const int64_t next = static_cast<int64_t>(t.conf_chk) + (rest ? 1 : 0);
        t.conf_chk = next < conf_thr ? static_cast<int32_t>(next) : conf_thr;
        if (t.conf_chk >= conf_thr) return rest ? 1 : 0;
    } else if (t.hb_vari < limit || t.area_stb == 1) {
        return rest ? 1 : 0;
    }
    return rest && af_state != 7 ? 1 : 0;
}

// Answers 1 when the subject should take the focus region: its PD and the centre's do not
// confidently ask for the same lens direction, and it has been seen long enough.
scd_PriorityResult scd_priority(const af_Scene_Data* d, const scd_PriorityInput& pi) {
    const af_SceneInput& in = d->input;
    scd_PriorityResult r{};
    const int64_t span = static_cast<int64_t>(in.range) * pi.diff_thr;
    r.diff_thr = af_SatI32(span / 100);
    auto direction = [&](int32_t target) -> int32_t {
        const int64_t diff = static_cast<int64_t>(target) - in.lensPos;
        // Within the threshold the target counts as in focus, direction 0. Range 1000 and diff_thr
        // 5 give 50, so from lens position 400 a target of 460 is direction 1 and one of 380 is 0.
        if (af_AbsI64(diff) <= r.diff_thr) return 0;
        return diff > 0 ? 1 : -1;
    };
    r.dir = direction(pi.target);
    r.cen_dir = direction(in.hybridTarget);
    const bool agree = pi.conf >= pi.thr && r.dir == r.cen_dir && r.dir != 0 && in.hybridConf >= in.hybridThr &&
                       span > 99;
    // The face judge stops its detection count at 99, so a larger need could never be met.
    const int32_t chk = pi.chk_num < 99 ? pi.chk_num : 99;
    // A span up to 99 leaves no usable threshold, so the subject wins without waiting for the
    // detection count.
    r.result = !agree && (span <= 99 || pi.dcnt >= chk) ? 1 : 0;
    return r;
}

void scd_pushPd(scd_PdHistory& h, int32_t target, int32_t conf, int32_t cen_target, int32_t cen_conf) {
    // One size moves all four arrays, so they must keep the same element type and length. Moving
    // together keeps index i on the same frame in each.
    constexpr size_t kMove = (kScdTrackHistory - 1) * sizeof h.target[0];
    memmove(h.target + 1, h.target, kMove);
    memmove(h.conf + 1, h.conf, kMove);
    memmove(h.cen_target + 1, h.cen_target, kMove);
    memmove(h.cen_conf + 1, h.cen_conf, kMove);
    h.target[0] = target;
    h.conf[0] = conf;
    h.cen_target[0] = cen_target;
    h.cen_conf[0] = cen_conf;
}

// The change flag and the percentages are not kept here, so the caller has to take them from r
// itself.
void scd_keepArea(scd_TrackJudge& t, const scd_AreaParams& ap, const scd_AreaResult& r) {
    t.stat_chg = r.stat_chg;
    t.area_stb = r.stb;
    t.fs_stb = r.fs_stb;
    t.chg_count = r.chg_count;
    t.stb_count = r.stb_count;
    t.fs_count = r.fs_count;
    t.chg_num = ap.chg_num;
    t.stb_num = ap.stb_num;
}
