// EV offsets of a slave camera: module calibration (OTP), golden-module tuning, and the two
// cameras' statistics over the whole frame (AAO) or over their overlapping field of view (FOV).
#include <math.h>
#include <string.h>

#include "ae_log2_table.h"
#include "ae_param_Records.h"
#include "ae_stat_layout.h"
#include "ae_stat_v7_0.h"
#include "ae_sync_common.h"
#include "ae_sync_log.h"
#include "ae_sync_v7_0.h"

namespace {

// Works out how far a slave camera's EV should stand from its master's, always as slave minus
// master. There are three sources: OTP module calibration, golden-module tuning, and measured
// luminance combined with the exposures it was measured at. For the overlapping view,
// aesync_take_stat_side first checks and stores both statistics blocks in the slave's slot, index
// 0 for the master and 1 for the slave. aesync_check_fov then turns them into fov_stat, and
// aesync_cal_fov_evofst may run only after that check succeeded. The whole-frame path reads both
// cameras' AE instances instead and ends in the same stat_evofst.
constexpr uint32_t kYMax = 65535;  // the last entry of the log2 table

int32_t first_valid_ev(const ae_exp_setting_info& x) {
    for (const ae_exp_setting_entry& e : x.entry) {
        // The lowest valid index wins; later valid entries do not count.
        if (e.exp.valid != 0) return e.exp.ev;
    }
    // No valid entry also gives 0, so a caller cannot tell it from a real EV of 0.
    return 0;
}

// AAO-compensation difference: slave's minus master's when both cameras switch it on.
int32_t comp_offset(const aesync_cam_slot* m, const aesync_cam_slot* s, int32_t* en_m, int32_t* en_s) {
    *en_m = m->group ? m->group->sync.aao_comp_en : 0;
    *en_s = s->group ? s->group->sync.aao_comp_en : 0;
    // Compensation counts only when both sides enable it. The test also covers the null groups,
    // which read as 0 above, so the next line may dereference both.
    if (*en_m == 0 || *en_s == 0) return 0;
    // Subtracting as unsigned makes an extreme pair wrap instead of being a signed overflow.
    return static_cast<int32_t>(static_cast<uint32_t>(s->group->sync.aao_comp) -
                                static_cast<uint32_t>(m->group->sync.aao_comp));
}

// Keeps the sum together with its terms and inputs so that the log can show how it came about;
// total equals ev_ofst plus y_ofst plus comp.
struct stat_offset {
    int32_t total, ev_ofst, y_ofst, comp;
    int32_t ev_m, ev_s;
    uint32_t y_m, y_s;
    int32_t en_m, en_s, en_avg;
};

// ev_s - ev_m + (L[Y_s] - L[Y_m]) + compensation.
stat_offset stat_evofst(const aesync_cam_slot* m, const aesync_cam_slot* s, int32_t ev_m, int32_t ev_s,
                        const aesync_lum& stat_m, const aesync_lum& stat_s) {
    stat_offset r = {};
    // The slave's switch alone picks average or cwv luminance, and it does so for both cameras, so
    // two values of the same kind are compared. Without tuning, cwv is used.
    r.en_avg = s->group ? s->group->sync.reg_en[1] : 0;
    r.ev_m = ev_m;
    r.ev_s = ev_s;
    r.y_m = r.en_avg ? stat_m.avg_y : stat_m.cwv_y;
    r.y_s = r.en_avg ? stat_s.avg_y : stat_s.cwv_y;
    r.ev_ofst = static_cast<int32_t>(static_cast<uint32_t>(ev_s) - static_cast<uint32_t>(ev_m));
    // Both luminances index the table, so they must not pass its last entry. If either does, the
    // luminance term becomes 0 and the other two terms still count.
    r.y_ofst = (r.y_m <= kYMax && r.y_s <= kYMax) ? ae_log2_table[r.y_s] - ae_log2_table[r.y_m] : 0;
    r.comp = comp_offset(m, s, &r.en_m, &r.en_s);
    // With EVs 5000 for the master and 5200 for the slave, equal luminance and no compensation,
    // the total is 200 + 0 + 0 = 200.
    r.total = static_cast<int32_t>(static_cast<uint32_t>(r.ev_ofst) + static_cast<uint32_t>(r.y_ofst) +
                                   static_cast<uint32_t>(r.comp));
    return r;
}

void log_stat_offset(const char* tag, int32_t cam_id, const stat_offset& r, int32_t is_fov) {
    AESYNC_LOG("[%s][%d]total_evofst:%d,evofst:%d,y_evofst:%d,comp_evofst:%d,ev:%d/%d,y:%d/%d,stat_ev:%d/%d,"
               "is_fov_stat:%d,is_aao_comp:%d/%d,aao_comp:%d/%d,en_aao_avg:%d\n",
               tag, cam_id, r.total, r.ev_ofst, r.y_ofst, r.comp, r.ev_m, r.ev_s, r.y_m, r.y_s, r.ev_m, r.ev_s, is_fov,
               r.en_m, r.en_s, r.comp, r.comp, r.en_avg);
}

}  // namespace

// Stores one side's statistics block after checking it. On each failure valid is cleared and aao
// stays null, which is what aesync_check_fov tests. The buffer itself is not copied: aao points
// into the caller's memory, which must therefore last until the main call that uses it.
void aesync_take_stat_side(aesync_stat_side* side, const aesync_stat_block* block) {
    side->block = *block;
    // Reset before the checks, so an early return cannot leave the pointer of an earlier block.
    side->aao = nullptr;
    const uint32_t size = block->stat_size;
    if (size > AE_STAT_BUFFER_SIZE) {
        AE_LOG("[aesync_is_stat_ready] error, invalid stat size:%d/%d\n", size, AE_STAT_BUFFER_SIZE);
        side->block.valid = 0;
        return;
    }
    if (!block->stat) {
        AE_LOG("[aesync_is_stat_ready] error, invalid null stat\n");
        side->block.valid = 0;
        return;
    }
    // The grid bytes must lie inside the buffer, and the buffer must hold the grid's luminance planes.
    uint32_t w = 0;
    uint32_t h = 0;
    // The size test comes first, so the two grid bytes are read only when they lie inside the
    // buffer.
    const bool grid = size >= AE_STAT_AAO_OFFSET + 2 && ae_aao_grid(block->stat + AE_STAT_AAO_OFFSET, &w, &h) != 0;
    // Computed in 64 bits so that large dimensions cannot wrap to a small need. A grid of 120 by
    // 90 cells takes 4 * 120 * 90 = 43200 bytes beyond the start of plane L.
    const uint64_t need = AE_STAT_AAO_OFFSET + static_cast<uint64_t>(AE_AAO_PLANE_L) + 4ull * w * h;
    if (!grid || size < need) {
        AE_LOG("[aesync_is_stat_ready] error, invalid stat size:%d/%d\n", size, static_cast<uint32_t>(grid ? need : 0));
        side->block.valid = 0;
        return;
    }
    side->aao = block->stat + AE_STAT_AAO_OFFSET;
    AESYNC_LOG("[aesync_is_stat_ready]stat_w:%d,stat_h:%d\n", w, h);
}

bool aesync_is_aao_valid_v7_0(const ae_exp_setting_info* block) {
    if (!block) return false;
    for (const ae_exp_setting_entry& e : block->entry) {
        // One entry with a valid flag and non-zero exposure, AFE gain and ISP gain is enough; a
        // valid flag over zero values does not count.
        if (e.exp.valid != 0 && e.exp.exp != 0 && e.exp.afe != 0 && e.exp.isp != 0) return true;
    }
    return false;
}

// Hands the two OTP triples, master first, to the common calculation. They come from the slots, so
// both cameras' values must have been loaded into ofst beforehand.
int32_t aesync_module_evofst(int32_t cam_id, const aesync_cam_slot* master, const aesync_cam_slot* slave) {
    const aesync_evofst& m = master->ofst;
    const aesync_evofst& s = slave->ofst;
    return aesync_otp_evofst(
        "[aesync_module_evofst][%d]ev_ofst:%d,diff:%lf,ev_m:%ld,ev_s:%ld,otp_m:%d/%d/%d,otp_s:%d/%d/%d\n", cam_id,
        {m.otp_y, m.otp_exp, m.otp_gain}, {s.otp_y, s.otp_exp, s.otp_gain});
}

// Both groups are dereferenced without a test, so the caller makes sure that both cameras have
// tuning.
int32_t aesync_golden_evofst(const aesync_cam_slot* master, const aesync_cam_slot* slave) {
    const int32_t m = master->group->sync.ev_ofst;
    const int32_t s = slave->group->sync.ev_ofst;
    const int32_t ofst = static_cast<int32_t>(static_cast<uint32_t>(s) - static_cast<uint32_t>(m));
    AESYNC_LOG("[aesync_golden_evofst][%d]ev_ofst:%d/%d/%d\n", slave->cam_id, ofst, m, s);
    return ofst;
}

int32_t aesync_check_fov(const aesync_cam_slot* master, aesync_cam_slot* slave) {
    const aesync_stat_side& sm = slave->stat[0];
    const aesync_stat_side& ss = slave->stat[1];
    uint32_t wm = 0, hm = 0, ws = 0, hs = 0;
    // The rectangle and the statistics must both name the current master, so data delivered for a
    // former master is refused after a switch. The order matters: the grids are read only once
    // both aao pointers are known to be non-null.
    bool valid = slave->fov[0].cam_id == master->cam_id &&
                 static_cast<int32_t>(sm.block.sensor_idx) == master->cam_id && sm.block.valid && ss.block.valid &&
                 sm.aao && ss.aao && ae_aao_grid(sm.aao, &wm, &hm) && ae_aao_grid(ss.aao, &ws, &hs);
    aesync_window win[2] = {};
    valid = valid && aesync_fov_window_v7_0(&slave->fov[0], wm, hm, &win[0]) &&
            aesync_fov_window_v7_0(&slave->fov[1], ws, hs, &win[1]);
    bool exp_valid[2] = {false, false};
    if (valid) {
        const uint8_t* aao[2] = {sm.aao, ss.aao};
        // Each window is applied to its own camera's grid, since the two grids can differ in size.
        for (int side = 0; side < 2; ++side) aesync_window_lum_v7_0(&win[side], aao[side], &slave->fov_stat[side]);
        exp_valid[0] = aesync_is_aao_valid_v7_0(&sm.block.exp);
        exp_valid[1] = aesync_is_aao_valid_v7_0(&ss.block.exp);
        AESYNC_LOG("[aesync_check_fov][%d]master_roi:%d/%d/%d/%d,slave_roi:%d/%d/%d/%d,master_cwv:%d,slave_cwv:%d,"
                   "is_valid:%d/%d\n",
                   slave->cam_id, win[0].x_lo, win[0].x_hi, win[0].y_lo, win[0].y_hi, win[1].x_lo, win[1].x_hi,
                   win[1].y_lo, win[1].y_hi, slave->fov_stat[0].cwv_y, slave->fov_stat[1].cwv_y, exp_valid[0] ? 1 : 0,
                   exp_valid[1] ? 1 : 0);
    }
    // fov_stat may already be rewritten when an exposure check fails, so its values count for the
    // offset only while fov_valid is 1.
    slave->fov_valid = valid && exp_valid[0] && exp_valid[1] ? 1 : 0;
    AESYNC_LOG("[aesync_check_fov][%d]is_valid:%d,master:%d/%d/%d,is_valid:%d/%d,raw_size_m:%d/%d,raw_size_s:%d/%d,"
               "fov_aao:%p/%p\n",
               slave->cam_id, slave->fov_valid, master->cam_id, slave->fov[0].cam_id, sm.block.sensor_idx,
               sm.block.valid, ss.block.valid, slave->fov[0].raw_w, slave->fov[0].raw_h, slave->fov[1].raw_w,
               slave->fov[1].raw_h, static_cast<const void*>(sm.aao), static_cast<const void*>(ss.aao));
    return slave->fov_valid;
}

int32_t aesync_cal_fov_evofst(const aesync_cam_slot* master, const aesync_cam_slot* slave) {
    const aesync_stat_block& bm = slave->stat[0].block;
    const aesync_stat_block& bs = slave->stat[1].block;
    aesync_print_exp_cnt_v7_0("[aesync_cal_fov_evofst][m]", slave->cam_id, &bm.exp, &bm.exp.ratio);
    aesync_print_exp_cnt_v7_0("[aesync_cal_fov_evofst][s]", slave->cam_id, &bs.exp, &bs.exp.ratio);
    // The EVs come from the delivered blocks, not from the AE instances, so each belongs to the
    // same statistics as its fov_stat luminance.
    const stat_offset r =
        stat_evofst(master, slave, first_valid_ev(bm.exp), first_valid_ev(bs.exp), slave->fov_stat[0], slave->fov_stat[1]);
    log_stat_offset("aesync_cal_fov_evofst", slave->cam_id, r, 1);
    return r.total;
}

// Reads both AE instances and their stat_exp without a test; the caller must have checked the two
// cameras with aesync_is_aao_valid_v7_0, which refuses null.
int32_t aesync_cal_aao_evofst(const aesync_cam_slot* master, const aesync_cam_slot* slave) {
    const aesync_cam_view sm = aesync_view_of(master->ae);
    const aesync_cam_view ss = aesync_view_of(slave->ae);
    // Each luminance goes with the exposure its statistics were taken at (the host's VSYNC
    // information); the exposure just decided reaches the sensor only frames later.
    const ae_exp_setting_info& em = *sm.stat_exp;
    const ae_exp_setting_info& es = *ss.stat_exp;
    aesync_print_exp_cnt_v7_0("[aesync_cal_aao_evofst][m]", master->cam_id, &em, &em.ratio);
    aesync_print_exp_cnt_v7_0("[aesync_cal_aao_evofst][s]", slave->cam_id, &es, &es.ratio);
    const stat_offset r =
        stat_evofst(master, slave, first_valid_ev(em), first_valid_ev(es), sm.stat, ss.stat);
    log_stat_offset("aesync_cal_aao_evofst", slave->cam_id, r, 0);
    return r.total;
}
