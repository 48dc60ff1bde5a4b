// Synchronisation of platforms v7_0 and v7_s: init and reset, the VSYNC and ONCHANGE controls,
// and the per-frame main (master, EV offsets, slave exposures, output items, the master's record).
#include "ae_sync_v7_0.h"

#include <stddef.h>
#include <string.h>

#include "ae_ext_items.h"
#include "ae_item_address.h"
#include "ae_param_Records.h"
#include "ae_platform.h"
#include "ae_pline.h"
#include "ae_exp_setting.h"
#include "ae_algo_data.h"
#include "ae_sync.h"
#include "ae_version.h"
#include "ae_sync_common.h"
#include "ae_sync_log.h"
#include "merrow.h"

namespace {

// Keeps the exposures of several cameras in step with a master camera, using one process-wide area
// of camera slots. The ONCHANGE and VSYNC controls only store settings in the slots, so they must
// arrive before the main call they are meant for. Main takes in the host's items, refreshes the
// listed cameras, finds the master among them, decides the EV offsets and then the slave
// exposures, and copies the results to the host's output items. Slots, offsets and the master id
// carry over from call to call, while the camera list and the master-change flag are rebuilt each
// time. The record and the logs come last because they report the finished results.
constexpr uint32_t kGroupSize = sizeof(aesync_item_group);

// Largest accepted item of each type.
constexpr uint32_t kMainMax[5] = {sizeof(aesync_master_info), sizeof(ae_exp_setting_info), 0,
                                  sizeof(aesync_ev_pair), 0};
// A zero marks a type which that direction refuses. Types 0, 1 and 3 are therefore inputs, and
// types 2 and 4 are outputs.
constexpr uint32_t kMainOutMax[5] = {0, 0, sizeof(ae_exp_setting_info), 0, sizeof(aesync_ev_pair)};
// Indexed by the item type, so vsync_item checks the type before looking here; onchange_item does
// the same for the table below.
constexpr uint32_t kVsyncMax[2] = {sizeof(aesync_vsync_app), sizeof(aesync_vsync_cam)};
constexpr uint32_t kOnChangeMax[8] = {0, 4, sizeof(aesync_device_ptrs), sizeof(ae_para_info), 4 * AESYNC_KEY_IDS,
                                      sizeof(ae_stg_hdr_info), sizeof(aesync_fov_info), sizeof(aesync_fov_stat)};

// The synchronisation's state: one per process, as the sync state it serves.
aesync_v7_0_area* area_of(aesync_state*) {
    // The argument is not read, so whichever state is passed works on the same slots. Init and
    // reset mark them free through clear_state.
    static aesync_v7_0_area area;
    return &area;
}

// The items of a group the host passed; none without a list.
uint32_t item_count(const aesync_item_group* g) { return g->items ? g->count : 0; }

// Copies an item over a zeroed record of record_size bytes; returns the bytes it covered.
size_t read_item(void* record, size_t record_size, const aesync_item& item) {
    // Zeroing first gives a defined value to what a short item leaves out: a 4-byte item read into
    // a 12-byte record leaves bytes 4 to 11 zero. An item without data gives an all-zero record.
    memset(record, 0, record_size);
    const size_t n = item.data ? (item.size < record_size ? item.size : record_size) : 0;
    if (n) memcpy(record, item.data, n);
    return n;
}

// Refuses an item larger than its type's record, or one without data.
bool item_fits(const aesync_item& item, uint32_t max) {
    // Smaller items pass, as read_item fills the rest with zeros. For output items this limit also
    // keeps the copy to the host within the source record.
    if (item.size > max || !item.data) {
        AE_LOG("[ae_sync_ctrl] error, item mismatch, type:%d, size:%d/%d\n", item.type, item.size, max);
        return false;
    }
    return true;
}

// Reports through found whether the EV came from a valid entry, so that a real EV of 0 differs
// from having none.
int32_t first_valid_ev(const ae_exp_setting_info& x, bool* found) {
    for (const ae_exp_setting_entry& e : x.entry) {
        if (e.exp.valid != 0) {
            *found = true;
            return e.exp.ev;
        }
    }
    *found = false;
    return 0;
}

// Decides which way slave_exposure takes: a camera in one of these modes gets its exposures from
// the library query, another gets a single exposure.
bool is_hdr_mode(uint32_t tg_mode) { return tg_mode == 7 || tg_mode == 9 || tg_mode == 10; }

// The instance's exposure-table inputs: flicker (Hz), iris, frame rate.
struct exp_state {
    // The zeros remain for a slot without an AE instance, except that the iris can still come from
    // the device record.
    uint32_t flicker_hz = 0;
    uint32_t iris = 0;
    uint32_t fps = 0;
};
exp_state exp_state_of(const aesync_cam_slot* slot) {
    exp_state e;
    if (slot->ae) {
        const aesync_cam_view in = aesync_view_of(slot->ae);
        e.flicker_hz = in.flicker_hz;
        e.iris = in.iris;
        e.fps = in.fps;
    }
    // An instance that reports no iris and a slot without an instance both fall back to the
    // device's f-number.
    if (e.iris == 0 && slot->device) e.iris = slot->device->fno;
    return e;
}

// The slot's exposure table from its anchors, once the host gave the device record and gains.
void rebuild_slot_pline(aesync_cam_slot* slot, uint32_t gain_mode) {
    // Until both pointers have arrived the table stays as it was.
    if (!slot->device || !slot->gains) return;
    const exp_state e = exp_state_of(slot);
    update_pline_info_v7_0(&slot->para, &slot->pline, slot->device, slot->gains, &slot->flicker_ev, e.flicker_hz,
                           e.iris, e.fps, gain_mode);
}

// ---- ONCHANGE ------------------------------------------------------------------------------------

void onchange_item(aesync_v7_0_area* area, const aesync_item& item) {
    // Type 0 is skipped without an error, so an empty item in the group does no harm.
    if (item.type == 0) return;
    // Must come before the lookup in kOnChangeMax, which has eight entries.
    if (item.type >= 8) {
        AE_LOG("[ae_sync_ctrl][OnChange][%d] error, invalid header, header:%d\n", item.cam_id, item.type);
        return;
    }
    if (!item_fits(item, kOnChangeMax[item.type])) return;
    aesync_cam_slot* slot = aesync_find_slot(area, item.cam_id);
    if (!slot) {
        AE_LOG("[ae_sync_ctrl][Onchange] error, not found data, cam_id:%d\n", item.cam_id);
        return;
    }
    const int32_t id = slot->cam_id;
    switch (item.type) {
        case AESYNC_ONCHANGE_CAM_TYPE: {
            int32_t v;
            read_item(&v, sizeof v, item);
            slot->cam_type = v;
            AESYNC_LOG("[ae_sync_ctrl][Onchange][%d]cam_type:%d\n", id, v);
            break;
        }
        case AESYNC_ONCHANGE_DEVICE: {
            aesync_device_ptrs p;
            // The covered byte count goes along with each pointer field below, because a short
            // item can end before or in the middle of a pointer.
            const size_t covered = read_item(&p, sizeof p, item);
            ae_item_keep_address(p, p.device, covered);
            ae_item_keep_address(p, p.gains, covered);
            // Only the pointers are stored. The host's device record and gain table are read again
            // in later calls, so they must stay in place. Nothing is rebuilt here; the new records
            // take effect with a later PARA item or in main.
            slot->device = p.device;
            slot->gains = p.gains;
            if (p.device) {
                const ae_device_info& d = *p.device;
                AESYNC_LOG("[ae_sync_ctrl][Onchange][%d]fno:%d,min_gain:%d,max_gain:%d,iso_base:%d,min_iso:%d,"
                           "gain_step:%d,max_frm:%d,min_time_ns:%d\n",
                           id, d.fno, d.min_gain, d.max_gain, d.iso_base, d.min_iso, d.gain_step, d.max_frm,
                           d.min_time_ns);
            }
            break;
        }
        case AESYNC_ONCHANGE_PARA: {
            // Has to run before the item's anchors are stored, because aesync_init_pline writes
            // the library's own anchors to slot->para and would overwrite them.
            if (!slot->ae) aesync_init_pline(area->env, static_cast<uint32_t>(area->platform), slot);
            ae_para_info para;
            read_item(&para, sizeof para, item);
            slot->para = para.anchors;
            // Copied as raw bytes from ev_min onward. The rebuild below takes the word as its gain
            // mode, and hdr_exposures puts it back at the same place in its own record.
            memcpy(&slot->para_word, &para.ev_min, sizeof slot->para_word);
            // If the library still has no instance for the camera, the anchors are kept but the
            // table is not rebuilt.
            if (slot->ae) rebuild_slot_pline(slot, slot->para_word);
            AESYNC_LOG("[ae_algo_ctrl][Onchange][%d]anchor_cnt:%d,ev_range:%d/%d\n", id, slot->para.anchor_cnt,
                       slot->pline.ev_min, slot->pline.ev_max);
            break;
        }
        case AESYNC_ONCHANGE_KEY: {
            // Storing the key queries nothing; aesync_init_pline uses it the next time it runs for
            // this slot. A short item sets the remaining key values to 0.
            read_item(slot->key, sizeof slot->key, item);
            const int32_t* k = slot->key;
            AESYNC_LOG("[ae_sync_ctrl][OnChange][%d] key:%d/%d/%d/%d/%d/%d/%d/%d/%d/%d/%d/%d/%d\n", id, k[0], k[1],
                       k[2], k[3], k[4], k[5], k[6], k[7], k[8], k[9], k[10], k[11], k[12]);
            break;
        }
        case AESYNC_ONCHANGE_STG_HDR: {
            // Kept for hdr_exposures, which passes it on with the exposure query.
            read_item(&slot->stg, sizeof slot->stg, item);
            const ae_stg_hdr_info& g = slot->stg;
            AESYNC_LOG("[ae_sync_ctrl][OnChange][%d]tg_mode:%d,stg_type:%d,stg_valid_exp_num:%d,exp_offset_us:%d,"
                       "max_me_us:%d,max_se_us:%d,cit_margin_ns:%d,readout_time_ns:%d\n",
                       id, slot->tg_mode, g.stg_type, g.stg_valid_exp_num, g.exp_offset_us, g.max_me_time_us,
                       g.max_se_time_us, g.reserved, g.readout_time_ns);
            break;
        }
        case AESYNC_ONCHANGE_FOV: {
            aesync_fov_info f;
            read_item(&f, sizeof f, item);
            slot->fov_change = static_cast<int32_t>(f.is_change);
            // The slot is the slave's: index 0 holds the master's rectangle and index 1 its own,
            // the same order as in stat and fov_stat.
            slot->fov[0] = f.master;
            slot->fov[1] = f.slave;
            const aesync_fov_rect& m = f.master;
            const aesync_fov_rect& s = f.slave;
            AESYNC_LOG("[ae_sync_ctrl][OnChange][%d]is_change:%d,master_fov:%d/%d/%d/%d/%d/%d/%d,"
                       "slave_fov:%d/%d/%d/%d/%d/%d/%d\n",
                       id, f.is_change, m.cam_id, m.x0, m.x1, m.y0, m.y1, m.raw_w, m.raw_h, s.cam_id, s.x0, s.x1,
                       s.y0, s.y1, s.raw_w, s.raw_h);
            break;
        }
        case AESYNC_ONCHANGE_STAT: {
            aesync_fov_stat st;
            // Pointer and size are both treated as fields that the item may not fully cover, since
            // the size later bounds what is read through the pointer.
            const size_t covered = read_item(&st, sizeof st, item);
            ae_item_keep_address(st, st.master.stat, covered);
            ae_item_keep_address(st, st.master.stat_size, covered);
            ae_item_keep_address(st, st.slave.stat, covered);
            ae_item_keep_address(st, st.slave.stat_size, covered);
            // A refused block is still stored, but with valid 0 and a null aao. Main clears both
            // sides of each listed camera after use, so the host has to send this item again for
            // every frame that should use the overlapping view.
            aesync_take_stat_side(&slot->stat[0], &st.master);
            aesync_take_stat_side(&slot->stat[1], &st.slave);
            const aesync_stat_block& m = slot->stat[0].block;
            const aesync_stat_block& s = slot->stat[1].block;
            AESYNC_LOG("[ae_sync_ctrl][OnChange][%d]sensor_idx:%d/%d,is_valid:%d/%d,mag_num:%d/%d,raw_size:%d/%d,"
                       "raw:%p/%d\n",
                       id, m.sensor_idx, s.sensor_idx, m.valid, s.valid, m.mag_num, s.mag_num, m.stat_size,
                       s.stat_size, static_cast<const void*>(m.stat), s.stat ? 1 : 0);
            aesync_print_exp_cnt_v7_0("[ae_sync_ctrl][OnChange][master]", id, &m.exp, &m.exp.ratio);
            aesync_print_exp_cnt_v7_0("[ae_sync_ctrl][OnChange][slave]", id, &s.exp, &s.exp.ratio);
            break;
        }
        default:
            break;
    }
}

// ---- VSYNC ---------------------------------------------------------------------------------------

void vsync_item(aesync_v7_0_area* area, const aesync_item& item) {
    // Refuses types beyond the two-entry size table before it is indexed.
    if (item.type > AESYNC_VSYNC_CAM) {
        AE_LOG("[ae_sync_ctrl][Vsync][%d] error, invalid header, header:%d\n", item.cam_id, item.type);
        return;
    }
    if (!item_fits(item, kVsyncMax[item.type])) return;
    // This item concerns the whole sync, so it is handled before a slot is looked up and its
    // cam_id is not used.
    if (item.type == AESYNC_VSYNC_APP) {
        aesync_vsync_app a;
        read_item(&a, sizeof a, item);
        area->app_type = static_cast<int32_t>(a.app_type);
        area->zoom_ratio = static_cast<int32_t>(a.zoom_ratio);
        AESYNC_LOG("[ae_sync_ctrl][Vsync]app_type:%d,zoom_rto:%d\n", area->app_type, area->zoom_ratio);
        return;
    }
    aesync_cam_slot* slot = aesync_find_slot(area, item.cam_id);
    if (!slot) {
        AE_LOG("[ae_sync_ctrl][Vsync] error, not found data, cam_id:%d\n", item.cam_id);
        return;
    }
    aesync_vsync_cam c;
    read_item(&c, sizeof c, item);
    // The whole set is replaced each time. Fields that a short item does not reach become 0 and do
    // not keep their last value.
    slot->tg_mode = static_cast<int32_t>(c.tg_mode);
    slot->is_aao = static_cast<int32_t>(c.is_aao);
    slot->is_exp_align = static_cast<int32_t>(c.is_exp_align);
    slot->align_mode = static_cast<int32_t>(c.exp_align_mode);
    slot->sync_mode = static_cast<int32_t>(c.sync_mode);
    // Derived here once, so that main need not know the mode numbers: tg_mode 9 gives 1, tg_mode 8
    // gives 0.
    slot->is_hdr = is_hdr_mode(c.tg_mode) ? 1 : 0;
    AESYNC_LOG("[ae_sync_ctrl][Vsync][%d]tg_mode:%d,is_aao:%d,is_exp_align:%d,exp_align_mode:%d,is_hdr:%d,"
               "sync_mode:%d\n",
               slot->cam_id, slot->tg_mode, slot->is_aao, slot->is_exp_align, slot->align_mode, slot->is_hdr,
               slot->sync_mode);
}

// ---- main: EV offsets ----------------------------------------------------------------------------

const ae_sync_Param& sync_param(const aesync_cam_slot* slot) { return slot->group->sync; }

// Both pointers come from the AE instance and are cleared with it. Test this before sync_param or
// take_otp, which dereference group directly.
bool has_tuning(const aesync_cam_slot* slot) { return slot->group && slot->grouppline; }

// Loads the camera's calibration values into its slot, where aesync_module_evofst reads them. The
// otp flag set here covers this camera alone; decide_offset later narrows the slave's flag to the
// case where both cameras are enabled.
void take_otp(aesync_cam_slot* c) {
    aesync_evofst& o = c->ofst;
    o.otp_y = c->group->hw.otp_y;
    o.otp_exp = c->group->hw.otp_exp;
    o.otp_gain = c->group->hw.otp_gain;
    o.otp_en = c->group->sync.otp_en;
    o.otp = o.otp_en != 0 ? 1 : 0;
    AESYNC_LOG("[aesync_en_otp][%d]is_otp:%d,otp_y:%d,otp_exp:%d,otp_gain:%d,otp_en:%d\n", c->cam_id, o.otp, o.otp_y,
               o.otp_exp, o.otp_gain, o.otp_en);
}

// Module calibration when both cameras carry it, else the golden-module offsets.
int32_t calibration_offset(const aesync_cam_slot* m, aesync_cam_slot* c, bool otp) {
    // Only the field of the chosen source is updated, so the other one still shows the value of an
    // earlier frame in the log and the record.
    if (otp) {
        c->ofst.otp_ofst = aesync_module_evofst(c->cam_id, m, c);
        return c->ofst.otp_ofst;
    }
    c->ofst.golden = aesync_golden_evofst(m, c);
    return c->ofst.golden;
}

bool aao_check(const aesync_cam_slot* m, const aesync_cam_slot* c) {
    // The instance is tested first because a view must not be taken of a null pointer.
    const bool valid_m = m->ae && aesync_is_aao_valid_v7_0(aesync_view_of(m->ae).stat_exp);
    const bool valid_c = c->ae && aesync_is_aao_valid_v7_0(aesync_view_of(c->ae).stat_exp);
    // Statistics count only if both cameras announced them through VSYNC, both have an instance,
    // and both statistics were taken with a usable exposure.
    const bool valid = m->is_aao && c->is_aao && valid_m && valid_c;
    AESYNC_LOG("[aesync_check_aao][%d]is_valid:%d,algo_data:%p/%p,is_with_aao:%d/%d,is_valid:%d/%d\n", c->cam_id,
               valid ? 1 : 0, static_cast<const void*>(m->ae), static_cast<const void*>(c->ae), m->is_aao, c->is_aao,
               valid_m ? 1 : 0, valid_c ? 1 : 0);
    return valid;
}

// Chooses one camera's EV offset, the first matching case winning: the manual value, 0 without
// tuning, 0 for the master itself, the previous offset on a sub-sampled frame, and then the choice
// by sync_mode. The result stays in ofst.total, which slave_exposure adds to the master's EV and
// which the next frame may hold on to.
void decide_offset(aesync_v7_0_area* area, aesync_cam_slot* m, aesync_cam_slot* c) {
    // Done before the choice below, so it happens whichever case applies, as long as both
    // instances exist. The master is passed as well, then paired with itself.
    if (c->ae && m->ae) aesync_follow_master_v7_0(c->ae, m->ae);
    aesync_evofst& o = c->ofst;
    // Saved before total is overwritten; the hold cases below return to it.
    const int32_t prev = o.total;
    o.stable = prev;
    const bool subsample = c->ae && aesync_view_of(c->ae).sub_skip != 0;
    int32_t t = 0;
    if (area->manual != 0) {
        // Applies to each listed camera, but the master's exposures are passed through unchanged,
        // so for the master it shows only in the logs and the record.
        t = area->manual_evofst;
        o.manual = t;
    } else if (!has_tuning(m) || !has_tuning(c)) {
        t = 0;
        AESYNC_LOG("[aesync_evofst][%d]total_evofst:%d,param:%p/%p\n", c->cam_id, t,
                   static_cast<const void*>(m->group), static_cast<const void*>(c->group));
    } else if (c == m) {
        t = 0;
    } else if (subsample && !area->master_change) {
        // Holds the offset while this camera's frame is sub-sampled. After a master change the old
        // offset refers to another camera, so a new one is worked out even then.
        t = prev;
    } else {
        const ae_sync_Param& p = sync_param(c);
        c->sync_en = p.reg_en[0];
        // Both sides must be loaded before the flags are compared and before calibration_offset
        // can use the values.
        take_otp(m);
        take_otp(c);
        // Calibration on one side alone has nothing to be compared with, so the golden-module
        // offsets are used then.
        const bool otp = m->ofst.otp_en != 0 && c->ofst.otp_en != 0;
        c->ofst.otp = otp ? 1 : 0;
        const int32_t mode = c->sync_mode;
        // The statistics flags say what this frame found.
        o.aao_valid = 0;
        // Cleared first because modes 2 and 3 never reach the checks that set it and would
        // otherwise show an earlier result.
        c->fov_valid = 0;
        if (mode == 3) {
            // Mode 3 freezes the offset, also across a master change.
            t = prev;
        } else if (mode == 2 || (mode == 1 && p.reg_en[0] == 0)) {
            // Mode 2 uses calibration alone, and so does mode 1 when the slave's reg_en[0] is off.
            // Statistics are not looked at, and max_evd is not applied on this path.
            t = calibration_offset(m, c, otp);
        } else {
            const bool aao = aao_check(m, c);
            o.aao_valid = aao ? 1 : 0;
            // The overlapping view is tried only after the whole-frame check has passed, so fov
            // implies aao.
            const bool fov = aao && aesync_check_fov(m, c) != 0;
            int32_t v;
            if (fov) {
                // The overlapping view is preferred because there both cameras measure the same
                // part of the scene.
                v = aesync_cal_fov_evofst(m, c);
                o.aao = v;
            } else if (!aao) {
                // Without statistics, mode 1 holds its last offset so that a short gap causes no
                // jump. With a new master, or in another mode, it goes back to calibration.
                v = (mode == 1 && !area->master_change) ? prev : calibration_offset(m, c, otp);
            } else {
                v = aesync_cal_aao_evofst(m, c);
                o.aao = v;
            }
            // The limit is the slave's own, and it covers all values of this branch, a held or
            // calibrated one included.
            t = aesync_clamp_evd(v, p.max_evd);
        }
    }
    o.total = t;
    // A manual offset can be in force without tuning, so group may still be null here.
    const int32_t max_evd = c->group ? sync_param(c).max_evd : 0;
    AESYNC_LOG("[aesync_evofst][%d]total_evofst:%d,master:%d,golden_evofst:%d,otp_evofst:%d,stable_evofst:%d,"
               "aao_evofst:%d,manual_evofst:%d,max_evofst:%d,is_aao:%d,is_fov:%d,is_otp:%d,sync_mode:%d,"
               "is_master_change:%d,is_subsample:%d\n",
               c->cam_id, t, m->cam_id, o.golden, o.otp_ofst, o.stable, o.aao, o.manual, max_evd, o.aao_valid,
               c->fov_valid, o.otp, c->sync_mode, area->master_change, subsample ? 1 : 0);
}

// ---- main: slave exposures -----------------------------------------------------------------------

// The HDR exposures of a camera from its own AE library's exposure query.
void hdr_exposures(aesync_v7_0_area* area, const aesync_cam_slot* m, aesync_cam_slot* c, int32_t target) {
    uint32_t platform = static_cast<uint32_t>(area->platform);
    ae_algo_item pitem = {0, sizeof platform, &platform};
    // The platform is set before the query below, as aesync_init_pline also does ahead of its own
    // request.
    area->env->ext(AE_EXT_CTRL_SET_PLATFORM, static_cast<uint32_t>(c->cam_id), &pitem, sizeof(ae_algo_item_group),
                   nullptr, 0);
    const exp_state e = exp_state_of(c);
    int32_t mode[2] = {c->tg_mode, 0};
    int32_t ev[2] = {target, static_cast<int32_t>(e.fps)};
    const void* ptrs[2] = {c->device, c->gains};
    uint32_t flicker = e.flicker_hz;
    ae_para_info para;
    memset(&para, 0, sizeof para);
    // Only the anchors and the word at ev_min are filled in; the rest of the record stays zero
    // from the memset.
    para.anchors = c->para;
    memcpy(&para.ev_min, &c->para_word, sizeof c->para_word);
    ae_exp_hdr_input hdr;
    memset(&hdr, 0, sizeof hdr);
    // An HDR master passes its own full ratio on to the slave. Otherwise the start value is 1000,
    // the same number that slave_exposure writes for a single exposure.
    hdr.init_ratio = m->is_hdr ? static_cast<int32_t>(m->in.ratio.full_rto) : 1000;
    // Only the first 28 bytes of the stored record are handed over.
    memcpy(&hdr.stg, &c->stg, 28);
    ae_algo_item in[6] = {{0, sizeof mode, mode},          {1, sizeof ev, ev},
                          {2, sizeof ptrs, ptrs},          {3, sizeof flicker, &flicker},
                          {4, sizeof para, &para},         {5, sizeof hdr, &hdr}};
    static ae_exp_list work;  // the query's exposure list; not read here
    // The query writes straight into c->out. slave_exposure zeroed it just before, so whatever the
    // query leaves unwritten is not a leftover of the last frame.
    ae_algo_item out[2] = {{6, sizeof c->out, &c->out}, {7, sizeof work, &work}};
    ae_algo_item_group in_group = {6, in};
    ae_algo_item_group out_group = {2, out};
    area->env->ext(AE_EXT_CTRL_GET_EXP_SETTING, static_cast<uint32_t>(c->cam_id), &in_group, sizeof in_group,
                   &out_group, sizeof out_group);
    aesync_print_exp_cnt_v7_0("[aesync_get_hdr_exp]", c->cam_id, &c->out, &c->out.ratio);
}

// Sets the exposures of one slave. If a condition for synchronising fails, the slave keeps the
// exposures the host passed in for it. Otherwise the master's EV plus the slave's offset becomes
// the target, which is turned into HDR exposures, an exposure aligned to the master's, or one from
// the slave's own table. Needs the offset that decide_offset stored for this frame.
void slave_exposure(aesync_v7_0_area* area, const aesync_cam_slot* m, aesync_cam_slot* c) {
    const bool locked = m->ae && aesync_view_of(m->ae).lock != 0;
    // Tests the exposures just passed in for the master, not those of its statistics, because the
    // target EV is built on them.
    const bool exp_valid = aesync_is_aao_valid_v7_0(&m->in);
    const bool subsample = c->ae && aesync_view_of(c->ae).sub_skip != 0;
    // A locked master stops the synchronising only while valid statistics were found for this
    // slave; without them the slave goes on following. The tuning tests come first in the chain
    // and allow sync_param to be used further down.
    const bool synced = has_tuning(m) && has_tuning(c) && c->device && c->gains && (!locked || c->ofst.aao_valid == 0) &&
                        exp_valid && !subsample;
    if (!synced) {
        c->out = c->in;
        c->out_ev = c->in_ev;
        AESYNC_LOG("[aesync_ev][%d]m_para:%p,s_para:%p,s_device:%p,s_gain:%p,is_lock:%d,is_aao:%d,is_exp_valid:%d,"
                   "is_subsample:%d\n",
                   c->cam_id, static_cast<const void*>(m->group), static_cast<const void*>(c->group),
                   static_cast<const void*>(c->device), static_cast<const void*>(c->gains), locked ? 1 : 0,
                   c->ofst.aao_valid, exp_valid ? 1 : 0, subsample ? 1 : 0);
        return;
    }
    // Clears the last frame's entries, whose valid flags would otherwise make old exposures look
    // current.
    memset(&c->out, 0, sizeof c->out);
    bool found = false;
    const int32_t cur = first_valid_ev(m->in, &found);
    int32_t target = 0;
    if (found) {
        // A master EV of 5000 and an offset of 200 give a target of 5200. The sum is formed as
        // unsigned so that extreme values wrap without a signed overflow.
        target = static_cast<int32_t>(static_cast<uint32_t>(cur) + static_cast<uint32_t>(c->ofst.total));
        AESYNC_LOG("[aesync_get_ev][%d]tg_ev:%d,cur_ev:%d,ev_ofst:%d\n", c->cam_id, target, cur, c->ofst.total);
    } else {
        AESYNC_LOG("[aesync_get_ev][%d] wrong master long exp settings\n", c->cam_id);
    }
    const ae_sync_Param& p = sync_param(c);
    if (c->is_hdr) {
        hdr_exposures(area, m, c, target);
    } else {
        ae_exp_setting_info& o = c->out;
        // A camera outside HDR has exactly one exposure, at index AE_EXP_IDX_NE, and its ratios
        // are all 1000.
        o.exp_cnt = 1;
        o.ratio.count = 1;
        o.ratio.full_rto = 1000;
        o.ratio.entry[AE_EXP_IDX_NE].valid = 1;
        o.ratio.entry[AE_EXP_IDX_NE].ratio = 1000;
        ae_exp_entry* e = &o.entry[AE_EXP_IDX_NE].exp;
        const exp_state st = exp_state_of(c);
        // Alignment needs the host's request from VSYNC and the slave's tuning switch together.
        if (c->is_exp_align && p.exp_tran[0] != 0) {
            // With an HDR master, the host's align mode picks the entry to follow. A negative mode
            // turns into a large index here, and aesync_exp_align then takes the master's first
            // valid entry, as it does for an entry that is not valid.
            const uint32_t index = m->is_hdr ? static_cast<uint32_t>(c->align_mode) : AE_EXP_IDX_NE;
            aesync_exp_align(e, m, c, index, target, st.flicker_hz);
        } else {
            get_exp_setting_v7_0(e, &c->pline, c->device, c->gains, target, st.flicker_hz, st.iris);
            // Input and output are the same entry, so it is adjusted in place.
            get_valid_info_v7_0(e, e, c->device, st.iris, 0);
        }
        // Set after the calls above have written the entry, so the flag holds whatever they stored
        // there.
        e->valid = 1;
    }
    // The host gets the target EV in place of the slave's own index, together with the master's
    // compensation.
    c->out_ev.ev_idx = static_cast<uint32_t>(target);
    c->out_ev.ev_comp = m->in_ev.ev_comp;
    AESYNC_LOG("[aesync_ev][%d]is_exp_align:%d/%d,is_hdr:%d/%d\n", c->cam_id, c->is_exp_align, p.exp_tran[0],
               m->is_hdr, c->is_hdr);
    aesync_print_exp_cnt_v7_0("[aesync_ev]", c->cam_id, &c->out, &c->out.ratio);
}

// ---- main: report --------------------------------------------------------------------------------

void write_record(aesync_v7_0_area* area, const aesync_cam_slot* m) {
    // The record lives inside the master's AE instance, so without an instance there is nowhere to
    // write it.
    if (!m->ae) return;
    ae_sync_record& r = *aesync_view_of(m->ae).record;
    memset(&r, 0, sizeof r);
    r.cur_id = m->cam_id;
    r.master_id = area->master_id;
    r.cam_num = area->cam_num;
    r.app_type = area->app_type;
    r.zoom_ratio = area->zoom_ratio;
    r.written = 1;
    for (uint32_t j = 0; j < AE_SYNC_RECORD_CAMS; ++j) {
        ae_sync_record_cam& d = r.cam[j];
        // Places beyond the camera list are marked with -1, because the zero left by the memset
        // would read as camera 0. With three cameras listed, indexes 0 to 2 are filled and the
        // rest are marked.
        if (j >= area->list_cnt) {
            d.cam_id = -1;
            continue;
        }
        const aesync_cam_slot& c = area->slot[area->list[j]];
        const aesync_evofst& o = c.ofst;
        d.cam_id = c.cam_id;
        d.cam_type = c.cam_type;
        d.aao_valid = o.aao_valid;
        d.otp = o.otp;
        d.otp_y = o.otp_y;
        d.otp_exp = o.otp_exp;
        d.otp_gain = o.otp_gain;
        d.total = o.total;
        d.aao = o.aao;
        d.stable = o.stable;
        d.golden = o.golden;
        d.otp_ofst = o.otp_ofst;
        d.manual = o.manual;
        // Mode 2 works without statistics, so 0 is recorded for it, and also where no instance
        // exists to read from.
        d.cwv = (c.sync_mode == 2 || !c.ae) ? 0 : static_cast<int32_t>(aesync_view_of(c.ae).stat.cwv_y);
        d.fov_cwv[0] = static_cast<int32_t>(c.fov_stat[0].cwv_y);
        d.fov_cwv[1] = static_cast<int32_t>(c.fov_stat[1].cwv_y);
        d.sync_en = c.sync_en;
        d.shrink = c.shrink;
        d.extend = c.extend;
        d.is_exp_align = c.is_exp_align;
        // These are full copies, so the record has to be written after the output exposures of all
        // cameras are final.
        d.in = c.in;
        d.out = c.out;
    }
}

void summary_line(const aesync_v7_0_area* area, const aesync_cam_slot* m, const aesync_cam_slot* c) {
    if (!(ae_log_mask & AE_LOG_PARAM)) return;
    ae_prefixed_log_line_buffer* b = &ae_prefixed_log_line;
    // Sends out what is still waiting in the shared buffer before its prefix is changed.
    flush_prefixed_log_line(b);
    set_log_line_prefix(b, "%s", "");
    // An empty view stands in when the master has no instance, so the line can still be written.
    const aesync_cam_view mv = m->ae ? aesync_view_of(m->ae) : aesync_cam_view{};
    append_prefixed_log_line(b, "[AE_SYNC][%d]ver:%d,req:%d,key:%d,slave:%d,", area->master_id, ae_kRevision,
                             mv.req_num, mv.frame_key, c->cam_id);
    // The statistics part is left out unless both cameras have them, since each pair is printed as
    // master/slave.
    if (m->is_aao && c->is_aao && m->ae && c->ae) {
        const aesync_cam_view cv = aesync_view_of(c->ae);
        const aesync_lum& sm = mv.stat;
        const aesync_lum& ss = cv.stat;
        append_prefixed_log_line(b,
                                 "cwv_le:%d/%d,cwv_se:%d/%d,avgy_le:%d/%d,avgy_se:%d/%d,cwr:%d/%d,is_calc:%d/%d,"
                                 "is_fov:%d,fov_cwv_le:%d/%d,fov_avgy_le:%d/%d,",
                                 sm.cwv_y, ss.cwv_y, sm.cwv_l, ss.cwv_l, sm.avg_y, ss.avg_y, sm.avg_l, ss.avg_l,
                                 mv.cwr, cv.cwr, mv.calc, cv.calc,
                                 c->fov_valid, c->fov_stat[0].cwv_y, c->fov_stat[1].cwv_y, c->fov_stat[0].avg_y,
                                 c->fov_stat[1].avg_y);
    }
    append_prefixed_log_line(b, "cam_type:%d/%d,is_aao:%d/%d,target_mode:%d/%d,is_exp_align:%d/%d,sync_mode:%d/%d,",
                             m->cam_type, c->cam_type, m->is_aao, c->is_aao, m->tg_mode, c->tg_mode, m->is_exp_align,
                             c->is_exp_align, m->sync_mode, c->sync_mode);
    const aesync_evofst& o = c->ofst;
    append_prefixed_log_line(b, "ev_ofst:%d/%d/%d/%d/%d,", o.total, o.aao, o.stable, o.golden, o.otp_ofst);
    append_prefixed_log_line(b, "exp_cnt:%d/%d,full_rto:%d/%d,", m->out.exp_cnt, c->out.exp_cnt, m->out.ratio.full_rto,
                             c->out.ratio.full_rto);
    // The index is printed with each valid entry, so gaps in the numbering show which exposures
    // are not in use.
    for (uint32_t k = 0; k < AE_EXP_ENTRY_MAX; ++k) {
        const ae_exp_entry& e = m->out.entry[k].exp;
        if (e.valid == 0) continue;
        append_prefixed_log_line(b, "M_EXP%d:%d/%ld/%d/%d/%d/%d/%d/%d,", k, e.ev, static_cast<long>(e.exp), e.afe,
                                 e.isp, e.iso, e.iso_base, e.iris, m->out.ratio.entry[k].ratio);
    }
    for (uint32_t k = 0; k < AE_EXP_ENTRY_MAX; ++k) {
        const ae_exp_entry& e = c->out.entry[k].exp;
        if (e.valid == 0) continue;
        append_prefixed_log_line(b, "S_EXP%d:%d/%ld/%d/%d/%d/%d/%d/%d,", k, e.ev, static_cast<long>(e.exp), e.afe,
                                 e.isp, e.iso, e.iso_base, e.iris, c->out.ratio.entry[k].ratio);
    }
    append_prefixed_log_line(b, "\n");
    flush_prefixed_log_line(b);
}

// Writes only the beginning of the line and leaves it in the buffer. The print call at the end
// appends the exposures to the same buffer, adds the newline and flushes it.
void out_line(const aesync_cam_slot* c) {
    if (!(ae_log_mask & AE_LOG_SYNC)) return;
    const aesync_evofst& o = c->ofst;
    if (c->is_aao && c->ae) {
        const aesync_cam_view s = aesync_view_of(c->ae);
        append_log_line(&ae_long_log_line,
                        "[aesync][out][%d]req:%d,key:%d,cwv:%d/%d,cwr:%d,cam_type:%d,is_calc:%d,is_aao:%d,"
                        "target_mode:%d,is_exp_align:%d,ev_ofst:%d/%d/%d/%d/%d,",
                        c->cam_id, s.req_num, s.frame_key, s.stat.cwv_y, s.stat.avg_y, s.cwr, c->cam_type, s.calc,
                        c->is_aao, c->tg_mode, c->is_exp_align, o.total, o.aao, o.stable, o.golden, o.otp_ofst);
    } else {
        append_log_line(&ae_long_log_line,
                        "[aesync][out][%d]cam_type:%d,is_aao:%d,target_mode:%d,is_exp_align:%d,"
                        "ev_ofst:%d/%d/%d/%d/%d/%d,",
                        c->cam_id, c->cam_type, c->is_aao, c->tg_mode, c->is_exp_align, o.total, o.aao, o.stable,
                        o.golden, o.otp_ofst, o.manual);
    }
    // A camera id of -1 makes the function leave out its own prefix, so the exposures continue the
    // line begun above.
    aesync_print_exp_cnt_v7_0("", -1, &c->out, &c->out.ratio);
}

// ---- main: items ---------------------------------------------------------------------------------

void main_in_item(aesync_v7_0_area* area, const aesync_item& item) {
    // The range test stands first because it protects the table lookup after it.
    if (item.type >= 5 || kMainMax[item.type] == 0) {
        AE_LOG("[ae_sync_main][in][%d] error, invalid header, header:%d\n", item.cam_id, item.type);
        return;
    }
    if (!item_fits(item, kMainMax[item.type])) return;
    if (item.type == AESYNC_MAIN_IN_MASTER) {
        aesync_master_info mi;
        read_item(&mi, sizeof mi, item);
        const int32_t id = static_cast<int32_t>(mi.master_id);
        // Compared with the id kept from earlier calls. After init or reset that id is -1, so the
        // first real master counts as a change. Without this item the former master stays in place
        // and no change is reported.
        area->master_change = id != area->master_id ? 1 : 0;
        area->master_id = id;
        area->cam_num = static_cast<int32_t>(mi.cam_num);
        AESYNC_LOG("[ae_sync_main][in]cam_num:%d,master_cam:%d,is_master_change:%d\n", area->cam_num, area->master_id,
                   area->master_change);
        return;
    }
    aesync_cam_slot* slot = aesync_find_slot(area, item.cam_id);
    // The list holds slot indexes, not pointers. The 0 for a null slot is never used, as that case
    // returns below.
    uint32_t index = slot ? static_cast<uint32_t>(slot - area->slot) : 0;
    bool listed = false;
    // A second exposure item for the same camera replaces its exposures but must not enter it in
    // the list twice, or it would be processed twice.
    for (uint32_t i = 0; slot && i < area->list_cnt; ++i) listed = listed || area->list[i] == index;
    // The camera list holds ten cameras: an eleventh exposure item has no place.
    if (!slot || (item.type == AESYNC_MAIN_IN_EXP && !listed && area->list_cnt >= AESYNC_CAM_MAX)) {
        AE_LOG("[ae_sync_main][in] error, not found data, cam_id:%d\n", item.cam_id);
        return;
    }
    if (item.type == AESYNC_MAIN_IN_EXP) {
        read_item(&slot->in, sizeof slot->in, item);
        // Only an exposure item puts a camera on the list, so a camera that sends just its EV
        // takes no part in this frame.
        if (!listed) area->list[area->list_cnt++] = index;
        aesync_print_exp_cnt_v7_0("[ae_sync_main][in]", slot->cam_id, &slot->in, &slot->in.ratio);
    } else {
        read_item(&slot->in_ev, sizeof slot->in_ev, item);
        AESYNC_LOG("[ae_sync_main][in][%d]ev_idx:%d,ev_comp:%d\n", slot->cam_id, slot->in_ev.ev_idx,
                   slot->in_ev.ev_comp);
    }
}

// The slot of a camera the sync already knows; null (logged by the caller) for another.
aesync_cam_slot* known_slot(aesync_v7_0_area* area, uint32_t cam_id) {
    // A pure search: an output item for an unknown camera must not take up a slot.
    for (aesync_cam_slot& s : area->slot) {
        if (s.cam_id == static_cast<int32_t>(cam_id)) return &s;
    }
    return nullptr;
}

void main_out_item(aesync_v7_0_area* area, const aesync_item& item) {
    if (item.type >= 5 || kMainOutMax[item.type] == 0) {
        AE_LOG("[ae_sync_main][out][%d] error, invalid header, header:%d\n", item.cam_id, item.type);
        return;
    }
    if (!item_fits(item, kMainOutMax[item.type])) return;
    aesync_cam_slot* slot = known_slot(area, item.cam_id);
    if (item.type == AESYNC_MAIN_OUT_EV) {
        if (!slot) {
            AE_LOG("[ae_sync_main][Out] error, not found data, cam_id:%d\n", item.cam_id);
            return;
        }
        // Copies as many bytes as the host's item holds; item_fits has already limited that to the
        // size of the record, so a smaller item receives its leading part.
        memcpy(item.data, &slot->out_ev, item.size);
        AESYNC_LOG("[ae_sync_main][out][%d]ev_idx:%d,ev_comp:%d\n", slot->cam_id, slot->out_ev.ev_idx,
                   slot->out_ev.ev_comp);
        return;
    }
    if (!slot) {
        AE_LOG("[ae_sync_main][out] error, not found data, cam_id:%d\n", item.cam_id);
        return;
    }
    // The camera need not be on this frame's list. For one that is not, the host gets the
    // exposures left from an earlier frame.
    memcpy(item.data, &slot->out, item.size);
    aesync_print_exp_cnt_v7_0("[ae_sync_main][out]", slot->cam_id, &slot->out, &slot->out.ratio);
}

// The listed camera's AE instance, tuning and exposure table as the frame finds them.
void refresh_camera(aesync_v7_0_area* area, aesync_cam_slot* c) {
    ae_algo_data* ae = algo_data_query(static_cast<uint32_t>(c->cam_id));
    // With AAO announced and an instance present, everything is read directly from the instance
    // and the library need not be queried.
    if (c->is_aao && ae) {
        c->ae = ae;
        const aesync_cam_view s = aesync_view_of(ae);
        c->group = s.group;
        c->grouppline = s.grouppline;
        // Anchors and table are copied by value, replacing what an ONCHANGE item may have stored,
        // so the sync works with what the instance uses now.
        c->para = *s.anchors;
        c->pline = *s.pline;
        return;
    }
    if (c->is_aao) AE_LOG("[ae_sync_main] error, data pointer invalid, cam:%d\n", c->cam_id);
    // Reached without AAO or without an instance. The library is then asked for the parameters
    // that belong to the slot's key.
    aesync_init_pline(area->env, static_cast<uint32_t>(area->platform), c);
}

// A slot's instance, and the tuning read through it, as the AE library has them now: the host may
// have reset the camera's instance since the sync last looked, and the block is then gone.
void forget_gone_instances(aesync_v7_0_area* area) {
    for (aesync_cam_slot& s : area->slot) {
        // Keeps a slot whose instance is still the one the library reports; free slots and slots
        // without an instance need no check.
        if (s.cam_id == -1 || !s.ae || algo_data_query(static_cast<uint32_t>(s.cam_id)) == s.ae) continue;
        s.ae = nullptr;
        // The tuning pointers came from the instance and must go with it. has_tuning then reports
        // false until refresh_camera or aesync_init_pline supplies new ones.
        s.group = nullptr;
        s.grouppline = nullptr;
    }
}

void clear_state(aesync_v7_0_area* area, size_t from) {
    // Clears from the given member to the end of the area; whatever lies before it is kept.
    memset(reinterpret_cast<uint8_t*>(area) + from, 0, sizeof *area - from);
    // A zeroed id would look like camera 0, so free slots are marked with -1.
    for (aesync_cam_slot& s : area->slot) s.cam_id = -1;
    area->master_id = -1;
}

}  // namespace

aesync_cam_slot* aesync_find_slot(aesync_v7_0_area* area, uint32_t cam_id) {
    return aesync_find_slot_in(area->slot, cam_id);
}

int32_t ae_sync_init_v7_0(aesync_state* state, const void* in, uint32_t in_size) {
    aesync_v7_0_area* area = area_of(state);
    area->env = state->env;
    clear_state(area, offsetof(aesync_v7_0_area, master_id));
    // Set after the clearing, so the value stands wherever the member lies in the area.
    area->platform = static_cast<int32_t>(state->platform);
    AESYNC_LOG("[ae_sync_init]in:0x%x,in_size:%d,platform:%d\n", ae_log_ptr32(in), in_size, area->platform);
    return 1;
}

int32_t ae_sync_reset_v7_0(aesync_state* state) {
    aesync_v7_0_area* area = area_of(state);
    area->env = state->env;
    // The platform is cleared as well; the next control or main call takes it from the state
    // again.
    clear_state(area, offsetof(aesync_v7_0_area, platform));
    AESYNC_LOG("[ae_sync_reset]\n");
    return 1;
}

// Handles the two controls that feed the slots. The return value tells whether the call itself was
// well formed: a refused item is logged and skipped, and the call still returns 1.
int32_t ae_sync_ctrl_v7_0(aesync_state* state, uint32_t id, const void* in, uint32_t in_size, void* out,
                          uint32_t out_size) {
    aesync_v7_0_area* area = area_of(state);
    area->env = state->env;
    area->platform = static_cast<int32_t>(state->platform);
    // Has to come before the items, because a PARA item reads flicker, iris and frame rate through
    // the slot's instance.
    forget_gone_instances(area);
    const bool in_ok = in && in_size == kGroupSize;
    const bool out_ok = out && out_size == kGroupSize;
    // Lets a call through if at least one of the groups is well formed; each command below then
    // insists on the input group itself.
    if (!in_ok && !out_ok) {
        AE_LOG("[ae_sync_ctrl] error, invalid parameters, ptr:%p/%p, size:%d/%d/%d\n", in, out, in_size, out_size,
               kGroupSize);
        return 0;
    }
    const aesync_item_group* g = static_cast<const aesync_item_group*>(in);
    switch (id) {
        case AESYNC_CTRL_ONCHANGE:
            if (!in_ok) {
                AE_LOG("[ae_sync_ctrl][OnChange] error, invalid para, para:%d\n", in_size);
                return 0;
            }
            // Items are applied in the order of the group, so a DEVICE item should stand before
            // the PARA item that builds a table from it.
            for (uint32_t i = 0; i < item_count(g); ++i) onchange_item(area, g->items[i]);
            return 1;
        case AESYNC_CTRL_VSYNC:
            if (!in_ok) {
                AE_LOG("[ae_sync_ctrl][Vsync] error, invalid para, para:%d\n", in_size);
                return 0;
            }
            for (uint32_t i = 0; i < item_count(g); ++i) vsync_item(area, g->items[i]);
            return 1;
        default:
            AE_LOG("[ae_sync_ctrl] error, invalid id, id:%d\n", id);
            return 0;
    }
}

int32_t ae_sync_main_v7_0(aesync_state* state, const void* in, uint32_t in_size, void* out, uint32_t out_size) {
    aesync_v7_0_area* area = area_of(state);
    area->env = state->env;
    area->platform = static_cast<int32_t>(state->platform);
    forget_gone_instances(area);
    // The properties are read anew in each call, so a manual offset can be switched on or off
    // between frames.
    area->manual = state->props[AESYNC_PROP_MANUAL].value;
    area->manual_evofst = state->props[AESYNC_PROP_EVOFST].value;
    if (area->manual != 1) {
        AESYNC_LOG("[aesync_set_manual_set]manual:%d,manual_evofst:%d\n", area->manual, area->manual_evofst);
    }
    // Main needs both groups, unlike the control call. The slots' inputs and outputs are still
    // untouched when it refuses.
    if (!in || in_size != kGroupSize || !out || out_size != kGroupSize) {
        AE_LOG("[ae_sync_ctrl] error, invalid parameters, ptr:%p/%p, size:%d/%d/%d\n", in, out, in_size, out_size,
               kGroupSize);
        return 0;
    }
    const aesync_item_group* gin = static_cast<const aesync_item_group*>(in);
    const aesync_item_group* gout = static_cast<const aesync_item_group*>(out);
    // The list and the change flag belong to one call, whereas the slots and master_id persist.
    area->list_cnt = 0;
    area->master_change = 0;
    // All items are stored before anything is decided, so the master item may stand anywhere in
    // the group.
    for (uint32_t i = 0; i < item_count(gin); ++i) main_in_item(area, gin->items[i]);
    for (uint32_t i = 0; i < area->list_cnt; ++i) refresh_camera(area, &area->slot[area->list[i]]);

    aesync_cam_slot* m = nullptr;
    // The master has to be on the list, that is, it must have sent an exposure item in this call.
    for (uint32_t i = 0; i < area->list_cnt && !m; ++i) {
        aesync_cam_slot* c = &area->slot[area->list[i]];
        if (c->cam_id == area->master_id) {
            m = c;
            AESYNC_LOG("[aesync_master]master_index:%d,master_cam:%d\n", i, area->master_id);
        }
    }
    if (!m) {
        AESYNC_LOG("[aesync_master]master_cam:%d,not found\n", area->master_id);
        AESYNC_LOG("[aesync_process] skip ae sync\n");
        for (uint32_t i = 0; i < area->list_cnt; ++i) {
            aesync_cam_slot* c = &area->slot[area->list[i]];
            // Without a master, the cameras keep the exposures the host passed in. The copy stops
            // before the ratio member, so out.ratio and out_ev stay as they were.
            memcpy(&c->out, &c->in, offsetof(ae_exp_setting_info, ratio));
        }
    } else {
        // Offsets come first because slave_exposure reads total and aao_valid of the camera's
        // ofst.
        for (uint32_t i = 0; i < area->list_cnt; ++i) decide_offset(area, m, &area->slot[area->list[i]]);
        for (uint32_t i = 0; i < area->list_cnt; ++i) {
            aesync_cam_slot* c = &area->slot[area->list[i]];
            if (c == m) {
                // The master is the reference, so its exposures and EV pair go back unchanged.
                c->out = c->in;
                c->out_ev = c->in_ev;
            } else {
                slave_exposure(area, m, c);
            }
        }
    }
    // The output items are served only now that each listed camera has its result.
    for (uint32_t i = 0; i < item_count(gout); ++i) main_out_item(area, gout->items[i]);

    if (m) write_record(area, m);
    for (uint32_t i = 0; i < area->list_cnt; ++i) {
        aesync_cam_slot* c = &area->slot[area->list[i]];
        // Overlapping-view statistics count for one main call.
        c->stat[0].block.valid = 0;
        // aesync_check_fov tests the pointer as well as the flag. Until a new STAT item arrives,
        // the offset comes from the whole-frame statistics or a fallback.
        c->stat[0].aao = nullptr;
        c->stat[1].block.valid = 0;
        c->stat[1].aao = nullptr;
        AESYNC_LOG("[aesync_pf_reset_data][%d]is_valid:%d/%d\n", c->cam_id, 0, 0);
    }
    if (m) {
        for (uint32_t i = 0; i < area->list_cnt; ++i) {
            const aesync_cam_slot* c = &area->slot[area->list[i]];
            // One line per slave, each comparing it with the master; without a master there is
            // nothing to compare.
            if (c != m) summary_line(area, m, c);
        }
    }
    for (uint32_t i = 0; i < area->list_cnt; ++i) out_line(&area->slot[area->list[i]]);
    return 1;
}

// The entries are matched by position, so their order must follow the members of
// aesync_func_table: init, main, control, reset.
const aesync_func_table aesync_row_v7_0 = {ae_sync_init_v7_0, ae_sync_main_v7_0, ae_sync_ctrl_v7_0, ae_sync_reset_v7_0};
