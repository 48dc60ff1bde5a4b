// A camera's exposures for the sync: its exposure table through the AE library's own entry
// points, the exposure aligned to the master's, and the log of an exposure block.
#include <string.h>

#include "ae_algo_data.h"
#include "ae_exp_setting.h"
#include "ae_init_items.h"
#include "ae_param_Records.h"
#include "ae_pline.h"
#include "ae_sync.h"
#include "ae_sync_log.h"
#include "ae_sync_v7_0.h"
#include "merrow.h"

namespace {

constexpr uint64_t kNoAnchorMaxExpNs = 1000000;
constexpr uint32_t kNoAnchorMaxGain = 1024;

// Step code of a gain mode's gain: AFE gain for mode 8, ISP gain for mode 4, else total gain.
uint32_t gain_step(uint32_t gain_mode) {
    return gain_mode == 8 ? AE_PLINE_STEP_AFE_GAIN : gain_mode == 4 ? AE_PLINE_STEP_ISP_GAIN : AE_PLINE_STEP_TOTAL_GAIN;
}

}  // namespace

int32_t aesync_init_pline(const aesync_wiring* env, uint32_t platform, aesync_cam_slot* slot) {
    const uint32_t cam = static_cast<uint32_t>(slot->cam_id);
    ae_algo_item pitem = {0, sizeof platform, &platform};
    env->ext(AE_EXT_CTRL_SET_PLATFORM, cam, &pitem, sizeof(ae_algo_item_group), nullptr, 0);
    // The slot's key; no database paths, so the library's default paths.
    ae_scenario_key key;
    memset(&key, 0, sizeof key);
    const int32_t* k = slot->key;
    key.sensor = k[0];
    key.app = k[1];
    key.action = k[2];
    key.flash = k[3];
    key.project = k[4];
    key.feature = k[5];
    key.sensor_feature = k[6];
    key.custom_feature = k[7];
    key.custom = k[8];
    key.sensor_mode = k[9];
    key.fps = k[10];
    key.camera_module = k[11];
    key.custom_feature2 = k[12];
    ae_para_info para;
    memset(&para, 0, sizeof para);
    ae_algo_item in_item = {1, sizeof key, &key};
    ae_algo_item out_item = {3, sizeof para, &para};
    ae_algo_item_group in_group = {1, &in_item};
    ae_algo_item_group out_group = {1, &out_item};
    env->ext(AE_EXT_CTRL_GET_PARA_INFO, cam, &in_group, sizeof in_group, &out_group, sizeof out_group);
    ae_algo_data* ae = algo_data_query(cam);
    if (!ae) {
        // Every AE slot is taken: the camera has no instance to read, and is skipped.
        AE_LOG("[ae_sync_main] error, data pointer invalid, cam:%d\n", slot->cam_id);
        return 0;
    }
    slot->para = para.anchors;
    slot->ae = ae;
    const aesync_cam_view in = aesync_view_of(ae);
    slot->group = in.group;
    slot->grouppline = in.grouppline;
    if (slot->device && slot->gains) {
        update_pline_info_v7_0(&slot->para, &slot->pline, slot->device, slot->gains, &slot->flicker_ev, in.flicker_hz,
                               in.iris ? in.iris : slot->device->fno, in.fps, in.gain_mode);
    }
    AESYNC_LOG("[aesync_init_pline][%d]anchor_cnt:%d,ev_range:%d/%d\n", slot->cam_id, slot->para.anchor_cnt,
               slot->pline.ev_min, slot->pline.ev_max);
    return 1;
}

void aesync_exp_align(ae_exp_entry* out, const aesync_cam_slot* master, aesync_cam_slot* slave, uint32_t index,
                      int32_t target_ev, uint32_t flicker_hz) {
    const ae_sync_Param& p = slave->group->sync;
    slave->extend = p.exp_tran[1];
    slave->shrink = p.exp_tran[2];
    // The master's entry of that index, else its first valid one.
    const ae_exp_entry* ref = nullptr;
    if (index < AE_EXP_ENTRY_MAX && master->in.entry[index].exp.valid != 0) ref = &master->in.entry[index].exp;
    for (uint32_t k = 0; !ref && k < AE_EXP_ENTRY_MAX; ++k) {
        if (master->in.entry[k].exp.valid != 0) ref = &master->in.entry[k].exp;
    }
    ae_exp_entry reference;
    memset(&reference, 0, sizeof reference);
    if (ref) reference = *ref;
    const ae_pline_info& pl = slave->pline;
    uint64_t max_exp = kNoAnchorMaxExpNs;
    uint32_t max_gain = kNoAnchorMaxGain;
    const uint32_t n = pl.cnt < AE_PLINE_ROW_MAX ? pl.cnt : AE_PLINE_ROW_MAX;
    if (n > 0) {
        const ae_pline_row& last = pl.row[n - 1];
        max_exp = last.exp_max;
        max_gain = last.afe_max;
        if (pl.gain_mode == 2) max_gain = static_cast<uint32_t>((static_cast<uint64_t>(last.afe_max) * last.isp_max) >> 12);
    }
    // Toward the bright side the gain falls first and, with shrink, then the exposure; toward the
    // dark side the gain rises first and, with extend, then the exposure.
    const uint32_t g = gain_step(pl.gain_mode);
    ae_pline_step_list steps[2] = {{p.exp_tran[2] != 0 ? 2u : 1u, {g, AE_PLINE_STEP_EXP, AE_PLINE_STEP_EXP}},
                                   {p.exp_tran[1] != 0 ? 2u : 1u, {g, AE_PLINE_STEP_EXP, AE_PLINE_STEP_EXP}}};
    static ae_pline_info table;
    memset(&table, 0, sizeof table);
    const uint32_t iris = slave->device->fno;
    gen_pline_table_v7_0(&table, steps, &reference, slave->device, max_exp, max_gain, flicker_hz, slave->gains);
    get_exp_setting_v7_0(out, &table, slave->device, slave->gains, target_ev, flicker_hz, iris);
    get_valid_info_v7_0(out, out, slave->device, iris, 0);
    AESYNC_LOG("[aesync_exp_align]in_evs:%d/%ld/%d/%d/%d,out_evs:%d/%ld/%d/%d/%d,max_exp_ns:%ld,max_gain:%d\n",
               reference.ev, static_cast<long>(reference.exp), reference.afe, reference.isp, reference.iso, out->ev,
               static_cast<long>(out->exp), out->afe, out->isp, out->iso, static_cast<long>(max_exp), max_gain);
}

void aesync_print_exp_cnt_v7_0(const char* prefix, int32_t cam_id, const ae_exp_setting_info* exp,
                               const ae_exp_ratio_info* ratio) {
    if (!(ae_log_mask & AE_LOG_SYNC)) return;
    ae_log_line_buffer* b = &ae_long_log_line;
    if (cam_id == -1) {
        if (ratio) append_log_line(b, "exp_cnt:%d,full_rto:%d", exp->exp_cnt, ratio->full_rto);
        else append_log_line(b, "exp_cnt:%d", exp->exp_cnt);
    } else {
        if (ratio) append_log_line(b, "%s[%d]exp_cnt:%d,full_rto:%d", prefix, cam_id, exp->exp_cnt, ratio->full_rto);
        else append_log_line(b, "%s[%d]exp_cnt:%d", prefix, cam_id, exp->exp_cnt);
    }
    for (uint32_t k = 0; k < AE_EXP_ENTRY_MAX; ++k) {
        const ae_exp_entry& e = exp->entry[k].exp;
        if (e.valid == 0) continue;
        append_log_line(b, ",exp[%d]:ev(%d)/exp(%ld)/gain(%d/%d)/iso(%d,%d)/iris(%d)", k, e.ev,
                        static_cast<long>(e.exp), e.afe, e.isp, e.iso, e.iso_base, e.iris);
        if (ratio) append_log_line(b, "/rto(%d)", ratio->entry[k].ratio);
    }
    append_log_line(b, "\n");
    flush_log_line(b);
}
