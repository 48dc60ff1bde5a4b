// Synchronisation of platform v6_s: init and reset, the Vsync, GetExif, vsync_v2 and GetHDRInfo
// controls, and the per-frame main (cameras, master, application type, output records).
#include "ae_sync_v6_s.h"

#include <string.h>

#include "ae_log2_table.h"
#include "ae_param_Records.h"
#include "ae_platform.h"
#include "ae_sync.h"
#include "ae_sync_common.h"
#include "ae_sync_log.h"
#include "ae_v6_s_report.h"

namespace {

// The synchronisation's state: one per process, as the sync state it serves.
aesync_v6_s_area* area_of(aesync_state*) {
    // The argument is not used, so calls with different aesync_state objects work on the same
    // area, and nothing here locks it.
    static aesync_v6_s_area area;
    return &area;
}

// The count bounds the loops over the cam and order arrays, so it is held to
// 0..AESYNC_CAM_MAX_V6_S at each use, whatever cam_num holds.
int32_t cam_count(const aesync_v6_s_area* area) {
    return area->cam_num < 0 ? 0 : area->cam_num > AESYNC_CAM_MAX_V6_S ? AESYNC_CAM_MAX_V6_S : area->cam_num;
}

// These three target modes count as HDR. The answer is stored as is_hdr, which decides how
// slave_settings derives a slave's exposure from the master's.
bool is_hdr_mode(uint32_t tg_mode) { return tg_mode == 7 || tg_mode == 9 || tg_mode == 10; }

// ---- controls ------------------------------------------------------------------------------------

int32_t ctrl_vsync(aesync_v6_s_area* area, const void* in, uint32_t in_size) {
    // A larger input is accepted and its tail ignored, whereas vsync_v2 insists on the exact size.
    if (!in || in_size < sizeof(aesync_vsync_v6_s)) {
        AE_LOG("[ae_sync_ctrl][Vsync][err] input null data\n");
        return 0;
    }
    aesync_vsync_v6_s v;
    // Copied out because the host's buffer comes as an untyped pointer whose alignment is not
    // known here.
    memcpy(&v, in, sizeof v);
    // These values stay in the area until the next Vsync. Main looks for master_id among the
    // cameras it is given and branches on app_type.
    area->master_id = static_cast<int32_t>(v.master_id);
    area->app_type = static_cast<int32_t>(v.app_type);
    area->sync_type = static_cast<int32_t>(v.sync_type);
    area->zoom_ratio = static_cast<int32_t>(v.zoom_ratio);
    AESYNC_LOG("[ae_sync_ctrl][Vsync] master:%d, app:%d, sync:%d, zoom:%d\n", area->master_id, area->app_type,
               area->sync_type, area->zoom_ratio);
    return 1;
}

int32_t ctrl_vsync_v2(aesync_v6_s_area* area, const void* in, uint32_t in_size) {
    if (!in) {
        AE_LOG("[ae_sync_ctrl][vsync_v2] error, input null data\n");
        return 0;
    }
    // The exact size is required because the records are read in place as an array over the camera
    // count.
    if (in_size != sizeof(aesync_vsync_v2_v6_s)) {
        AE_LOG("[ae_sync_ctrl][vsync_v2] error, size not match, in_size:%d, real_size:%d\n", in_size,
               static_cast<int>(sizeof(aesync_vsync_v2_v6_s)));
        return 0;
    }
    const aesync_vsync_v2_v6_s* v = static_cast<const aesync_vsync_v2_v6_s*>(in);
    for (int32_t i = 0; i < cam_count(area); ++i) {
        const aesync_vsync_v2_cam_v6_s& r = v->cam[i];
        // Records are matched to slots by camera id, not by position, so the host may list cameras
        // in any order.
        aesync_v6_s_slot* s = aesync_find_slot_in(area->slot, r.cam_id);
        if (!s) {
            AE_LOG("[ae_sync_ctrl][vsync_v2] error, couldn't find index\n");
            // The call stops at the first camera without a slot. Records before it have already
            // been applied and stay so; those after it are not read.
            return 0;
        }
        s->tg_mode = static_cast<int32_t>(r.target_mode);
        // Derived here once from the target mode, so that the exposure code compares is_hdr of
        // master and slave instead of mode numbers.
        s->is_hdr = is_hdr_mode(r.target_mode) ? 1 : 0;
        s->hdr_sync_type = static_cast<int32_t>(r.hdr_sync_type);
        s->sync_state = static_cast<int32_t>(r.sync_state);
        s->smooth_cnt = static_cast<int32_t>(r.smooth_cnt);
        s->stg_type = static_cast<int32_t>(r.stg_type);
        s->word = static_cast<int32_t>(r.word);
        s->exp_ofst_us = static_cast<int32_t>(r.exp_ofst_us);
        s->max_me_t_us = static_cast<int32_t>(r.max_me_t_us);
        s->max_se_t_us = static_cast<int32_t>(r.max_se_t_us);
        s->read_out_t_ns = static_cast<int32_t>(r.read_out_t_ns);
        s->cit_margin_ns = static_cast<int32_t>(r.cit_margin_ns);
        // A ratio below 1000 is a whole ratio (2 for 2x2 binning); held below INT32_MAX.
        const uint64_t bin = r.bin_rto < 1000 ? static_cast<uint64_t>(r.bin_rto) * 1000 : r.bin_rto;
        // bin_rto is kept in thousandths: 2 becomes 2000, while 1500 is taken as given. The
        // multiplication is done in 64 bits, and the limit keeps the cast to int32_t from turning
        // negative.
        s->bin_rto = bin > INT32_MAX ? INT32_MAX : static_cast<int32_t>(bin);
        s->en_bin = static_cast<int32_t>(r.en_bin);
        AESYNC_LOG("[ae_sync_ctrl][vsync_v2][%d] index:%d, hdr_sync_type:%d, target_mode:%d, stg_type:%d, "
                   "sync_state:%d, smooth_cnt:%d, exp_ofst_us:%d, max_me_t_us:%d, max_se_t_us:%d, "
                   "read_out_t_ns:%d, cit_margin_ns:%d, bin_rto:%d, en_bin:%d\n",
                   s->cam_id, static_cast<int>(s - area->slot), s->hdr_sync_type, s->tg_mode, s->stg_type,
                   s->sync_state, s->smooth_cnt, s->exp_ofst_us, s->max_me_t_us, s->max_se_t_us, s->read_out_t_ns,
                   s->cit_margin_ns, s->bin_rto, s->en_bin);
    }
    return 1;
}

int32_t ctrl_hdr_info(aesync_v6_s_area* area, void* out, uint32_t out_size) {
    if (!out || out_size != sizeof(aesync_hdr_info_v6_s)) {
        AE_LOG("[ae_sync_ctrl][GetHDRINFO] hdr out infor not match, out_size:%d, real_size:%d\n", out_size,
               static_cast<int>(sizeof(aesync_hdr_info_v6_s)));
        return 0;
    }
    aesync_hdr_info_v6_s* o = static_cast<aesync_hdr_info_v6_s*>(out);
    // The order list dates from the latest main call, so record i belongs to the camera that stood
    // at position i in that call's input. Before a first main call there is nothing to report.
    for (int32_t i = 0; i < area->order_cnt; ++i) {
        const int32_t index = area->order[i];
        // A camera without a slot is skipped and its record in the host's buffer is left as the
        // host passed it.
        if (index < 0) continue;
        const aesync_v6_s_slot& s = area->slot[index];
        aesync_hdr_info_cam_v6_s& r = o->cam[i];
        r.cam_id = static_cast<uint32_t>(s.cam_id);
        // The ratios are those aesync_cal_slave_settings_v6_s stored. A main call that does not
        // reach it, for want of a master or because of its app_type, leaves the earlier ones to be
        // reported.
        r.le_me_ratio = static_cast<uint32_t>(s.hdr_rto[0]);
        r.me_se_ratio = static_cast<uint32_t>(s.hdr_rto[1]);
        r.se_vse_ratio = static_cast<uint32_t>(s.hdr_rto[2]);
        AESYNC_LOG("[ae_sync_ctrl][GetHDRInfo] i:%d, index:%d, cam_id:%d, le_me_hdr_ratio:%d, me_se_hdr_ratio:%d, "
                   "se_vse_hdr_ratio:%d\n",
                   i, index, s.cam_id, s.hdr_rto[0], s.hdr_rto[1], s.hdr_rto[2]);
    }
    return 1;
}

// ---- main: the cameras ---------------------------------------------------------------------------

template <typename T>
T* address_of(uint64_t word) {
    // Unlike its namesake in the exposure code this returns T without adding const, because
    // take_host_pline writes into the record it is given.
    return reinterpret_cast<T*>(static_cast<uintptr_t>(word));
}

// With AAO the camera's exposure table is its AE instance's: the summary is kept in the slot so
// that nothing outlives the call that built it.
bool take_instance(aesync_v6_s_slot* s) {
    // The instance is looked up by camera id on each main call. Without one the camera is not
    // usable for this frame and main passes its own result through.
    s->ae = aesync_instance_v6_s(static_cast<uint32_t>(s->cam_id));
    if (!s->ae) {
        AE_LOG("[ae_sync_main] error, data pointer invalid, cam:%d\n", s->cam_id);
        return false;
    }
    aesync_v6_s_view v = {};
    v = aesync_view_v6_s(s->ae);
    // The three statistics addresses are only tested for presence; their contents are not read
    // here.
    if (!v.stat_raw || !v.stat_calc || !v.stat_block) {
        AE_LOG("[ae_sync_main] error, stat data invalid, cam:%d, stat:0x%08X, calc:0x%08X, block:0x%08X", s->cam_id,
               ae_log_ptr32(v.stat_raw), ae_log_ptr32(v.stat_calc), ae_log_ptr32(v.stat_block));
        return false;
    }
    aesync_pline_v6_s& sum = s->summary;
    // The view is a local object, so the summary is copied into the slot before s->pline is
    // pointed at it.
    sum = v.pline;
    // The gain table may be missing here, unlike in take_host_pline; the analog gain is then
    // rounded by the device's gain step in aesync_quantize_gain_v6_s.
    if (!sum.preview_table || !sum.finer_table) {
        AE_LOG("[ae_sync_main] error, pline pointer invalid, cam:%d, pline:0x%08X, finer:0x%08X, gain:0x%08X\n",
               s->cam_id, static_cast<uint32_t>(sum.preview_table), static_cast<uint32_t>(sum.finer_table),
               static_cast<uint32_t>(sum.gain_table));
        return false;
    }
    s->pline = &sum;
    // Replaces the device block that take_camera had just taken from the host's record, so with
    // AAO both the table and the device limits come from the AE instance.
    s->device = v.device;
    return true;
}

bool take_host_pline(aesync_v6_s_slot* s, aesync_pline_v6_s* p) {
    // The record and its three tables are required, because later code reads rows through these
    // addresses.
    if (!p || !p->preview_table || !p->finer_table || !p->gain_table) {
        AE_LOG("[ae_sync_main] error, pline pointer invalid, cam:%d, pline:0x%08X, finer:0x%08X, gain:0x%08X\n",
               s->cam_id, p ? static_cast<uint32_t>(p->preview_table) : 0u,
               p ? static_cast<uint32_t>(p->finer_table) : 0u, p ? static_cast<uint32_t>(p->gain_table) : 0u);
        return false;
    }
    // Zero limits or bases are logged and the camera is still used: a maximum of 0 confines the
    // index to row 0, and the bases are raised to at least 1.
    if (p->idx_f_max == 0 || p->idx_max == 0 || p->bv_max == 0 || p->finer_base == 0 || p->finer_ev_base == 0) {
        AESYNC_LOG("[ae_sync_main] warning, pline para invalid, cam:%d, bv max:%d, idx max:%d/%d, ev base:%d/%d\n",
                   s->cam_id, p->bv_max, p->idx_max, p->idx_f_max, p->finer_base, p->finer_ev_base);
    }
    // This comes before the division below, which a base of 0 would break.
    p->finer_base = p->finer_base < 1 ? 1 : p->finer_base;
    // A base above 100 would make the step 0 and every index difference a division by it.
    const int32_t step = 100 / p->finer_base;
    // Any finer_ev_base the host sent is overwritten in the host's own record. A main row counts
    // as 100 thousandths of an EV, so a base of 10 gives 10 per finer row and a base of 3 gives
    // 33.
    p->finer_ev_base = step < 1 ? 1 : step;
    // The current indexes are taken from the camera's result, so the table record agrees with the
    // exposure it is used with.
    p->idx = s->in->idx;
    p->idx_f = s->in->idx_f;
    s->pline = p;
    return true;
}

bool take_camera(aesync_v6_s_area* area, const aesync_cam_in_v6_s& rec, aesync_v6_s_slot* s) {
    s->cam_type = static_cast<int32_t>(rec.cam_type);
    s->with_aao = static_cast<int32_t>(rec.with_aao);
    s->exp_trans = static_cast<int32_t>(rec.exp_trans);
    // Points into the caller's input, so it is valid for this main call; main clears it with the
    // other host pointers at its end.
    s->in = &rec.result;
    s->nvram = address_of<const config::ae_group_Param>(rec.nvram);
    s->device = address_of<const ae_device_block_v6_s>(rec.device);
    // Cleared before the table is chosen, so a failed take leaves no table from an earlier frame.
    s->pline = nullptr;
    // Main does not clear ae at its end, so it is reset here. Otherwise a camera switched from AAO
    // to a host table would still be treated as having an instance in hdr_split and log_out.
    s->ae = nullptr;
    AESYNC_LOG("[ae_sync_main] idx:%d, cam:%d, type:%d, with_aao:%d, exp_trans:%d, map:%d, nvram:0x%08X, "
               "device:0x%08X, pline:0x%08X\n",
               static_cast<int>(s - area->slot), s->cam_id, s->cam_type, s->with_aao, s->exp_trans,
               static_cast<int>(s - area->slot), static_cast<uint32_t>(rec.nvram), static_cast<uint32_t>(rec.device),
               static_cast<uint32_t>(rec.pline));
    // with_aao chooses the source of the table; the host's pline address is not even converted for
    // an AAO camera.
    const bool ok =
        s->with_aao ? take_instance(s) : take_host_pline(s, address_of<aesync_pline_v6_s>(rec.pline));
    if (ok) {
        const ae_main_out_v6_s& r = *s->in;
        AESYNC_LOG("[aesync_process][in][%d] cam_type:%d, is_aao:%d, is_exp_align:%d, idx:%d/%d, exp:%d, afe:%d, "
                   "isp:%d\n",
                   s->cam_id, s->cam_type, s->with_aao, s->exp_trans, r.idx, r.idx_f, r.exp, r.afe_gain,
                   r.isp_gain);
        if (s->nvram) {
            const auto& p = s->nvram->sync;
            AESYNC_LOG("[aesync_process][in][%d] ver:%d/%d, ev_ofst:%d, max_evd:%d, coef:%d/%d/%d, range_sel:%d, "
                       "reg_en:%d/%d, exp_tran:%d/%d/%d\n",
                       s->cam_id, p.ver[0], p.ver[1], p.ev_ofst, p.max_evd, p.coef[0], p.coef[1], p.coef[2],
                       p.range_sel, p.reg_en[0], p.reg_en[1], p.exp_tran[0], p.exp_tran[1], p.exp_tran[2]);
        }
    }
    return ok;
}

void log_out(const aesync_v6_s_slot& s) {
    // A camera with an instance goes on even when sync logging is off, because the autotest line
    // further down is written through AE_LOG and does not depend on that mask.
    if (!(ae_log_mask & AE_LOG_SYNC) && !s.ae) return;
    const ae_main_out_v6_s& o = s.out;
    const ae_out_exp_v6_s* g = o.hdr;
    if (s.ae) {
        aesync_v6_s_view a = {};
        a = aesync_view_v6_s(s.ae);
        AESYNC_LOG("[aesync][out][%d] cam_type:%d, is_aao:%d, is_exp_align:%d, ev_ofst:%d, req:%d, key:%d, is_cal:%d, "
                   "cwv:%d, cwr:%d, idx:%d/%d, hdr_rto:%d, ae:%d/%d/%d, le:%d/%d/%d, me:%d/%d/%d, se:%d/%d/%d\n",
                   s.cam_id, s.cam_type, s.with_aao, s.exp_trans, s.total, a.req_num, a.frame_key,
                   a.calc, o.cwv, a.exp_cwr, o.idx, o.idx_f, o.ratio_aec, o.exp, o.afe_gain,
                   o.isp_gain, g[0].exp, g[0].afe_gain, g[0].isp_gain, g[1].exp, g[1].afe_gain, g[1].isp_gain,
                   g[2].exp, g[2].afe_gain, g[2].isp_gain);
        // The view is fetched again for this report, after the exposures are settled, and the cwv
        // printed is the one in the camera's output.
        if (a.autotest != 0) {
            AE_LOG("[CAT][AE]sensor_index:%d cwv:%d\n", s.cam_id, o.cwv);
        }
        return;
    }
    AESYNC_LOG("[aesync][out][%d] cam_type:%d, is_aao:%d, is_exp_align:%d, ev_ofst:%d, idx:%d/%d, hdr_rto:%d, "
               "ae:%d/%d/%d, me:%d/%d/%d, se:%d/%d/%d\n",
               s.cam_id, s.cam_type, s.with_aao, s.exp_trans, s.total, o.idx, o.idx_f, o.ratio_aec, o.exp,
               o.afe_gain, o.isp_gain, g[1].exp, g[1].afe_gain, g[1].isp_gain, g[2].exp, g[2].afe_gain,
               g[2].isp_gain);
}

}  // namespace

int32_t ae_sync_init_v6_s(aesync_state* state, const void* in, uint32_t in_size) {
    aesync_v6_s_area* area = area_of(state);
    if (!in) {
        AE_LOG("[ae_sync_init][err] input is null\n");
        return 0;
    }
    // The size must match exactly, and it is checked before anything in the area changes, so a
    // rejected call leaves the earlier set-up standing.
    if (in_size != sizeof(aesync_init_v6_s)) {
        AE_LOG("[ae_sync_init][err] in struct mismatch, size:%d/%d\n", in_size,
               static_cast<int>(sizeof(aesync_init_v6_s)));
        return 0;
    }
    aesync_init_v6_s r;
    memcpy(&r, in, sizeof r);
    // The unsigned count is compared before the cast, so a huge value becomes the maximum and not
    // a negative number.
    area->cam_num = r.cam_num > AESYNC_CAM_MAX_V6_S ? AESYNC_CAM_MAX_V6_S : static_cast<int32_t>(r.cam_num);
    area->cam_set_type = static_cast<int32_t>(r.cam_set_type);
    // hdr_ev reads this table when a plain slave follows an HDR master, so init has to run before
    // main.
    area->log2_table = ae_get_log2_table();
    // -1 marks a slot as belonging to no camera. Only the id is reset; the slot's other fields
    // keep their values until a control or main call writes them.
    for (aesync_v6_s_slot& s : area->slot) s.cam_id = -1;
    AESYNC_LOG("[ae_sync_init] cam_num:%d/%d, cam_set_type:%d\n", area->cam_num, r.cam_num, area->cam_set_type);
    return 1;
}

// The area is left as it is: slots, master id and camera count all outlast a reset.
int32_t aesync_reset_v6s(aesync_state* state) {
    AESYNC_LOG("[aesync_reset_v6s] master_id:%d", area_of(state)->master_id);
    return 1;
}

int32_t ae_sync_ctrl_v6_s(aesync_state* state, uint32_t id, const void* in, uint32_t in_size, void* out,
                          uint32_t out_size) {
    aesync_v6_s_area* area = area_of(state);
    switch (id) {
        case AESYNC_CTRL_VSYNC:
            return ctrl_vsync(area, in, in_size);
        case AESYNC_CTRL_GET_EXIF:
            // A missing address is logged but still answered with 1, unlike the other controls
            // here, which return 0 on bad arguments.
            if (!out) {
                AE_LOG("[ae_sync_ctrl][GetExif] exif addr is null\n");
                return 1;
            }
            AESYNC_LOG("[ae_sync_ctrl][GetExif] info:0x%08x\n", ae_log_ptr32(out));
            get_sync_exif_info_v6_s(out, nullptr);
            return 1;
        case AESYNC_CTRL_VSYNC_V2:
            return ctrl_vsync_v2(area, in, in_size);
        case AESYNC_CTRL_GET_HDR_INFO:
            return ctrl_hdr_info(area, out, out_size);
        // An unknown id counts as handled, so the caller cannot tell from the result that nothing
        // was done.
        default:
            return 1;
    }
}

int32_t ae_sync_main_v6_s(aesync_state* state, const void* in, uint32_t in_size, void* out, uint32_t out_size) {
    aesync_v6_s_area* area = area_of(state);
    // Input and output are used in place as structures, so both sizes must match exactly. On a
    // mismatch nothing is written, not even the cameras' own results.
    if (!in || in_size != sizeof(aesync_main_in_v6_s)) {
        AE_LOG("[ae_sync_main] error, in struct mismatch, size:%d/%d\n", in_size,
               static_cast<int>(sizeof(aesync_main_in_v6_s)));
        return 0;
    }
    if (!out || out_size != sizeof(aesync_main_out_v6_s)) {
        AE_LOG("[ae_sync_main] error, out struct mismatch, size:%d/%d\n", out_size,
               static_cast<int>(sizeof(aesync_main_out_v6_s)));
        return 0;
    }
    const aesync_main_in_v6_s* min = static_cast<const aesync_main_in_v6_s*>(in);
    aesync_main_out_v6_s* mout = static_cast<aesync_main_out_v6_s*>(out);
    // The two properties are copied anew on each call, so a changed value takes effect with the
    // next frame.
    area->manual = state->props[AESYNC_PROP_MANUAL].value;
    area->manual_evofst = state->props[AESYNC_PROP_EVOFST].value;
    int32_t result = 1;
    const int32_t n = cam_count(area);
    area->order_cnt = n;
    // Clears the slots of cameras missing from this call too; the app_type 2 branch walks the
    // whole slot array and would otherwise write to them.
    for (aesync_v6_s_slot& s : area->slot) s.usable = 0;
    for (int32_t i = 0; i < n; ++i) {
        const aesync_cam_in_v6_s& rec = min->cam[i];
        // The output is filled with the camera's own result first, so a camera skipped later for
        // any reason still returns a complete record.
        mout->cam[i] = rec.result;
        aesync_v6_s_slot* s = aesync_find_slot_in(area->slot, rec.cam_id);
        // Set before the slot is tested, so that a camera without one leaves -1 and not an index
        // from the last frame.
        area->order[i] = -1;
        if (!s) {
            // Four other cameras hold the slots: this one has no place and keeps its own result.
            AE_LOG("[ae_sync_main] error, couldn't find index, cam:%d\n", rec.cam_id);
            continue;
        }
        area->order[i] = static_cast<int32_t>(s - area->slot);
        // Covers the paths that compute nothing: without a master or with an unknown app_type,
        // this copy is what goes out.
        s->out = rec.result;
        // A camera whose data cannot be read keeps its own result; the call then reports 0.
        s->usable = take_camera(area, rec, s) ? 1 : 0;
        // One unreadable camera makes the call report 0, but the others are still synchronised and
        // their output written.
        if (!s->usable) result = 0;
    }

    // The master is looked for once the cameras have been taken in, since it can stand at any
    // position and must be usable. If two entries carry its id, the later one is kept.
    aesync_v6_s_slot* master = nullptr;
    area->master_idx = -1;
    for (int32_t i = 0; i < n; ++i) {
        if (area->order[i] < 0) continue;
        aesync_v6_s_slot* s = &area->slot[area->order[i]];
        if (s->cam_id == area->master_id && s->usable) {
            master = s;
            area->master_idx = area->order[i];
        }
    }
    AESYNC_LOG("[aesync_master] cam_num:%d, master_index:%d, master_id:%d\n", n, area->master_idx, area->master_id);
    // Having no master is logged but does not change the return value; the cameras go out with
    // their own results.
    if (!master) {
        AE_LOG("[aesync_master] err, master ID:%d, not found\n", area->master_id);
        AESYNC_LOG("[aesync_process] skip ae sync, is_proc:%d\n", 0);
    } else if (area->app_type == 0 || area->app_type == 1) {
        // The offsets come first: slave_settings reads each slave's total and moves the master's
        // exposure by it.
        aesync_evofst_v6_s(area, master);
        aesync_cal_slave_settings_v6_s(area, master);
    } else if (area->app_type == 2) {
        // With app_type 2 the usable cameras take over the master's input result whole, with no
        // offset and no fitting to their own gain range or table.
        for (aesync_v6_s_slot& s : area->slot) {
            if (s.usable) s.out = *master->in;
        }
    } else {
        AE_LOG("[aesync_process] err, app_type:%d\n", area->app_type);
    }

    // The output is written in a last pass over the input order, so position i of the output
    // answers position i of the input. Unusable cameras keep the copy made at the start.
    for (int32_t i = 0; i < n; ++i) {
        if (area->order[i] < 0) continue;
        const aesync_v6_s_slot& s = area->slot[area->order[i]];
        if (!s.usable) continue;
        log_out(s);
        mout->cam[i] = s.out;
        const ae_main_out_v6_s& o = s.out;
        const ae_out_exp_v6_s* g = o.hdr;
        AESYNC_LOG("[ae_sync_main][%d] tg_mode:%d, cwv:%d, hdr_rto:%d, index:%d/%d ae:%d/%d/%d, le:%d/%d/%d, "
                   "me:%d/%d/%d, se:%d/%d/%d\n",
                   s.cam_id, o.target_mode, o.cwv, o.ratio_aec, o.idx, o.idx_f, o.exp, o.afe_gain,
                   o.isp_gain, g[0].exp, g[0].afe_gain, g[0].isp_gain, g[1].exp, g[1].afe_gain, g[1].isp_gain,
                   g[2].exp, g[2].afe_gain, g[2].isp_gain);
    }
    // The input's addresses are the host's for this call only.
    for (aesync_v6_s_slot& s : area->slot) {
        // Dropping the pointers keeps later control calls from reaching freed host memory. The
        // values in the slot, such as out and hdr_rto, stay; GetHDRInfo reads the ratios between
        // frames.
        s.in = nullptr;
        s.pline = nullptr;
        s.nvram = nullptr;
        s.device = nullptr;
    }
    return result;
}

// The entries are positional, so their order (init, main, control, reset) must follow the members
// of aesync_func_table.
const aesync_func_table aesync_row_v6_s = {ae_sync_init_v6_s, ae_sync_main_v6_s, ae_sync_ctrl_v6_s, aesync_reset_v6s};
