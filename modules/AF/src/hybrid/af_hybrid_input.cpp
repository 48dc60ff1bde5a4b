// The hybrid input stage's PD part ("DafIO"): the two PD result lists of the frame taken into the
// reception block, per window kind the last result with its age and wait count, the choice
// between list A and list B, and the frame's PD result for the ROI kind in use; the host's two
// records, and the reception read per ROI kind for the debug information.
#include <stdint.h>
#include <string.h>

#include "af_hybrid.h"
#include "af_log.h"
#include "af_numeric.h"

namespace {

// Both ends count: ages 11, 12, 13 and 14 clear a result, while 10 and 15 do not. staleResets runs
// once a frame, so a kind that stops arriving passes through this band.
constexpr int32_t kStaleFirst = 11;  // a kept result is cleared at these ages
constexpr int32_t kStaleLast = 14;
constexpr int32_t kApOverlapMin = 75;    // percent the returned AP window must share with the asked one
// Compared with the focus area in waitCounts. It does not clear the AP result, it restarts the
// wait count at 1.
constexpr int32_t kApFocusOverlapMin = 90;
constexpr int32_t kFaceOverlapMin = 35;

// A frame_period of zero or below falls back to the constant, so ageOf does not take a modulo by
// an unset period.
int32_t period(const af_Hybrid_Data* d) { return d->param.frame_period > 0 ? d->param.frame_period : kHbFramePeriod; }

// Frames since frame f.
int32_t ageOf(const af_Hybrid_Data* d, int32_t f) {
    // The sum is done in 64 bits so that adding the period cannot overflow.
    const int64_t p = period(d);
    // Adding one period before the modulo handles a frame counter that has wrapped. With a period
    // of 1000, frame 3 and f 998, (3 + 1000 - 998) % 1000 gives age 5.
    int64_t a = (static_cast<int64_t>(d->frame_in.frame_number) + p - f) % p;
    // The remainder keeps the sign of the dividend, so an f more than one period ahead comes out
    // negative and is folded back into the range 0 to p - 1.
    if (a < 0) a += p;
    return static_cast<int32_t>(a);
}

// A wait step: 0 when the kind's result arrived, else one more, a count past the period becoming 2.
int32_t waitStep(const af_Hybrid_Data* d, int32_t count, bool received) {
    if (received) return 0;
    const int32_t n = count + 1;
    // Restarting at 2 instead of 0 or 1 keeps the count in the "still waiting" range, since
    // resultForKind blanks the result at counts above 1. With a period of 100, count 100 steps to
    // 101 and is stored as 2.
    return n > period(d) ? 2 : n;
}

// Age 0 is a list valid in this frame and age 1 one valid in the frame before, so a single missed
// frame still counts as fresh.
bool fresh(int32_t age) { return age <= 1; }

// Clamping here keeps a negative or oversized count from taking the loops outside the window
// arrays.
int32_t listCount(const af_WinStatBuf& l) { return af_ClampI32(l.count, 0, kHbPdWindows); }

af_PdWindowResult windowOf(const af_WinStatBuf& l, int32_t i) {
    af_PdWindowResult r;
    r.kind = l.kind[i];
    r.x = l.windows[i].x;
    r.y = l.windows[i].y;
    r.w = l.windows[i].w;
    r.h = l.windows[i].h;
    r.tag = l.windows[i].tag;
    r.dac = l.target_dac[i];
    r.confidence = l.confidence[i];
    r.pd_value = l.pd_value[i];
    r.saturation = l.saturation[i];
    r.ext_curve_range = l.ext_curve_range[i];
    return r;
}

// Window i of a list into a single-window record; the curve range always from list A.
void takeRecord(const af_PdReception& rx, const af_WinStatBuf& l, int32_t i, af_PdKindRecord* rec) {
    rec->win[0] = l.windows[i].x;
    rec->win[1] = l.windows[i].y;
    rec->win[2] = l.windows[i].w;
    rec->win[3] = l.windows[i].h;
    rec->win[4] = l.windows[i].tag;
    rec->dac = l.target_dac[i];
    rec->confidence = l.confidence[i];
    rec->pd_value = l.pd_value[i];
    rec->saturation = l.saturation[i];
    rec->ext_curve_range = l.ext_curve_range[i];
    rec->curve_range = rx.list[0].curve_range[i];
}

// Reads four values, so a five-element win can be passed and its tag is left out.
af_Rect rectOf(const int32_t w[4]) { return af_Rect{w[0], w[1], w[2], w[3]}; }

// Append to a kept list of 25 entries whose count stops at 24: later windows overwrite the last slot.
void appendKept(af_PdWindowResult* list, int32_t* count, const af_PdWindowResult& r) {
    // The entry is written before the count is tested, so the count must be 0 to 24 on entry. The
    // 24th append fills slot 23 and brings the count to 24; the 25th fills slot 24 and the count
    // stays at 24.
    list[*count] = r;
    if (*count < kHbPdListMax - 1) ++*count;
}

// Both comparisons are strict. With strong 60 and weak 30, a confidence of 61 is level 2, 60 is
// level 1 and 30 is level 0.
int32_t level(int32_t c, int32_t strong, int32_t weak) { return c > strong ? 2 : (c > weak ? 1 : 0); }

// Turns the return value of Hybrid_ChoosePdSource into a list. Null stands for "no usable list",
// on which the receive functions return early and leave their kept results as they were.
const af_WinStatBuf* chosenList(const af_PdReception& rx, int32_t pick) {
    return pick == 1 ? &rx.list[0] : (pick == 2 ? &rx.list[1] : nullptr);
}

// ---- reception ----

void applyCustomerList(af_Hybrid_Data* d) {
    const af_HybridFrameInput& in = d->frame_in;
    af_PdReception& rx = d->reception;
    if (!in.customer_flag || !in.customer_list) return;
    const af_PdWindowResult* c = static_cast<const af_PdWindowResult*>(in.customer_list);
    af_WinStatBuf& a = rx.list[0];
    // Runs over the full window array whatever the list's count says, so customer_list must point
    // to kHbPdWindows entries. The count, valid flag, source id and curve_range of list A are not
    // replaced.
    for (int32_t i = 0; i < kHbPdWindows; ++i) {
        a.windows[i] = af_WinStatWindow{c[i].x, c[i].y, c[i].w, c[i].h, c[i].tag};
        a.kind[i] = c[i].kind;
        a.target_dac[i] = c[i].dac;
        a.confidence[i] = c[i].confidence;
        a.pd_value[i] = c[i].pd_value;
        a.saturation[i] = c[i].saturation;
        a.ext_curve_range[i] = c[i].ext_curve_range;
    }
    rx.customer_word = in.customer_word;
}

// Works on list A before receiveCentre gathers it, so a confidence zeroed here is already gone
// from the centre values and from the choice of list.
void abnormalWindows(af_Hybrid_Data* d) {
    af_PdReception& rx = d->reception;
    af_WinStatBuf& a = rx.list[0];
    const int32_t v = d->param.hb ? d->param.hb->abnormal_conf : 0;
    // One parameter packs two thresholds: the last three digits for counting, the thousands for
    // zeroing. A value of 60020 gives t = 20 and z = 60, so confidence 25 is counted, and 70 is
    // counted and set to 0.
    const int32_t t = v % 1000, z = v / 1000;
    int32_t zeroed = 0;
    rx.abnormal_count = 0;
    for (int32_t i = 0; i < listCount(a); ++i) {
        // Other kinds, and windows whose ext_curve_range is 1 or less, are left as they are.
        if ((a.kind[i] != kPdKindCen && a.kind[i] != kPdKindMd3x3) || a.ext_curve_range[i] <= 1) continue;
        if (t > 0 && a.confidence[i] > t) ++rx.abnormal_count;
        // The test on v is needed because a value below 1000 gives z = 0, which would otherwise
        // zero each positive confidence that gets this far.
        if (v >= 1000 && a.confidence[i] > z) {
            a.confidence[i] = 0;
            ++zeroed;
        }
    }
    if (zeroed > 0) AF_LOG("[HB][DafIO] abnormal block %d\n", zeroed);
}

// Gathers the centre values from both lists, lets Hybrid_ChoosePdSource pick one, then keeps that
// list's centre and 3x3 windows. The kept windows are later merged by Hybrid_ChooseCentrePd.
void receiveCentre(af_Hybrid_Data* d) {
    af_PdReception& rx = d->reception;
    const af_PdThresholdSet& s = d->param.pd_set;
    const af_HybridParam& p = d->param;
    // md3x3_mode is worked out in Hybrid_DafIOInput after reception, so the value read here is the
    // one from the frame before. List B is gathered by the centre kind in either mode.
    const int32_t kind_a = rx.md3x3_mode ? kPdKindMd3x3 : kPdKindCen;
    int32_t* ma = rx.merged[0];
    int32_t* mb = rx.merged[1];
    // The confidence kept from the last call goes in as an argument and is replaced by the return
    // value, so cen_conf_l carries over from frame to frame.
    rx.cen_conf_l[0] = Hybrid_GatherPdKind(d, &rx.list[0], kind_a, rx.cen_conf_l[0], rx.age[0], &ma[0], &ma[1], &ma[2]);
    rx.cen_conf_l[1] = Hybrid_GatherPdKind(d, &rx.list[1], kPdKindCen, rx.cen_conf_l[1], rx.age[1], &mb[0], &mb[1],
                                           &mb[2]);
    const af_PdSourceAsk ask = {kChoiceCen, rx.list[0].valid != 0, rx.list[1].valid != 0, rx.cen_conf_l[0],
                                rx.cen_conf_l[1], s.caf_strong, s.caf_weak, p.levels[0], p.levels[1]};
    const af_WinStatBuf* l = chosenList(rx, Hybrid_ChoosePdSource(d, &ask));
    // Without a usable list the kept windows, values and source id stay, and the receive counts
    // stay at zero, which makes the wait count climb.
    if (!l) return;
    af_PdWindowResult cen[kHbPdListMax], md[kHbPdListMax];
    // Two counters per kind: n is the list count, which stops at 24, and got is the number seen.
    // With 25 centre windows n_cen is 24 and got_cen is 25, so all 25 entries are copied but
    // cen_count is 24.
    int32_t n_cen = 0, n_md = 0, got_cen = 0, got_md = 0;
    for (int32_t i = 0; i < listCount(*l); ++i) {
        if (l->kind[i] == kPdKindMd3x3) {
            appendKept(md, &n_md, windowOf(*l, i));
            ++got_md;
        } else if (l->kind[i] == kPdKindCen) {
            appendKept(cen, &n_cen, windowOf(*l, i));
            ++got_cen;
        }
    }
    rx.src_cen = l->source_id;
    // An id that is neither a B source nor kPdSourceA leaves the three centre values from earlier.
    if (Hybrid_IsSourceB(rx.src_cen)) {
        rx.cen_dac = mb[0], rx.cen_conf = mb[1], rx.cen_pd = mb[2];
    } else if (rx.src_cen == kPdSourceA) {
        rx.cen_dac = ma[0], rx.cen_conf = ma[1], rx.cen_pd = ma[2];
    }
    const int32_t f = d->frame_in.frame_number;
    // A frame without windows of this kind does not wipe the kept list. The list ages from
    // rx_frame_cen until staleResets clears it.
    if (got_cen > 0) {
        memset(rx.cen, 0, sizeof rx.cen);
        memcpy(rx.cen, cen, sizeof(af_PdWindowResult) * static_cast<size_t>(got_cen < kHbPdListMax ? got_cen : kHbPdListMax));
        rx.cen_count = n_cen;
        rx.rx_frame_cen = f;
    }
    if (got_md > 0) {
        memset(rx.md, 0, sizeof rx.md);
        memcpy(rx.md, md, sizeof(af_PdWindowResult) * static_cast<size_t>(got_md < kHbPdListMax ? got_md : kHbPdListMax));
        rx.md_count = n_md;
        rx.rx_frame_md = f;
    }
    rx.rx[kRxCen] = got_cen;
    rx.rx[kRxMd3x3] = got_md;
}

// Face records of list `li`: kinds 3, 9, 10, 12.
void collectFaces(af_Hybrid_Data* d, int32_t li) {
    // The order fixes the index used elsewhere: face[li][0] is F1, [1] is F2, [2] is F3 and [3] is
    // F4.
    static const int32_t kKinds[4] = {kPdKindF1, kPdKindF2, kPdKindF3, kPdKindF4};
    af_PdReception& rx = d->reception;
    // Just the count is reset. Confidence, position and frame number stay from the last arrival,
    // so a record can hold an older result with an rx_count of 0.
    for (af_FacePdRecord& r : rx.face[li]) r.rx_count = 0;
    const af_WinStatBuf& l = rx.list[li];
    if (!l.valid) return;
    for (int32_t i = 0; i < listCount(l); ++i) {
        for (int32_t k = 0; k < 4; ++k) {
            if (l.kind[i] != kKinds[k]) continue;
            af_FacePdRecord& r = rx.face[li][k];
            // With several windows of the same kind the last one in the list wins, while rx_count
            // counts them all.
            r.confidence = l.confidence[i];
            r.dac = l.target_dac[i];
            r.pd_value = l.pd_value[i];
            r.saturation = l.saturation[i];
            r.x = l.windows[i].x;
            r.y = l.windows[i].y;
            r.w = l.windows[i].w;
            r.h = l.windows[i].h;
            r.tag = l.windows[i].tag;
            r.rx_frame = d->frame_in.frame_number;
            ++r.rx_count;
        }
    }
}

// Picks one face confidence per list for the choice of source, then fills the four slots and
// face_result from the collected records. The slots go to the log and the frame result;
// face_result feeds resultForKind.
void receiveFace(af_Hybrid_Data* d) {
    af_PdReception& rx = d->reception;
    const af_HybridParam& p = d->param;
    const af_PdThresholdSet& s = p.pd_set;
    const af_HybridFrameInput& in = d->frame_in;
    const int32_t blend = in.face_words[0], ai_face = in.face_words[1], third = in.face_words[2];
    const int32_t mode = in.face_words[3];
    collectFaces(d, 0);
    collectFaces(d, 1);
    // A value of -1 marks "no face result from this list". The ask further down turns it into a
    // list that is not on offer.
    rx.face_conf[0] = rx.face_dac[0] = -1;
    rx.face_conf[1] = rx.face_dac[1] = -1;
    if (fresh(rx.age[0])) {
        const af_FacePdRecord& k3 = rx.face[0][0];
        const af_FacePdRecord& k10 = rx.face[0][2];
        const af_FacePdRecord* r = nullptr;
        if (mode == 1 || mode == 2) {
            // F3 replaces F1 when its level is equal or higher, so a tie goes to F3. With strong
            // 60 and weak 30, F3 at 35 beats F1 at 55 because both are level 1.
            const bool take10 = third != 0 && level(k10.confidence, s.fd_strong, s.fd_weak) >=
                                                  level(k3.confidence, s.fd_strong, s.fd_weak);
            r = take10 ? &k10 : &k3;
        } else if (mode == 0) {
            r = &k3;
        }
        if (r) rx.face_conf[0] = r->confidence, rx.face_dac[0] = r->dac;
    }
    if (fresh(rx.age[1])) {
        // List B prefers F4 and falls back to F1 when the F4 confidence is negative.
        const af_FacePdRecord& r = rx.face[1][3].confidence < 0 ? rx.face[1][0] : rx.face[1][3];
        rx.face_conf[1] = r.confidence;
        rx.face_dac[1] = r.dac;
    }
    const af_PdSourceAsk ask = {kChoiceFd,
                                rx.list[0].valid != 0 && rx.face_conf[0] >= 0,
                                rx.list[1].valid != 0 && rx.face_conf[1] >= 0,
                                rx.face_conf[0], rx.face_conf[1], s.fd_strong, s.fd_weak, p.levels[4], p.levels[5]};
    const af_WinStatBuf* l = chosenList(rx, Hybrid_ChoosePdSource(d, &ask));
    if (!l) return;
    const int32_t src = l->source_id;
    // Needed for modes outside 0 to 2, where the slots are not refilled and would keep the used
    // marks of an earlier frame.
    for (af_FacePdRecord& slot : rx.face_slot) slot.used = 0;
    if (mode >= 0 && mode <= 2) {
        // Slots 0 to 2 come from list A and slot 3 from list B, whichever list was chosen.
        rx.face_slot[0] = rx.face[0][0];
        rx.face_slot[1] = rx.face[0][1];
        rx.face_slot[2] = rx.face[0][2];
        rx.face_slot[3] = rx.face[1][3];
        for (af_FacePdRecord& slot : rx.face_slot) slot.used = 0;
        af_FacePdRecord& s1 = rx.face_slot[0];
        af_FacePdRecord& s3 = rx.face_slot[2];
        af_FacePdRecord* used = &s1;
        // F4 is used when the chosen source is a B source and face_words[1] is not zero; in the
        // remaining cases F1 is the result.
        if (Hybrid_IsSourceB(src) && ai_face != 0) used = &rx.face_slot[3];
        used->used = 1;
        rx.face_result = *used;
        // Blending needs F1 and F3 from the same frame, so that two positions measured at
        // different times are not averaged. A zero confidence or dac in F3 also rules it out.
        if (mode == 0 && src == kPdSourceA && s1.rx_frame == s3.rx_frame && s3.confidence != 0 && s3.dac != 0) {
            s3.used = 1;
            const int64_t k = blend == 1 ? 100 : 0, h = blend == 1 ? 50 : 0;
            af_FacePdRecord& res = rx.face_result;
            // With blend 1, h is 50 and this is the mean of both: 400 and 440 give 840 * 50 / 100
            // = 420. The 64-bit product and af_SatI32 guard against overflow.
            const int32_t dac = af_SatI32((static_cast<int64_t>(s1.dac) + s3.dac) * h / 100);
            const int32_t pdv = af_SatI32(static_cast<int64_t>(s1.pd_value) * k / 100);
            // With blend 1, k is 100, so an F1 weaker than F3 keeps its own confidence and
            // pd_value and takes the mean dac.
            if (s1.confidence < s3.confidence) {
                res.confidence = af_SatI32(static_cast<int64_t>(s1.confidence) * k / 100);
                res.dac = dac;
                res.pd_value = pdv;
            } else if (static_cast<int64_t>(s1.confidence) - s3.confidence < h) {
                res.dac = dac;
                res.pd_value = pdv;
            }
        }
    }
    // Adds to counts that reception has zeroed for this frame; waitCounts reads the F1 count to
    // decide whether a face result arrived.
    rx.rx[kRxF1] += rx.face_slot[0].rx_count;
    rx.rx[kRxF2] += rx.face_slot[1].rx_count;
    rx.rx[kRxF3] += rx.face_slot[2].rx_count;
    rx.rx[kRxF4] += rx.face_slot[3].rx_count;
    rx.src_fd = src;
}

// The last window of `kind` in a list: its index, or -1.
int32_t lastOfKind(const af_WinStatBuf& l, int32_t kind) {
    int32_t at = -1;
    for (int32_t i = 0; i < listCount(l); ++i)
        if (l.kind[i] == kind) at = i;
    return at;
}

// Takes the last AP window of each list for the choice of source, then stores the last AP and AP2
// windows of the chosen list as the kept records.
void receiveAp(af_Hybrid_Data* d) {
    af_PdReception& rx = d->reception;
    const af_HybridParam& p = d->param;
    for (int32_t li = 0; li < 2; ++li) {
        rx.ap_dac[li] = rx.ap_conf[li] = -1;
        const int32_t i = fresh(rx.age[li]) && rx.list[li].valid ? lastOfKind(rx.list[li], kPdKindAp) : -1;
        if (i >= 0) rx.ap_dac[li] = rx.list[li].target_dac[i], rx.ap_conf[li] = rx.list[li].confidence[i];
    }
    // With source_select_mode set, a valid list is offered even without an AP window and takes
    // part with confidence -1. In the plain mode it must hold an AP window to be offered.
    const bool level_based = p.hb && p.hb->source_select_mode != 0;
    const af_PdSourceAsk ask = {kChoiceAp,
                                rx.list[0].valid != 0 && (level_based || rx.ap_conf[0] >= 0),
                                rx.list[1].valid != 0 && (level_based || rx.ap_conf[1] >= 0),
                                rx.ap_conf[0], rx.ap_conf[1], p.pd_set.taf_strong, p.pd_set.taf_weak, p.levels[2],
                                p.levels[3]};
    const af_WinStatBuf* l = chosenList(rx, Hybrid_ChoosePdSource(d, &ask));
    if (!l) return;
    const int32_t f = d->frame_in.frame_number;
    // AP and AP2 are looked up separately. If one is missing, its kept record and receive frame
    // stay as they were.
    const int32_t i1 = lastOfKind(*l, kPdKindAp), i7 = lastOfKind(*l, kPdKindAp2);
    for (int32_t i = 0; i < listCount(*l); ++i) {
        if (l->kind[i] == kPdKindAp) ++rx.rx[kRxAp];
        if (l->kind[i] == kPdKindAp2) ++rx.rx[kRxAp2];
    }
    if (i1 >= 0) takeRecord(rx, *l, i1, &rx.ap), rx.rx_frame_ap = f;
    if (i7 >= 0) takeRecord(rx, *l, i7, &rx.ap2), rx.rx_frame_ap2 = f;
    rx.src_ap = l->source_id;
}

// Spot windows are read from list A without a choice of source. No receive frame is stored, so
// staleResets has no age to judge them by.
void receiveSpot(af_Hybrid_Data* d) {
    af_PdReception& rx = d->reception;
    const af_WinStatBuf& a = rx.list[0];
    if (!a.valid) return;
    for (int32_t i = 0; i < listCount(a); ++i) {
        if (a.kind[i] != kPdKindSpot) continue;
        takeRecord(rx, a, i, &rx.spot);
        ++rx.rx[kRxSpot];
    }
    rx.src_spot = a.source_id;
}

void receiveCorner(af_Hybrid_Data* d) {
    af_PdReception& rx = d->reception;
    const af_HybridParam& p = d->param;
    // No merged values are wanted for the corner, so the three outputs are null and just the
    // confidence is used.
    rx.cor_conf_l[0] =
        Hybrid_GatherPdKind(d, &rx.list[0], kPdKindCorner, rx.cor_conf_l[0], rx.age[0], nullptr, nullptr, nullptr);
    rx.cor_conf_l[1] =
        Hybrid_GatherPdKind(d, &rx.list[1], kPdKindCorner, rx.cor_conf_l[1], rx.age[1], nullptr, nullptr, nullptr);
    // The corner has its own strong threshold, and both tie preferences are 1. On equal levels
    // above 0 a switch back to list A is possible, but none from A to B.
    const af_PdSourceAsk ask = {kChoiceCor, rx.list[0].valid != 0, rx.list[1].valid != 0, rx.cor_conf_l[0],
                                rx.cor_conf_l[1], p.hb ? p.hb->corner_conf_thr : 0, p.pd_set.caf_weak, 1, 1};
    const af_WinStatBuf* l = chosenList(rx, Hybrid_ChoosePdSource(d, &ask));
    if (!l) return;
    int32_t n = 0;
    for (int32_t i = 0; i < listCount(*l); ++i) {
        if (l->kind[i] != kPdKindCorner) continue;
        // Cleared at the first corner window instead of before the loop, so a frame without corner
        // windows keeps the earlier list.
        if (n == 0) memset(rx.corner, 0, sizeof rx.corner);
        rx.corner[n < kHbPdListMax ? n : kHbPdListMax - 1] = windowOf(*l, i);
        ++n;
    }
    // Here the count can reach the full 25, unlike the lists filled by appendKept, which stop at
    // 24.
    if (n > 0) rx.corner_count = n < kHbPdListMax ? n : kHbPdListMax;
    rx.rx[kRxCorner] = n;
    rx.src_cor = l->source_id;
}

// The OT result has two routes: the tracking words of the host's handle, or the OT windows of list
// A. ot_kind and the separate receive counts tell later code which one was used.
void receiveOt(af_Hybrid_Data* d) {
    af_PdReception& rx = d->reception;
    const af_HybridFrameInput& in = d->frame_in;
    if (in.ot_pd_from_input) {
        // If the window is not 1 or there is no handle, the earlier window, dac and confidence
        // stay; the lines after this block still run.
        if (in.ot_window == 1 && in.handle) {
            const af_HandleInput& h = *in.handle;
            rx.ot.win[0] = h.ot_rect.x;
            rx.ot.win[1] = h.ot_rect.y;
            rx.ot.win[2] = h.ot_rect.w;
            rx.ot.win[3] = h.ot_rect.h;
            rx.ot.win[4] = h.ot_words[0];
            rx.ot.dac = h.ext_track_words[1];
            rx.ot.confidence = h.ext_track_words[2];
        }
        rx.ot.pd_value = rx.ot.saturation = rx.ot.ext_curve_range = 0;
        rx.ot_kind = kPdKindMdOt;
        ++rx.rx[kRxOtm];
    } else if (rx.list[0].valid) {
        const af_WinStatBuf& a = rx.list[0];
        for (int32_t i = 0; i < listCount(a); ++i) {
            if (a.kind[i] != kPdKindOt) continue;
            takeRecord(rx, a, i, &rx.ot);
            rx.ot_kind = kPdKindOt;
            ++rx.rx[kRxOt];
            rx.rx_frame_ot = in.frame_number;
        }
    }
    rx.src_ot = rx.list[0].source_id;
}

// Each entry prints as index, then dac, confidence and saturation.
void logEntries(const char* head, const af_PdWindowResult* list, int32_t n) {
    af_log_print("%s", head);
    for (int32_t i = 0; i < n; ++i) af_log_print("[%d](%d,%d,%d)", i, list[i].dac, list[i].confidence, list[i].saturation);
}

void logReception(const af_Hybrid_Data* d) {
    // Returning first avoids running the loops below when logging is off.
    if (g_af_log.level <= 0) return;
    const af_PdReception& rx = d->reception;
    af_log_print("[HB][DafIO] Input: valid(pd %d,ai %d)", rx.list[0].valid, rx.list[1].valid);
    if (rx.rx[kRxCen] > 0) {
        af_log_print("[cen] conf(%d,%d)", rx.cen_conf_l[0], rx.cen_conf_l[1]);
        for (int32_t i = 0; i < rx.cen_count; ++i)
            af_log_print("[%d](%d,%d,%d)", i, rx.cen[i].dac, rx.cen[i].confidence, rx.cen[i].saturation);
    }
    if (rx.rx[kRxMd3x3] > 0) logEntries("[md3x3]", rx.md, rx.md_count);
    if (rx.rx[kRxF1] + rx.rx[kRxF2] + rx.rx[kRxF3] + rx.rx[kRxF4] > 0) {
        af_log_print("[FD](cv %d,%d)(ai %d,%d)", rx.face_dac[0], rx.face_conf[0], rx.face_dac[1], rx.face_conf[1]);
        static const char* const kNames[4] = {"(F1)(3)(%d,%d,%d)", "(F2)(9)(%d,%d,%d)", "(F3)(10)(%d,%d,%d)",
                                              "(F4)(12)(%d,%d,%d)"};
        static const int32_t kRx[4] = {kRxF1, kRxF2, kRxF3, kRxF4};
        for (int32_t k = 0; k < 4; ++k) {
            const af_FacePdRecord& s = rx.face_slot[k];
            if (rx.rx[kRx[k]] > 0) af_log_print(kNames[k], s.dac, s.confidence, s.saturation);
        }
    }
    if (rx.rx[kRxAp] > 0)
        af_log_print("[AP]conf(%d,%d)(%d,%d,%d)", rx.ap_conf[0], rx.ap_conf[1], rx.ap.dac, rx.ap.confidence,
                     rx.ap.saturation);
    if (rx.rx[kRxAp2] > 0) af_log_print("[AP2](%d,%d,%d)", rx.ap2.dac, rx.ap2.confidence, rx.ap2.saturation);
    if (rx.rx[kRxSpot] > 0) af_log_print("[Spot](%d,%d,%d)", rx.spot.dac, rx.spot.confidence, rx.spot.saturation);
    if (rx.rx[kRxCorner] > 0) {
        af_log_print("[corner] conf(%d,%d)", rx.cor_conf_l[0], rx.cor_conf_l[1]);
        for (int32_t i = 0; i < rx.corner_count; ++i)
            af_log_print("[%d](%d,%d,%d)", i, rx.corner[i].dac, rx.corner[i].confidence, rx.corner[i].saturation);
    }
    if (rx.rx[kRxOtm] > 0)
        af_log_print("[OTM](%d)(%d,%d,%d)", d->frame_in.ot_window, rx.ot.dac, rx.ot.confidence, rx.ot.saturation);
    if (rx.rx[kRxOt] > 0) af_log_print("[OT](%d,%d,%d)", rx.ot.dac, rx.ot.confidence, rx.ot.saturation);
    af_log_print("\n");
    const af_WinStatBuf& a = rx.list[0];
    af_log_print("[HB][DafIO] ROI:");
    for (int32_t i = 0; i < listCount(a); ++i)
        af_log_print("[%d](%d,%d,%d,%d)", i, a.windows[i].x, a.windows[i].y, a.windows[i].w, a.windows[i].h);
    af_log_print("\n");
    if (g_af_log.level > 1) {
        const af_WinStatBuf& l = rx.choice[kChoiceCen] == 2 ? rx.list[1] : rx.list[0];
        af_log_print("[HB][DafIO] Ext CurveRange:");
        for (int32_t i = 0; i < listCount(l); ++i) af_log_print("(%d, %d, %d) ", i, l.ext_curve_range[i], l.confidence[i]);
        af_log_print("cnt %d\n", rx.abnormal_count);
    }
}

void reception(af_Hybrid_Data* d) {
    af_PdReception& rx = d->reception;
    const af_HybridFrameInput& in = d->frame_in;
    const af_WinStatBuf* lists[2] = {in.list_a, in.list_b};
    for (int32_t li = 0; li < 2; ++li) {
        const bool valid = lists[li] && lists[li]->valid != 0;
        // An absent list ages by one per frame and returns to 2 at the limit, not to 0. It
        // therefore cannot look fresh again, nor pass the "age below 2" tests in
        // Hybrid_ChoosePdSource, until a valid list arrives.
        rx.age[li] = valid ? 0 : (rx.age[li] < kHbFramePeriod ? rx.age[li] + 1 : 2);
    }
    // Must come before the receive functions, as several of them add to these counts.
    memset(rx.rx, 0, sizeof rx.rx);
    for (int32_t li = 0; li < 2; ++li) {
        if (lists[li]) {
            // The list is copied, so the customer values, the remapped confidences and the zeroed
            // windows do not change the host's own buffer.
            rx.list[li] = *lists[li];
        } else {
            memset(&rx.list[li], 0, sizeof rx.list[li]);
        }
        // The count bounds every loop over the 36 windows.
        rx.list[li].count = listCount(rx.list[li]);
    }
    // Has to follow the copy, which would otherwise overwrite the customer values.
    applyCustomerList(d);
    af_WinStatBuf& b = rx.list[1];
    // List B's confidences are remapped before any gathering, so the source choices compare list
    // A's values with the remapped ones.
    for (int32_t i = 0; i < b.count; ++i)
        b.confidence[i] = static_cast<uint16_t>(Hybrid_RemapConfidence(d, b.kind[i], b.saturation[i], b.confidence[i]));
    abnormalWindows(d);
    receiveCentre(d);
    receiveFace(d);
    receiveAp(d);
    receiveSpot(d);
    receiveCorner(d);
    receiveOt(d);
    logReception(d);
}

// ---- stale results and wait counts ----

bool stale(const af_Hybrid_Data* d, int32_t rx_frame) {
    // Frame 0 is what Hybrid_ResetReception leaves, so it is read as "nothing received yet" and
    // not aged.
    if (rx_frame <= 0) return false;
    const int32_t a = ageOf(d, rx_frame);
    return a >= kStaleFirst && a <= kStaleLast;
}

// Runs after reception, so a kind that arrived in this frame has age 0 and passes the age tests.
// Cleared records read as zero dac and confidence in resultForKind.
void staleResets(af_Hybrid_Data* d) {
    af_PdReception& rx = d->reception;
    const af_HybridParam& p = d->param;
    if (stale(d, rx.rx_frame_cen)) {
        memset(rx.cen, 0, sizeof rx.cen);
        rx.cen_count = 0;
        AF_LOG("[HB][DafIO] reset receive Cen PD\n");
    }
    if (rx.face_result.rx_frame > 0) {
        const int32_t a = ageOf(d, rx.face_result.rx_frame);
        // Both limits are exclusive. With lower 10 and upper 15, ages 11 to 14 clear the face
        // results.
        if (a > p.face_reset_lower && a < p.face_reset_upper) {
            // The per-list records go too, because receiveFace would otherwise copy the old values
            // back into the slots in the next frame.
            memset(rx.face, 0, sizeof rx.face);
            memset(rx.face_slot, 0, sizeof rx.face_slot);
            memset(&rx.face_result, 0, sizeof rx.face_result);
            AF_LOG("[HB][DafIO] reset receive FD PD, condition diffCount > %d & diffCount < %d \n", p.face_reset_lower,
                   p.face_reset_upper);
        }
    }
    if (stale(d, rx.rx_frame_ot)) {
        memset(&rx.ot, 0, sizeof rx.ot);
        AF_LOG("[HB][DafIO] reset receive OT PD\n");
    }
    // An empty window means there is no AP result to compare. This also keeps the reset from
    // repeating after the record has been cleared.
    if (rx.ap.win[2] > 0 && rx.ap.win[3] > 0) {
        const af_Rect ap = rectOf(rx.ap.win), asked = rectOf(d->ap_window);
        if (af_RectOverlapRatio(&ap, &asked) < kApOverlapMin) {
            memset(&rx.ap, 0, sizeof rx.ap);
            memset(&rx.ap2, 0, sizeof rx.ap2);
            rx.ap_hold = 0;
            // Lets apMultiMode take a differing proposal at once instead of holding the old mode,
            // since that mode was decided for another window.
            rx.ap_chg = 1;
            AF_LOG("[HB][DafIO] reset receive AP PD by roi overlap less than thr %d\n", kApOverlapMin);
        }
    }
    if (stale(d, rx.rx_frame_ap)) {
        memset(&rx.ap, 0, sizeof rx.ap);
        rx.ap_hold = 0;
        AF_LOG("[HB][DafIO] reset receive AP PD\n");
    }
    if (stale(d, rx.rx_frame_ap2)) {
        memset(&rx.ap2, 0, sizeof rx.ap2);
        AF_LOG("[HB][DafIO] reset receive AP2 PD\n");
    }
    if (stale(d, rx.rx_frame_md)) {
        memset(rx.md, 0, sizeof rx.md);
        rx.md_count = 0;
        AF_LOG("[HB][DafIO] reset receive MD3x3 PD\n");
    }
}

void waitCounts(af_Hybrid_Data* d) {
    af_PdReception& rx = d->reception;
    const af_HybridFrameInput& in = d->frame_in;
    const af_hb_View* hb = d->param.hb;
    // A new ROI starts its waiting afresh. The switch below still runs in the same frame, so the
    // count of the kind in use can already be 1 afterwards.
    if (in.roi_change) {
        rx.wait_fd = rx.wait_ot = rx.wait_ap = rx.wait_cen = 0;
        AF_LOG("[HB][DafIO] roi change reset count\n");
    }
    // The counts of the ROI kind in use advance; those of the other kinds stand still.
    switch (in.roi_kind) {
        case 1: {
            rx.wait_ap = waitStep(d, rx.wait_ap, rx.rx[kRxAp] > 0);
            if (hb && hb->second_ap_roi_pct > 0) rx.wait_ap2 = waitStep(d, rx.wait_ap2, rx.rx[kRxAp2] > 0);
            const af_Rect ap = rectOf(rx.ap.win);
            const af_Rect focus = in.handle ? in.handle->focus_area : af_Rect{0, 0, 0, 0};
            const int32_t ratio = af_RectOverlapRatio(&ap, &focus);
            // A result did arrive, but for a window that does not match the focus area. Count 1
            // makes apMultiMode hold its mode but does not blank the values, which happens above
            // 1; if nothing arrives next frame the count becomes 2.
            if (ratio < kApFocusOverlapMin && rx.wait_ap == 0) {
                rx.wait_ap = rx.wait_ap2 = 1;
                AF_LOG("[HB][DafIO] reset AP PD wait count, overlap ratio %d (%d,%d,%d,%d) / (%d,%d,%d,%d)\n", ratio,
                       ap.x, ap.y, ap.w, ap.h, focus.x, focus.y, focus.w, focus.h);
            }
            break;
        }
        case 2:
            rx.wait_ot = waitStep(d, rx.wait_ot, rx.rx[kRxOt] > 0 || rx.rx[kRxOtm] > 0);
            break;
        case 3: {
            // F1 windows decide alone here; an F2, F3 or F4 window does not end the wait.
            rx.wait_fd = waitStep(d, rx.wait_fd, rx.rx[kRxF1] > 0);
            const af_Rect ref = {in.face_roi[0], in.face_roi[1], in.face_roi[2], in.face_roi[3]};
            const af_FacePdRecord& r = rx.face_result;
            const af_Rect sel = {r.x, r.y, r.w, r.h};
            const int32_t ratio = af_RectOverlapRatio(&ref, &sel);
            // Same rule as for AP: a face result that covers too little of the asked face counts
            // as one frame of waiting.
            if (ratio < kFaceOverlapMin && rx.wait_fd == 0) {
                rx.wait_fd = 1;
                AF_LOG("[HB][DafIO] reset FD PD wait count, overlap ratio %d, ref(%d,%d,%d,%d) select(%d,%d,%d,%d)\n",
                       ratio, ref.x, ref.y, ref.w, ref.h, sel.x, sel.y, sel.w, sel.h);
            }
            break;
        }
        case 4:
            rx.wait_cen = waitStep(d, rx.wait_cen, rx.rx[kRxCen] > 0);
            if (hb && hb->spot_pd > 0) rx.wait_spot = waitStep(d, rx.wait_spot, rx.rx[kRxSpot] > 0);
            if (hb && hb->corner_roi_type > 0) {
                if (rx.rx[kRxCorner] > 0) {
                    rx.wait_cor = 0;
                    // Holds the size of the last corner set that arrived, as frames without corner
                    // windows do not touch it.
                    rx.cor_rx_count = rx.rx[kRxCorner];
                } else {
                    rx.wait_cor = waitStep(d, rx.wait_cor, false);
                }
            }
            break;
        default:
            break;
    }
}

// ---- the result of the ROI kind ----

void takeApResult(af_Hybrid_Data* d, const af_PdKindRecord& r) {
    af_PdReception& rx = d->reception;
    rx.pd_dac = r.dac;
    rx.pd_conf = r.confidence;
    rx.pd_value = r.pd_value;
    rx.pd_curve = r.curve_range;
    for (int32_t i = 0; i < 5; ++i) d->frame_out.pd_window[i] = r.win[i];
}

// The AP mode proposal (6 AP, 7 AP2) and the hold that keeps a decision for the smooth count.
int32_t apMultiMode(af_Hybrid_Data* d) {
    af_PdReception& rx = d->reception;
    const af_HybridFrameInput& in = d->frame_in;
    const af_hb_View zero = {};
    const af_hb_View& hb = d->param.hb ? *d->param.hb : zero;
    int32_t m = Hybrid_DistAtLens(d);
    int64_t c = hb.dyn_merge_iso;
    const int32_t prev = rx.ap_mode_prev;
    // While AP2 is in use, the needed distance drops by 3 points but not below 2, and the ISO
    // limit drops by 300. An m of 10 becomes 7, and 5 becomes 2.
    if (prev == 7) {
        m = m < 6 ? 2 : m - 3;
        c -= 300;
    }
    const int64_t span = static_cast<int64_t>(in.mac) - in.inf;
    // The needed lead of AP2 is m percent of the lens range. With mac 700, inf 200 and m 10 it is
    // 50.
    const int64_t dd = (span < 0 ? -span : span) * m / 100;
    // The sign matters: AP2 must have the larger dac. With a needed lead of 50, 460 against 400
    // passes, while 400 against 460 does not.
    const int64_t gap = static_cast<int64_t>(rx.ap2.dac) - rx.ap.dac;
    const af_PdThresholdSet& s = d->param.pd_set;
    const int32_t proposal = in.iso < c && dd < gap && s.taf_weak < rx.ap2.confidence ? 7 : 6;
    AF_LOG("[HB][Multi] AP Mode:%d(%d)Dac:%d(%d)ISO:%d(%d)Conf:%d(%d) ", proposal, prev, af_SatI32(gap), af_SatI32(dd),
           in.iso, af_SatI32(c), rx.ap2.confidence, s.taf_strong);
    const int32_t smooth = hb.smooth;
    int32_t mode, skip;
    // No matching AP result in this frame, so the mode and the hold count are left alone.
    if (rx.wait_ap >= 1) {
        mode = prev, skip = 1;
    } else if (proposal == prev) {
        mode = proposal, skip = 2, rx.ap_hold = 0, rx.ap_chg = 0;
    } else if (prev != 6 && prev != 7) {
        mode = proposal, skip = 3, rx.ap_hold = 0, rx.ap_chg = 0;
    } else if (rx.ap_chg) {
        mode = proposal, skip = 4, rx.ap_hold = 0, rx.ap_chg = 0;
    } else {
        mode = prev, skip = 5;
        ++rx.ap_hold;
    }
    // With smooth 3, three differing proposals raise the count to 1, 2 and 3, the third sets the
    // flag, and the fourth frame switches. A proposal equal to the current mode in between sets
    // the count back to 0.
    if (rx.ap_hold >= smooth) rx.ap_chg = 1;
    AF_LOG("Final mode: %d (%d) cnt: %d (%d), skipmode:%d, chgflag: %d \n", mode, prev, rx.ap_hold, smooth - 1, skip,
           rx.ap_chg);
    rx.ap_mode = mode;
    rx.ap_mode_prev = mode;
    return mode;
}

// Copies the result of the ROI kind in use into the pd_ fields and sets dafio_mode: 6 or 7 for AP,
// 9 for OT, 8 for a face, and the mode from Hybrid_ChooseCentrePd for the rest.
void resultForKind(af_Hybrid_Data* d, const af_PdWindowChoice& choice) {
    af_PdReception& rx = d->reception;
    const af_HybridFrameInput& in = d->frame_in;
    const af_hb_View* hb = d->param.hb;
    rx.pd_curve = 0;
    rx.ms_change = 0;
    switch (in.roi_kind) {
        case 1: {
            const int32_t ap2 = hb ? hb->second_ap_roi_pct : 0;
            int32_t mode;
            if (ap2 < 1 || ap2 > 99) {
                // Outside 1 to 99 percent the confidences decide. The margin of 2 keeps mode 7
                // from flickering: with weak 30, AP at 20 and AP2 at 19, mode 7 stays (20 < 21),
                // but mode 6 does not change to 7 (20 < 19 fails).
                const int32_t margin = d->dafio_mode == 7 ? 2 : 0;
                mode = rx.ap.confidence < d->param.pd_set.taf_weak && rx.ap.confidence < rx.ap2.confidence + margin ? 7
                                                                                                                   : 6;
            } else {
                mode = apMultiMode(d);
            }
            d->dafio_mode = mode;
            takeApResult(d, mode == 7 ? rx.ap2 : rx.ap);
            // One missed frame still passes on the kept result; from the second on the values are
            // zero. The window in frame_out stays filled.
            if (rx.wait_ap > 1) rx.pd_dac = rx.pd_conf = rx.pd_value = rx.pd_curve = 0;
            rx.pd_src = rx.src_ap;
            break;
        }
        case 2:
            d->dafio_mode = 9;
            rx.pd_dac = rx.ot.dac;
            rx.pd_conf = rx.ot.confidence;
            rx.pd_value = rx.ot.pd_value;
            for (int32_t i = 0; i < 5; ++i) d->frame_out.pd_window[i] = rx.ot.win[i];
            rx.pd_src = rx.src_ot;
            break;
        case 3: {
            d->dafio_mode = 8;
            const af_FacePdRecord& f = rx.face_result;
            rx.pd_dac = f.dac;
            rx.pd_conf = f.confidence;
            rx.pd_value = f.pd_value;
            const int32_t win[5] = {f.x, f.y, f.w, f.h, f.tag};
            for (int32_t i = 0; i < 5; ++i) d->frame_out.pd_window[i] = win[i];
            if (rx.wait_fd > 1) rx.pd_dac = rx.pd_conf = rx.pd_value = 0;
            rx.pd_src = rx.src_fd;
            break;
        }
        default: {
            // Saved before dafio_mode is overwritten, because the change tests below need the old
            // mode.
            const int32_t before = d->dafio_mode;
            const int32_t mode = choice.mode;
            rx.pd_dac = choice.dac;
            rx.pd_conf = choice.confidence;
            rx.pd_value = choice.pd_value;
            rx.pd_curve = choice.curve_range;
            rx.sub_index = choice.sub_index;
            if ((mode == 1 || mode == 2 || mode == 5) && mode != before) {
                rx.ms_change = 1;
                AF_LOG("HBTrackS4 merged/select mode change %d -> %d. \n", before, mode);
            }
            d->dafio_mode = mode;
            // The source id follows the mode, since spot, corner and centre can come from
            // different lists.
            rx.pd_src = mode == 5 ? rx.src_spot : (mode == 4 ? rx.src_cor : rx.src_cen);
            // True when the mode enters or leaves 4, not while it stays there.
            const bool corner4 = hb && hb->corner_roi_type == 4 && (mode == 4) != (before == 4);
            // True when the centre source changes to or from id 512. cen_src_prev must therefore
            // not be updated before this function has run.
            const bool b512 = (rx.src_cen == 512) != (rx.cen_src_prev == 512);
            rx.cen_stat = in.pd_window_count >= 2 && (corner4 || b512) ? 1 : 0;
            break;
        }
    }
}

}  // namespace

void Hybrid_ResetReception(af_Hybrid_Data* data) {
    if (!data) return;
    af_PdReception& rx = data->reception;
    // Clears the whole block, so the device and the fields whose start value is not zero have to
    // be set afterwards.
    memset(&rx, 0, sizeof rx);
    rx.device = data->device;
    data->dafio_mode = 0;
    rx.pd_dac = -1;
    rx.pd_conf = 0;
    rx.sub_index = -1;
    // Hybrid_ChoosePdSource works from a last choice of 1 or 2, so the slots start on list A and
    // not at 0.
    for (int32_t& c : rx.choice) c = 1;
}

// Runs the stage once per frame and needs frame_in filled beforehand. Returns 100 when done and
// -999 without data, in which case nothing is written.
int32_t Hybrid_DafIOInput(af_Hybrid_Data* data) {
    if (!data) return -999;
    af_PdReception& rx = data->reception;
    af_HybridParam& p = data->param;
    const af_HybridFrameInput& in = data->frame_in;
    // The order matters: reception sets the counts and receive frames, staleResets clears by those
    // frames, and waitCounts compares the windows that are left.
    reception(data);
    staleResets(data);
    waitCounts(data);
    AF_LOG("[HB][DafIO] rx num (%d,%d) CEN %d F1 %d F2 %d F3 %d F4 %d Corner %d Spot %d AP %d AP2 %d OT %d OTM %d "
           "MD3x3 %d. wait count, Cen %d AP %d FD %d Cor %d Spot %d AP2 %d OT %d. source select %d(cen) %d(ap) "
           "%d(fd) %d(cor)\n",
           rx.list[0].count, rx.list[1].count, rx.rx[kRxCen], rx.rx[kRxF1], rx.rx[kRxF2], rx.rx[kRxF3], rx.rx[kRxF4],
           rx.rx[kRxCorner], rx.rx[kRxSpot], rx.rx[kRxAp], rx.rx[kRxAp2], rx.rx[kRxOt], rx.rx[kRxOtm], rx.rx[kRxMd3x3],
           rx.wait_cen, rx.wait_ap, rx.wait_fd, rx.wait_cor, rx.wait_spot, rx.wait_ap2, rx.wait_ot, rx.choice[0],
           rx.choice[1], rx.choice[2], rx.choice[3]);
    // The 3x3 depth-map windows stand in for the centre grid.
    rx.md3x3_mode = p.md_single_enable && in.depth_map_flag == 0 && p.md3x3 && rx.choice[kChoiceCen] == 1 ? 1 : 0;
    // Written into the parameters themselves, so the cell count used for the copy below follows
    // the 3x3 grid as well.
    if (rx.md3x3_mode) p.centre_grid[0] = p.centre_grid[1] = 3;
    af_PdWindowChoice choice = {};
    // The current and previous lists must be of the same kind. The call comes before the copies
    // further down, or the merge would compare this frame with itself.
    Hybrid_ChooseCentrePd(data, rx.md3x3_mode ? rx.md : rx.cen, rx.md3x3_mode ? rx.md_prev : rx.cen_prev,
                          p.centre_grid[0], p.centre_grid[1], data->dafio_mode, &choice);
    resultForKind(data, choice);
    // This frame's lists become the previous ones of the merge.
    const int64_t cells = static_cast<int64_t>(p.centre_grid[0]) * p.centre_grid[1];
    if (cells > 0) {
        // The grid size is capped at the list length: a 3x3 grid copies 9 entries, and a 7x7 grid
        // would copy 25, not 49.
        const int32_t n = cells < kHbPdListMax ? static_cast<int32_t>(cells) : kHbPdListMax;
        memcpy(rx.cen_prev, rx.cen, sizeof(af_PdWindowResult) * static_cast<size_t>(n));
    }
    memcpy(rx.md_prev, rx.md, sizeof rx.md_prev);
    if (data->dafio_mode != rx.mode_prev) AF_LOG("[HB][DafIO] mode change %d -> %d\n", rx.mode_prev, data->dafio_mode);
    // The previous values are updated last, after the log and resultForKind have compared against
    // them.
    rx.mode_prev = data->dafio_mode;
    rx.cen_src_prev = rx.src_cen;
    AF_LOG("[HB][DafIO] pre-process dac %d conf %d PD value %d dynamic roi %d sub-win %d(PD) src_id %d md3x3 %d "
           "updateCenStat %d curveRange %d\n",
           rx.pd_dac, rx.pd_conf, rx.pd_value, data->dafio_mode, rx.sub_index, rx.pd_src, rx.md3x3_mode, rx.cen_stat,
           rx.pd_curve);
    // The window in frame_out was already written by resultForKind; the remaining fields follow
    // here.
    af_HybridFrameResult& out = data->frame_out;
    out.sub_index = rx.sub_index;
    out.dafio_mode = data->dafio_mode;
    out.pd_source_id = rx.pd_src;
    out.pd = {rx.pd_dac, rx.pd_value, rx.pd_conf, 2};
    out.cen_stat_update = rx.cen_stat;
    out.curve_range = rx.pd_curve;
    for (int32_t k = 0; k < 4; ++k) {
        out.face_dac[k] = rx.face_slot[k].dac;
        out.face_used[k] = rx.face_slot[k].used ? 1 : 0;
    }
    return 100;
}

// Decides between list A (1) and list B (2) for one slot, starting from the slot's last choice so
// that small differences do not flip it. Returns 0 when the request is invalid or the decided list
// is not on offer.
int32_t Hybrid_ChoosePdSource(af_Hybrid_Data* data, const af_PdSourceAsk* ask) {
    if (!data || !ask || ask->slot < 0 || ask->slot > 3) return 0;
    af_PdReception& rx = data->reception;
    const af_HybridParam& p = data->param;
    const int32_t r = rx.choice[ask->slot];
    const int32_t age_b = rx.age[1];
    const bool a = ask->a != 0, b = ask->b != 0;
    const int32_t ca = ask->conf_a, cb = ask->conf_b;
    int32_t n = r;
    if (!p.hb || p.hb->source_select_mode == 0) {
        // B must lead by at least 5 to take over: with A at 50, B at 54 stays on A and 55
        // switches.
        if (r == 1 && b) n = static_cast<int64_t>(cb) - ca < 5 ? 1 : 2;
        // A needs the same lead of 5 to win back, and also takes over once B has been missing for
        // two frames. The test uses the old choice r, not the n just set.
        if (a && ((static_cast<int64_t>(ca) - cb > 4 && r == 2) || age_b > 1)) n = 1;
    } else {
        const int32_t la = level(ca, ask->strong, ask->weak), lb = level(cb, ask->strong, ask->weak);
        // The hysteresis applies when both lists are above the weak threshold. If either is at
        // level 0 there is nothing worth protecting and it is 0.
        const int64_t h = la > 0 && lb > 0 ? p.hb->hysteresis : 0;
        if (a && r == 2) {
            // A is measured against the threshold B has reached. With strong 60, weak 30 and
            // hysteresis 5, B at 50 gives t = 30; A at 64 is level 2 against 1 and 34 over t, so A
            // takes over.
            const int64_t t = cb > ask->strong ? ask->strong : ask->weak;
            // On equal levels the preference for that level decides: q1 for level 1, q2 for level
            // 2. Two lists at level 0 are not a tie.
            const bool tie = la == lb && ((la == 1 && ask->q1 == 1) || (la == 2 && ask->q2 == 1));
            if (h < ca - t && (la > lb || tie)) {
                n = 1;
            } else {
                n = age_b >= 2 ? 1 : 2;
            }
        } else if (b && r == 1) {
            // The mirror case: B must clear the threshold A has reached by more than the
            // hysteresis, with a higher level or a tie that prefers 2.
            const int64_t t = ca > ask->strong ? ask->strong : ask->weak;
            const bool tie = la == lb && ((la == 1 && ask->q1 == 2) || (la == 2 && ask->q2 == 2));
            n = h < cb - t && (la < lb || tie) ? 2 : 1;
        } else {
            n = a && age_b >= 2 ? 1 : r;
        }
    }
    const int32_t digit = p.source_modes[ask->slot];
    // A fixed source from the parameters overrides the comparison. Fixing B works while it has
    // been seen within the last frame.
    if (digit == 1) n = 1;
    if (digit == 2 && age_b < 2) n = 2;
    static const int32_t kForce[4] = {0, 1, 2, 0};
    // Comes last, so it overrides a fixed choice of A too. Slots 0 and 3 share the first assist
    // entry; slots 1 and 2 have their own.
    if (data->assist_roi[kForce[ask->slot]] == 1 && age_b < 2) n = 2;
    // Stored even when 0 is returned, so the next frame starts from this decision.
    rx.choice[ask->slot] = n;
    if (a && n == 1) return 1;
    if (b && n == 2) return 2;
    return 0;
}

// The two host records of the Hybrid module and the status read of them.
void Hybrid_SetHostRecord(af_Hybrid_Data* data, int32_t index, const void* record, int32_t bytes) {
    if (!data || !record || index < 0 || index > 1 || bytes <= 0) return;
    // A longer record is cut to the buffer size. A shorter one replaces just the front, and the
    // bytes behind it stay from the record before.
    const size_t n = static_cast<size_t>(bytes) < sizeof data->host_records[0] ? static_cast<size_t>(bytes)
                                                                                : sizeof data->host_records[0];
    memcpy(data->host_records[index], record, n);
}

int32_t Hybrid_ReadStatus(af_Hybrid_Data* data) {
    if (!data) return 0;
    int32_t first[2];
    // The records are raw bytes, so the first word is copied out instead of being read through a
    // cast pointer.
    memcpy(&first[0], data->host_records[0], sizeof first[0]);
    memcpy(&first[1], data->host_records[1], sizeof first[1]);
    data->status_read = 1;
    // Reports 1 when both records begin with a nonzero word, so one record alone is not enough.
    return first[0] != 0 && first[1] != 0 ? 1 : 0;
}

// The PD result groups the debug information and the Prepare states' log read: per ROI kind its
// result, wait count and source choice.
bool Hybrid_GetRoiDebug(const af_Hybrid_Data* data, int32_t roi_kind, af_Hybrid_RoiDebug* out) {
    if (!out) return false;
    *out = af_Hybrid_RoiDebug{};
    // The output was cleared before this test, so a false return with a valid out leaves zeros and
    // not old values.
    if (!data) return false;
    const af_PdReception& r = data->reception;
    switch (roi_kind) {
        case 1:
            *out = {data->pd_active, r.ap.dac, r.ap.confidence, r.wait_ap, r.choice[kChoiceAp]};
            return true;
        case 3:
            *out = {data->pd_active, r.face_result.dac, r.face_result.confidence, r.wait_fd, r.choice[kChoiceFd]};
            return true;
        // Gives the merged centre values of the chosen list, which can differ from the pd_dac that
        // resultForKind takes from the window choice.
        case 4:
            *out = {data->pd_active, r.cen_dac, r.cen_conf, r.wait_cen, r.choice[kChoiceCen]};
            return true;
        // Other kinds, OT (2) among them, return false with a cleared record.
        default:
            return false;
    }
}
