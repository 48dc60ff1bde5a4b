/*
 * Takes the host's one fixed record apart into the instance's state, and gives back what the
 * instance holds when it is reset. The init makes its refusals on a local copy before it touches
 * the instance, then fills the state in an order that matters: the face reset before the face
 * tuning, the flow words before the HDR part, the tuning address before the version log. Tables
 * and tuning are held by address, so they must outlive the run. The reset frees the blocks and
 * clears the tuning address, which ae_algo_main_v6_s tests before it runs a frame.
 */
#include "ae_init_v6_s.h"

#include <stdlib.h>
#include <string.h>

#include "ae_db_DBHandle.h"
#include "ae_ev_comp_v6_s.h"
#include "ae_fixed_point.h"
#include "ae_hdr_v6_s.h"
#include "ae_log.h"
#include "ae_log2_table.h"
#include "ae_meter_v6_s.h"
#include "ae_param_Records.h"
#include "ae_state_v6_s.h"
#include "ae_units_v6_s.h"
#include "ae_version.h"

namespace {

constexpr uint32_t kDefaultExpUnit = 10000;
constexpr uint32_t kDefaultFinerBase = 100;
constexpr uint32_t kRatioPctMin = 100;  // 1x

// A full init forgets any face seen so far; a partial init keeps it.
void reset_face_state(ae_v6_s_algo* a) {
    ae_v6_s_face_state& f = a->face;
    f.fd_state = AE_V6_S_FD_STATE_NONE;
    // The same start value that init_fd_info writes when the first metering run after an init
    // finds no face.
    f.fail_cnt = 1024;
    f.track_id = -1;
    f.face_case = 0;
    f.stable = 0;
    f.lock = 0;
    f.counter = 0;
    // In the HDR target modes common_tail reports a stable exposure only once one of these two
    // words is set, so a full init has to earn stability again while a partial init keeps it.
    a->hdr.stable[0] = 0;
    a->hdr.stable[1] = 0;
}

void take_indices(ae_v6_s_algo* a, const ae_init_record_v6_s& rec) {
    ae_v6_s_pline_state& p = a->pline;
    p.out_idx = static_cast<int32_t>(rec.idx);
    p.out_idx_f = static_cast<int32_t>(rec.idx_f);
    // The record carries one index pair. Both pairs start from it, so no gap between them is left
    // from an earlier run.
    p.idx = p.out_idx;
    p.idx_f = p.out_idx_f;
    // finer_entry_v6_s holds its index between these limits and has no other knowledge of the
    // table's length, so they must describe the table behind rec.finer_table.
    p.idx_f_max = static_cast<int32_t>(rec.idx_f_max);
    p.idx_f_min = static_cast<int32_t>(rec.idx_f_min);
    p.idx_max = static_cast<int32_t>(rec.idx_max);
    p.idx_min = static_cast<int32_t>(rec.idx_min);
    // Bases beyond int32 are nonsense from the host; 100 is the usual one.
    const uint32_t base = rec.finer_base == 0 || rec.finer_base > INT32_MAX ? kDefaultFinerBase : rec.finer_base;
    p.finer_base = static_cast<int32_t>(base);
    // Integer division, with the base above zero thanks to the fallback: base 100 gives a step of
    // 1, base 50 gives 2, base 30 gives 3 with the remainder dropped.
    p.finer_step = 100 / p.finer_base;
    p.bv_max = rec.bv_max;
    p.bv_min = rec.bv_min;
    // BV x1000 of the output finer index: the bright end less one finer step per index.
    p.bv = ae_sub32(ae_mul32(rec.bv_max, 100), ae_mul32(p.finer_step, p.out_idx_f));
}

void take_flow_words(ae_v6_s_algo* a, const ae_init_record_v6_s& rec) {
    ae_v6_s_flow_state& f = a->flow;
    f.fps_min = static_cast<int32_t>(rec.fps_min);
    f.fps_max = static_cast<int32_t>(rec.fps_max);
    f.info_word = static_cast<int32_t>(rec.info_word);
    f.real_iso = static_cast<int32_t>(rec.real_iso);
    f.exif_words[0] = static_cast<int32_t>(rec.exif_words[0]);
    f.exif_words[1] = static_cast<int32_t>(rec.exif_words[1]);
    // A unit of 0 counts as not given. take_hdr derives the flicker base from this word, so this
    // function has to run before it.
    f.exp_unit = rec.exp_unit == 0 ? kDefaultExpUnit : rec.exp_unit;
    f.nvram_idx = static_cast<int32_t>(rec.nvram_idx);
}

// The start of the flow: nothing measured, nothing locked or pending.
void clear_flow(ae_v6_s_algo* a) {
    ae_v6_s_flow_state& f = a->flow;
    // -1 marks a free slot for add_skip and check_skip. A slot left at 0 would read as a request
    // for frame 0.
    for (int32_t& w : f.skip_frame) w = -1;
    for (int32_t& w : f.skip_stat) w = -1;
    f.lock[0] = f.lock[1] = 0;
    f.calc = 0;
    memset(&a->rt_save, 0, sizeof a->rt_save);
    // Arms init_fd_info: the next metering run without a face clears the face state, even the one
    // a partial init kept.
    f.face_info_reset = 1;
    f.ae_stable = 0;
}

void take_modes(ae_v6_s_algo* a, const ae_init_record_v6_s& rec) {
    ae_v6_s_flow_state& f = a->flow;
    f.sensor_mode = static_cast<int32_t>(rec.sensor_mode);
    f.finer_gain_exp = static_cast<int32_t>(rec.finer_gain_exp);
    f.meter_mode = static_cast<int32_t>(rec.meter_mode);
    f.flicker_mode = rec.flicker_mode;
    f.flicker_auto = rec.flicker_auto;
    // 0 takes the normal path in the main flow and any other value the HDR one. For 6 to 10
    // recheck_ev_setting also splits the exposure.
    f.target_mode = rec.target_mode;
}

void take_face_tuning(ae_v6_s_algo* a, const config::ae_group_Param& nvram) {
    ae_v6_s_face_state& f = a->face;
    const ae_face_Param& t = nvram.face;
    f.contrast_link_en = t.contrast_link_en;
    f.rbcnt_th = t.fd_rbcnt_th;
    f.smooth_return_frm = t.smooth_return_frm;
    f.ot_timeout_lock = t.ot_timeout_lock;
    f.face_size = t.lock_max_cnt;
    // Depends on fd_state, so on a full init reset_face_state must already have run; otherwise the
    // count would be chosen by the last run's face.
    f.trust_cnt = f.fd_state != 0 ? t.trust_cnt_fdcon : t.trust_cnt_fdin;
    f.face_en = nvram.flow.face_en;
}

void take_hdr(ae_v6_s_algo* a, const ae_init_record_v6_s& rec) {
    ae_v6_s_hdr_state& h = a->hdr;
    h.mvhdr = is_mvhdr_mode_v6_s(rec.target_mode);
    cal_hdr_flicker_base_v6_s(a->flow.exp_unit, h.flicker_base);
    // A ratio below 1x is raised to it: 0 and 80 percent both become 100. split_ratio can then use
    // the stored ratio from the first frame instead of the tuning's default.
    uint32_t ratio = rec.hdr_ratio_pct < kRatioPctMin ? kRatioPctMin : rec.hdr_ratio_pct;
    scale_from_percent(&ratio, AE_V6_S_PERMILLE);
    for (uint32_t& w : h.ratio) w = ratio;
    // Of the three words only the ISP gain changes from the host's scale to the internal one. The
    // three exposures start out identical.
    const uint32_t exp[3] = {rec.hdr_exp, rec.hdr_afe_gain, isp_gain_from_host_v6_s(rec.hdr_isp_gain)};
    for (int k = 0; k < 3; ++k) memcpy(h.exp[k], exp, sizeof exp);  // long, middle, short
    reset_hdr_ev_setting_queue_v6_s(&h.queue);
}

bool autotest_on(const ae_algo_data* instance) { return instance->props[AE_PROP_AUTOTESTTOOL].current != 0; }

}  // namespace

void print_nvram_param_v6_s(uint32_t sensor_id, const ae_algo_data* instance) {
    const ae_v6_s_state* s = v6_s_state(instance);
    const config::ae_group_Param* g = s->res.nvram;
    // The init must store res.nvram before it calls this, or nothing is logged.
    if (!g) return;
    AE_LOGI("[AE_NVRAM][%d] idx:%d, ver:%d/%d/%d/%d/%d/%d/%d, touch:%d, face:%d, gyro:%d, didx_thd:%d\n", sensor_id,
            s->algo.flow.nvram_idx, g->flow.ver[0], g->meter.ver[0], g->face.ver[0], g->smooth.ver[0], g->sync.ver[0],
            g->hdr.ver[0], g->rsv.ver[0], g->flow.afae_perframe, g->flow.face_en, g->smooth.gyro_en,
            g->smooth.didx_thd);
    if (!autotest_on(instance)) return;
    AE_LOG("[CAT][AE]sensor_index:%d nvram_idx:%d flow_para_ver:%d meter_para_ver:%d face_para_ver:%d "
           "smooth_para_ver:%d sync_para_ver:%d hdr_para_ver:%d\n",
           sensor_id, s->algo.flow.nvram_idx, g->flow.ver[0], g->meter.ver[0], g->face.ver[0], g->smooth.ver[0],
           g->sync.ver[0], g->hdr.ver[0]);
    const int32_t* m = g->face.fd_lce_maxgain;
    AE_LOG("[CAT][AE]sensor_index:%d fd_lce_maxgain_0:%d fd_lce_maxgain_1:%d fd_lce_maxgain_2:%d fd_lce_maxgain_3:%d "
           "fd_lce_maxgain_4:%d\n",
           sensor_id, m[0], m[1], m[2], m[3], m[4]);
    AE_LOG("[CAT][AE]sensor_index:%d face_en:%d\n", sensor_id, g->flow.face_en);
}

int ae_algo_init_v6_s(ae_algo_data* instance, const ae_algo_item_group* input, uint32_t input_size) {
    const uint32_t id = instance->sensor_id;
    // The size is compared before any byte is read, so the copy below cannot run past what the
    // caller says it passed.
    if (input_size != sizeof(ae_init_record_v6_s)) {
        AE_LOG("[ae_algo_init][%d] Error, in struct mismatch, size:%d/%d\n", id, input_size,
               static_cast<int>(sizeof(ae_init_record_v6_s)));
        return 0;
    }
    // The platform takes one fixed record where the v7 platforms take an item group.
    const void* data = input;
    ae_init_record_v6_s rec;
    if (!data) {
        AE_LOG("[ae_algo_init][%d] Error, invalid input\n", id);
        return 0;
    }
    // Copied rather than read through the declared item-group type, which has nothing to do with
    // the record's layout or alignment.
    memcpy(&rec, data, sizeof rec);
    // Every later frame reads these: without them the flow would follow a null address.
    if (!rec.nvram || !rec.preview_table || !rec.finer_table) {
        AE_LOG("[ae_algo_init][%d] Error, invalid address, nvram:0x%08x, table:0x%08x/0x%08x\n", id,
               static_cast<uint32_t>(rec.nvram), static_cast<uint32_t>(rec.preview_table),
               static_cast<uint32_t>(rec.finer_table));
        return 0;
    }

    ae_v6_s_state* s = v6_s_state(instance);
    ae_v6_s_algo* a = &s->algo;
    // An occupied field is refused (with the accessor's line) and the handle kept.
    ae_db_allocateDBHandleDefault(&s->res.db_handle);

    // The two kinds of init differ only in this branch; what follows it runs for both.
    if (rec.init_mode == AE_V6_S_INIT_FULL) {
        AE_LOG("[ae_algo_init][%d] AE full init, version:%d, base:%s\n", id, AE_V6_S_ALGO_VERSION,
               ae_kRevisionText);
        reset_face_state(a);
        a->smooth.frac_gain = 1024;  // no EV fraction carried yet: the gain is 1x
        a->target.in.transpose = 0;  // only the host's real-time tuning sets it again
        a->target.fd_link.sz_ra = 1024;  // the face size factor starts at 1x
    } else {
        AE_LOG("[ae_algo_init][%d] AE partial init, version:%d, base:%s\n", id, AE_V6_S_ALGO_VERSION,
               ae_kRevisionText);
    }

    // The tuning is not copied. res.nvram and group_param both hold the host's address, so the
    // record has to stay in place until the reset drops them.
    config::ae_group_Param* nvram = host_address<config::ae_group_Param>(rec.nvram);
    // take_flow_words stores this word again further down, but the version log just below already
    // prints it.
    a->flow.nvram_idx = static_cast<int32_t>(rec.nvram_idx);
    s->res.nvram = nvram;
    instance->group_param = nvram;
    print_nvram_param_v6_s(id, instance);

    take_flow_words(a, rec);
    take_indices(a, rec);
    a->evc.ev_code = static_cast<int32_t>(rec.ev_code);
    a->evc.ev_comp = conv_ev_comp_v6_s(rec.ev_code);
    // Reads the instance, so it comes after the indices and ev_comp of this record are stored.
    cal_init_ev_comp_v6_s(instance);
    clear_flow(a);

    // Cleared first, so that the record's initial exposure is the one entry in the queue and
    // nothing queued before the init survives.
    clear_ev_queue_v6_s(&a->ev_queue);
    push_ev_queue_v6_s(id, &a->ev_queue, -1, &rec.init_setting);
    print_ev_queue_v6_s(id, &a->ev_queue);

    take_modes(a, rec);
    const ae_v6_s_pline_state& p = a->pline;
    AE_LOGI("[ae_algo_init][%d] idx:%d/%d, base:%d, min:%d/%d, max:%d/%d\n", id, p.out_idx, p.out_idx_f, p.finer_base,
            p.idx_min, p.idx_f_min, p.idx_max, p.idx_f_max);
    a->device = rec.device;
    s->res.preview_table = host_address<const ae_ev_setting_v6_s>(rec.preview_table);
    s->res.finer_table = host_address<const ae_ev_setting_v6_s>(rec.finer_table);
    s->res.gain_list = host_address<const ae_gain_table>(rec.third_table);
    instance->log2_table = ae_get_log2_table();
    // Written directly rather than through set_main_state, so the saved lock and calc words do not
    // choose the sub state here.
    a->flow.main_state = AE_V6_S_MAIN_PERFRAME;
    a->flow.sub_state = AE_V6_S_SUB_ACTIVE;
    AE_LOGI("[ae_algo_init][%d] base addr:%x, perf:%d, log:%d, mod:%d, manual_ne_se_evd_ofs:%d, "
            "manual_le_ne_evdx1000:%d\n",
            id, ae_log_ptr32(instance), instance->perf_flag, static_cast<int32_t>(ae_log_mask), a->flow.sensor_mode, 0,
            0);

    // Drops the addresses of an earlier run's statistics. While stat_calc is null, calc_word in
    // the main flow gives 0.
    s->res.stat_raw = s->res.stat_block = s->res.stat_calc = nullptr;
    s->res.stat_ltm = nullptr;
    s->res.stat_mhdr = nullptr;
    reset_meter_v6_s(&a->meter);
    a->flow.finer_gain = 1024;
    take_face_tuning(a, *nvram);

    // Needs flow.exp_unit and so has to stay behind take_flow_words.
    take_hdr(a, rec);
    if (autotest_on(instance)) AE_LOG("[CAT][AE]sensor_index:%d ae_algo_v2_ver:%d\n", id, ae_kRevision);
    return 1;
}

int ae_algo_reset_v6_s(ae_algo_data* instance) {
    ae_v6_s_state* s = v6_s_state(instance);
    if (s->res.backup) {
        free(s->res.backup);
        s->res.backup = nullptr;
        // The backup is the instance's own block now, not a slot of its own: it has no key.
        AE_LOGI("[ae_algo_reset][%d] release backup instance, bk:%d\n", instance->sensor_id, instance->sensor_id);
    }
    // strobe_recalc allocates this block on its first run and keeps it. Freeing null does nothing,
    // and the pointers are nulled after the free, so a second reset in a row frees nothing twice.
    free(s->res.scratch);
    s->res.scratch = nullptr;
    // A refused init allocated nothing; the accessor would call that an error.
    if (s->res.db_handle) ae_db_deallocateDBHandle(&s->res.db_handle);
    // The host's record outlives no reset: nothing may follow its address afterwards.
    if (instance->group_param == s->res.nvram) instance->group_param = nullptr;
    // With this null ae_algo_main_v6_s refuses frames until the next successful init.
    s->res.nvram = nullptr;
    return 1;
}
