#include "ae_handle_ae_v7_0.h"

#include <string.h>

#include "ae_default_tuning_v7_0.h"
#include "ae_ev_comp_v7_0.h"
#include "ae_exp_result_v7_0.h"
#include "ae_exp_setting.h"
#include "ae_hdr_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_param_Records.h"
#include "ae_perframe_v7_0.h"
#include "ae_ratio.h"
#include "ae_result_queue_v7_0.h"
#include "ae_state_machine_v7_0.h"
#include "ae_state_v7_0.h"

// A node keeps the exposure entries of its frame as the head of an ae_exp_setting_info.
static_assert(offsetof(ae_v7_0_queue_node, entry) - offsetof(ae_v7_0_queue_node, exp_cnt) ==
                  offsetof(ae_exp_setting_info, entry),
              "node entries as in the exposure record");
static_assert(sizeof(ae_v7_0_queue_node::entry) == sizeof(ae_exp_setting_info::entry), "ten entries");

namespace {

constexpr uint32_t kRatioMin = AE_HDR_RATIO_UNITY;  // HDR ratios x1000
constexpr uint32_t kRatioMax = 64000u;
// The sensor's conversion-gain mode code: the host's information carries none on v7_0, and 0 asks
// for no fixed ratio and no readout rule of its own.
constexpr uint32_t kDcgModeNone = 0u;

// Manual HDR exposure modes (ae_v7_0_hdr_state::manual_ae).
constexpr int32_t kManualLongExposure = 1;
constexpr int32_t kManualRatio = 2;
constexpr int32_t kManualAll = 3;

// The exposures that a staggered-HDR frame adds beside NE, in entry order.
constexpr int kHdrEntries[] = {AE_EXP_IDX_ME, AE_EXP_IDX_SE, AE_EXP_IDX_VSE};

struct Frame {
    const ae_v7_flow_policy& p;
    ae_algo_data* instance;
    ae_v7_0_state& s;
    ae_v7_0_common_state& c;
    ae_exp_setting_info* result;  // the output exposure record
    ae_v7_0_queue_node* node;     // the request's node; null when the pool was full
    bool is_hdr;
};

uint32_t at_least_unity(uint32_t ratio) { return ratio < kRatioMin ? kRatioMin : ratio; }
uint32_t clamp_ratio(uint32_t ratio) { return ratio > kRatioMax ? kRatioMax : at_least_unity(ratio); }

uint32_t valid_exp_num(const ae_v7_0_state& s) { return static_cast<uint32_t>(s.hdr.stg_valid_exp); }

// The per-frame core of the platform, or the other v7 core (installed with the platform's row)
// while "vendor.debug.ae.meter_switch" is set.
void run_core(const Frame& f) {
    if (f.instance->props[AE_PROP_METER_SWITCH].current != 0 && f.instance->switched_core) {
        f.instance->switched_core(f.instance);
    } else {
        f.p.core(f.instance);
    }
}

// The exposure of the current EV index: EV compensation, iris, the exposure-table setting.
void exposure_step_v7_0(ae_algo_data* instance) {
    cal_ev_comp_v7_0(instance);
    check_iris_change(instance);
    update_algo_ev_setting(instance);
}

// The request's node takes the EV indexes, the exposure entries and the HDR ratio of the result.
void store_result(const Frame& f) {
    ae_v7_0_queue_node* node = f.node;
    if (!node) return;
    node->ev_idx = f.c.evc.cur.ev_idx;
    node->ev_comp = f.c.evc.ev_comp;
    node->ev_ext = f.c.evc.cur.ev_ext;
    node->exp_cnt = f.result->exp_cnt;
    node->exp_reserved = f.result->reserved;
    memcpy(node->entry, f.result->entry, sizeof node->entry);
    node->hdr_ratio = static_cast<int32_t>(f.result->ratio.full_rto);
}

// A new exposure was issued for the request.
void mark_update(const Frame& f) {
    if (f.node) f.node->update = 1;
}

// A LOCK frame under EV compensation: its statistics must not feed the BV. True when marked (the
// caller logs its state's line).
bool mark_skip(const Frame& f) {
    if (f.c.evc.ev_comp == 0) return false;
    if (f.node) f.node->skip_stat = 1;
    return true;
}

// The second exposure of modes 7 and 9 moves into the SE slot; then each exposure's ratio.
void finish_hdr(const Frame& f) {
    ae_exp_setting_info* r = f.result;
    swap_hdr_exp_blocks_v7_0(r, &r->ratio, f.c.target_mode, valid_exp_num(f.s), f.s.hdr.manual_ae);
    cal_exp_ratios_v7_0(r->entry, r->ratio.entry);
}

// The exposures of the latest earlier request the queue still holds, as a record whose ratio part
// is empty; all zero when there is none (as before a first frame). Returns that request's node.
const ae_v7_0_queue_node* previous_exposure(const Frame& f, ae_exp_setting_info* prev) {
    memset(prev, 0, sizeof *prev);
    const ae_v7_0_queue_node* found = nullptr;
    for (const ae_v7_0_queue_node* n = f.s.flow.body.queue.head.node; n && n->frame < f.c.stat_req; n = n->next.node) {
        found = n;
    }
    if (found) {
        prev->exp_cnt = found->exp_cnt;
        prev->reserved = found->exp_reserved;
        memcpy(prev->entry, found->entry, sizeof prev->entry);
    }
    return found;
}

// Marks the frame's HDR exposures by target mode; returns how many exposures are calculated.
uint32_t count_hdr_exposures(const Frame& f) {
    uint32_t calc = 1;
    update_vhdr_exp_cnt_v7_0(static_cast<uint32_t>(f.c.target_mode), valid_exp_num(f.s), f.result, &f.result->ratio,
                             &calc, &f.s.ctrl.stg_hdr);
    return calc;
}

// The ratio the last split achieved becomes the result's HDR ratio.
void take_split_ratio(const Frame& f) {
    f.result->ratio.full_rto = at_least_unity(f.c.hdr_ratio[AE_HDR_RATIO_CURRENT]);
}

// The NE exposure split into the HDR exposures at the ratio.
void split_hdr(const Frame& f, const ae_exp_setting_info* prev, uint32_t ratio, uint32_t calc) {
    dbg_hdr_ev_set(f.instance, f.result, prev, &f.result->ratio, ratio, f.c.target_mode, valid_exp_num(f.s),
                   static_cast<uint32_t>(f.s.hdr.stg_type), calc, kDcgModeNone);
}

// What the HDR ratio reads of a held exposure; the HDR ratio record takes the ratio.
void hold_bv(ae_v7_0_state& s, uint32_t ratio) {
    s.hdr.hold_bv[0] = s.metering.bv.sm_x1000;
    s.hdr.hold_bv[1] = s.metering.bv.real_x1000;
    s.hdr.hold_meter[0] = s.metering.stat.cwv_y;
    s.hdr.hold_meter[1] = s.nb.target.cwr;
    s.nb.target.touch.meter_word = 0;
    s.hdr.ratio_stb_cnt = 0;
    s.hdr.ae_lock = 1;
    if (ratio == AE_HDR_RATIO_UNITY) {
        reset_hdr_ratio_v7_0(s.common.hdr_ratio);
    } else {
        for (uint32_t& word : s.common.hdr_ratio) word = ratio;
    }
}

// The hold of an HDR frame: NE of the held EV index, split at the HDR ratio of the previous
// request (the ratio record's current one when the queue holds none), which the frame keeps.
void hold_hdr(const Frame& f) {
    f.p.exposure_step(f.instance);
    const uint32_t calc = count_hdr_exposures(f);
    ae_exp_setting_info prev;
    const ae_v7_0_queue_node* before = previous_exposure(f, &prev);
    const uint32_t held = clamp_ratio(before ? static_cast<uint32_t>(before->hdr_ratio)
                                             : f.c.hdr_ratio[AE_HDR_RATIO_CURRENT]);
    split_hdr(f, &prev, held, calc);
    hold_bv(f.s, held);
    f.result->ratio.full_rto = held;
}

void hold(const Frame& f) {
    if (f.is_hdr) {
        hold_hdr(f);
    } else {
        f.p.lock_step(f.instance);
    }
}

// The frame's HDR exposures by the host's manual HDR mode.
void process_vhdr_ae(const Frame& f, const ae_exp_setting_info* prev, uint32_t calc) {
    ae_v7_0_state& s = f.s;
    ae_exp_setting_info* r = f.result;
    const ae_exp_setting_info& manual = s.flow.body.manual_exp;
    const ae_device_info* device = s.links.device;
    const uint32_t iris = s.flow.inputs.iris;
    const int32_t mode = s.hdr.manual_ae;
    // A manual exposure of the host, completed for the device; nothing without device information.
    const auto take_manual = [&](int idx) {
        if (!device || !manual.entry[idx].exp.valid) return;
        ae_exp_setting_entry& e = r->entry[idx];
        if (!e.exp.valid) {
            e.exp.valid = 1;
            r->exp_cnt += 1;
            r->ratio.entry[idx].valid = 1;
            r->ratio.count += 1;
        }
        get_valid_info_v7_0(&e.exp, &manual.entry[idx].exp, device, iris, r->ratio.entry[idx].dcg);
    };
    if (mode == kManualAll) {
        take_manual(AE_EXP_IDX_NE);
        for (int idx : kHdrEntries) take_manual(idx);
        const ae_exp_entry& ne = r->entry[AE_EXP_IDX_NE].exp;
        const ae_exp_entry& se = r->entry[AE_EXP_IDX_SE].exp;
        r->ratio.full_rto = cal_rto_from_exp_afe_v7_0(ne.exp, ne.afe, r->ratio.entry[AE_EXP_IDX_NE].dcg, se.exp,
                                                      se.afe, r->ratio.entry[AE_EXP_IDX_SE].dcg);
        const ae_exp_entry& me = r->entry[AE_EXP_IDX_ME].exp;
        const ae_exp_entry& vse = r->entry[AE_EXP_IDX_VSE].exp;
        AE_LOGI("[process_vhdr_ae] manual_ae:%d, ne:%d/%d/%d, me:%d/%d/%d, se:%d/%d/%d, vse:%d/%d/%d, hdr_ratio:%d\n",
                mode, static_cast<int32_t>(ne.exp), ne.afe, ne.isp, static_cast<int32_t>(me.exp), me.afe, me.isp,
                static_cast<int32_t>(se.exp), se.afe, se.isp, static_cast<int32_t>(vse.exp), vse.afe, vse.isp,
                r->ratio.full_rto);
    } else if (mode == kManualLongExposure || mode == kManualRatio) {
        if (mode == kManualLongExposure) take_manual(AE_EXP_IDX_NE);
        const uint32_t ratio = clamp_ratio(s.hdr.manual_ratio);
        split_hdr(f, prev, ratio, calc);
        take_split_ratio(f);
        const ae_exp_entry& ne = r->entry[AE_EXP_IDX_NE].exp;
        AE_LOGI("[process_vhdr_ae] manual ae:%d, le_ev:%d/%d/%d, hdr_ratio:%d/%d\n", mode,
                static_cast<int32_t>(ne.exp), ne.afe, ne.isp, s.hdr.manual_ratio, ratio);
    } else {
        // Automatic: the ratio of the frame's statistics and target.
        get_hdr_ratio_v7_0(f.instance, kDcgModeNone, r, &r->ratio, &s.flow.body.stat_exp.entry[AE_EXP_IDX_NE].exp, prev,
                           &r->entry[AE_EXP_IDX_NE].exp, s.common.evc.normal.ev_ext,
                           static_cast<int32_t>(s.flow.inputs.flicker_ev), calc);
        take_split_ratio(f);
    }
}

void perframe_lock(const Frame& f) {
    hold(f);
    finish_hdr(f);
    if (!f.is_hdr) f.result->ratio.full_rto = AE_HDR_RATIO_UNITY;
    store_result(f);
}

void perframe_monitor(const Frame& f) {
    f.p.exposure_step(f.instance);
    if (f.is_hdr) {
        const uint32_t calc = count_hdr_exposures(f);
        ae_exp_setting_info prev;
        previous_exposure(f, &prev);
        split_hdr(f, &prev, at_least_unity(f.c.hdr_ratio[AE_HDR_RATIO_CURRENT]), calc);
        take_split_ratio(f);
    } else {
        reset_hdr_ratio_v7_0(f.c.hdr_ratio);
    }
    finish_hdr(f);
    store_result(f);
}

void perframe_active(const Frame& f) {
    ae_v7_0_stable_state& st = f.c.stable;
    const int32_t stable_cnt = st.stable_cnt;
    run_core(f);
    if (f.is_hdr) {
        const uint32_t calc = count_hdr_exposures(f);
        ae_exp_setting_info prev;
        previous_exposure(f, &prev);
        process_vhdr_ae(f, &prev, calc);
        // The flags again with the frame's HDR result; the frame counts once in the stable count.
        st.stable_cnt = stable_cnt;
        f.p.final_stable(f.instance);
    } else {
        reset_hdr_ratio_v7_0(f.c.hdr_ratio);
    }
    if (ae_tuning_group_v7_0(f.instance)->rsv.rcfg_en != 0) {
        const ae_prop_pair* p = f.instance->props;
        check_rcfg_ev(f.instance, &f.result->entry[AE_EXP_IDX_NE].exp,
                      static_cast<uint32_t>(p[AE_PROP_RCFG_EV_THD_H].current),
                      static_cast<uint32_t>(p[AE_PROP_RCFG_EV_THD_L].current), f.is_hdr ? 1 : 0);
    }
    finish_hdr(f);
    vhdr_update_seamless_result_v7_0(f.instance);
    store_result(f);
    if (st.is_stable) {
        AE_LOGI("[handle_ae][PERFRAME][ACTIVE] skip update ev with STABLE\n");
    } else {
        mark_update(f);
        AE_LOGI("[handle_ae][PERFRAME][ACTIVE] update ev, cnt:%d\n", f.c.pending_updates);
    }
}

// The lines of a locked or monitoring frame, by the handler that runs it.
struct HeldTexts {
    const char* skip;     // (statistics frame key, request)
    const char* lock;     // (ev_comp, ev_comp_stat, ev_idx)
    const char* monitor;
};
constexpr HeldTexts kPerframeHeld = {
    "[handle_ae][PERFRAME][LOCK] update skip frame, curr:%d, skip:%d\n",
    "[handle_ae][PERFRAME][LOCK] ev_comp:%d, ev_stat:%d, ev_idx:%d\n",
    "[handle_ae][PERFRAME][MONITOR] skip AE algo\n",
};
constexpr HeldTexts kCalInfoHeld = {
    "[handle_ae][CAL_INFO][LOCK] update skip frame, curr:%d, skip:%d\n",
    "[handle_ae][CAL_INFO][LOCK] ev_comp:%d, ev_stat:%d, ev_idx:%d\n",
    "[handle_ae][CAL_INFO][MONITOR] skip AE algo\n",
};

// The texts are format strings held in a table, so the compiler cannot check them at the call.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"

// A locked frame keeps its exposure (and marks a skipped frame), a monitoring one runs no AE;
// false for any other sub-state, which the caller handles.
bool handle_held(const Frame& f, const HeldTexts& t) {
    const ae_v7_0_evc_state& evc = f.c.evc;
    switch (f.c.state.sub_state) {
    case AE_SUB_STATE_LOCK:
        perframe_lock(f);
        if (mark_skip(f)) AE_LOGI(t.skip, f.c.stat_mag, f.c.stat_req);
        AE_LOGI(t.lock, evc.ev_comp, evc.ev_comp_stat, evc.cur.ev_idx);
        return true;
    case AE_SUB_STATE_MONITOR:
        perframe_monitor(f);
        AE_LOGI(t.monitor);
        return true;
    default:
        return false;
    }
}

#pragma GCC diagnostic pop

void handle_perframe(const Frame& f) {
    if (handle_held(f, kPerframeHeld)) return;
    switch (f.c.state.sub_state) {
    case AE_SUB_STATE_ACTIVE:
        perframe_active(f);
        break;
    default:
        AE_LOG("[handle_ae][PERFRAME] error, unknown state:%d\n", f.c.state.sub_state);
        break;
    }
}

// Without HDR: the result of the core, or of the current EV index on frames that do not compute.
void handle_no_perframe(const Frame& f) {
    ae_v7_0_state_record* r = &f.c.state;
    const ae_v7_0_evc_state& evc = f.c.evc;
    const int32_t pending = f.c.pending_updates;
    if (r->sub_state == AE_SUB_STATE_SKIP && pending == 0) {
        set_sub_state(r, AE_SUB_STATE_ACTIVE);
        AE_LOGI("[handle_ae][NO_PERFRAME][SKIP] move to ACTIVE, cnt:%d\n", pending);
    }
    switch (r->sub_state) {
    case AE_SUB_STATE_ACTIVE:
        run_core(f);
        store_result(f);
        if (f.c.stable.is_stable) {
            set_sub_state(r, AE_SUB_STATE_STABLE);
            AE_LOGI("[handle_ae][PERFRAME][ACTIVE] skip update ev, move to STABLE\n");
        } else {
            mark_update(f);
            set_sub_state(r, AE_SUB_STATE_SKIP);
            AE_LOGI("[handle_ae][NO_PERFRAME][ACTIVE] update ev, move to SKIP, cnt:%d\n", pending);
        }
        break;
    case AE_SUB_STATE_SKIP:
        f.p.exposure_step(f.instance);
        store_result(f);
        AE_LOGI("[handle_ae][NO_PERFRAME][SKIP] skip frame, cnt:%d\n", pending);
        break;
    case AE_SUB_STATE_STABLE:
        run_core(f);
        store_result(f);
        if (f.c.stable.is_stable) {
            AE_LOGI("[handle_ae][NO_PERFRAME][STABLE] skip update ev with STABLE\n");
        } else {
            mark_update(f);
            set_sub_state(r, AE_SUB_STATE_SKIP);
            AE_LOGI("[handle_ae][NO_PERFRAME][STABLE] do AE algo when UNSTABLE\n");
        }
        break;
    case AE_SUB_STATE_MONITOR:
        f.p.exposure_step(f.instance);
        store_result(f);
        AE_LOGI("[handle_ae][NO_PERFRAME][MONITOR] skip AE algo\n");
        break;
    case AE_SUB_STATE_LOCK:
        f.p.lock_step(f.instance);
        store_result(f);
        if (mark_skip(f)) {
            AE_LOGI("[handle_ae][NO_PERFRAME][LOCK] update skip frame, curr:%d, skip:%d\n", f.c.stat_mag,
                    f.c.stat_req);
        }
        AE_LOGI("[handle_ae][NO_PERFRAME][LOCK] ev_comp:%d, ev_stat:%d, ev_idx:%d\n", evc.ev_comp, evc.ev_comp_stat,
                evc.cur.ev_idx);
        break;
    default:
        AE_LOG("[handle_ae][NO_PERFRAME] error, unknown state:%d\n", r->sub_state);
        break;
    }
}

void handle_cal_info(const Frame& f) {
    if (handle_held(f, kCalInfoHeld)) return;
    AE_LOG("[handle_ae][CAL_INFO] error, unknown state:%d\n", f.c.state.sub_state);
}

// A strobe frame computes again and keeps the flash LCE pair it began with.
void handle_cal_strobe(const Frame& f) {
    if (f.c.state.sub_state != AE_SUB_STATE_MONITOR) {
        AE_LOG("[handle_ae][CAL_STROBE] error, unknown state:%d\n", f.c.state.sub_state);
        return;
    }
    int32_t* lce = f.s.face_track.flash_lce;
    const int32_t before[2] = {lce[0], lce[1]};
    run_core(f);
    AE_LOGI("[handle_ae][CAL_STROBE][MONITOR] recalc flash lce:(%d, %d), (%d, %d)\n", lce[0], lce[1], before[0],
            before[1]);
    lce[0] = before[0];
    lce[1] = before[1];
}

}  // namespace

void hold_ae_lock_v7_0(ae_algo_data* instance) {
    exposure_step_v7_0(instance);
    hold_bv(*v7_0_state(instance), AE_HDR_RATIO_UNITY);
}

void hold_ae_bv_v7_0(ae_algo_data* instance) { hold_bv(*v7_0_state(instance), AE_HDR_RATIO_UNITY); }

const ae_v7_flow_policy ae_flow_policy_v7_0 = {process_ae_perframe_v7_0, exposure_step_v7_0,
                                              hold_ae_lock_v7_0, check_final_stable};

void handle_ae(ae_algo_data* instance) { handle_ae_with(instance, &ae_flow_policy_v7_0); }

void handle_ae_with(ae_algo_data* instance, const ae_v7_flow_policy* policy) {
    ae_v7_0_state& s = *v7_0_state(instance);
    ae_v7_0_common_state& c = s.common;
    AE_LOGI("[ae_algo_main][%d] handle ae, master cam:%d/%d\n", instance->sensor_id, instance->master_cam_id,
            instance->sensor_id);
    const bool is_hdr = is_hdr_target_mode_v7_0(c.target_mode) != 0;
    const Frame f{*policy, instance, s, c, &s.flow.body.result, push_result_queue(&s.flow.body.queue, c.stat_req), is_hdr};
    AE_LOGI("[handle_ae] Vsync state:%d, lock:%d/%d, is_cal:%d, flow_state:%d/%d/%d, is_hdr:%d\n", c.vsync.state,
            c.vsync.lock2, c.vsync.lock, c.vsync.calc, c.state.prev_vsync_state, c.state.main_state, c.state.sub_state,
            is_hdr ? 1 : 0);
    check_ae_state(instance);
    check_lock_monitor(instance);

    // The HDR ratio reads the lock flag of the frame: only a hold sets it.
    s.hdr.ae_lock = 0;
    switch (c.state.main_state) {
    case AE_MAIN_STATE_INIT:
        if (c.state.sub_state == 0) {
            AE_LOGI("[handle_ae][INIT][INIT] skip AE algo\n");
        } else {
            AE_LOG("[handle_ae][INIT] error, unknown state:%d\n", c.state.sub_state);
        }
        break;
    case AE_MAIN_STATE_PERFRAME:
        handle_perframe(f);
        break;
    case AE_MAIN_STATE_NO_PERFRAME:
        handle_no_perframe(f);
        break;
    case AE_MAIN_STATE_CAL_INFO:
        handle_cal_info(f);
        break;
    case AE_MAIN_STATE_CAL_STROBE:
        handle_cal_strobe(f);
        break;
    default:
        AE_LOG("[handle_ae] error, unsupported main state:%d\n", c.state.main_state);
        break;
    }
}
