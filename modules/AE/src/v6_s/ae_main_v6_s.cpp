/*
 * Runs one frame of exposure control from the host's input record to its output record. The entry
 * pops the delayed results that are now due, updates brightness and touch or face levels, and then
 * lets a main state and a sub state decide whether the frame meters anew, rebuilds the exposure
 * from the present index, or holds a lock. These paths share one ae_v6_s_algo: they leave the
 * exposure in a.cur, or in hdr.out for HDR, and in sm.image, from which the tail writes the host's
 * record. A decision shows cycle_cnt frames later, which is why there is a result queue, a pending
 * count and two skip lists, all brought up to date before the state machine runs.
 */
#include "ae_main_v6_s.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "ae_ev_comp_v6_s.h"
#include "ae_face_y_v6_s.h"
#include "ae_fixed_point.h"
#include "ae_hdr_v6_s.h"
#include "ae_log.h"
#include "ae_meter_v6_s.h"
#include "ae_param_Records.h"
#include "ae_pline_v6_s.h"
#include "ae_smooth_v6_s.h"
#include "ae_stat_v6_s.h"
#include "ae_state_v6_s.h"
#include "ae_targets_v6_s.h"
#include "ae_units_v6_s.h"
#include "ae_wide_arith.h"

namespace {

constexpr int32_t kUnity = 1024;
constexpr int32_t kFaceStateFace = 2;
constexpr int32_t kOtFaceIgnore = 10;  // object-tracking face word that makes face stability moot
constexpr size_t kHdrDefaultRatioAt = 360;  // HDR tuning word 90: the split's default ratio, percent x10
constexpr int64_t kRatioMin = 1000;
constexpr int64_t kRatioMax = 64000;

ae_v6_s_algo& algo(ae_algo_data* instance) { return v6_s_state(instance)->algo; }
const config::ae_group_Param* tuning(const ae_algo_data* instance) { return v6_s_state(instance)->res.nvram; }

bool hdr_mode(const ae_v6_s_algo& a) { return a.flow.target_mode != 0; }
// Narrower than hdr_mode, which is true for any non-zero mode. Modes 1 to 5 therefore take the HDR
// moves of the state machine, but recheck_ev_setting does not split their exposure.
bool hdr_split_mode(int32_t mode) { return mode >= 6 && mode <= 10; }

// The position is a byte offset, so neighbouring words lie 4 apart. Without a statistics block the
// result is 0, which a caller cannot tell from a measured 0.
int32_t calc_word(const ae_algo_data* instance, size_t at) {
    const uint8_t* calc = v6_s_state(instance)->res.stat_calc;
    return calc ? static_cast<int32_t>(v6_s_load_u32(calc, at)) : 0;
}

// The current setting and the finer-table copy from the output finer index.
void take_finer_setting(ae_algo_data* instance) {
    ae_v6_s_algo& a = algo(instance);
    // Two copies are kept on purpose. cur_f stays as the table has it, with the ISP gain in the
    // host's scale; cur gets the internal scale and is then adjusted further. fill_output_image
    // converts cur_f's gain itself, so converting it here as well would scale it twice.
    a.cur_f = finer_entry_v6_s(instance, a.pline.out_idx_f);
    a.cur = a.cur_f;
    a.cur.isp_gain = isp_gain_from_host_v6_s(a.cur_f.isp_gain);
}

void finer_and_evc_gain(ae_algo_data* instance) {
    ae_v6_s_algo& a = algo(instance);
    // Adjusts a.cur in place, which is why the callers run take_finer_setting right before it: the
    // gains are meant for a fresh table entry, not for one already adjusted.
    get_ev_finer_grad_v6_s(instance, &a.cur, &a.flow.finer_gain, a.smooth.frac_gain);
    get_ev_comp_gain_v6_s(instance, &a.cur.isp_gain);
    a.meter.isp_gain_out = a.cur.isp_gain;
}

// The HDR part of the output image from the HDR steps' result.
void copy_hdr_out(ae_v6_s_algo& a) {
    ae_main_out_v6_s& img = a.sm.image;
    const ae_hdr_ev_setting_v6_s& o = a.hdr.out;
    // The names cross here: ratio feeds ratio_aec and ratio2 feeds ratio_cur. Both are in
    // thousandths until write_output turns them into percent.
    img.ratio_aec = o.ratio;
    img.ratio_cur = o.ratio2;
    for (int k = 0; k < AE_HDR_EXP_COUNT; ++k) {
        img.hdr[k].exp = o.e[k].exp;
        img.hdr[k].afe_gain = o.e[k].afe_gain;
        img.hdr[k].isp_gain = o.e[k].isp_gain;
    }
}

// The HDR ratio of a split: the AE ratio when set, else the tuning's default (word 90, percent x10).
uint32_t split_ratio(const ae_algo_data* instance) {
    const ae_v6_s_algo& a = v6_s_state(instance)->algo;
    if (a.hdr.ratio[0] >= AE_V6_S_PERMILLE) return a.hdr.ratio[0];
    const config::ae_group_Param* t = tuning(instance);
    int32_t w = 0;
    if (t) memcpy(&w, reinterpret_cast<const unsigned char*>(&t->hdr) + kHdrDefaultRatioAt, sizeof w);
    // Times 10 turns percent into thousandths: a word of 400 gives 4000, which is 4x. A word of 0,
    // or no tuning at all, is raised to 1000, and 10000 gives 100000 and is held at 64000. The
    // 64-bit product keeps a large word from overflowing before the clamp.
    const int64_t r = static_cast<int64_t>(w) * 10;
    return static_cast<uint32_t>(r < kRatioMin ? kRatioMin : (r > kRatioMax ? kRatioMax : r));
}

void binning_step(ae_algo_data* instance) {
    ae_v6_s_state* s = v6_s_state(instance);
    ae_v6_s_algo& a = s->algo;
    if (!a.host.bin_on) return;
    // The transform writes to a.cur, so its source has to be a separate copy.
    const ae_ev_setting_v6_s in = a.cur;
    binning_trans_v6_s(&a.cur, &in, &a.device, s->res.gain_list, static_cast<uint32_t>(a.host.bin_ratio),
                       get_flicker_hz_v6_s(a.flow.flicker_mode, a.flow.flicker_auto), a.flow.sensor_mode);
}

// The output image: the main exposure from the current setting; for target mode 0 the HDR part
// from the finer-table copy at 1x ratio, else from the HDR state.
void fill_output_image(ae_algo_data* instance) {
    ae_v6_s_algo& a = algo(instance);
    ae_main_out_v6_s& img = a.sm.image;
    img.exp = a.cur.exp;
    img.afe_gain = a.cur.afe_gain;
    img.isp_gain = a.cur.isp_gain;
    img.extra = a.cur.extra;
    // Outside HDR the four HDR slots all repeat the plain table entry. The main exposure above
    // comes from a.cur and so carries the fine gain, the compensation gain and the binning, which
    // these slots do not.
    if (!hdr_mode(a)) {
        img.ratio_aec = AE_V6_S_PERMILLE;
        img.ratio_cur = AE_V6_S_PERMILLE;
        const uint32_t isp = isp_gain_from_host_v6_s(a.cur_f.isp_gain);
        for (ae_out_exp_v6_s& e : img.hdr) {
            e.exp = a.cur_f.exp;
            e.afe_gain = a.cur_f.afe_gain;
            e.isp_gain = isp;
        }
        return;
    }
    copy_hdr_out(a);
}

void recheck_step(ae_algo_data* instance, const ae_main_in_v6_s* in) {
    // No metering takes place here. The index stands, and just the compensation and the exposure
    // built from the index are worked out again, so that a frame that skips the algorithm still
    // leaves a current image for write_output.
    cal_normal_ev_comp_v6_s(instance);
    recheck_ev_setting(instance, in);
    fill_output_image(instance);
}

int32_t push_bv(const ae_v6_s_algo& a) {
    // Brightness that belongs to the index: bv_max 12 with a step of 1 and idx_f 300 gives 1200 -
    // 300 = 900. It takes idx_f, where the init uses the output index.
    return ae_sub32(ae_mul32(a.pline.bv_max, 100), ae_mul32(a.pline.idx_f, a.pline.finer_step));
}

void push_result(ae_algo_data* instance) {
    ae_v6_s_algo& a = algo(instance);
    // The result is filed under the frame in which it will show. With statistics of frame 20 and a
    // cycle count of 3 it is due at frame 23, and update_result_queue releases it when the
    // statistics of that frame come in.
    push_result_queue_v6_s(instance->sensor_id, &a.sm.queue, ae_add32(a.flow.cycle_cnt, a.meter.stat_frame),
                           push_bv(a), &a.cur);
}

// ---- Delayed-result queue.

bool node_ok(int32_t i) { return i >= 0 && i < AE_V6_S_RESULT_NODES; }

// Pops every result due by the current frame; returns the results still waiting.
int32_t update_result_queue(ae_algo_data* instance) {
    ae_v6_s_algo& a = algo(instance);
    ae_v6_s_result_queue& q = a.sm.queue;
    const int32_t cur = a.meter.stat_frame;
    // At most one pass over the nodes: a broken link cannot hold the loop.
    for (int guard = 0; guard < AE_V6_S_RESULT_NODES && node_ok(q.head); ++guard) {
        ae_v6_s_result_node& n = q.node[q.head];
        // Stops at the first result that is not yet due. This relies on the nodes standing in
        // rising frame order, the order in which they were pushed.
        if (n.frame > cur) break;
        a.sm.applied = n.setting;
        // A result whose frame was missed still becomes the applied setting, but its brightness is
        // taken only on the exact frame.
        if (n.frame == cur) a.pline.bv = n.bv;
        // Read before the node is wiped, because the wipe takes the link with it. A frame of 0 is
        // what push_result_queue_v6_s looks for in a free node.
        const int32_t next = n.next;
        n = ae_v6_s_result_node{};
        n.next = -1;
        q.head = node_ok(next) ? next : -1;
    }
    // This count becomes sm.pending, and NO_PERFRAME waits in SKIP until it is 0. It is bounded by
    // the number of nodes, like the loop above, so a circular link cannot hang the frame.
    int32_t count = 0;
    for (int32_t i = q.head; node_ok(i) && count < AE_V6_S_RESULT_NODES; i = q.node[i].next) ++count;
    // With the queue empty the tail would still name a node that has been freed, so both ends are
    // reset together.
    if (count == 0) q.head = q.tail = -1;
    AE_LOGI("[update_result_queue] cycle:%d, delay:%d, frame:%d, N:%d\n", a.flow.cycle_cnt, a.meter.stat_delay, cur,
            count);
    return count;
}

// ---- Skip lists.

bool add_skip(int32_t* list, int32_t frame) {
    for (int k = 0; k < AE_V6_S_SKIP_SLOTS; ++k) {
        // Takes the first slot that is free or already holds the frame. A free slot ahead of an
        // existing entry wins, so a frame can stand in the list twice; check_skip does not mind,
        // and drops both once the frame is past. When the other frames fill the list the result is
        // false and the request is lost.
        if (list[k] == -1 || list[k] == frame) {
            list[k] = frame;
            return true;
        }
    }
    return false;
}

// Frees the slots of past frames; true when one holds the current frame.
bool check_skip(int32_t* list, int32_t cur) {
    bool found = false;
    for (int k = 0; k < AE_V6_S_SKIP_SLOTS; ++k) {
        if (list[k] == -1) continue;
        // With current frame 23, entries 22, 23 and 25 become free, 23 and 25, and the answer is
        // true. The matching entry stays until a later frame, so asking twice in one frame gives
        // the same answer.
        if (list[k] < cur) list[k] = -1;
        else if (list[k] == cur) found = true;
    }
    return found;
}

// ---- State machine.

void set_sub_state(ae_v6_s_algo& a, int32_t next) {
    AE_LOGI("[set_sub_state] curr:%d, next:%d\n", a.flow.sub_state, next);
    a.flow.sub_state = next;
}

// Without per-frame runs the flow is active when no frame is left to skip, else it skips.
void no_perframe_run_or_skip(ae_v6_s_algo& a, int32_t pending, const char* why) {
    if (pending == 0) {
        AE_LOGI("[check_lock_monitor][%s] change to NO-PERFRAME/ACTIVE\n", why);
        set_sub_state(a, AE_V6_S_SUB_ACTIVE);
    } else {
        AE_LOGI("[check_lock_monitor][%s] change to NO-PERFRAME/SKIP, cnt:%d\n", why, pending);
        set_sub_state(a, AE_V6_S_SUB_SKIP);
    }
}

void set_main_state(ae_algo_data* instance, int32_t next) {
    ae_v6_s_algo& a = algo(instance);
    AE_LOGI("[set_main_state] curr:%d, next:%d\n", a.flow.main_state, next);
    a.flow.main_state = next;
    a.sm.non_perframe = next == AE_V6_S_MAIN_NO_PERFRAME ? 1 : 0;
    // Has to follow the assignment of main_state, which the sub state is chosen from. It goes by
    // the lock and calc words saved on the previous frame; check_lock_monitor, which runs next,
    // corrects the sub state if they have changed since.
    check_ae_sub_state_v6_s(instance, a.sm.pending);
}

// The main state of each host AE state (1 preview .. 5 strobe) and its line, for target mode 0
// and for the HDR target modes; AF-AE in mode 0 depends on the tuning (the second entry).
struct ae_state_move {
    int32_t next;
    const char* line;
};
const ae_state_move kStateMoves[5] = {
    {AE_V6_S_MAIN_PERFRAME, "[check_ae_state] change to PREVIEW\n"},
    {AE_V6_S_MAIN_NO_PERFRAME, "[check_ae_state] change to PRECAP\n"},
    {AE_V6_S_MAIN_NO_PERFRAME, "[check_ae_state] change to AFAE/NON-PERFRAME\n"},
    {AE_V6_S_MAIN_CAL_INFO, "[check_ae_state] change to POSTCAP\n"},
    {AE_V6_S_MAIN_CAL_STROBE, "[check_ae_state] change to STROBE\n"},
};
const ae_state_move kAfaePerframe = {AE_V6_S_MAIN_PERFRAME, "[check_ae_state] change to AFAE/PERFRAME\n"};
const ae_state_move kHdrStateMoves[5] = {
    {AE_V6_S_MAIN_PERFRAME, "[check_ae_state][HDR] change to PREVIEW\n"},
    {AE_V6_S_MAIN_PERFRAME, "[check_ae_state][HDR] change to PREVIEW\n"},
    {AE_V6_S_MAIN_PERFRAME, "[check_ae_state][HDR] change to PREVIEW\n"},
    {AE_V6_S_MAIN_CAL_INFO, "[check_ae_state][HDR] change to POSTCAP\n"},
    {AE_V6_S_MAIN_CAL_STROBE, "[check_ae_state][HDR] change to STROBE\n"},
};

void check_ae_state(ae_algo_data* instance) {
    ae_v6_s_algo& a = algo(instance);
    const int32_t state = a.flow.ae_state;
    // Acts on a change only. Running the move on each frame would put the sub state back and undo
    // the SKIP and STABLE steps that handle_ae makes in NO_PERFRAME.
    if (state == a.sm.vsync_state_seen) return;
    // Stored before the range check, so an unknown state is reported once and not again on each
    // frame in which it persists.
    a.sm.vsync_state_seen = state;
    const bool hdr = hdr_mode(a);
    if (state < 1 || state > 5) {
        if (hdr) AE_LOG("[check_ae_state][HDR] error, unknown state:%d\n", state);
        else AE_LOG("[check_ae_state] error, unknown state:%d\n", state);
        return;
    }
    const config::ae_group_Param* t = tuning(instance);
    // The range check above keeps state - 1 within 0 to 4, the size of both tables.
    const ae_state_move* move = hdr ? &kHdrStateMoves[state - 1] : &kStateMoves[state - 1];
    // State 3 stays per-frame when the tuning asks for it. The HDR table needs no such exception,
    // as its entry for state 3 is per-frame already.
    if (!hdr && state == 3 && t && t->flow.afae_perframe != 0) move = &kAfaePerframe;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
    AE_LOGI(move->line);
#pragma GCC diagnostic pop
    set_main_state(instance, move->next);
}

void check_lock_monitor(ae_algo_data* instance) {
    ae_v6_s_algo& a = algo(instance);
    ae_v6_s_flow_sm& sm = a.sm;
    const int32_t n = sm.pending;
    const bool locked = (a.flow.lock[0] | a.flow.lock[1]) != 0;
    // The two lock words are compared as one OR value. A lock that passes from one word to the
    // other with the same value is therefore no change and leaves the sub state alone.
    if ((a.flow.lock[0] | a.flow.lock[1]) != (sm.saved_lock[0] | sm.saved_lock[1])) {
        bool known = true;
        switch (a.flow.main_state) {
            case AE_V6_S_MAIN_CAL_INFO: set_sub_state(a, locked ? AE_V6_S_SUB_LOCK : AE_V6_S_SUB_MONITOR); break;
            case AE_V6_S_MAIN_NO_PERFRAME:
                if (locked) {
                    set_sub_state(a, AE_V6_S_SUB_LOCK);
                } else {
                    no_perframe_run_or_skip(a, n, "LOCK");
                }
                break;
            case AE_V6_S_MAIN_PERFRAME: set_sub_state(a, locked ? AE_V6_S_SUB_LOCK : AE_V6_S_SUB_ACTIVE); break;
            default:
                known = false;
                AE_LOG("[check_lock_monitor][LOCK] error, unsupported main state:%d\n", a.flow.main_state);
                break;
        }
        if (known) {
            sm.lock_flag = a.flow.sub_state == AE_V6_S_SUB_LOCK ? 1 : 0;
            // On release the saved calc word is taken to be 1, to match the running sub state just
            // chosen. If calc went to 0 during the lock, the next block now sees 0 against 1 and
            // moves on to MONITOR. Without this the change would be missed, because calc is saved
            // at the end of this function even while locked.
            if (!sm.lock_flag) sm.saved_calc = 1;
        }
    }
    // A lock outranks a change of calc: while either lock word is set the sub state stays LOCK,
    // whatever calc does.
    if (!locked && a.flow.calc != sm.saved_calc) {
        switch (a.flow.main_state) {
            case AE_V6_S_MAIN_CAL_INFO:
            case AE_V6_S_MAIN_CAL_STROBE: set_sub_state(a, AE_V6_S_SUB_MONITOR); break;
            case AE_V6_S_MAIN_NO_PERFRAME:
                if (a.flow.calc == 0) {
                    set_sub_state(a, AE_V6_S_SUB_MONITOR);
                } else {
                    no_perframe_run_or_skip(a, n, "MONITOR");
                }
                break;
            case AE_V6_S_MAIN_PERFRAME:
                set_sub_state(a, a.flow.calc == 0 ? AE_V6_S_SUB_MONITOR : AE_V6_S_SUB_ACTIVE);
                break;
            default: AE_LOG("[check_lock_monitor][MONITOR] error, unsupported main state:%d\n", a.flow.main_state);
        }
    }
    AE_LOGI("[check_lock_monitor] lock:%d/%d, calculate:%d\n", a.flow.lock[0], a.flow.lock[1], a.flow.calc);
    // Saved on each call, locked or not, and after both comparisons, so that the next frame is
    // measured against this one.
    sm.saved_calc = a.flow.calc;
    sm.saved_lock[0] = a.flow.lock[0];
    sm.saved_lock[1] = a.flow.lock[1];
}

// The lock step of PERFRAME, NO_PERFRAME and CAL_INFO (head names the state in its lines).
void lock_step(ae_algo_data* instance, const ae_main_in_v6_s* in, const char* skip_line, const char* done_line) {
    ae_v6_s_algo& a = algo(instance);
    cal_lock_ev_comp_v6_s(instance);
    // A frozen instance goes on measuring while locked. That run does no index smoothing, and
    // apply_lock_ev_setting_v6_s reads the table entry afresh afterwards, so its exposure does not
    // replace the locked one.
    if (instance->props[AE_PROP_FREEZE].current != 0) process_ae_perframe_v6_s(instance, in);
    apply_lock_ev_setting_v6_s(instance);
    if (hdr_mode(a) && a.flow.main_state == AE_V6_S_MAIN_PERFRAME) {
        // The locked exposure split into the HDR exposures at the ratio in force.
        dbg_hdr_ev_set_v6_s(instance, &a.cur, split_ratio(instance), kRatioMin, kRatioMax, &a.hdr.out);
        uint32_t r[3];
        cal_vhdr_setting_ratios_v6_s(&a.hdr.out, r);
    }
    fill_output_image(instance);
    if (a.evc.ev_comp != 0) {
        const config::ae_group_Param* t = tuning(instance);
        // Compensation under a lock gives a setting that shows cycle_cnt frames from now, so that
        // frame is marked in advance. An entry in skip_stat keeps the brightness from being
        // updated on it, and one in skip_frame clears calc for it. When the tuning enables
        // flowft.evc, only the second mark is made.
        if (!t || t->flowft.evc.en == 0) update_skip_stat(&a.flow, a.flow.cycle_cnt, a.meter.stat_frame);
        update_skip_frame(&a.flow, a.flow.cycle_cnt, a.meter.stat_frame);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
        AE_LOGI(skip_line, a.meter.stat_frame, ae_add32(a.meter.stat_frame, a.flow.cycle_cnt));
    }
    AE_LOGI(done_line, a.evc.ev_comp, a.evc.ev_stat, a.pline.idx, a.pline.out_idx, a.pline.idx_f, a.pline.out_idx_f);
#pragma GCC diagnostic pop
}

// The strobe frame recalculates the face words on the frame as a flash would light it, leaving
// the state as it was: the state is saved into the instance's scratch block, the metering step runs
// in place, and the state comes back with only the two strobe words taken from the run.
void strobe_recalc(ae_algo_data* instance, const ae_main_in_v6_s* in) {
    ae_v6_s_state* s = v6_s_state(instance);
    // Allocated on the first strobe frame and kept for later ones until the reset frees it.
    // Without memory the recalculation is dropped and the strobe words keep their last values.
    if (!s->res.scratch) s->res.scratch = static_cast<ae_v6_s_algo*>(malloc(sizeof(ae_v6_s_algo)));
    if (!s->res.scratch) {
        AE_LOG("[handle_ae][CAL_STROBE][MONITOR] warning, no memory for the flash recalculation\n");
        return;
    }
    // Covers s->algo alone. The resources, this pointer among them, lie outside it, so whatever
    // the metering run changes there is not undone. The copy is bytewise, so the algo struct must
    // stay free of members that own memory or need a constructor.
    memcpy(s->res.scratch, &s->algo, sizeof s->algo);
    process_hdr_ae_perframe_v6_s(instance, in);
    // Picked up between the run and the restore: a moment earlier they are not yet computed, and
    // the copy back overwrites them.
    const int32_t link = s->algo.target.face_cwr;
    const int32_t target = s->algo.target.exp_cwr;
    memcpy(&s->algo, s->res.scratch, sizeof s->algo);
    // Written after the restore for the same reason, since strobe_face itself lies in the block
    // that was copied back.
    s->algo.sm.strobe_face[0] = link;
    s->algo.sm.strobe_face[1] = target;
    AE_LOGI("[handle_ae][CAL_STROBE][MONITOR] recalc flash lce:(%d, %d), (%d, %d)\n", link, target,
            s->algo.target.face_cwr, s->algo.target.exp_cwr);
}

void active_step(ae_algo_data* instance, const ae_main_in_v6_s* in) {
    // process_mvhdr_ae is the way in for all HDR target modes. It chooses between its own metering
    // and the common run by the mvhdr flag.
    if (hdr_mode(algo(instance))) process_mvhdr_ae(instance, in);
    else process_hdr_ae_perframe_v6_s(instance, in);
    fill_output_image(instance);
}

void handle_ae(ae_algo_data* instance, const ae_main_in_v6_s* in) {
    ae_v6_s_algo& a = algo(instance);
    const int32_t sub = a.flow.sub_state;
    switch (a.flow.main_state) {
        case AE_V6_S_MAIN_INIT:
            if (sub == AE_V6_S_SUB_INIT) AE_LOGI("[handle_ae][INIT][INIT] skip AE algo\n");
            else AE_LOG("[handle_ae][INIT] error, unknown state:%d\n", sub);
            return;
        case AE_V6_S_MAIN_PERFRAME:
            if (sub == AE_V6_S_SUB_ACTIVE) {
                active_step(instance, in);
                vhdr_update_seamless_result_v6_s(instance);
                // A stable frame queues nothing, so it adds nothing to the pending count. Unlike
                // NO_PERFRAME, this state meters on each ACTIVE frame however many results are
                // still waiting.
                if (!a.meter.stable) {
                    push_result(instance);
                    AE_LOGI("[handle_ae][PERFRAME][ACTIVE] update ev, cnt:%d\n", a.sm.pending);
                } else {
                    AE_LOGI("[handle_ae][PERFRAME][ACTIVE] skip update ev with STABLE\n");
                }
            } else if (sub == AE_V6_S_SUB_MONITOR) {
                recheck_step(instance, in);
                AE_LOGI("[handle_ae][PERFRAME][MONITOR] skip AE algo\n");
            } else if (sub == AE_V6_S_SUB_LOCK) {
                lock_step(instance, in, "[handle_ae][PERFRAME][LOCK] update skip frame, curr:%d, skip:%d\n",
                          "[handle_ae][PERFRAME][LOCK] ev_comp:%d, ev_stat:%d, idx:%d/%d, idx_f:%d/%d\n");
            } else {
                AE_LOG("[handle_ae][PERFRAME] error, unknown state:%d\n", sub);
            }
            return;
        case AE_V6_S_MAIN_NO_PERFRAME:
            // The wait ends in the same frame in which the last result was popped, so the frame
            // falls through to ACTIVE below and meters at once.
            if (sub == AE_V6_S_SUB_SKIP && a.sm.pending == 0) {
                AE_LOGI("[handle_ae][NO_PERFRAME][SKIP] move to ACTIVE, cnt:%d\n", a.sm.pending);
                set_sub_state(a, AE_V6_S_SUB_ACTIVE);
            }
            // Reads the sub state again instead of using sub, which is out of date if the step
            // above has just moved it to ACTIVE.
            switch (a.flow.sub_state) {
                case AE_V6_S_SUB_ACTIVE:
                    process_hdr_ae_perframe_v6_s(instance, in);
                    fill_output_image(instance);
                    if (a.meter.stable) {
                        AE_LOGI("[handle_ae][PERFRAME][ACTIVE] skip update ev, move to STABLE\n");
                        set_sub_state(a, AE_V6_S_SUB_STABLE);
                    } else {
                        push_result(instance);
                        AE_LOGI("[handle_ae][NO_PERFRAME][ACTIVE] update ev, move to SKIP, cnt:%d\n", a.sm.pending);
                        // One decision, then a wait until it shows. With a cycle count of 3 a
                        // result pushed on frame 20 is due at 23: frames 21 and 22 find it pending
                        // and only recheck, and frame 23 pops it and meters again.
                        set_sub_state(a, AE_V6_S_SUB_SKIP);
                    }
                    return;
                case AE_V6_S_SUB_SKIP:
                    recheck_step(instance, in);
                    AE_LOGI("[handle_ae][NO_PERFRAME][SKIP] skip frame, cnt:%d\n", a.sm.pending);
                    return;
                case AE_V6_S_SUB_STABLE:
                    // STABLE still meters on each frame, so that it notices a change in the scene.
                    // The first unstable result is queued and sends the flow back to SKIP.
                    process_hdr_ae_perframe_v6_s(instance, in);
                    fill_output_image(instance);
                    if (!a.meter.stable) {
                        push_result(instance);
                        AE_LOGI("[handle_ae][NO_PERFRAME][STABLE] do AE algo when UNSTABLE\n");
                        set_sub_state(a, AE_V6_S_SUB_SKIP);
                    } else {
                        AE_LOGI("[handle_ae][NO_PERFRAME][STABLE] skip update ev with STABLE\n");
                    }
                    return;
                case AE_V6_S_SUB_MONITOR:
                    recheck_step(instance, in);
                    AE_LOGI("[handle_ae][NO_PERFRAME][MONITOR] skip AE algo\n");
                    return;
                case AE_V6_S_SUB_LOCK:
                    lock_step(instance, in, "[handle_ae][NO_PERFRAME][LOCK] update skip frame, curr:%d, skip:%d\n",
                              "[handle_ae][NO_PERFRAME][LOCK]  ev_comp:%d, ev_stat:%d, idx:%d/%d, idx_f:%d/%d\n");
                    return;
                default: AE_LOG("[handle_ae][NO_PERFRAME] error, unknown state:%d\n", a.flow.sub_state); return;
            }
        case AE_V6_S_MAIN_CAL_INFO:
            if (sub == AE_V6_S_SUB_LOCK) {
                lock_step(instance, in, "[handle_ae][CAL_INFO][LOCK] update skip frame, curr:%d, skip:%d\n",
                          "[handle_ae][CAL_INFO][LOCK]  ev_comp:%d, ev_stat:%d, idx:%d/%d, idx_f:%d/%d\n");
            } else if (sub == AE_V6_S_SUB_MONITOR) {
                // Leaves sm.image as it was, so the tail sends the exposure of the last frame that
                // filled it.
                AE_LOGI("[handle_ae][CAL_INFO][MONITOR] skip AE algo\n");
            } else {
                AE_LOG("[handle_ae][CAL_INFO] error, unknown state:%d\n", sub);
            }
            return;
        case AE_V6_S_MAIN_CAL_STROBE:
            if (sub == AE_V6_S_SUB_MONITOR) {
                strobe_recalc(instance, in);
                // strobe_recalc has put the whole state back, so this rebuilds a.cur from the
                // index in force before the strobe run and not from the flash-lit one.
                recheck_ev_setting(instance, in);
            } else {
                AE_LOG("[handle_ae][CAL_STROBE] error, unknown state:%d\n", sub);
            }
            return;
        default: AE_LOG("[handle_ae] error, unsupported main state:%d\n", a.flow.main_state); return;
    }
}

// Resets the face information once after an init.
void init_fd_info(ae_v6_s_algo& a) {
    if (!a.flow.face_info_reset) return;
    // A face that is already there keeps its state, which matters after a partial init.
    if (a.meter.in.face_num <= 0) {
        a.face.fd_state = AE_V6_S_FD_STATE_NONE;
        a.face.face_case = a.face.stable = a.face.lock = a.face.counter = 0;
        a.face.fail_cnt = kUnity;
        AE_LOGI("[init_fd_info] init fd info due to no face\n");
    } else {
        AE_LOGI("[init_fd_info] found face after init, keep fd info\n");
    }
    // Cleared in both cases, so a face lost later does not set off the reset. Only the common
    // per-frame runs get here, so the flag waits through monitor frames, and a strobe run that
    // clears it has it set again by the restore.
    a.flow.face_info_reset = 0;
}

void run_gyro(ae_v6_s_algo& a) { a.smooth.gyro = cal_gyro_v6_s(&a.smooth.motion, a.host.acc, a.host.gyro); }

// ---- The tail of every frame.

int32_t fd_stable(ae_algo_data* instance) {
    ae_v6_s_algo& a = algo(instance);
    const config::ae_group_Param* t = tuning(instance);
    const int32_t bound = check_out_idx_reach_bound_v6_s(instance);
    const int32_t meter = a.meter.in.touch_active;
    const int32_t fd_num = a.meter.in.face_num;
    const int32_t ot = a.face_y.fd_ot;
    // In these cases the face must not hold back the overall result, so it counts as stable. With
    // no face, init_fd_info leaves face.stable at 0, and passing that on would keep ae_stable at 0
    // for as long as the scene has no face.
    if (bound || meter || (t && t->flow.face_en == 0) || fd_num <= 0 || ot == kOtFaceIgnore) {
        AE_LOGI("[check_fd_stable] ignore fd stable, bound:%d, meter:%d, fd_num:%d, ot_fd:%d\n", bound, meter, fd_num,
                ot);
        return 1;
    }
    return a.face.stable;
}

void write_output(ae_algo_data* instance, ae_main_out_v6_s* out) {
    ae_v6_s_algo& a = algo(instance);
    const ae_main_out_v6_s& img = a.sm.image;
    const ae_v6_s_pline_state& p = a.pline;
    const ae_v6_s_meter_state& m = a.meter;
    out->target_mode = a.flow.target_mode;
    out->zero = 0;
    out->exp = img.exp;
    out->afe_gain = img.afe_gain;
    // Gains stay in the internal scale up to this point and are converted on the way out, so the
    // image itself keeps its values for the next frame.
    out->isp_gain = isp_gain_to_host_v6_s(img.isp_gain);
    out->extra = img.extra;
    // Scaled in local copies, because the scaling works in place. A frame that does not refill the
    // image, such as CAL_INFO in MONITOR, would otherwise send a ratio that had been reduced
    // twice.
    uint32_t r_cur = img.ratio_cur, r_aec = img.ratio_aec;
    scale_to_percent(&r_cur, AE_V6_S_PERMILLE);
    scale_to_percent(&r_aec, AE_V6_S_PERMILLE);
    out->ratio_cur = r_cur;
    out->ratio_aec = r_aec;
    for (int k = 0; k < AE_V6_S_HDR_EXPS; ++k) {
        out->hdr[k] = img.hdr[k];
        out->hdr[k].isp_gain = isp_gain_to_host_v6_s(img.hdr[k].isp_gain);
    }
    memcpy(out->hdr_words, img.hdr_words, sizeof out->hdr_words);
    out->real_iso = static_cast<uint32_t>(a.sm.real_iso);
    out->frame_rate = static_cast<uint16_t>(a.sm.fps);
    out->idx = p.out_idx;
    out->idx_f = p.out_idx_f;
    out->finer_base = p.finer_base;
    out->bv_x10 = m.bv_x10;
    out->real_bv_x10_copy = m.real_bv_x10;
    out->real_bv_x10 = m.real_bv_x10;
    out->real_bv = m.real_bv;
    // Both words are divided by 8 with truncation towards zero: 20 gives 2 and -20 gives -2. An
    // index change smaller than 8 units is reported as 0.
    out->smooth_word = a.smooth.work.raw / 8;
    out->delta_idx = a.smooth.work.hist[0] / 8;
    out->lv_x10 = m.lv_x10;
    out->cwv = calc_word(instance, AE_V6_S_CALC_CWV);
    out->meter_state = m.conv_reason;
    out->ae_stable = a.sm.ae_stable;
    out->meter_result = a.target.final_cw;
    out->finer_gain = a.flow.finer_gain;
    out->face_word = static_cast<uint16_t>(a.face.fd_state);
    out->face_words[0] = a.sm.strobe_face[0];
    out->face_words[1] = a.sm.strobe_face[1];
    out->face_stable = a.sm.fd_stable;
    // Whole steps of the finer index: 350 with a base of 100 gives 3. The test avoids a division
    // by zero.
    out->idx_per_base = p.finer_base != 0 ? p.out_idx_f / p.finer_base : 0;
    out->lock[0] = a.flow.lock[0];
    out->lock[1] = a.flow.lock[1];
    // Replaces the gain that finer_and_evc_gain noted before binning with the one that is really
    // sent out, still in the internal scale.
    a.meter.isp_gain_out = img.isp_gain;
    if (a.hdr.mvhdr || (a.flow.target_mode >= 7 && a.flow.target_mode <= 10)) {
        AE_LOGI("[get_ae_output] LE:%d/%d/%d, ME:%d/%d/%d, SE:%d/%d/%d, index:%d/%d, stable:%d/%d\n", out->hdr[0].exp,
                out->hdr[0].afe_gain, out->hdr[0].isp_gain, out->hdr[1].exp, out->hdr[1].afe_gain, out->hdr[1].isp_gain,
                out->hdr[2].exp, out->hdr[2].afe_gain, out->hdr[2].isp_gain, out->idx, out->idx_f, out->ae_stable,
                out->face_stable);
    } else {
        AE_LOGI("[get_ae_output] exp:%d, afe:%d, isp:%d, index:%d/%d, ae stable:%d, face stable:%d\n", out->exp,
                out->afe_gain, out->isp_gain, out->idx, out->idx_f, out->ae_stable, out->face_stable);
    }
    AE_LOGI("[ae_algo_main] update isp gain, isp_gain:%d/%d/%d/%d/%d, gain_base:%d, hdr_ratio:%d/%d, ratio_base:%d\n",
            out->isp_gain, out->hdr[0].isp_gain, out->hdr[1].isp_gain, out->hdr[2].isp_gain, out->hdr[3].isp_gain,
            AE_V6_S_HOST_ISP_UNITY, out->ratio_cur, out->ratio_aec, 100);
}

void one_shot_log(ae_algo_data* instance) {
    ae_v6_s_algo& a = algo(instance);
    if (instance->props[AE_PROP_ONESHOT_ENABLE].current <= 0) return;
    AE_LOGI("[get_ae_one_shot_log][%d] frm:%d, Lock:%d, CWR:%d, CWV:%d, FD_Y:%d, fd_cwr:%d, final:%d\n",
            instance->sensor_id, a.meter.stat_frame, a.flow.lock[0] | a.flow.lock[1], a.target.exp_cwr,
            calc_word(instance, AE_V6_S_CALC_CWV), a.face_y.rsv_fdy, a.target.face_cwr, a.target.final_cw);
    // The marks live in the state and so span frames.
    int32_t* armed = a.sm.one_shot_marks;
    // Edge marks: each fires once and re-arms on its own condition.
    if (a.face.fd_state == 0 && armed[0] == 0) {
        AE_LOG("[get_ae_one_shot_log] ae_fd_in\n");
        armed[0] = 1;
    } else if (a.face.fd_state == AE_V6_S_FD_STATE_NONE) {
        armed[0] = 0;
    }
    if (a.face.face_case == 1 && armed[1] == 0) {
        AE_LOG("[get_ae_one_shot_log] face_ae_start\n");
        armed[1] = 1;
    } else if (a.face.face_case == 45) {
        armed[1] = 0;
    }
    // A stability sequence of 0, 1, 1, 0, 1 logs this line twice, once at the start of each stable
    // stretch.
    if (a.sm.ae_stable == 1 && armed[2] == 0) {
        AE_LOG("[get_ae_one_shot_log] ae_can_shot\n");
        armed[2] = 1;
    } else if (a.sm.ae_stable == 0) {
        armed[2] = 0;
    }
    AE_LOG("[get_ae_one_shot_log] evd:%d, gyro:%d, ae_s:%d, ae_s_f:%d\n", a.smooth.work.ev_diff, a.smooth.gyro,
           a.meter.stable, a.sm.ae_stable);
}

void common_tail(ae_algo_data* instance, ae_main_out_v6_s* out) {
    ae_v6_s_algo& a = algo(instance);
    ae_v6_s_flow_sm& sm = a.sm;
    // The frame rate, ISO and stability words must be in sm before write_output runs, as it copies
    // them from there.
    sm.fps = get_frame_rate_v6_s(instance, a.cur.exp);
    sm.real_iso = get_real_iso_v6_s(instance, &a.cur);
    uint32_t iso[AE_HDR_EXP_COUNT] = {};
    get_hdr_real_iso_value_v6_s(instance, &a.hdr.out, iso);
    seamless_get_hdr_real_iso_v6_s(instance, &a.hdr.out, iso);
    update_hdr_ev_setting_queue_v6_s(instance, &a.hdr.out);
    // Counts stable frames in a row. One unstable frame starts it again from 0, and at INT32_MAX
    // it stays put instead of wrapping to a negative count that would read as unstable.
    sm.stable_cnt = a.meter.stable ? ae_add32(sm.stable_cnt, sm.stable_cnt < INT32_MAX ? 1 : 0) : 0;
    sm.fd_stable = fd_stable(instance);
    int32_t hdr_ok = 1;
    // Outside the HDR modes this gate stays open. Within them either HDR stability word is enough,
    // the first when it is exactly 1 and the second when it is anything but 0.
    if (hdr_mode(a)) hdr_ok = a.hdr.stable[0] == 1 ? 1 : (a.hdr.stable[1] != 0 ? 1 : 0);
    // Stable once the metering has been stable for more frames than a decision takes to show: with
    // cycle count c from the (c + 1)-th stable frame on, never on a frame the metering found unstable.
    sm.ae_stable = (sm.fd_stable && a.flow.cycle_cnt < sm.stable_cnt && hdr_ok) ? 1 : 0;
    write_output(instance, out);
    const ae_v6_s_meter_state& m = a.meter;
    AE_LOGI("[AE_ALGO][%d] req:%d, key:%d, cwv:%d/%d, avgy:%d/%d, touch:%d, touchy:%d, tbx:%d/%d, tby:%d/%d, fd:%d, "
            "fdy:%d, fbx:%d/%d, fby:%d/%d, ld:%d/%d\n",
            instance->sensor_id, a.flow.req_num, a.flow.frame_key, calc_word(instance, AE_V6_S_CALC_CWV),
            calc_word(instance, AE_V6_S_CALC_LINEAR_CWV), calc_word(instance, AE_V6_S_CALC_AVG_Y),
            calc_word(instance, AE_V6_S_CALC_LINEAR_AVG_Y), m.in.touch_active, m.in.touch_y, a.host.touch.win[0][0],
            a.host.touch.win[0][1], a.host.touch.win[0][2], a.host.touch.win[0][3], m.in.face_num, a.face_y.rsv_fdy,
            m.in.face_pos[0], m.in.face_pos[1], m.in.face_min, m.in.face_max, m.in.face_cwr[0], m.in.face_cwr[1]);
    AE_LOGI("[AE_ALGO][%d] req:%d, key:%d, evc:%d, cwr:%d/%d, idxf:%d/%d/%d, didxf:%d/%d, smooth:%d, stable:%d(%d/%d/%d/"
            "%d), state:%d/%d, lock:%d/%d, cal:%d, cycle:%d/%d, fd_pb:%d, fd_ot:%d, target:%d/%d\n",
            instance->sensor_id, a.flow.req_num, a.flow.frame_key, a.evc.ev_comp, a.target.exp_cwr,
            a.target.final_cw, a.pline.idx_f, a.pline.out_idx_f, a.pline.finer_base, a.smooth.work.hist[0],
            a.smooth.work.raw, a.smooth.work.case_code, sm.ae_stable, m.stable, sm.fd_stable, sm.stable_cnt, hdr_ok,
            a.flow.main_state, a.flow.sub_state, a.flow.lock[0], a.flow.lock[1], a.flow.calc, a.flow.cycle_cnt,
            sm.pending, a.face_y.fd_rob, a.face_y.fd_ot, a.target.normal_target, a.target.exp_cwr);
    one_shot_log(instance);
}

void slave_step(ae_algo_data* instance, const ae_main_in_v6_s* in) {
    ae_v6_s_algo& a = algo(instance);
    // A camera that is not the master runs neither the state machine nor its own metering step
    // here. It rebuilds its exposure from the indices it holds and goes on to the common tail.
    recheck_step(instance, in);
    const config::ae_group_Param* t = tuning(instance);
    // The same condition under which lock_step marks skip_stat: a lock, compensation in force, and
    // no flowft.evc in the tuning. The skip_frame list is not touched here.
    if ((a.flow.lock[0] | a.flow.lock[1]) != 0 && (!t || t->flowft.evc.en == 0) && a.evc.ev_comp != 0) {
        update_skip_stat(&a.flow, a.flow.cycle_cnt, a.meter.stat_frame);
        AE_LOGI("[ae_algo_main][SkipStat][%d] update skip frame for slave, curr:%d\n", instance->sensor_id,
                a.meter.stat_frame);
    }
}

void autotest_lines(ae_algo_data* instance) {
    ae_v6_s_algo& a = algo(instance);
    // calc may have been cleared earlier in this very frame by a skip_frame entry, and then
    // nothing is printed.
    if (!a.flow.calc || instance->props[AE_PROP_AUTOTESTTOOL].current == 0) return;
    const uint32_t id = instance->sensor_id;
    AE_LOG("[CAT][AE]sensor_index:%d delay_cnt:%d aet_prob:%d abl_prob:%d mt_prob:%d ns_prob:%d touch_prob:%d "
           "face_flt_prob:%d face_prob:%d\n",
           id, a.meter.stat_delay, 0, a.target.abl_p, 0, 0, 0, 0, 0);
    AE_LOG("[CAT][AE]sensor_index:%d is_stable:%d cwv:%d cwr:%d touch:%d face:%d is_cal:%d\n", id, a.sm.ae_stable,
           calc_word(instance, AE_V6_S_CALC_CWV), a.target.exp_cwr, a.meter.in.touch_active, a.meter.in.face_num,
           a.flow.calc);
    AE_LOG("[CAT][AE]sensor_index:%d hdr_bv:%d target_mode:%d stg_valid_exp:%d\n", id, a.meter.real_bv,
           a.flow.target_mode, a.host.valid_exp);
}

}  // namespace

// ---- Operations.

ae_ev_setting_v6_s finer_entry_v6_s(const ae_algo_data* instance, int32_t idx_f) {
    const ae_v6_s_state* s = v6_s_state(instance);
    const ae_v6_s_pline_state& p = s->algo.pline;
    // Without a table the result is a value-initialised setting, so callers need no null check of
    // their own.
    if (!s->res.finer_table) return ae_ev_setting_v6_s{};
    // The table ends where the host's limits say; an index from anywhere else reads its nearest end.
    const int32_t lo = p.idx_f_min > 0 ? p.idx_f_min : 0;
    // Limits that cross, such as a minimum of 10 with a maximum of 5, shrink to the single entry
    // 10. With limits 0 and 399, index 450 reads entry 399 and index -3 reads entry 0.
    const int32_t hi = p.idx_f_max > lo ? p.idx_f_max : lo;
    const int32_t i = idx_f < lo ? lo : (idx_f > hi ? hi : idx_f);
    return s->res.finer_table[i];
}

int32_t get_frame_rate_v6_s(const ae_algo_data* instance, uint32_t exp) {
    const ae_v6_s_flow_state& f = v6_s_state(instance)->algo.flow;
    int32_t fps;
    // Rates are in tenths of a frame per second. A fixed range gives its own value whatever the
    // exposure is. Otherwise an exposure of 33333 us gives 1000000 / 3333 = 300, which is 30.0.
    // The steps for short exposures come first, so the divisor in the last branch is at least 417
    // and cannot be 0.
    if (f.fps_min == f.fps_max) fps = f.fps_min;
    else if (exp < 11) fps = 50;
    else if (exp < 4170) fps = 2400;
    else fps = static_cast<int32_t>(1000000u / (exp / 10));
    // The output field has 16 bits, so the value is cut here and the log shows what is sent. The
    // rates derived from the exposure are at most 2400 and fit; only a host limit could lose bits.
    fps = static_cast<int32_t>(static_cast<uint16_t>(fps));
    AE_LOGI("[get_frame_rate] u2FrameRate:%d, u4Eposuretime:%d\n", fps, exp);
    return fps;
}

int32_t get_real_iso_v6_s(const ae_algo_data* instance, const ae_ev_setting_v6_s* setting) {
    const ae_v6_s_algo& a = v6_s_state(instance)->algo;
    // Both gains count 1024 as 1x, hence the shift by 10. 2048 times 2048 gives 4096, which is 4x,
    // and with an ISO base of 100 the next step yields 400. Two 32-bit factors cannot overflow the
    // 64-bit product.
    const uint64_t gain = (static_cast<uint64_t>(setting->isp_gain) * setting->afe_gain) >> 10;
    // The host's gains, ISO base and bin ratio take the products past 64 bits: held at the top (the
    // ISO is held to int32 below).
    uint64_t iso = ae_sat_mul_u64(gain, a.device.iso_base) >> 10;
    // The ratio is in thousandths: ISO 400 with a ratio of 2000 becomes 800. A ratio of 0 or below
    // counts as 1x.
    if (a.host.bin_on) iso = ae_sat_mul_u64(iso, static_cast<uint64_t>(a.host.bin_ratio > 0 ? a.host.bin_ratio : 1000)) / 1000u;
    const int32_t out = iso > INT32_MAX ? INT32_MAX : static_cast<int32_t>(iso);
    AE_LOGI("[get_real_iso] u4ISO:%d, u4FinalGain:%d, u4MiniISOGain:%d, en/bin_sum_ratio:%d/%d\n", out,
            ae_sat_i32(static_cast<int64_t>(gain)), a.device.iso_base, a.host.bin_on, a.host.bin_ratio);
    return out;
}

int32_t freeze_factor_v6_s(int32_t value, int32_t post_freeze) {
    // 2^(x/100) beyond 2^20 or below 2^-20 is no use to anyone; held there so the product stays finite.
    double e = post_freeze / 100.0;
    if (e > 20.0) e = 20.0;
    if (e < -20.0) e = -20.0;
    // An exponent word of 100 doubles the value and -100 halves it: 50 becomes 100 or 25, and 0
    // leaves it alone. The factor has 10 fraction bits, so anything below 2^-10 truncates to 0 and
    // the result is 0. At the upper limit the factor is 2^30, and its product with a 32-bit value
    // still fits in 64 bits.
    const int64_t factor = static_cast<int64_t>(pow(2.0, e) * 1024.0);
    return ae_sat_i32((static_cast<int64_t>(value) * factor) >> 10);
}

void push_result_queue_v6_s(uint32_t sensor_id, ae_v6_s_result_queue* queue, int32_t frame, int32_t bv,
                            const ae_ev_setting_v6_s* setting) {
    (void)sensor_id;
    // Frame 0 marks a free node: a result for frame 0 or before is due at once, and is kept as due
    // at frame 1 so that its node stays taken until the queue pops it.
    const int32_t f = frame > 0 ? frame : 1;
    for (int32_t i = 0; i < AE_V6_S_RESULT_NODES; ++i) {
        ae_v6_s_result_node& n = queue->node[i];
        // Nodes are found by scanning for a free one, so their position in the array says nothing
        // about order; that lies in the links alone.
        if (n.frame != 0) continue;
        n.frame = f;
        n.bv = bv;
        n.setting = *setting;
        n.next = -1;
        // Appends behind the tail when the queue has valid ends, and otherwise starts a new list
        // at this node. As the pop stops at the first result not yet due, callers should push in
        // rising frame order; a node filed behind a later one has to wait for it.
        if (node_ok(queue->tail) && node_ok(queue->head)) queue->node[queue->tail].next = i;
        else queue->head = i;
        queue->tail = i;
        return;
    }
    // A full queue drops the new result and leaves the waiting ones as they are, so the dropped
    // one never enters the pending count.
    AE_LOG("[push_result_queue] error, find no queue, idx:%d\n", frame);
}

void update_skip_stat(ae_v6_s_flow_state* flow, int32_t cycle_cnt, int32_t cur_frame) {
    // Marks the frame in which the present setting will show: statistics of frame 40 with a cycle
    // count of 3 mark frame 43. When the list is full the mark is logged and lost, and that frame
    // is processed like any other.
    if (!add_skip(flow->skip_stat, ae_add32(cycle_cnt, cur_frame))) AE_LOG("[update_skip_stat] error, find no list\n");
}

void update_skip_frame(ae_v6_s_flow_state* flow, int32_t cycle_cnt, int32_t cur_frame) {
    if (!add_skip(flow->skip_frame, ae_add32(cycle_cnt, cur_frame))) AE_LOG("[update_skip_frame] error, find no list\n");
}

void check_ae_sub_state_v6_s(ae_algo_data* instance, int32_t pending) {
    ae_v6_s_algo& a = algo(instance);
    const ae_v6_s_flow_sm& sm = a.sm;
    // Goes by the saved words and not by flow.lock and flow.calc. check_lock_monitor compares the
    // two sets right after this in the frame and makes the move for whatever is new, so using the
    // fresh words here would do part of its work early.
    const bool locked = (sm.saved_lock[0] | sm.saved_lock[1]) != 0;
    switch (a.flow.main_state) {
        case AE_V6_S_MAIN_PERFRAME:
            set_sub_state(a, locked ? AE_V6_S_SUB_LOCK : (sm.saved_calc == 0 ? AE_V6_S_SUB_MONITOR : AE_V6_S_SUB_ACTIVE));
            return;
        case AE_V6_S_MAIN_NO_PERFRAME:
            if (locked) {
                set_sub_state(a, AE_V6_S_SUB_LOCK);
            } else if (sm.saved_calc != 0) {
                // Results still under way mean that the statistics do not yet show the last
                // decision, so NO_PERFRAME has to wait before it meters again.
                if (pending > 0) {
                    AE_LOGI("[check_ae_sub_state] change to NO-PERFRAME/SKIP, cnt:%d\n", pending);
                    set_sub_state(a, AE_V6_S_SUB_SKIP);
                } else {
                    AE_LOGI("[check_ae_sub_state] change to NO-PERFRAME/ACTIVE\n");
                    set_sub_state(a, AE_V6_S_SUB_ACTIVE);
                }
            } else {
                set_sub_state(a, AE_V6_S_SUB_MONITOR);
            }
            return;
        case AE_V6_S_MAIN_CAL_INFO: set_sub_state(a, locked ? AE_V6_S_SUB_LOCK : AE_V6_S_SUB_MONITOR); return;
        // The lock is ignored for a strobe frame: MONITOR is the one sub state that handle_ae
        // accepts there.
        case AE_V6_S_MAIN_CAL_STROBE: set_sub_state(a, AE_V6_S_SUB_MONITOR); return;
        default: AE_LOG("[check_ae_sub_state] error, unsupported sub state:%d\n", a.flow.sub_state); return;
    }
}

void recheck_ev_setting(ae_algo_data* instance, const ae_main_in_v6_s* in) {
    ae_v6_s_algo& a = algo(instance);
    // The steps follow the same order as the end of process_hdr_ae_perframe_v6_s: table entry,
    // gains, binning, then the host's reconfiguration. Keeping the two alike lets a rechecked
    // frame reach the same exposure as a metered one for the same index.
    take_finer_setting(instance);
    finer_and_evc_gain(instance);
    binning_step(instance);
    get_recfg_ev_setting_v6_s(instance);
    // Target modes outside 6 to 10 end here with hdr.out unchanged.
    if (!hdr_split_mode(a.flow.target_mode)) {
        AE_LOGI("[recheck_ev_setting] Index:%d/%d, Exp:%d, Afe:%d, Isp:%d/%d, Frac:%d\n", a.pline.out_idx,
                a.pline.out_idx_f, a.cur.exp, a.cur.afe_gain, a.cur.isp_gain, a.cur_f.isp_gain, a.meter.frac);
        return;
    }
    if (a.host.manual_hdr != 0) {
        process_mvhdr_ae(instance, in);
    } else {
        // The exposure just rebuilt is split at the ratio in force, with 1x and 64x as its bounds,
        // and the result goes to the image at once.
        dbg_hdr_ev_set_v6_s(instance, &a.cur, split_ratio(instance), kRatioMin, kRatioMax, &a.hdr.out);
        copy_hdr_out(a);
    }
    const ae_hdr_exp_v6_s* e = a.hdr.out.e;
    AE_LOGI("[recheck_ev_setting] idx:%d/%d, frac:%d, le:%d/%d/%d, me:%d/%d/%d, se:%d/%d/%d, vse:%d/%d/%d, "
            "hdr_rto:%d\n",
            a.pline.out_idx, a.pline.out_idx_f, a.meter.frac, e[0].exp, e[0].afe_gain, e[0].isp_gain, e[1].exp,
            e[1].afe_gain, e[1].isp_gain, e[2].exp, e[2].afe_gain, e[2].isp_gain, e[3].exp, e[3].afe_gain,
            e[3].isp_gain, a.hdr.out.ratio);
}

void apply_lock_ev_setting_v6_s(ae_algo_data* instance) {
    ae_v6_s_algo& a = algo(instance);
    take_finer_setting(instance);
    if (a.flow.real_iso_mode == 1 && a.flow.real_iso > 0) {
        // The setting of the host's ISO request at the entry's exposure product.
        const ae_ev_setting_v6_s old = a.cur;
        // ISO 100 counts as a gain of 1x, so a request for 400 gives 4096. With a max_gain of 2048
        // the analog part takes 2048 and the ISP part makes up the rest, 4096 * 1024 / 2048 =
        // 2048. An entry with gains 1024 and 1024 and exposure 40000 then gets 1024 * 1024 / 2048
        // * 40000 / 2048 = 10000: four times the gain and a quarter of the exposure.
        const uint64_t g = static_cast<uint64_t>(a.flow.real_iso) * 1024u / 100u;
        uint64_t afe = g, isp = kUnity;
        if (a.device.max_gain < g) {
            afe = a.device.max_gain != 0 ? a.device.max_gain : kUnity;
            isp = g / afe > 8000 ? 8000 : g * 1024u / afe;
        }
        if (afe == 0) afe = kUnity;
        if (isp == 0) isp = kUnity;
        // The entry's gains and exposure are the host table's words: the product is held at the
        // top rather than wrapping to a short exposure (it is held to the u32 exposure below).
        uint64_t exp = ae_sat_mul_u64(static_cast<uint64_t>(old.afe_gain) * old.isp_gain / afe, old.exp) / isp;
        const uint64_t floor = finer_entry_v6_s(instance, a.pline.idx_f_min > 0 ? a.pline.idx_f_min : 0).exp;
        // The exposure does not go below that of the table's lowest entry. An ISO request high
        // enough to need less gets the lowest exposure, and the frame comes out brighter than the
        // locked entry would.
        if (exp < floor) exp = floor;
        a.cur.exp = exp > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(exp);
        a.cur.afe_gain = afe > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(afe);
        a.cur.isp_gain = isp > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(isp);
    }
    // Called by itself and not through finer_and_evc_gain, so the compensation gain is not applied
    // on this path; lock_step has run cal_lock_ev_comp_v6_s for the compensation.
    get_ev_finer_grad_v6_s(instance, &a.cur, &a.flow.finer_gain, a.smooth.frac_gain);
    binning_step(instance);
    // write_output takes delta_idx from this word, so a locked frame reports no index movement.
    a.smooth.work.hist[0] = 0;
    a.sm.image.delta_idx = 0;
    a.sm.image.ae_stable = 1;
    a.sm.image.bv_x10 = a.meter.bv_x10;
    a.sm.image.real_bv_x10 = a.meter.real_bv_x10;
    a.sm.image.real_bv = a.meter.real_bv;
}

void update_stable_info(ae_algo_data* instance, int32_t luminance, int32_t target) {
    ae_v6_s_algo& a = algo(instance);
    // Nothing below happens until the metering has converged or run into a bound.
    if (!check_converge_or_bound_v6_s(instance, luminance, target)) return;
    ae_v6_s_meter_inputs& in = a.meter.in;
    if (in.touch_active && in.touch_stable_y == 0) {
        const int32_t bound = check_idx_reach_bound_v6_s(instance);
        const int32_t out_bound = check_out_idx_reach_bound_v6_s(instance);
        // The touch level is noted once, as long as touch_stable_y is still 0. Away from the
        // bounds that happens at once. At a bound it waits for the exposure to show: with a cycle
        // count of 3 four calls raise the counter from 0 to 4, and the fifth notes the level and
        // resets the counter.
        if ((bound || out_bound) && a.sm.touch_cnt <= a.flow.cycle_cnt) {
            ++a.sm.touch_cnt;
        } else {
            in.touch_stable_y = in.touch_y;
            a.sm.touch_cnt = 0;
            AE_LOGI("[update_stable_info] set touch stable y:%d\n", in.touch_stable_y);
        }
        AE_LOGI("[update_stable_info]is_touch:%d,touch_y:%d/%d,is_reach_bound:%d/%d,touch_ae_cnt:%d\n", in.touch_active,
                in.touch_y, in.touch_stable_y, bound, out_bound, a.sm.touch_cnt);
    }
}

void process_hdr_ae_perframe_v6_s(ae_algo_data* instance, const ae_main_in_v6_s* in) {
    (void)in;
    ae_v6_s_algo& a = algo(instance);
    // Comes first, because the target steps below read the face state that it may reset.
    init_fd_info(a);
    cal_target_probs_v6_s(instance);
    run_gyro(a);
    calculate_ltm_oe(instance, v6_s_state(instance)->res.stat_ltm);
    // Leaves the target in a.target.exp_cwr, which the smoothing step takes next. Swapping the two
    // would steer the index by the previous frame's target.
    get_ae_target_v6_s(instance);
    const uint32_t cwv = static_cast<uint32_t>(calc_word(instance, AE_V6_S_CALC_CWV));
    const uint32_t cwr = static_cast<uint32_t>(a.target.exp_cwr);
    get_ae_smooth_idx_v6_s(instance, &cwv, &cwr, a.sm.pending);
    if (const config::ae_group_Param* t = tuning(instance)) {
        // Both HDR helpers are optional and run only when the tuning switches them on with exactly
        // 1.
        if (t->hdr.aihdr_en == 1) aihdr_ev_select_v6_s(instance);
        if (t->hdr.auto_detect_en == 1) auto_hdr_detect_v6_s(instance);
    }
    cal_normal_ev_comp_v6_s(instance);
    // The table is read once smoothing and compensation are done with the index. Read any earlier,
    // the exposure would lag behind the index that write_output reports with it.
    take_finer_setting(instance);
    finer_and_evc_gain(instance);
    binning_step(instance);
    get_recfg_ev_setting_v6_s(instance);
    recfg_smooth_ctrl_v6_s(instance);
    update_stable_info(instance, static_cast<int32_t>(cwv), a.target.exp_cwr);
}

void process_ae_perframe_v6_s(ae_algo_data* instance, const ae_main_in_v6_s* in) {
    (void)in;
    ae_v6_s_algo& a = algo(instance);
    init_fd_info(a);
    cal_target_probs_v6_s(instance);
    // The number of faces alone sets the state here: one frame with a face switches it on with
    // full weight, and one without switches it off.
    if (a.meter.in.face_num > 0) {
        a.face.fd_state = kFaceStateFace;
        a.sm.face_wt[0] = a.sm.face_wt[1] = 100;
        a.face.fail_cnt = 0;
        a.face.lock = 0;
    } else {
        a.face.fd_state = AE_V6_S_FD_STATE_NONE;
        a.sm.face_wt[0] = a.sm.face_wt[1] = 0;
        a.face.fail_cnt = kUnity - 1;
    }
    run_gyro(a);
    calculate_ltm_oe(instance, v6_s_state(instance)->res.stat_ltm);
    get_ae_target_v6_s(instance);
    a.sm.image.real_bv_x10_copy = a.meter.real_bv_x10;
    // The light value is the brightness value plus 5, and both are kept in tenths, so a bv_x10 of
    // 62 gives 112.
    a.meter.lv_x10 = ae_add32(a.meter.bv_x10, 50);
    cal_normal_ev_comp_v6_s(instance);
    // No smoothing step comes before this, so the entry belongs to the index as it stands. That is
    // what allows lock_step to use this run on a frozen instance.
    take_finer_setting(instance);
    finer_and_evc_gain(instance);
    update_stable_info(instance, calc_word(instance, AE_V6_S_CALC_CWV), a.target.exp_cwr);
}

namespace {

// The HDR CW value of the frame and the previous frame's: what the HDR ratio's EV-change weight
// and the mVHDR convergence read. In mVHDR it is the mHDR CW value of the frame's sensor
// statistics (the frame's CWV when the host gave none); otherwise the frame's CWV.
void track_hdr_cwv(ae_algo_data* instance, bool mvhdr) {
    ae_v6_s_algo& a = algo(instance);
    ae_hdr_run_v6_s& h = a.hdr.run;
    const ae_v6_s_state* s = v6_s_state(instance);
    // The mHDR value counts only if the host passed both the statistics block and a sensor buffer
    // inside it.
    const bool have_mhdr = mvhdr && s->res.stat_mhdr && host_address<const uint8_t>(s->res.stat_mhdr->sensor_buf);
    // The old value has to be saved before it is overwritten, and once per frame: a second call in
    // the same frame would make both equal and hide the change between frames.
    h.cwv_prev = h.cwv;
    h.cwv = have_mhdr ? h.mhdr_cw : calc_word(instance, AE_V6_S_CALC_CWV);
}

}  // namespace

void process_mvhdr_ae(ae_algo_data* instance, const ae_main_in_v6_s* in) {
    ae_v6_s_state* s = v6_s_state(instance);
    ae_v6_s_algo& a = s->algo;
    // In the mVHDR modes this branch does the whole metering by itself. The others use the common
    // per-frame run further down and add the HDR ratio or the host's manual exposures to it.
    if (a.hdr.mvhdr) {
        AE_LOGI("[process_mvhdr_ae] HDR-AE Algo. Version:0005, AETargetMode:%d\n", a.flow.target_mode);
        // The LE histogram is mapped by the ISP gain of the statistics, which the mVHDR frames
        // take here as the other HDR frames do in update_hdr_stat_info_v6_s (1x before the first
        // setting): a gain left at 0 would fold every bin into bin 0 and the mHDR CW value to 0.
        a.hdr.run.isp_gain = a.cur.isp_gain != 0 ? a.cur.isp_gain : static_cast<uint32_t>(kUnity);
        // Has to run before track_hdr_cwv, which reads the mHDR CW value that belongs to these
        // statistics.
        update_mhdr_statistic_v6_s(instance, s->res.stat_mhdr);
        track_hdr_cwv(instance, a.flow.target_mode == 6);
        get_hdr_target_v6_s(instance);
        // Only mode 6 with the contrast link on and no face lock replaces the target. This must
        // stay ahead of the smoothing, which converges on exp_cwr.
        if (a.flow.target_mode == 6 && a.face.contrast_link_en != 0 && a.face.lock == 0) {
            get_hdr_contrast_link_cwr_v6_s(instance);
            a.target.exp_cwr = a.hdr.run.cwr;
            AE_LOGI("[process_mvhdr_ae] LockAE:%d, m_u4CWRecommendPureAE_Stable:%d, m_u4CWRecommend_Stable:%d\n",
                    a.face.lock, a.target.exp_cwr_stb, a.target.exp_cwr);
        }
        // The exposure converges on the HDR CW value: in mVHDR the level of the sensor's own
        // histograms, which the frame's CWV (of the long exposure alone) does not see.
        const uint32_t cwv = static_cast<uint32_t>(a.hdr.run.cwv);
        const uint32_t cwr = static_cast<uint32_t>(a.target.exp_cwr);
        get_ae_smooth_idx_v6_s(instance, &cwv, &cwr, a.sm.pending);
        cal_normal_ev_comp_v6_s(instance);
        take_finer_setting(instance);
        finer_and_evc_gain(instance);
        update_stable_info(instance, static_cast<int32_t>(cwv), a.target.exp_cwr);
        // The HDR ratio and brightness follow once a.cur is settled, so that they belong to this
        // frame's exposure and not to the last one's.
        update_hdr_ratio_v6_s(instance);
        update_hdr_bv_v6_s(instance);
        load_hdr_param_v6_s(instance);
        AE_LOGI("[process_mvhdr_ae] BacklightCWM:%d, AntiOverExpCWM:%d, HistoStretchCWM:%d, FDY:%d, MeterY:%d, "
                "CWRecommend:%d, CWValue:%d, AvgWValue:%d, DeltaIndex:%d, IndexF:%d\n",
                a.target.abl_target, 0, 0, a.face_y.rsv_fdy, a.target.gs_cwv, a.target.exp_cwr, cwv,
                calc_word(instance, AE_V6_S_CALC_AVG_Y), a.smooth.work.hist[0], a.pline.idx_f);
        return;
    }
    // 0 is automatic. 3 takes all four exposures from the host, 1 takes the host's long exposure
    // and splits it by the host's ratio, and other values split the exposure that the metering has
    // just found by that ratio.
    const int32_t manual = a.host.manual_hdr;
    process_hdr_ae_perframe_v6_s(instance, in);
    track_hdr_cwv(instance, false);
    if (manual == 0) {
        update_hdr_stat_info_v6_s(instance);
        update_hdr_ratio_v6_s(instance);
        update_hdr_bv_v6_s(instance);
        return;
    }
    ae_hdr_ev_setting_v6_s& o = a.hdr.out;
    if (manual == 3) {
        for (int k = 0; k < AE_HDR_EXP_COUNT; ++k) {
            o.e[k].exp = a.host.manual_exp[k][0];
            o.e[k].afe_gain = a.host.manual_exp[k][1];
            // Taken over without conversion or limits. write_output later converts ISP gains from
            // the internal scale, so the host's manual gains count 1024 as 1x.
            o.e[k].isp_gain = a.host.manual_exp[k][2];
        }
        uint32_t r[3];
        cal_vhdr_setting_ratios_v6_s(&o, r);
        AE_LOGI("[process_vhdr_ae] manual_ae:%d, le:%d/%d/%d, me:%d/%d/%d, se:%d/%d/%d, vse:%d/%d/%d, "
                "hdr_ratio_ls/lm/ms:%d/%d/%d\n",
                manual, o.e[0].exp, o.e[0].afe_gain, o.e[0].isp_gain, o.e[1].exp, o.e[1].afe_gain, o.e[1].isp_gain,
                o.e[2].exp, o.e[2].afe_gain, o.e[2].isp_gain, o.e[3].exp, o.e[3].afe_gain, o.e[3].isp_gain, r[0],
                r[1], r[2]);
        return;
    }
    const int64_t want = a.host.manual_ratio;
    // Thousandths held between 1x and 64x: 0 becomes 1000, 4000 stays 4x, and 100000 becomes
    // 64000. The clamp is done in 64 bits, so a negative request ends at 1x and not at a huge
    // unsigned ratio.
    const uint32_t ratio = static_cast<uint32_t>(want < kRatioMin ? kRatioMin : (want > kRatioMax ? kRatioMax : want));
    ae_ev_setting_v6_s le = a.cur;
    if (manual == 1) {
        le.exp = a.host.manual_exp[0][0];
        le.afe_gain = a.host.manual_exp[0][1];
        le.isp_gain = a.host.manual_exp[0][2];
    }
    dbg_hdr_ev_set_v6_s(instance, &le, ratio, kRatioMin, kRatioMax, &o);
    uint32_t r[3];
    cal_vhdr_setting_ratios_v6_s(&o, r);
    AE_LOGI("[process_vhdr_ae] manual ae:%d, le_ev:%d/%d/%d, hdr_ratio:%d/%d\n", manual, le.exp, le.afe_gain,
            le.isp_gain, ratio, o.ratio);
}

int ae_algo_main_v6_s(ae_algo_data* instance, const ae_algo_item_group* input, uint32_t input_size,
                      const ae_algo_item_group* output, uint32_t output_size) {
    const uint32_t id = instance->sensor_id;
    // The platform takes fixed records where the v7 platforms take item groups.
    const void* in_data = input;
    // The entry's signature declares the output const, but the record behind it is the one this
    // function fills.
    void* out_data = const_cast<ae_algo_item_group*>(output);
    if (input_size != sizeof(ae_main_in_v6_s) || !in_data) {
        AE_LOG("[ae_algo_main][%d] error, in struct mismatch, size:%d/%d\n", id, input_size,
               static_cast<int>(sizeof(ae_main_in_v6_s)));
        return 0;
    }
    if (output_size != sizeof(ae_main_out_v6_s) || !out_data) {
        AE_LOG("[ae_algo_main][%d] error, out struct mismatch, size:%d/%d\n", id, output_size,
               static_cast<int>(sizeof(ae_main_out_v6_s)));
        return 0;
    }
    ae_v6_s_state* s = v6_s_state(instance);
    // Nothing to meter against before an init gave the tuning record and the tables.
    if (!s->res.nvram) {
        AE_LOG("[ae_algo_main][%d] error, no init before the frame\n", id);
        return 0;
    }
    ae_main_in_v6_s in;
    memcpy(&in, in_data, sizeof in);
    ae_v6_s_algo& a = s->algo;

    const int32_t lock_prop = instance->props[AE_PROP_LOCK].current;
    // A property of 0 means no override. Setting it back to 0 does not unlock by itself, as
    // lock[0] keeps its value until something else writes it.
    if (lock_prop != 0) {
        a.flow.lock[0] = lock_prop;
        AE_LOGI("[check_manual_flow] lock AE:%d\n", lock_prop);
    }
    const int32_t ev_prop = instance->props[AE_PROP_EV_COMP].current;
    if (ev_prop != 0) {
        a.evc.ev_comp = ev_prop;
        AE_LOGI("[check_manual_flow] manual ev:%d\n", ev_prop);
    }

    // When the statistics are not ready the state machine and the tail are left out. The output
    // record is then not written, although the entry still returns 1.
    if (!is_stat_ready_v6_s(instance, &in)) {
        AE_LOG("[ae_algo_main][%d] skip algo, hdr:%d, stat:%d\n", id, a.hdr.mvhdr, 0);
    } else {
        instance->master_cam_id = static_cast<int32_t>(in.master_id);
        a.flow.frame_key = a.meter.stat_key;
        instance->frame_key = a.flow.frame_key;
        AE_LOGI("[ae_algo_main][%d] master:%d, win:X(%d, %d), Y(%d, %d)\n", id, in.master_id,
                calc_word(instance, AE_V6_S_CALC_WIN), calc_word(instance, AE_V6_S_CALC_WIN + 4),
                calc_word(instance, AE_V6_S_CALC_WIN + 8), calc_word(instance, AE_V6_S_CALC_WIN + 12));
        // Must come before the state machine, which waits on the number of results still pending.
        a.sm.pending = update_result_queue(instance);
        get_ev_cfg_v6_s(instance);
        restore_ev_stat_v6_s(instance);
        const int32_t cur = a.meter.stat_frame;
        // On a marked frame the brightness values are not refreshed and keep those of the frame
        // before.
        if (check_skip(a.flow.skip_stat, cur)) {
            AE_LOGI("[ae_algo_main][SkipStat][%d] found skip frame curr:%d\n", id, cur);
        } else {
            update_bv_v6_s(instance);
            update_bv_tmp_sm_v6_s(instance);
            update_nits_v6_s(instance);
        }
        if (check_skip(a.flow.skip_frame, cur)) {
            // Cleared before check_lock_monitor looks at it, so an unlocked instance goes to
            // MONITOR for this frame and does not meter. A locked one stays in LOCK.
            a.flow.calc = 0;
            take_finer_setting(instance);
            get_ev_finer_grad_v6_s(instance, &a.cur, &a.flow.finer_gain, a.smooth.frac_gain);
            AE_LOGI("[ae_algo_main][ManualExp][%d] found skip frame curr:%d\n", id, cur);
        }
        if (a.meter.in.touch_active) cal_touch_y_v6_s(instance);
        cal_fd_y_v6_s(instance);
        // Rescales the host's ratio in place, so it must be done once for each set of statistics
        // and before the mVHDR steps read it.
        if (a.hdr.mvhdr && s->res.stat_mhdr) scale_from_percent(&s->res.stat_mhdr->ratio, AE_V6_S_PERMILLE);
        if (static_cast<uint32_t>(in.master_id) != id) {
            slave_step(instance, &in);
        } else {
            AE_LOGI("[handle_ae] Vsync state:%d, lock:%d/%d, is_cal:%d, flow_state:%d/%d/%d, is_hdr:%d\n",
                    a.flow.ae_state, a.flow.lock[0], a.flow.lock[1], a.flow.calc, a.flow.main_state, a.flow.sub_state,
                    a.sm.non_perframe, a.flow.target_mode);
            // The order of these three calls matters. The host state picks the main state, the
            // lock and calc words then pick a sub state within it, and the handler acts on the
            // pair. Checking the locks first would choose a sub state for a main state that is
            // about to change.
            check_ae_state(instance);
            check_lock_monitor(instance);
            handle_ae(instance, &in);
        }
        common_tail(instance, static_cast<ae_main_out_v6_s*>(out_data));
    }
    autotest_lines(instance);
    // Runs after the tail, so this frame's log still shows the unscaled words.
    if (instance->props[AE_PROP_FREEZE].current != 0) {
        const int32_t pf = instance->props[AE_PROP_POST_FREEZE].current;
        // The face target's two CWRs.
        for (int32_t& w : a.meter.in.face_cwr) w = freeze_factor_v6_s(w, pf);
    }
    return 1;
}
