#include "ae_pipe_info_v7_0.h"

#include <stdint.h>
#include <string.h>

#include "ae_ctrl_items.h"
#include "ae_ctrl_v7_0.h"
#include "ae_db_param_v7_0.h"
#include "ae_default_tuning_v7_0.h"
#include "ae_exif_v7_0.h"
#include "ae_init_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_log2_table.h"
#include "ae_report_types.h"
#include "ae_stat_v7_0.h"
#include "ae_targets_v7_0.h"
#include "ae_tuning_check_v7_0.h"
#include "ae_version.h"

namespace {

// The pipe library's own numbering of the platform that wrote the record, not the AE platform id.
constexpr int32_t kPipePlatform = 0;
constexpr int32_t kFaceStatePresent = AE_FACE_STATE_PRESENT;
constexpr int32_t kFaceStateNone = AE_FACE_STATE_NONE;

// The per-frame records of this query log under its own head.
const ae_frame_record_texts kPipeTexts = {
    "[ae_algo_ext][Pipe][%d] fd mag:%d, ev_idx:%d, fd_cnt:%d, block_0:X(%d, %d), Y(%d, %d), lm:%d/%d/%d, "
    "win_0:X(%d, %d), Y(%d, %d), bound_ra:%d/%d/%d\n",
    "[ae_algo_ext][Pipe][%d] error, sa table size mismatch, size:%d/%d\n",
    "[ae_algo_ext][Pipe][%d] sa mag:%d, ev_idx:%d, ev_comp:%d\n",
    "[ae_algo_ext][Pipe][%d] error, fa table size mismatch, size:%d/%d\n",
    "[ae_algo_ext][Pipe][%d] fa mag:%d, ev_idx:%d, ev_comp:%d, fa_cnt:%d, fd_cnt:%d, fa_valid:%d\n",
    0,
    "[ae_algo_ext][Pipe][%d] rgb:%d/%d/%d, cct:%d, ccm:%d/%d/%d|%d/%d/%d|%d/%d/%d\n",
};

}  // namespace

void ae_pipe_fill_head(ae_pipe_info* info, const ae_algo_data* instance, int32_t plat) {
    info->plat = plat;
    info->ver = ae_kRevision;
    info->req = instance->req_num;
    info->mag = instance->frame_key;
    info->cust = 0;
}

namespace {

// The exposure entry a ratio compares: NE for a single exposure, else SE.
const ae_exp_entry& ratio_entry(const ae_exp_setting_info& info) {
    return info.entry[info.exp_cnt < 2 ? AE_EXP_IDX_NE : AE_EXP_IDX_SE].exp;
}

// The brightness of the host's AE information record: the real BV and the BV indexes derived from
// it as the brightness step derives them, and the EV.
void take_ae_info(ae_algo_data* instance, const ae_algo_item& item) {
    ae_info_record info;
    ae_read_item(&info, sizeof info, item);
    ae_v7_0_state* s = v7_0_state(instance);
    ae_v7_0_bv_state* bv = &s->metering.bv;
    bv->real_x1000 = info.bv;
    // Signed division truncates toward zero; the sum wraps by definition.
    const int32_t i = static_cast<int32_t>(static_cast<uint32_t>(info.bv) + 50u) / 100;
    bv->real_x10 = i;
    bv->real_x10_rep = i;
    const int32_t floor_x10 = ae_tuning_group_v7_0(instance)->flow.bv_min;
    bv->bv_x10 = i > floor_x10 ? i : floor_x10;
    bv->bv_x10_p50 = static_cast<int32_t>(static_cast<uint32_t>(bv->bv_x10) + 50u);
    s->common.evc.cur.ev_ext = info.ev;
    AE_LOGI("[ae_algo_ext][Pipe][%d] bv:%d, ev:%d, cwv:%d, avg:%d\n", instance->sensor_id, info.bv, info.ev, info.cwv,
            info.avg);
}

// An instance whose platform init never ran gets what the init gives the face code.
void init_face_state(ae_algo_data* instance) {
    if (instance->log2_table) return;
    instance->log2_table = ae_get_log2_table();
    ae_v7_0_face_track_state* face = &v7_0_state(instance)->face_track;
    face->fd_gain = 1024;
    face->fd_state = kFaceStateNone;
    init_face_tuning_v7_0(instance);
}

// The face statistics of the frame, when the host's main statistics are usable.
bool calc_face(ae_algo_data* instance, const ae_ext_items* items) {
    ae_stat_desc query[4];  // main, face, AI face, AI scene
    ae_read_stat_descs(query, 4, items->in[3]);
    if (!is_main_ready_v7_0(instance, &query[0])) return false;
    is_face_ready_v7_0(instance, &query[1]);
    is_aifa_ready_v7_0(instance, &query[2]);
    is_aisa_ready_v7_0(instance, &query[3]);
    ae_v7_0_metering* m = &v7_0_state(instance)->metering;
    get_fd_stat_v7_0(instance, &m->fd);
    get_aifa_stat_v7_0(instance, &m->aifa);
    cal_fd_y_v7_0(instance);
    cal_face_tnc_data(instance);
    return true;
}

}  // namespace

int ae_run_pipe_info(ae_algo_data* instance, const ae_ext_items* items, const ae_pipe_policy& policy) {
    const uint32_t id = instance->sensor_id;
    const ae_algo_item* out = items->out[7];
    if (!out) return 1;
    // Only the path's fields change: the rest of the host's bytes are given back as they were.
    ae_pipe_info info;
    ae_read_item(&info, sizeof info, *out);
    uint32_t calc;
    ae_ext_read_input(items, 1, &calc, sizeof calc);
    if (policy.plain(instance, calc)) {
        policy.fill_plain(&info, instance);
        ae_ext_write_output(out, &info);
        AE_LOGI("[ae_algo_ext][Pipe][%d] calc:%d, ver:%d, plat:%d, cust:%d\n", id, calc, info.ver, info.plat,
                info.cust);
        return 1;
    }

    ae_item_record record;
    if (items->in[4]) {
        ae_read_item(&record, sizeof(ae_fd_info), *items->in[4]);
        take_fd_record_v7_0(instance, record, &kPipeTexts);
    }
    if (items->in[5]) {
        ae_read_item(&record, sizeof(ae_vsync_sa_item), *items->in[5]);
        if (!take_sa_record_v7_0(instance, record, &kPipeTexts)) return 0;
    }
    if (items->in[6]) {
        ae_read_item(&record, sizeof(ae_vsync_fa_item), *items->in[6]);
        if (!take_fa_record_v7_0(instance, record, &kPipeTexts)) return 0;
    }
    if (items->in[8]) take_ae_info(instance, *items->in[8]);
    if (items->in[9]) {
        ae_read_item(&record, sizeof(ae_vsync_color_item), *items->in[9]);
        take_color_record_v7_0(instance, record, &kPipeTexts);
    }
    if (!policy.has_db(instance)) {
        if (items->in[2]) ae_ext_load_scenario_key_with(instance, *items->in[2], policy.load_db);
        AE_LOG("[ae_algo_ext][Pipe][%d] warning, db is not ready\n", id);
        return 0;
    }
    if (policy.take_more) policy.take_more(instance, items);
    init_face_state(instance);
    if (calc_face(instance, items) && policy.after_face) policy.after_face(instance);
    policy.fill_cust(&info, instance);
    // The host's statistics buffers are valid only within this call, as within a main call: what
    // later requests read is kept in the instance.
    save_stat_snapshot_v7_0(instance);
    ae_ext_write_output(out, &info);
    ae_info_record ae_info;
    ae_ext_read_input(items, 8, &ae_info, sizeof ae_info);
    AE_LOGI("[ae_algo_ext][Pipe][%d] calc:%d, ver:%d, plat:%d, cust:%d, bv:%d, ev:%d\n", id, calc, info.ver, info.plat,
            info.cust, ae_info.bv, ae_info.ev);
    return 1;
}

// Input 0 is the target size, applied as soon as it is read.
void ae_pipe_take_now(ae_algo_data* instance, uint32_t type, const ae_algo_item& item) {
    if (type != 0) return;
    int32_t size[2];
    ae_read_item(size, sizeof size, item);
    v7_0_state(instance)->ctrl.tg_size[0] = size[0];
    v7_0_state(instance)->ctrl.tg_size[1] = size[1];
    AE_LOGI("[ae_algo_ext][Pipe] tg_size:%d/%d\n", size[0], size[1]);
}

namespace {

bool plain_v7_0(const ae_algo_data*, uint32_t calc) { return calc == 0; }
void fill_plain_v7_0(ae_pipe_info* info, ae_algo_data* instance) { get_ae_pipe_v7_0(info, instance); }

const ae_pipe_policy kPipe = {plain_v7_0, has_db_param_v7_0, load_db_param, nullptr, nullptr, fill_plain_v7_0, get_ae_cust_pipe_v7_0};

int run_pipe_info(ae_algo_data* instance, const ae_ext_items* items) { return ae_run_pipe_info(instance, items, kPipe); }

}  // namespace

const ae_ext_query ae_ext_pipe_query = {
    {8, 4, sizeof(ae_scenario_key), 4 * sizeof(ae_stat_desc), sizeof(ae_fd_info), sizeof(ae_vsync_sa_item),
     sizeof(ae_vsync_fa_item), 0, sizeof(ae_info_record), sizeof(ae_vsync_color_item)},
    {0, 0, 0, 0, 0, 0, 0, sizeof(ae_pipe_info), 0, 0},
    "[ae_algo_ext] Error, invalid parameters, id:AE_EXT_CTRL_GET_PIPE_INFO, ptr:%p/%p\n",
    "[ae_algo_ext][Pipe] warning, unknown input ext item, idx:%d, type:%d\n",
    "[ae_algo_ext][Pipe] warning, unknown output ext item, idx:%d, type:%d\n",
    ae_pipe_take_now,
    run_pipe_info,
};

int32_t ae_pipe_exp_ratio(const ae_algo_data* instance) {
    const ae_v7_0_flow_body& f = v7_0_state(instance)->flow.body;
    const ae_exp_entry& result = ratio_entry(f.result);
    const ae_exp_entry& stat = ratio_entry(f.stat_exp);
    // Products in 64 bits; a zero statistics product counts as 1. The quotient is held to the
    // word: a wrapped ratio would tell the pipe the opposite of the exposure move.
    // The statistics' exposure is the host's 64-bit word: a product past 64 bits is formed in
    // floating point instead of wrapping.
    constexpr uint64_t kMax = 0x7fffffffu;
    uint64_t num, den;
    if (__builtin_mul_overflow(result.exp, static_cast<uint64_t>(result.afe), &num) ||
        __builtin_mul_overflow(stat.exp, static_cast<uint64_t>(stat.afe), &den)) {
        const double n = static_cast<double>(result.exp) * result.afe;
        const double d = static_cast<double>(stat.exp) * stat.afe;
        const double r = (d == 0 ? n : n / d) * 1024.0;
        return r >= static_cast<double>(kMax) ? static_cast<int32_t>(kMax) : static_cast<int32_t>(r);
    }
    if (den == 0) den = 1;
    const uint64_t q = num / den;
    if (q > kMax / 1024u) return static_cast<int32_t>(kMax);
    const uint64_t rem = num % den;
    const uint64_t frac = den <= (UINT64_MAX >> 10) ? rem * 1024u / den : (rem >> 10) * 1024u / (den >> 10);
    const uint64_t r = q * 1024u + frac;
    return static_cast<int32_t>(r > kMax ? kMax : r);
}

void get_ae_pipe_v7_0(ae_pipe_info* info, const ae_algo_data* instance) {
    ae_pipe_fill_head(info, instance, kPipePlatform);
    const ae_v7_0_flow_body& f = v7_0_state(instance)->flow.body;
    const ae_exp_entry& result = ratio_entry(f.result);
    const ae_exp_entry& stat = ratio_entry(f.stat_exp);
    info->exp_ratio = ae_pipe_exp_ratio(instance);
    info->stat_isp = static_cast<int32_t>(stat.isp);
    info->result_isp = static_cast<int32_t>(result.isp);
    info->word_180 = 0;
    info->word_280 = 0;
}

void get_ae_cust_pipe_v7_0(ae_pipe_info* info, ae_algo_data* instance) {
    ae_pipe_fill_head(info, instance, kPipePlatform);
    ae_v7_0_state* s = v7_0_state(instance);
    const int32_t fd_state = s->nb.target.face.present != 0 ? kFaceStatePresent : kFaceStateNone;
    info->fd_state = fd_state;
    s->face_track.fd_state = fd_state;
    const ae_face_Param& face = ae_tuning_group_v7_0(instance)->face;
    info->fd_lock_max_cnt = face.lock_max_cnt;
    info->fd_smooth_return_frm = face.smooth_return_frm;
    info->fd_rbcnt_th = face.fd_rbcnt_th;
    info->fd_ot_timeout_lock = face.ot_timeout_lock;
    info->fd_trust_cnt = face.trust_cnt_fdcon;
    const ae_v7_0_face_pipe_link& p = s->nb.target.face_pipe;
    info->fd_word = p.fdy_word;
    info->fd_loc_prob = p.loc_prob;
    for (int i = 0; i < 3; ++i) {
        info->fdy_v[i] = p.tone[i];
        info->fdy_hv[i] = p.tone[32 + i];
        info->fdy_lv[i] = p.tone[16 + i];
    }
    info->cust_calc = 1;
    info->word_180 = 0;
}
