/*
 * Carries out the numbered control calls of platform v6_s on one algorithm instance: host records
 * are size-checked, copied and spread over the instance's state, and information or a computed
 * exposure is handed back through the output record. ae_algo_ctrl_v6_s picks the handler by
 * control id, and the handlers share the state block reached through algo() and the resource
 * record beside it, which holds tables and tuning. Data flows from the VSYNC and ONCHANGE records
 * into the state, while LastResult feeds the computed exposure back for the next frame. Order
 * matters inside the handlers: the freeze restore runs before new frame values are stored, and
 * real-time tuning runs after them. The V2 controls add values that later VSYNC calls read, such
 * as the first bound_ra word used for faces.
 */
#include "ae_ctrl_v6_s.h"

#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "ae_algo_interface.h"
#include "ae_ev_comp_v6_s.h"
#include "ae_face_input.h"
#include "ae_fixed_point.h"
#include "ae_hdr_v6_s.h"
#include "ae_init_v6_s.h"
#include "ae_log.h"
#include "ae_main_v6_s.h"
#include "ae_meter_v6_s.h"
#include "ae_param_Records.h"
#include "ae_pline_v6_s.h"
#include "ae_smooth_v6_s.h"
#include "ae_stat_v6_s.h"
#include "ae_state_v6_s.h"
#include "ae_targets_v6_s.h"
#include "ae_units_v6_s.h"
#include "ae_v6_s_report.h"
#include "ae_wide_arith.h"

namespace {

// Offset limits in bytes for descriptor kinds 1 and 2. They apply on top of the region bounds
// below, so a descriptor of these kinds has to pass both tests.
constexpr uint32_t kRttKind1Limit = 488;
constexpr uint32_t kRttKind2Limit = 1284;
// The V2 records and the GetExp record are exactly 256 bytes, which the handlers copy into 64
// words of 32 bits and read by word index.
constexpr uint32_t kV2Size = 256;
constexpr uint32_t kGenTestSize = sizeof(ae_main_in_v6_s);
constexpr uint32_t kAddrSize = 8;

// The state block lives inside the instance, and a freeze restore copies over it in place. A
// reference taken from here therefore keeps its address but may see every value change.
ae_v6_s_algo& algo(ae_algo_data* instance) { return v6_s_state(instance)->algo; }

// Byte offsets of the real-time tuning region, counted from the instance start.
constexpr size_t kAlgoAt = offsetof(ae_algo_data, platform_state) + offsetof(ae_v6_s_state, algo);
// The end bound is exclusive: a write of size bytes at offset off fits when off + size is at most
// kRttEnd.
constexpr size_t kRttBegin = kAlgoAt + AE_V6_S_RTT_REGION_BEGIN;
constexpr size_t kRttEnd = kAlgoAt + AE_V6_S_RTT_REGION_END;

// A descriptor packs four fields: operation in bits 0-3, kind in bits 4-7, byte size in bits 8-15
// and destination offset in bits 16-31. For example 0x0BB80201 reads as operation 1, kind 0, size
// 2 and offset 3000.
uint32_t rtt_op(uint32_t desc) { return desc & 0xFu; }
uint32_t rtt_kind(uint32_t desc) { return (desc >> 4) & 0xFu; }
uint32_t rtt_size(uint32_t desc) {
    const uint32_t n = (desc >> 8) & 0xFFu;
    // The value travels in one 32-bit word, so a larger size would read past it; a size field of 9
    // counts as 4.
    return n > 4 ? 4 : n;
}
// Sixteen bits remain, so only the first 65,536 bytes of the instance can be addressed.
uint32_t rtt_offset(uint32_t desc) { return desc >> 16; }

// Keeps an unsigned base from turning negative when it is stored as a signed divisor; 0 passes
// through, so the caller has to refuse it first.
int32_t clamp_base(uint32_t v) { return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v); }

// Binning ratio in 1/1000: 1000 and above stay, 1..999 count as whole ratios, the rest as 1x.
int32_t bin_ratio(int32_t r) {
    // A host value of 1500 is already in thousandths and stays, 2 becomes 2000, and 0 or a
    // negative value becomes 1000. The result is at least 1000, which binning_trans_v6_s turns
    // into an EV shift of zero or more.
    if (r >= 1000) return r;
    if (r >= 1) return r * 1000;
    return 1000;
}

// ---- VSYNC.

void freeze_backup(ae_algo_data* instance) {
    // While the freeze property is set, each VSYNC puts the state back to the snapshot taken on
    // the first frozen frame, so what the frames in between computed is discarded. The caller has
    // to store the new request number before this call, since that is the value kept across the
    // restore.
    ae_v6_s_state* s = v6_s_state(instance);
    const uint32_t id = instance->sensor_id;
    const bool freeze = instance->props[AE_PROP_FREEZE].current != 0;
    // Leaving the freeze drops the snapshot, so the next freeze starts from the state of its own
    // first frame.
    if (!freeze) {
        if (s->res.backup) {
            free(s->res.backup);
            s->res.backup = nullptr;
            AE_LOGI("[ae_algo_ctrl][%d] release backup instance, bk:%d\n", id, id);
        }
        return;
    }
    if (!s->res.backup) {
        // The state block is saved and restored as raw bytes. It must stay plain data: a member
        // that owns memory would end up with two owners after the copy.
        s->res.backup = static_cast<ae_v6_s_algo*>(malloc(sizeof(ae_v6_s_algo)));
        // Without memory this frame runs on its live state; the pointer stays null, so the next
        // frozen VSYNC tries again.
        if (!s->res.backup) {
            AE_LOG("[ae_algo_ctrl][%d] warning, backup data invalid\n", id);
            return;
        }
        memcpy(s->res.backup, &s->algo, sizeof s->algo);
        AE_LOGI("[ae_algo_ctrl][%d] create backup instance, bk:%d\n", id, id);
    }
    // Only values come back: the tables, tuning record, statistics and what the instance owns are
    // in the resource record, which the backup never held. The host's frame identity stays.
    // The tables' limits are the host's current ones too: an ONCHANGE since the backup may have
    // brought shorter tables, which the frozen indices are then held within.
    const int32_t req = s->algo.flow.req_num, key = s->algo.flow.frame_key;
    const int32_t bk_req = s->res.backup->flow.req_num, bk_key = s->res.backup->flow.frame_key;
    // The whole table state is copied aside because the memcpy below overwrites the limits, the
    // finer base and step and the BV range that have to come back afterwards.
    const ae_v6_s_pline_state table = s->algo.pline;
    memcpy(&s->algo, s->res.backup, sizeof s->algo);
    s->algo.flow.req_num = req;
    s->algo.flow.frame_key = key;
    ae_v6_s_pline_state& p = s->algo.pline;
    p.idx_min = table.idx_min;
    p.idx_max = table.idx_max;
    p.idx_f_min = table.idx_f_min;
    p.idx_f_max = table.idx_f_max;
    p.finer_base = table.finer_base;
    p.finer_step = table.finer_step;
    p.bv_max = table.bv_max;
    p.bv_min = table.bv_min;
    // The minimum is applied last, so it wins should the limits ever cross. An index of 120 frozen
    // under a longer table becomes 100 when the current maximum is 100.
    for (int32_t* i : {&p.idx, &p.out_idx}) *i = std::max(p.idx_min, std::min(*i, p.idx_max));
    for (int32_t* i : {&p.idx_f, &p.out_idx_f}) *i = std::max(p.idx_f_min, std::min(*i, p.idx_f_max));
    AE_LOGI("[check_backup_flow] restore backup, reg:%d->%d, key:%d->%d\n", bk_req, req, bk_key, key);
}

// Does no checking itself: offset and size must come from a descriptor that check_rtt_desc_v6_s
// has accepted.
void rtt_write(ae_algo_data* instance, uint32_t offset, const void* bytes, uint32_t size) {
    memcpy(reinterpret_cast<unsigned char*>(instance) + offset, bytes, size);
}

// Overrides tuning bytes inside the instance while the host's switch is on and puts the earlier
// bytes back once it is off. Each item index has one save slot, and a descriptor of 0 marks that
// slot as free.
void check_rtt_ctrl(ae_algo_data* instance, const ae_vsync_v6_s& v) {
    ae_v6_s_rt_save& save = algo(instance).rt_save;
    const unsigned char* base = reinterpret_cast<const unsigned char*>(instance);
    if (v.rtt_on) {
        // The host's count is cut to the number of items the record and the save area can hold.
        const uint32_t n = v.rtt_count < AE_V6_S_RTT_ITEMS ? v.rtt_count : AE_V6_S_RTT_ITEMS;
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t desc = v.rtt[i].desc;
            if (!check_rtt_desc_v6_s(desc)) {
                AE_LOG("[check_rtt_ctrl] error, item:%d, not support type:%d\n", i, rtt_kind(desc));
                continue;
            }
            const uint32_t op = rtt_op(desc);
            if (op == AE_V6_S_RTT_NOP) continue;
            if (op != AE_V6_S_RTT_SET) {
                AE_LOG("[check_rtt_ctrl] error, not support type:%d\n", op);
                continue;
            }
            const uint32_t off = rtt_offset(desc), size = rtt_size(desc);
            // Only the first SET of an item saves the old bytes. The host may repeat the item on
            // later frames, and saving again would store the override itself as the value to
            // restore.
            if (save.desc[i] == 0) {
                save.desc[i] = desc;
                // The word is cleared first because a size of 1 to 3 fills only part of it, and
                // the whole word is printed on restore.
                save.value[i] = 0;
                memcpy(&save.value[i], base + off, size);
            }
            rtt_write(instance, off, &v.rtt[i].value, size);
            AE_LOGI("[check_rtt_ctrl][SET] item:%d, dest:%x, data:%d, offset:%d, size:%d, value:%d\n", i,
                    ae_log_ptr32(base + off), v.rtt[i].value, off, size, v.rtt[i].value);
        }
        save.count = static_cast<int32_t>(n);
        return;
    }
    if (save.count == 0) return;
    // All slots are visited rather than the first save.count, because refused or NOP items leave
    // free slots between used ones.
    for (int i = 0; i < AE_V6_S_RTT_ITEMS; ++i) {
        const uint32_t desc = save.desc[i];
        if (desc == 0) continue;
        // The save area is instance state too: each saved item passes the same check again.
        if (check_rtt_desc_v6_s(desc)) {
            const uint32_t off = rtt_offset(desc), size = rtt_size(desc);
            rtt_write(instance, off, &save.value[i], size);
            AE_LOGI("[check_rtt_ctrl][Restore] item:%d, dest:%x, data:%d, offset:%d, size:%d, value:%d\n", i,
                    ae_log_ptr32(base + off), save.value[i], off, size, save.value[i]);
        } else {
            AE_LOG("[check_rtt_ctrl][Restore] error, item:%d, not support type:%d\n", i, rtt_kind(desc));
        }
        // The slot is released even when its descriptor was refused, so the next SET saves fresh
        // bytes.
        save.desc[i] = 0;
        save.value[i] = 0;
    }
    save.count = 0;
}

// Maps the host's faces onto the statistics grid and updates the face area, the metering face
// count and the copy kept for the AE information. Both the VSYNC and the SetFD controls come
// through here.
void set_fd_area(ae_algo_data* instance, const ae_fd_info_v6_s& fd) {
    ae_v6_s_state* s = v6_s_state(instance);
    ae_v6_s_algo& a = s->algo;
    // The mapping needs the face tuning, so without a tuning record the previous face area and
    // count are left standing.
    if (!s->res.nvram) return;
    // Before any raw statistics have been attached, the largest grid the platform knows stands in
    // for the real one.
    const ae_v6_s_grid g = s->res.stat_raw ? v6_s_raw_grid(s->res.stat_raw)
                                           : ae_v6_s_grid{AE_V6_S_RAW_MAX_COLS, AE_V6_S_RAW_MAX_ROWS};
    const ae_face_input_ctx ctx = {&ae_policy_v6_s, "set_fd_area_v6_s", &a.face_y.area, &s->res.nvram->face,
                                   g.cols, g.rows, {0, 0}, 0};
    // The faces go into a local array because the mapping takes them writable and the caller's
    // record is const; the same array is then what gets kept.
    ae_fd_face faces[AE_V6_S_FD_FACES];
    memcpy(faces, fd.face, sizeof faces);
    // This is the five-argument function working on the context, not a recursive call. bound_ra[0]
    // is whatever the last SetVSyncInfo_V2 stored.
    set_fd_area(&ctx, faces, fd.count, a.host.bound_ra[0], AE_FD_DOMAIN_ICS);
    a.meter.in.face_num = static_cast<int32_t>(a.face_y.area.count);
    // Kept for the AE information: what the face input made of the record, no stale face beyond it.
    const uint32_t n = a.face_y.area.count < AE_V6_S_FD_FACES ? a.face_y.area.count : AE_V6_S_FD_FACES;
    memset(a.host.faces, 0, sizeof a.host.faces);
    memcpy(a.host.faces, faces, n * sizeof faces[0]);
}

// Takes in one frame's host record. The steps are ordered: request number, freeze restore, the
// record's fields, then real-time tuning. Returns 0 and changes nothing when the record is missing
// or too short.
int vsync(ae_algo_data* instance, const void* input, uint32_t input_size) {
    const uint32_t id = instance->sensor_id;
    if (!input || input_size < sizeof(ae_vsync_v6_s)) {
        AE_LOG("[ae_algo_ctrl][Vsync][%d] error, in struct mismatch, size:%d/%d\n", id, input_size,
               static_cast<int>(sizeof(ae_vsync_v6_s)));
        return 0;
    }
    ae_vsync_v6_s v;
    memcpy(&v, input, sizeof v);
    ae_v6_s_algo* a = &algo(instance);
    // Has to come before freeze_backup, which reads the request number from the state to carry it
    // over the restore.
    a->flow.req_num = v.req_num;
    instance->req_num = v.req_num;
    // May replace the whole state block, so the fields of this frame are stored only after it;
    // earlier writes other than the request number would be lost while frozen.
    freeze_backup(instance);
    a = &algo(instance);
    ae_v6_s_flow_state& f = a->flow;
    f.ae_state = static_cast<int32_t>(v.ae_state);
    f.lock[0] = v.lock_a;
    f.lock[1] = v.lock_b;
    f.calc = static_cast<int32_t>(v.calc);
    f.cycle_cnt = static_cast<int32_t>(v.cycle_cnt);
    f.slow = static_cast<int32_t>(v.slow);
    // Runs only on the frame where the limiter goes from off to on, and so has to compare with the
    // previous value before the next line replaces it.
    if (f.limiter == 0 && v.limiter != 0) set_limitor_enable_v6_s(instance, a->pline.idx_f);
    f.limiter = static_cast<int32_t>(v.limiter);
    a->host.touch = v.touch;
    set_touch_area_v6_s(instance, &v.touch);
    set_fd_area(instance, v.fd);
    for (int k = 0; k < 3; ++k) {
        a->host.acc[k] = v.gyro[k];
        a->host.gyro[k] = v.gyro2[k];
    }
    a->evc.ev_code = static_cast<int32_t>(v.ev_code);
    a->evc.ev_comp = conv_ev_comp_v6_s(v.ev_code);
    f.af_doing = v.af_doing;
    f.af_evd = v.af_evd;
    f.sensor_mode = static_cast<int32_t>(v.sensor_mode);
    f.finer_gain_exp = static_cast<int32_t>(v.finer_gain_exp);
    f.meter_mode = static_cast<int32_t>(v.meter_mode);
    f.flicker_mode = v.flicker_mode;
    f.flicker_auto = v.flicker_auto;
    f.fps_min = static_cast<int32_t>(v.fps_min);
    f.fps_max = static_cast<int32_t>(v.fps_max);
    f.real_iso = static_cast<int32_t>(v.real_iso);
    f.real_iso_mode = static_cast<int32_t>(v.real_iso_mode);
    a->host.kept_words[0] = static_cast<int32_t>(v.kept_words[0]);
    a->host.kept_words[1] = static_cast<int32_t>(v.kept_words[1]);
    a->host.kept_flag = v.kept_flag != 0 ? 1 : 0;
    a->host.manual_hdr = static_cast<int32_t>(v.manual_hdr);
    // Row 0 of manual_exp comes from this record; rows 1 to 3 are filled by SetVSyncInfo_V2. The
    // ISP gain is converted from the host's scale, as it is for those rows.
    a->host.manual_exp[0][0] = v.manual_le[0];
    a->host.manual_exp[0][1] = v.manual_le[1];
    a->host.manual_exp[0][2] = isp_gain_from_host_v6_s(v.manual_le[2]);
    uint32_t ratio = v.manual_ratio;
    scale_from_percent(&ratio, AE_V6_S_PERMILLE);
    a->host.manual_ratio = ratio;
    // ONCHANGE sets this to 1, the following VSYNC turns it into 2 and the one after that into 0,
    // so the value 2 marks exactly the first frame after a table change.
    a->pline.changed = a->pline.changed == 1 ? 2 : 0;
    // Runs after the record's fields are stored, so an override aimed at one of them is not
    // overwritten in the same frame.
    check_rtt_ctrl(instance, v);
    a = &algo(instance);
    AE_LOGI("[ae_algo_ctrl][Vsync][%d] Frame:%d, State:%d, Lock:%d/%d, Cal:%d, Comp:%d, Cycle:%d, Slow:%d, Limit:%d, "
            "AFDoing:%d, AFEvd:%d\n",
            id, a->flow.req_num, a->flow.ae_state, a->flow.lock[1], a->flow.lock[0], a->flow.calc, a->evc.ev_comp,
            a->flow.cycle_cnt, a->flow.slow, a->flow.limiter, a->flow.af_doing, a->flow.af_evd);
    if (v.touch.count > 0) {
        const int32_t* w = v.touch.win[0];
        const ae_touch_blocks& b = a->touch.win[0];
        AE_LOGI("[ae_algo_ctrl][Vsync][%d] TouchCnt:%d, Block 0:X(%d, %d), Y(%d, %d), Win 0:X(%d, %d), Y(%d, %d)\n", id,
                v.touch.count, b.x_lo, b.x_hi, b.y_lo, b.y_hi, w[0], w[1], w[2], w[3]);
    }
    if (v.fd.count > 0) {
        const int32_t* b = v.fd.face[0].box;
        const int32_t* e = a->face_y.area.entry[0];
        AE_LOGI("[ae_algo_ctrl][Vsync][%d] FDCnt:%d, Block 0:X(%d, %d), Y(%d, %d), LM:%d/%d/%d, Win 0:X(%d, %d), Y(%d, "
                "%d)\n",
                id, v.fd.count, e[AE_FE_X_LO], e[AE_FE_X_HI], e[AE_FE_Y_LO], e[AE_FE_Y_HI], e[AE_FE_LM_CV],
                e[AE_FE_LM_ROP], 0, b[0], b[2], b[1], b[3]);
    }
    return 1;
}

// ---- ONCHANGE.

void transform_pline_idx(ae_algo_data* instance, const ae_onchange_v6_s& r) {
    // Shifts the index by the change in the table's largest BV so that it points at the same
    // brightness in the new table. It relies on p.bv_max still being the old value and
    // p.finer_base already being the new one.
    ae_v6_s_state* s = v6_s_state(instance);
    const ae_v6_s_pline_state& p = s->algo.pline;
    if (!s->res.preview_table) {
        AE_LOGI("[transform_pline_idx] No preview table\n");
        return;
    }
    // The output indices move; the metering indices follow them by the same steps.
    const int32_t before = p.out_idx;
    int32_t idx = p.out_idx, idx_f = p.out_idx_f;
    // With bv_max going from 90 to 95 the delta is 5; at a finer base of 10, index 40 becomes 45
    // and finer index 400 becomes 450. The difference is taken in 64 bits so that distant values
    // cannot overflow.
    const int64_t delta = static_cast<int64_t>(r.bv_max) - p.bv_max;
    // A shift below the start of the table, such as index 3 with a delta of -5, sets both indices
    // to 0 together; the checks below may still raise them to the minimum.
    if (idx + delta < 0) {
        idx = idx_f = 0;
        AE_LOGI("[transform_pline_idx] pline minimum index limitation!\n");
    } else {
        idx = ae_sat_i32(idx + delta);
        idx_f = ae_sat_i32(idx_f + delta * p.finer_base);
    }
    AE_LOGI("[transform_pline_idx] m_u4FinerEVIdxBase:%d, m_u4Index/m_u4IndexF:%d/%d ZSD delta Idx:%d, NewBV:%d, "
            "OldBV:%d\n",
            p.finer_base, idx, idx_f, ae_sat_i32(delta), r.bv_max, p.bv_max);
    if (idx > p.idx_max) {
        AE_LOGI("[transform_pline_idx] m_u4Index1:%d, m_u4IndexMax:%d, m_u4IndexMin:%d\n", idx, p.idx_max,
                p.idx_min);
        idx = p.idx_max;
    }
    // The minimum is checked after the maximum, so it has the last word. The coarse and finer
    // indices are held separately, each to its own limits.
    if (idx < p.idx_min) {
        AE_LOGI("[transform_pline_idx] m_u4Index2:%d, m_u4IndexMax:%d, m_u4IndexMin:%d\n", idx, p.idx_max,
                p.idx_min);
        idx = p.idx_min;
    }
    if (idx_f > p.idx_f_max) {
        AE_LOGI("[transform_pline_idx] m_u4IndexF1:%d, m_u4IndexFMax:%d, m_u4IndexFMin:%d\n", idx_f, p.idx_f_max,
                p.idx_f_min);
        idx_f = p.idx_f_max;
    }
    if (idx_f < p.idx_f_min) {
        AE_LOGI("[transform_pline_idx] m_u4IndexF2:%d, m_u4IndexFMax:%d, m_u4IndexFMin:%d\n", idx_f, p.idx_f_max,
                p.idx_f_min);
        idx_f = p.idx_f_min;
    }
    // The table entry is looked up only to print it, and only when the index moved.
    if (idx != before) {
        // The preview table is read at an index held to the host's limits.
        const int32_t i = idx < 0 ? 0 : idx;
        const ae_ev_setting_v6_s& e = s->res.preview_table[i];
        AE_LOGI("[transform_pline_idx] Current Index:%d->%d, Exp/Afe/Isp:%d/%d/%d\n", before, idx, e.exp,
                e.afe_gain, e.isp_gain);
    }
    reverse_normal_ev_comp_v6_s(instance, idx, idx_f);
}

// Installs new exposure tables, their limits and the tuning record, then moves the indices onto
// them. The sequence is strict: rescale the finer indices, store the new base, shift by BV, and
// only then store the new BV range.
int onchange(ae_algo_data* instance, const void* input, uint32_t input_size) {
    const uint32_t id = instance->sensor_id;
    if (!input || input_size < sizeof(ae_onchange_v6_s)) {
        AE_LOG("[ae_algo_ctrl][Onchange][%d] error, in struct mismatch, size:%d/%d\n", id, input_size,
               static_cast<int>(sizeof(ae_onchange_v6_s)));
        return 0;
    }
    ae_onchange_v6_s r;
    memcpy(&r, input, sizeof r);
    ae_v6_s_state* s = v6_s_state(instance);
    ae_v6_s_algo& a = s->algo;
    ae_v6_s_pline_state& p = a.pline;
    if (!r.nvram) {
        // Every frame reads the tuning record: a missing one keeps the record in force.
        AE_LOG("[ae_algo_ctrl][Onchange][%d] error, nvram record is null, keep the current one\n", id);
        return 0;
    }
    s->res.preview_table = host_address<const ae_ev_setting_v6_s>(r.preview_table);
    s->res.finer_table = host_address<const ae_ev_setting_v6_s>(r.finer_table);
    // The tables' limits come with them, whatever else of the record is refused below: new tables
    // are never read within the old ones' limits.
    p.idx_f_max = r.idx_f_max;
    p.idx_f_min = r.idx_f_min;
    p.idx_max = r.idx_max;
    p.idx_min = r.idx_min;
    // The record is not copied: both pointers refer to the host's memory, which therefore has to
    // outlive its use by the frames that follow.
    s->res.nvram = host_address<config::ae_group_Param>(r.nvram);
    instance->group_param = s->res.nvram;
    p.changed = 1;
    a.flow.nvram_idx = static_cast<int32_t>(r.nvram_idx);
    print_nvram_param_v6_s(id, instance);
    // The base divides below, so 0 is refused here. The tables, limits and tuning record are
    // already in force at this point, while indices, base and BV keep their earlier values.
    if (r.finer_base == 0) {
        AE_LOG("[ae_algo_ctrl][Onchange][%d] error, AEFinerEVIdxBase is zero\n", id);
        return 0;
    }
    const int32_t base = clamp_base(r.finer_base);
    if (base != p.finer_base) {
        const int32_t before = p.out_idx_f;
        // Keeps the same position when the number of finer steps per index changes: index 400 at
        // base 10 becomes 800 at base 20. The product is formed in 64 bits, and an old base of 0,
        // meaning none was set yet, starts at index 0.
        p.out_idx_f = p.finer_base != 0 ? ae_sat_i32(static_cast<int64_t>(p.out_idx_f) * base / p.finer_base) : 0;
        p.idx_f = p.finer_base != 0 ? ae_sat_i32(static_cast<int64_t>(p.idx_f) * base / p.finer_base) : 0;
        AE_LOGI("[ae_algo_ctrl][Onchange][%d] Change Idxbase, IndexF:%d/%d, IndexBaseF:%d/%d\n", id, before,
                p.out_idx_f, p.finer_base, base);
    }
    p.finer_base = base;
    // One coarse index is worth 100 units of BV, so a finer base of 10 makes each finer step worth
    // 10. The integer division drops any remainder.
    p.finer_step = 100 / base;
    transform_pline_idx(instance, r);
    cal_normal_ev_comp_v6_s(instance);
    // Stored after transform_pline_idx, which measures its shift as the new maximum minus this
    // field; storing it earlier would make the shift zero.
    p.bv_max = r.bv_max;
    p.bv_min = r.bv_min;
    // With bv_max 95, a step of 10 and finer index 450 this gives 9500 - 4500 = 5000.
    p.bv = ae_sub32(ae_mul32(p.bv_max, 100), ae_mul32(p.finer_step, p.out_idx_f));
    // cur_f keeps the table entry with the ISP gain on the host's scale, while cur holds the same
    // entry with that gain converted.
    a.cur_f = finer_entry_v6_s(instance, p.out_idx_f);
    a.cur = a.cur_f;
    a.cur.isp_gain = isp_gain_from_host_v6_s(a.cur_f.isp_gain);
    a.target.in.flk_idx = static_cast<int32_t>(r.flk_idx);
    a.flow.exp_unit = r.exp_unit;
    AE_LOGI("[ae_algo_ctrl][Onchange][%d] Index:%d/%d, IndexMin:%d/%d, IndexMax:%d/%d, IdxBase:%d, BV:%d/%d, "
            "PlineChange:%d, FlkIdx:%d, ExpUnit:%d, SubCnt:%d\n",
            id, p.out_idx, p.out_idx_f, p.idx_min, p.idx_f_min, p.idx_max, p.idx_f_max, p.finer_base, p.bv_max, p.bv_min,
            p.changed, r.flk_idx, r.exp_unit, r.sub_cnt);
    if (instance->props[AE_PROP_AUTOTESTTOOL].current != 0) {
        const ae_device_block_v6_s& d = a.device;
        AE_LOG("[CAT][AE]sensor_index:%d min_gain:%d max_gain:%d iso_base:%d exp_unit:%d\n", id, d.min_gain, d.max_gain,
               d.iso_base, r.exp_unit);
        AE_LOG("[CAT][AE]sensor_index:%d idx_min:%d idx_max:%d idx_f_min:%d idx_f_max:%d\n", id, p.idx_min, p.idx_max,
               p.idx_f_min, p.idx_f_max);
        AE_LOG("[CAT][AE]sensor_index:%d bv_min:%d bv_max:%d\n", id, p.bv_min, p.bv_max);
    }
    return 1;
}

// ---- LastResult.

int last_result(ae_algo_data* instance, const void* input, uint32_t input_size) {
    // Takes the exposure the host finally used, records it in the EV queue under its frame number
    // and makes it the current exposure. The input holds the address of the result record and,
    // further on, a manual-exposure flag.
    const uint32_t id = instance->sensor_id;
    uint64_t addr = 0;
    // The address is read only when the input is long enough. Otherwise it stays 0, so a short
    // record and a null address end in the same refusal.
    if (input && input_size >= AE_V6_S_LAST_RESULT_SIZE) memcpy(&addr, input, sizeof addr);
    if (!input || input_size < AE_V6_S_LAST_RESULT_SIZE || !addr) {
        AE_LOG("[ae_algo_ctrl][LastResult][%d] error, in struct mismatch, size:%d/%d\n", id, input_size,
               static_cast<int>(AE_V6_S_LAST_RESULT_SIZE));
        return 0;
    }
    uint32_t manual = 0;
    memcpy(&manual, static_cast<const unsigned char*>(input) + AE_V6_S_LAST_RESULT_FLAG, sizeof manual);
    ae_main_out_v6_s r;
    memcpy(&r, host_address<const ae_main_out_v6_s>(addr), sizeof r);
    ae_v6_s_algo& a = algo(instance);
    ae_v6_s_pline_state& p = a.pline;
    if (r.reset_idx) {
        AE_LOGI("[ae_algo_ctrl][LastResult][ResetIdx][%d] curr:%d/%d, new:%d/%d\n", id, p.out_idx, p.out_idx_f, r.idx,
                r.idx_f);
        // A base of zero or less is refused before anything is stored, because the finer step
        // below divides by it.
        if (r.finer_base <= 0) {
            AE_LOG("[ae_algo_ctrl][LastResult][ResetIdx][%d] error, ev idx base is zero\n", id);
            return 0;
        }
        reverse_normal_ev_comp_v6_s(instance, r.idx, r.idx_f);
        p.finer_base = r.finer_base;
        p.finer_step = 100 / p.finer_base;
        p.bv = ae_sub32(ae_mul32(p.bv_max, 100), ae_mul32(p.finer_step, p.out_idx_f));
        a.cur_f = finer_entry_v6_s(instance, r.idx_f);
    }
    a.cur.exp = r.exp;
    a.cur.afe_gain = r.afe_gain;
    a.cur.isp_gain = r.isp_gain;
    // The multi-exposure part of the result is taken over only for an MVHDR mode or target modes 7
    // to 10; in other modes the previous HDR exposures and ratios stay.
    if (a.hdr.mvhdr || (a.flow.target_mode >= 7 && a.flow.target_mode <= 10)) {
        uint32_t rc = r.ratio_cur, ra = r.ratio_aec;
        scale_from_percent(&rc, AE_V6_S_PERMILLE);
        scale_from_percent(&ra, AE_V6_S_PERMILLE);
        a.hdr.ratio[1] = rc;
        a.hdr.ratio[0] = ra;
        for (int k = 0; k < AE_V6_S_HDR_EXPS; ++k) {
            a.hdr.exp[k][0] = r.hdr[k].exp;
            a.hdr.exp[k][1] = r.hdr[k].afe_gain;
            a.hdr.exp[k][2] = isp_gain_from_host_v6_s(r.hdr[k].isp_gain);
        }
        const uint32_t(*e)[3] = a.hdr.exp;
        AE_LOGI("[ae_algo_ctrl][LastResult][%d] LE:%d/%d/%d, ME:%d/%d/%d, SE:%d/%d/%d, Ratio_Cur/AEC:%d/%d\n", id,
                e[0][0], e[0][1], e[0][2], e[1][0], e[1][1], e[1][2], e[2][0], e[2][1], e[2][2], rc, ra);
    }
    const int32_t frame = ae_add32(a.flow.cycle_cnt, a.flow.frame_key);
    // A negative tail means nothing has been queued yet, printed as -1; the value serves the log
    // line only.
    const int32_t pre = a.ev_queue.tail >= 0 ? a.ev_queue.slot[a.ev_queue.tail].frame_idx : -1;
    AE_LOGI("[queue] pre_num:%d, current_num:%d, key:%d, cycle_cnt:%d, ev:%d/%d/%d\n", pre, frame, a.flow.frame_key,
            a.flow.cycle_cnt, a.cur.exp, a.cur.afe_gain, a.cur.isp_gain);
    // The queue entry is pushed while cur still carries the ISP gain on the host's scale. The
    // conversion on the next line must stay after it, and the frame rate and real ISO further down
    // use the converted setting.
    push_ev_queue_v6_s(id, &a.ev_queue, frame, &a.cur);
    a.cur.isp_gain = isp_gain_from_host_v6_s(a.cur.isp_gain);
    const uint32_t(*e)[3] = a.hdr.exp;
    AE_LOGI("[ae_algo_ctrl] reverse isp gain, isp_gain:%d/%d/%d/%d/%d\n", a.cur.isp_gain, e[0][2], e[1][2], e[2][2],
            e[3][2]);
    a.sm.fps = get_frame_rate_v6_s(instance, a.cur.exp);
    a.sm.real_iso = get_real_iso_v6_s(instance, &a.cur);
    if (manual) {
        update_skip_frame(&a.flow, a.flow.cycle_cnt, a.meter.stat_frame);
        AE_LOGI("[ae_algo_ctrl][LastResult][ManualExp][%d] curr:%d, skip:%d\n", id, a.meter.stat_frame,
                ae_add32(a.flow.cycle_cnt, a.meter.stat_frame));
    }
    AE_LOGI("[ae_algo_ctrl][LastResult][%d] Index:%d/%d, Reset:%d, Exp:%d, Afe:%d, Isp:%d, Isp(1024-based):%d\n", id,
            p.out_idx, p.out_idx_f, r.reset_idx, a.cur.exp, a.cur.afe_gain, r.isp_gain, a.cur.isp_gain);
    return 1;
}

// ---- Item controls.

// The item of a control whose data must be exactly `size` bytes; null with the control's lines.
const ae_algo_item* take_item(uint32_t id, const void* record, uint32_t record_size, uint32_t size, const char* name,
                              bool pair_size) {
    // The item header itself has to fit before its size and data fields can be read.
    if (!record || record_size < sizeof(ae_algo_item)) {
        AE_LOG("[ae_algo_ctrl][%s][%d] error, input null data\n", name, id);
        return nullptr;
    }
    const ae_algo_item* item = static_cast<const ae_algo_item*>(record);
    // The match is exact rather than a minimum, which is what lets the callers copy a fixed number
    // of bytes from item->data without another check. pair_size only selects the wording of the
    // log line.
    if (item->size != size || !item->data) {
        if (pair_size) {
            AE_LOG("[ae_algo_ctrl][%s][%d] error, input para invalid, size:%d/%d, data:0x%08x\n", name, id, item->size,
                   size, ae_log_ptr32(item->data));
        } else {
            AE_LOG("[ae_algo_ctrl][%s][%d] error, input para invalid, size:%d, data:0x%08x\n", name, id, item->size,
                   ae_log_ptr32(item->data));
        }
        return nullptr;
    }
    return item;
}

int set_runtime_v2(ae_algo_data* instance, const void* input, uint32_t input_size) {
    const ae_algo_item* item = take_item(instance->sensor_id, input, input_size, kV2Size, "SetRuntimeInfo_V2", true);
    if (!item) return 0;
    int32_t w[kV2Size / 4];
    memcpy(w, item->data, sizeof w);
    ae_v6_s_algo& a = algo(instance);
    ae_v6_s_host_words& h = a.host;
    // The target mode set here is what SetVSyncInfo_V2 compares the announced next mode with, and
    // what LastResult tests for its HDR part.
    a.flow.target_mode = w[0];
    a.hdr.mvhdr = is_mvhdr_mode_v6_s(w[0]);
    h.valid_exp = w[1];
    a.hdr.run.valid_exp_num = w[1];  // what the HDR steps read
    h.stg_type = w[7];
    h.readout_ns = w[5];
    // Words 2 to 6 are kept as a block; word 5 among them is the readout time also stored above,
    // so timing[3] equals readout_ns.
    for (int k = 0; k < 5; ++k) h.timing[k] = w[2 + k];
    h.cur_mode[0] = w[0];
    h.cur_mode[1] = w[1];
    h.bin_on = w[9];
    h.bin_ratio = bin_ratio(w[8]);
    return 1;
}

int set_vsync_v2(ae_algo_data* instance, const void* input, uint32_t input_size) {
    const uint32_t id = instance->sensor_id;
    const ae_algo_item* item = take_item(id, input, input_size, kV2Size, "SetVSyncInfo_V2", true);
    if (!item) return 0;
    int32_t w[kV2Size / 4];
    memcpy(w, item->data, sizeof w);
    ae_v6_s_algo& a = algo(instance);
    ae_v6_s_host_words& h = a.host;
    // Three exposures of three words each start at word 0 and go to rows 1 to 3, leaving row 0 to
    // the VSYNC record.
    for (int k = 0; k < 3; ++k) {
        h.manual_exp[1 + k][0] = static_cast<uint32_t>(w[3 * k]);
        h.manual_exp[1 + k][1] = static_cast<uint32_t>(w[3 * k + 1]);
        h.manual_exp[1 + k][2] = isp_gain_from_host_v6_s(static_cast<uint32_t>(w[3 * k + 2]));
    }
    h.flk_score[0] = w[9];
    h.flk_score[1] = w[10];
    h.flk_active = w[11];
    h.als_flk_det = w[12];
    a.face_y.aao_mag = w[13];
    a.face_y.fd_mag = w[14];
    h.ev_stat_flag = w[15];
    h.next_mode[0] = w[16];
    h.next_mode[1] = w[17];
    memcpy(&h.next_table, &w[20], sizeof h.next_table);
    h.next_bv[0] = w[22];
    h.next_bv[1] = w[23];
    for (int k = 0; k < 5; ++k) h.next_idx[k] = w[24 + k];
    for (int k = 0; k < 8; ++k) h.bound_ra[k] = w[29 + k];
    h.cus_ev = w[38];
    a.target.in.flk_score[0] = w[9];
    a.target.in.flk_score[1] = w[10];
    a.target.in.flk_active = w[11];
    const int32_t cur = a.flow.target_mode;
    int32_t condition = 0;
    int32_t change = 0;
    // For target modes 7 and 8 only a different next mode counts as a change. For other modes a
    // different number of valid exposures does too: mode 9 going from 3 exposures to 2 is a
    // change, while mode 7 doing the same is not.
    if (cur == 7 || cur == 8) {
        condition = 1;
        change = h.next_mode[0] != cur;
    } else {
        condition = 2;
        change = h.next_mode[0] != cur || h.next_mode[1] != h.valid_exp;
    }
    AE_LOG("[ae_algo_ctrl][SetVSyncInfo_V2][semaless]cur mode:%d, mode_change:%d, condition:%d\n", cur, change,
           condition);
    // A next mode and exposure count that are both 0 announce no switch, so they do not trigger
    // even though they differ from the current mode.
    h.seamless_trig = (!change || (h.next_mode[0] == 0 && h.next_mode[1] == 0)) ? 0 : 1;
    AE_LOGI("[ae_algo_ctrl][SetVSyncInfo_V2] bound_ra:%d, %d, %d\n", h.bound_ra[0], h.bound_ra[1], h.bound_ra[2]);
    const uint32_t(*m)[3] = h.manual_exp;
    AE_LOGI("[ae_algo_ctrl][SetVSyncInfo_V2][%d] ev_stat:%d cus_ev:%d, adb_me:%d/%d/%d, adb_se:%d/%d/%d, "
            "adb_vse:%d/%d/%d, flicker_score(50hz:%d/%d, 60hz:%d/%d), flicker_active:%d/%d, m_als_flk_det:%d, "
            "magic(aao:%d/%d, fd:%d/%d)\n",
            id, h.ev_stat_flag, h.cus_ev, m[1][0], m[1][1], m[1][2], m[2][0], m[2][1], m[2][2], m[3][0], m[3][1],
            m[3][2], w[9], h.flk_score[0], w[10], h.flk_score[1], w[11], h.flk_active, h.als_flk_det, w[13],
            a.face_y.aao_mag, w[14], a.face_y.fd_mag);
    AE_LOGI("[ae_algo_ctrl][SetVSyncInfo_V2][seamless][%d] cur:%d %d, next:%d %d, trig:%d, next_pline_tbl_f:%p, "
            "next_bv_max:%d, next_bv_min:%d, next_idx_f_max:%d, next_idx_f_min:%d, next_idx_max:%d, next_idx_min:%d, "
            "next_idx_total:%d\n",
            id, cur, h.valid_exp, h.next_mode[0], h.next_mode[1], h.seamless_trig,
            reinterpret_cast<void*>(static_cast<uintptr_t>(h.next_table)), h.next_bv[0], h.next_bv[1], h.next_idx[0],
            h.next_idx[1], h.next_idx[2], h.next_idx[3], h.next_idx[4]);
    return 1;
}

int gen_test(ae_algo_data* instance, void* output, uint32_t output_size) {
    const ae_algo_item* item = take_item(instance->sensor_id, output, output_size, kGenTestSize, "GenTest", true);
    if (!item) return 0;
    ae_main_in_v6_s rec;
    memcpy(&rec, item->data, sizeof rec);
    return gen_stat_block(instance, &rec);
}

// GetExp words.
constexpr int kExpDevice = 11;        // the device block, 37 words
// The device block covers words 11 to 47, so this address follows it directly. Each address takes
// two words, hence the steps of two.
constexpr int kExpParamAddr = 48;     // a parameter block; its word at byte 64 is the gain table's address
constexpr int kExpInAddr = 50;        // the input exposure record (main output layout)
constexpr int kExpOutAddr = 52;       // the output exposure record (main output layout)
constexpr size_t kParamGainTableAt = 64;

// An address spans two 32-bit words and is copied as bytes, since an int32_t array need not be
// aligned for a 64-bit read.
uint64_t word_address(const int32_t* w, int at) {
    uint64_t a;
    memcpy(&a, w + at, sizeof a);
    return a;
}

// The exposure of a sensor-mode switch; the instance is not changed.
int get_exp(ae_algo_data* instance, const void* input, uint32_t input_size) {
    // Reads the input exposure record, applies the binning conversion when asked, derives the
    // multi-exposure setting and writes the result to the output record. The instance supplies
    // only the sensor id and the alignment method from its tuning.
    const uint32_t id = instance->sensor_id;
    const ae_algo_item* item = take_item(id, input, input_size, kV2Size, "GetExp", true);
    if (!item) return 0;
    int32_t w[kV2Size / 4];
    memcpy(w, item->data, sizeof w);
    const uint64_t in_addr = word_address(w, kExpInAddr), out_addr = word_address(w, kExpOutAddr);
    if (!in_addr || !out_addr) {
        AE_LOG("[ae_algo_ctrl][GetExp][%d] error, input para invalid, size:%d/%d, data:0x%08x\n", id, item->size,
               kV2Size, ae_log_ptr32(item->data));
        return 0;
    }
    const uint32_t hz = get_flicker_hz_v6_s(static_cast<uint32_t>(w[1]), static_cast<uint32_t>(w[0]));
    w[5] = bin_ratio(w[5]);
    // The normalised binning ratio goes back into the host's item, so the caller sees 2000 where
    // it passed 2.
    memcpy(item->data, w, sizeof w);
    ae_main_out_v6_s rec;
    memcpy(&rec, host_address<const ae_main_out_v6_s>(in_addr), sizeof rec);
    ae_ev_setting_v6_s in_set = {rec.exp, rec.afe_gain, isp_gain_from_host_v6_s(rec.isp_gain), rec.extra};
    AE_LOGI("[ae_algo_ctrl][GetExp][%d] ae_target_mode:%d, stg_type:%d, valid_exp_num:%d, exp_offset_us:%d, "
            "readout_time_ns:%d, le_se_hdr_ratio:%d\n",
            id, w[3], w[8], w[7], w[9], w[10], w[6]);
    ae_device_block_v6_s device;
    memcpy(&device, w + kExpDevice, sizeof device);
    const ae_gain_table* gains = nullptr;
    // The gain table's address is itself stored inside the parameter block; without such a block
    // the gain table stays null.
    if (const uint64_t param = word_address(w, kExpParamAddr)) {
        uint64_t table = 0;
        memcpy(&table, host_address<const unsigned char>(param) + kParamGainTableAt, sizeof table);
        gains = host_address<const ae_gain_table>(table);
    }
    // Starting from the input means that the exposure passes through unchanged when binning is
    // off.
    ae_ev_setting_v6_s out_set = in_set;
    // With a ratio of 2000 the conversion moves the setting by 1000 x log2(2), one EV; at 1000 the
    // shift is 0. It copies its input to its output first, so input it refuses comes back as it
    // went in.
    if (w[4] == 1) {
        binning_trans_v6_s(&out_set, &in_set, &device, gains, static_cast<uint32_t>(w[5]), hz, w[2]);
    }
    // The alignment method of the instance's tuning, shutter first without one.
    const config::ae_group_Param* nvram = v6_s_state(instance)->res.nvram;
    const ae_hdr_init_ev_info_v6_s info = {&device, gains, hz, w[2], w[3], static_cast<uint32_t>(w[7]),
                                           static_cast<uint32_t>(w[8]), static_cast<uint32_t>(w[6]),
                                           static_cast<uint32_t>(w[9]), static_cast<uint32_t>(w[10]),
                                           static_cast<uint32_t>(w[4]), static_cast<uint32_t>(w[5]),
                                           nvram ? nvram->hdr.exp_trans : 0};
    ae_hdr_ev_setting_v6_s hdr = {};
    const ae_hdr_init_ev_req_v6_s req = {&out_set, &hdr, nullptr, &info};
    vhdr_get_init_ev_v6_s(&req);
    ae_main_out_v6_s out;
    // The output record is read before it is written back, so the fields not set below keep what
    // the host had in them.
    memcpy(&out, host_address<const ae_main_out_v6_s>(out_addr), sizeof out);
    out.exp = out_set.exp;
    out.afe_gain = out_set.afe_gain;
    out.isp_gain = isp_gain_to_host_v6_s(out_set.isp_gain);
    // The ratios cross over by name: ratio2 becomes the current ratio and ratio the AEC one, the
    // same pairing LastResult uses with entries 1 and 0.
    uint32_t r_cur = hdr.ratio2, r_aec = hdr.ratio;
    scale_to_percent(&r_cur, AE_V6_S_PERMILLE);
    scale_to_percent(&r_aec, AE_V6_S_PERMILLE);
    out.ratio_cur = r_cur;
    out.ratio_aec = r_aec;
    for (int k = 0; k < AE_HDR_EXP_COUNT; ++k) {
        out.hdr[k].exp = hdr.e[k].exp;
        out.hdr[k].afe_gain = hdr.e[k].afe_gain;
        out.hdr[k].isp_gain = isp_gain_to_host_v6_s(hdr.e[k].isp_gain);
    }
    memcpy(host_address<ae_main_out_v6_s>(out_addr), &out, sizeof out);
    return 1;
}

// Updates the faces without waiting for a VSYNC record; the next VSYNC replaces them with its own.
int set_fd(ae_algo_data* instance, const void* input, uint32_t input_size) {
    const uint32_t id = instance->sensor_id;
    if (!input || input_size < sizeof(ae_fd_info_v6_s)) {
        AE_LOG("[ae_algo_ctrl][SetFD][%d] error, in struct mismatch, size:%d/%d\n", id, input_size,
               static_cast<int>(sizeof(ae_fd_info_v6_s)));
        return 0;
    }
    ae_fd_info_v6_s fd;
    memcpy(&fd, input, sizeof fd);
    set_fd_area(instance, fd);
    const ae_face_area_state& st = algo(instance).face_y.area;
    const int32_t* e = st.entry[0];
    AE_LOGI("[ae_algo_ctrl][SetFD][%d] FDCnt:%d, Block 0:X(%d, %d), Y(%d, %d), Win 0:X(%d, %d), Y(%d, %d)\n", id,
            st.count, e[AE_FE_X_LO], e[AE_FE_X_HI], e[AE_FE_Y_LO], e[AE_FE_Y_HI], fd.face[0].box[0], fd.face[0].box[2],
            fd.face[0].box[1], fd.face[0].box[3]);
    return 1;
}

}  // namespace

// Accepts a descriptor only if its kind is 0 to 2, its offset respects that kind's limit and its
// bytes lie wholly inside the tuning region. The operation is not judged here. It is applied both
// before a write and before a restore.
int32_t check_rtt_desc_v6_s(uint32_t desc) {
    const uint32_t kind = rtt_kind(desc), off = rtt_offset(desc), size = rtt_size(desc);
    if (kind > 2) return 0;
    if (kind == 1 && off >= kRttKind1Limit) return 0;
    if (kind == 2 && off >= kRttKind2Limit) return 0;
    // The sum cannot wrap: the offset is at most 65,535 and the size at most 4.
    return off >= kRttBegin && static_cast<size_t>(off) + size <= kRttEnd ? 1 : 0;
}

// Handlers return 1 on success and 0 for a refused record. GenTest and the information controls
// take their record through output, the others through input.
int ae_algo_ctrl_v6_s(ae_algo_data* instance, uint32_t ctrl_id, const void* input, uint32_t input_size, void* output,
                      uint32_t output_size) {
    const uint32_t id = instance->sensor_id;
    ae_v6_s_state* s = v6_s_state(instance);
    switch (ctrl_id) {
        case AE_V6_S_CTRL_VSYNC: return vsync(instance, input, input_size);
        case AE_V6_S_CTRL_ONCHANGE: return onchange(instance, input, input_size);
        case AE_V6_S_CTRL_LAST_RESULT: return last_result(instance, input, input_size);
        case AE_V6_S_CTRL_AF_NOTIFY: {
            if (!input || input_size < sizeof(int32_t)) {
                AE_LOG("[ae_algo_ctrl][AFNotify][%d] error, in struct mismatch, size:%d/%d\n", id, input_size,
                       static_cast<int>(sizeof(int32_t)));
                return 0;
            }
            int32_t word;
            memcpy(&word, input, sizeof word);
            // This is the same word the VSYNC record sets from lock_b, so a notification holds
            // until the next VSYNC.
            s->algo.flow.lock[1] = word;
            AE_LOGI("[ae_algo_ctrl][AFNotify][%d] AF notify lock:%d", id, word);
            return 1;
        }
        case AE_V6_S_CTRL_SET_FD: return set_fd(instance, input, input_size);
        case AE_V6_S_CTRL_GET_AE_INFO:
            // The output has to have room for at least one 8-byte address; the EXIF control below
            // asks for two.
            if (!output || output_size < kAddrSize) {
                AE_LOG("[ae_algo_ctrl][GetAEInfo][%d] error, out struct mismatch, size:%d/%d\n", id, output_size,
                       static_cast<int>(kAddrSize));
                return 0;
            }
            return get_ae_info_v6_s(s, output, output_size, AE_V6_S_INFO_V1);
        case AE_V6_S_CTRL_GET_EXIF:
            if (!output || output_size < 2 * kAddrSize) {
                AE_LOG("[ae_algo_ctrl][GetExif][%d] error, out struct mismatch, size:%d/%d\n", id, output_size,
                       static_cast<int>(2 * kAddrSize));
                return 0;
            }
            return get_ae_exif_info_v6_s(s, output, output_size);
        case AE_V6_S_CTRL_SET_CAP: {
            if (!input || input_size < sizeof(ae_algo_item)) {
                AE_LOG("[ae_algo_ctrl][SetCap][%d] error, input para invalid\n", id);
                return 0;
            }
            // The capability item is only logged: nothing in the state changes.
            const ae_algo_item* item = static_cast<const ae_algo_item*>(input);
            AE_LOGI("[ae_algo_ctrl][SetCap][%d] size:%d, data:0x%08x\n", id, item->size, ae_log_ptr32(item->data));
            return 1;
        }
        case AE_V6_S_CTRL_GET_AE_INFO_V2:
            if (!take_item(id, output, output_size, AE_V6_S_INFO_V2_SIZE, "GetAEInfoV2", false)) return 0;
            return get_ae_info_v6_s(s, output, output_size, AE_V6_S_INFO_V2);
        case AE_V6_S_CTRL_SET_RUNTIME_V2: return set_runtime_v2(instance, input, input_size);
        case AE_V6_S_CTRL_SET_VSYNC_V2: return set_vsync_v2(instance, input, input_size);
        case AE_V6_S_CTRL_GEN_TEST: return gen_test(instance, output, output_size);
        case AE_V6_S_CTRL_GET_EXP: return get_exp(instance, input, input_size);
        // An id without a handler counts as success, so the host may send controls this platform
        // has no use for.
        default: return 1;
    }
}
