/*
 * Connects the v7_s platform to the shared v7 main, control and info code. The entry points hand
 * their arguments on together with constant policy tables, through which the shared code calls
 * back into the v7_s steps. Control items that need v7_s treatment are handled here, and the rest
 * go to the v7_0 handlers. The info and debug getters only read what earlier calls left in the
 * instance state, which holds all data that changes.
 */
#include "ae_main_v7_s.h"

#include <stddef.h>
#include <string.h>

#include "ae_bv_v7_s.h"
#include "ae_ctrl_items.h"
#include "ae_ctrl_v7_0.h"
#include "ae_default_tuning_v7_0.h"
#include "ae_ev_comp_v7_s.h"
#include "ae_exif_v7_0.h"
#include "ae_handle_ae_v7_0.h"
#include "ae_info_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_main_v7_0.h"
#include "ae_meter_v7_s.h"
#include "ae_perframe_v7_0.h"
#include "ae_perframe_v7_s.h"
#include "ae_pline.h"
#include "ae_stat_read_v7_s.h"
#include "ae_wide_arith.h"

namespace {

// The index follows directly on the v7_0 items 0 to 14 and doubles as a bit number in ctrl_items,
// so types have to stay below 32.
constexpr uint32_t kVsyncLtms = 15;
constexpr uint32_t kVsyncTypes = kVsyncLtms + 1;

int32_t get_ev_cfg_of(ae_algo_data* instance) { return get_ev_cfg_v7_s(instance); }

// The steps a flow calls, matched by position. The iris step and the final stable check also run
// inside process_ae_perframe_v7_s, so a change to either reaches both paths.
const ae_v7_flow_policy kFlow = {process_ae_perframe_v7_s, check_iris_change_v7_s,
                                 update_lock_info_v7_s, check_final_stable_v2};

// The table for the main call; kFlow travels in its first entry. Entries are matched by position,
// so a new step must go where the policy type declares it.
const ae_v7_main_policy kMain = {
    &kFlow,
    is_stat_ready_v7_s,
    is_face_ready_v7_s,
    is_aifa_ready_v7_s,
    is_aisa_ready_v7_s,
    get_ev_cfg_of,
    restore_ev_stat_v7_s,
    get_weighting_table_v7_s,
    calc_binning_map_idx_v7_s,
    get_stat_calc_v7_s,
    get_bin_calc_v7_s,
    get_raw_stat_v7_s,
    get_fd_stat_v7_s,
    get_aifa_stat_v7_s,
    check_meter_stat_v7_s,
    update_bv_v7_s,
    update_bv_tmp_sm_v7_s,
    update_nits_v7_s,
    true,
    true,
};

// The v7_0 VSYNC items and the LTM statistics interval.
struct VsyncMax {
    uint32_t v[kVsyncTypes];
};

// Record size of each VSYNC item, indexed by item type. The array starts zeroed, so a type added
// without a line here would have size 0. Being constexpr, the table is complete before any control
// call can use it.
constexpr VsyncMax vsync_max() {
    VsyncMax m{};
    m.v[0] = sizeof(ae_vsync_frame_item);
    m.v[1] = sizeof(ae_vsync_state_item);
    m.v[2] = sizeof(ae_vsync_target_item);
    m.v[3] = sizeof(ae_vsync_stat_exp_item);
    m.v[4] = sizeof(ae_vsync_window_item);
    m.v[5] = sizeof(ae_vsync_touch_item);
    m.v[6] = sizeof(ae_fd_info);
    m.v[7] = sizeof(ae_vsync_flicker_item);
    m.v[8] = sizeof(ae_vsync_group3_item);
    m.v[9] = sizeof(ae_vsync_group5_item);
    m.v[10] = sizeof(ae_vsync_words_item);
    m.v[11] = sizeof(ae_vsync_iris_item);
    m.v[12] = sizeof(ae_vsync_sa_item);
    m.v[13] = sizeof(ae_vsync_fa_item);
    m.v[14] = sizeof(ae_vsync_color_item);
    m.v[kVsyncLtms] = sizeof(uint32_t);
    return m;
}

constexpr VsyncMax kVsyncMax = vsync_max();

// Copies the bytes into a properly aligned record instead of casting the buffer. It takes
// sizeof(Record) bytes whatever the item holds, so Record must be plain data and fit in r.bytes.
template <typename Record>
Record record_as(const ae_item_record& r) {
    Record record;
    memcpy(&record, r.bytes, sizeof record);
    return record;
}

// Handles one VSYNC item. The LTM interval is finished here, the state item is only looked at on
// its way through, and every type but the LTM interval ends in the v7_0 handler.
int vsync_item_v7_s(ae_algo_data* instance, uint32_t type, const ae_item_record& b) {
    ae_v7_0_state* s = v7_0_state(instance);
    if (type == kVsyncLtms) {
        // The v7_0 handler does not see this type, so its bit (1 << 15 = 0x8000) is set here.
        s->common.ctrl_items |= 1u << type;
        s->nb.v7_s.ltms_interval = record_as<uint32_t>(b);
        AE_LOGI("[ae_algo_ctrl][Vsync][%d] ltms_interval:%d", instance->sensor_id, s->nb.v7_s.ltms_interval);
        return 1;
    }
    if (type == AE_VSYNC_ITEM_STATE) {
        const ae_vsync_state_item r = record_as<ae_vsync_state_item>(b);
        // Compared before the v7_0 handler gets the item, while the state still holds the previous
        // compensation. With 0 in the state, an item carrying 3 sets the flag and one carrying 0
        // clears it.
        s->nb.v7_s.evc_changed = r.ev_comp != s->common.evc.ev_comp ? 1 : 0;
    }
    return ae_ctrl_vsync_item_v7_0(instance, type, b);
}

// The exposure-table anchors keep the platform's gain mode (0 from allocation): the item's gain
// mode word is not taken.
int onchange_item_v7_s(ae_algo_data* instance, uint32_t type, const ae_item_record& b) {
    if (type != AE_RUNTIME_ITEM_PLINE) return ae_ctrl_onchange_item_v7_0(instance, type, b);
    ae_v7_0_state* s = v7_0_state(instance);
    // As this type bypasses the v7_0 handler, marking the item and raising pline_change both have
    // to happen here.
    s->common.ctrl_items |= 1u << type;
    const ae_runtime_pline_item r = record_as<ae_runtime_pline_item>(b);
    s->flow.body.anchors = r.anchors;
    s->ctrl.pline_change = 1;
    // Works on the stored anchors, so it has to follow the assignment above; run earlier, its
    // result would be overwritten by the item's anchors.
    update_anchor_evcomp_v7_0(&s->flow.body.anchors, 0, s->common.evc.ev_comp,
                              ae_tuning_pline_v7_0(instance)->pline.ev_ext);
    AE_LOGI("[ae_algo_ctrl][OnChange][%d] pline change:%d, cnt:%d\n", instance->sensor_id, s->ctrl.pline_change,
            s->flow.body.anchors.anchor_cnt);
    return 1;
}

// The host's buffer may be unaligned: the record is built aside and copied around the bytes it
// never writes, which keep what the host gave.
void dbg_info_of(void* record, const ae_algo_data* instance) {
    ae_dbg_info_v7_s r;
    // Clears padding and any field the getter leaves alone, so no leftover stack bytes reach the
    // host.
    memset(&r, 0, sizeof r);
    get_ae_dbg_info_v7_s(&r, instance);
    uint8_t* out = static_cast<uint8_t*>(record);
    // Two copies go around the reserved bytes: the first ends where they begin, the second resumes
    // right after them and runs to the end of the record. Moving the field within the struct needs
    // no change here.
    const size_t gap = offsetof(ae_dbg_info_v7_s, reserved);
    memcpy(out, &r, gap);
    memcpy(out + gap + sizeof r.reserved, reinterpret_cast<const uint8_t*>(&r) + gap + sizeof r.reserved,
           sizeof r - gap - sizeof r.reserved);
}

// The table for the control call. The size array and kVsyncTypes belong together, as the count is
// what extends the items to 15. The debug record's size stands beside the function that writes it,
// and both must describe the same struct.
const ae_v7_ctrl_policy kCtrl = {
    kVsyncMax.v, kVsyncTypes, vsync_item_v7_s, onchange_item_v7_s, get_ae_info_v7_s, get_ae_exif_info_v7_s,
    sizeof(ae_dbg_info_v7_s), dbg_info_of,
};
static_assert(sizeof(ae_dbg_info_v7_s) <= AE_DBG_RECORD_MAX, "the debug record fits the controls' buffer");

}  // namespace

// The v7_s main entry; the readiness checks, statistics readers and flows it runs are those named
// in kMain.
int ae_algo_main_v7_s(ae_algo_data* instance, const ae_algo_item_group* input, uint32_t input_size,
                      const ae_algo_item_group* output, uint32_t output_size) {
    return ae_algo_main_v7(instance, input, input_size, output, output_size, kMain);
}

// The v7_s control entry; kCtrl supplies the item handlers and the record builders.
int ae_algo_ctrl_v7_s(ae_algo_data* instance, uint32_t ctrl_id, const void* input, uint32_t input_size, void* output,
                      uint32_t output_size) {
    return ae_algo_ctrl_v7(instance, ctrl_id, input, input_size, output, output_size, kCtrl);
}

// The result queue is the v7_0 one, used unchanged.
ae_v7_0_queue_node* push_result_queue_v7_s(ae_v7_0_result_queue* queue, int32_t frame) {
    return push_result_queue(queue, frame);
}

namespace {

// The dynamic range for the info record is b2d, the word that the debug record carries in dr[2].
int32_t cntrl_dr(const ae_algo_data* instance) { return v7_0_state(instance)->nb.v7_s.cntrl.b2d; }

void cntrl_words(ae_info_record* info, const ae_algo_data* instance) {
    info->gct = v7_0_state(instance)->nb.v7_s.cntrl.anchor[AE_CP_GCT];
}

// What the shared info builder takes from the platform: the dynamic range, the test for an EV
// index at its bound, and a last function that writes gct into the record.
const ae_info_policy kInfo = {cntrl_dr, is_ev_idx_at_bound_v7_s, cntrl_words};

}  // namespace

void get_ae_info_v7_s(ae_info_record* info, const ae_algo_data* instance) { get_ae_info_v7(info, instance, &kInfo); }

// Copies the frame's control-point, tone and smoothing results into the debug record without
// changing the instance. A null record is ignored. Fields not assigned here keep the caller's
// content, which is why dbg_info_of clears its record first.
void get_ae_dbg_info_v7_s(ae_dbg_info_v7_s* r, const ae_algo_data* instance) {
    if (!r) return;
    const ae_v7_0_state& s = *v7_0_state(instance);
    const ae_cntrl_meter_v7_s& cp = s.nb.v7_s.cntrl;
    const ae_tone_state_v7_s& tone = s.nb.v7_s.tone;
    const ae_tone_work_v7_s& w = tone.work;
    const ae_smooth_out_v7_s& sm = s.smooth.v7_s;
    r->bv = s.metering.bv.real_x1000;
    // The order is b2f, b2m, b2d, unlike the EXIF block, where b2f comes last.
    r->dr[0] = cp.b2f;
    r->dr[1] = cp.b2m;
    r->dr[2] = cp.b2d;
    // The length of these copies comes from the record, so each source array must be at least as
    // long as its field.
    memcpy(r->cur_dr, cp.cur_dr, sizeof r->cur_dr);
    memcpy(r->uni_x, tone.info.uni_x, sizeof r->uni_x);
    memcpy(r->cnt_y, tone.info.cnt_y, sizeof r->cnt_y);
    memcpy(r->unilog2gam, tone.info.unilog2gam, sizeof r->unilog2gam);
    memcpy(r->log2gamtnc, tone.info.log2gamtnc, sizeof r->log2gamtnc);
    memcpy(r->ltm_y, tone.info.ltm_y, sizeof r->ltm_y);
    // cp holds four groups of AE_CP_GROUP words: anchors, thresholds, gains, targets. Here the
    // length comes from the source, so an array longer than AE_CP_GROUP would run into the next
    // group.
    memcpy(r->cp, cp.anchor, sizeof cp.anchor);
    memcpy(r->cp + AE_CP_GROUP, cp.thd, sizeof cp.thd);
    memcpy(r->cp + 2 * AE_CP_GROUP, cp.gain, sizeof cp.gain);
    memcpy(r->cp + 3 * AE_CP_GROUP, cp.target, sizeof cp.target);
    r->real_gain = cp.real_gain;
    r->tnc_gain = cp.tnc_gain;
    r->gains[0] = cp.ltm_gain;
    r->gains[1] = cp.max_tone_gain;
    r->gains[2] = cp.evc_gain;
    r->tnc_gain_lim = cp.tnc_gain_lim;
    r->cae_cwr = cp.cwr;
    r->cwv = static_cast<int32_t>(s.metering.stat.cwv_y);
    r->max_x = tone.info.max_x;
    r->anchor_g1 = tone.info.anchor_g1;
    memcpy(r->anchor_x, w.anchor_x, sizeof r->anchor_x);
    memcpy(r->anchor_y, w.anchor_y, sizeof r->anchor_y);
    memcpy(r->curve_x, w.curve_x, sizeof r->curve_x);
    memcpy(r->curve_y, w.curve_y, sizeof r->curve_y);
    memcpy(r->lnr_x, w.lnr_x, sizeof r->lnr_x);
    memcpy(r->lnr_y, w.lnr_y, sizeof r->lnr_y);
    r->ev_diff[0] = sm.target_diff;
    r->ev_diff[1] = sm.diff_cc;
    // The smoothing keeps the step negated; this turns the sign back. The 64-bit detour matters
    // for -2147483648, whose negation does not fit in int32 and is held at 2147483647.
    r->ev_diff[2] = ae_sat_i32(-static_cast<int64_t>(sm.neg_step));
    r->ev_diff[3] = static_cast<int32_t>(w.dgn_gain);
}
