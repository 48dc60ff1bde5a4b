/*
 * Answers the pipe-information query of the extended interface for this platform. The shared v7
 * code checks the items against the size table and runs the query through a set of hooks, which
 * take the extra inputs into the instance and fill the output record by one of two paths. Both
 * fillers start from the v7_0 record and then overwrite or add the tone-curve fields, so they
 * depend on the tone and control-point state the per-frame core left in the instance.
 */
#include "ae_pipe_info_v7_s.h"

#include <stddef.h>
#include <string.h>

#include "ae_cntrl_meter_v7_s.h"
#include "ae_ctrl_items.h"
#include "ae_init_items.h"
#include "ae_default_tuning_v7_0.h"
#include "ae_ext_v7_0.h"
#include "ae_init_v7_s.h"
#include "ae_instance_v7_0.h"
#include "ae_item_rule_v7_0.h"
#include "ae_report_types.h"
#include "ae_log.h"
#include "ae_pipe_info_v7_0.h"
#include "ae_property.h"
#include "ae_stat_read_v7_s.h"

namespace {

// The pipe library's own numbering of the platform that wrote the record (v7_0 writes 0), not
// the AE platform id.
constexpr int32_t kPipePlatform = 1;

#define AE_LOG_PIPE 0x800u  // the pipe-information detail lines

constexpr uint32_t kStatExp = 10;  // the statistics frame's exposure, as VSYNC item 3
constexpr uint32_t kPipeExp = 11;  // the pipe frame's exposure, only logged
constexpr uint32_t kLtms = 12;     // the LTM statistics interval, as VSYNC item 15

// Two meter tuning words the pipe library reads: whether the library's own tone control is off
// (0: the pipe's centre tone control runs) and the gain-dispatch switch. The tuning record holds
// them in reserved bytes of the meter group.
constexpr size_t kMeterToneCtrlOff = 5368;
constexpr size_t kMeterGainDispatch = 5376;

// The offset is in bytes from the start of the meter group and must leave four bytes inside it.
// Copying the bytes avoids reading reserved storage through a pointer of another type.
int32_t meter_word(const ae_algo_data* instance, size_t offset) {
    int32_t word;
    memcpy(&word, reinterpret_cast<const uint8_t*>(&ae_tuning_group_v7_0(instance)->meter) + offset, sizeof word);
    return word;
}

// Either a non-zero calc request or the customer property is enough to leave the plain path.
bool plain(const ae_algo_data* instance, uint32_t calc) {
    return calc == 0 && instance->props[AE_PROP_CUST_ENABLE].current == 0;
}

// Each input is optional: a null slot skips its block, and the values stored by an earlier call
// stay in force.
void take_more(ae_algo_data* instance, const ae_ext_items* items) {
    const uint32_t id = instance->sensor_id;
    ae_v7_0_state* s = v7_0_state(instance);
    if (const ae_algo_item* item = items->in[kStatExp]) {
        ae_vsync_stat_exp_item r;
        ae_read_item(&r, sizeof r, *item);
        // The EV compensation, EV index and exposure all describe the frame the statistics came
        // from, so they are stored together; replacing just one would pair the statistics with
        // another frame's settings.
        s->common.evc.ev_comp_stat = r.ev_comp_stat;
        s->metering.in.ev_idx_stat = r.ev_idx_stat;
        s->flow.body.stat_exp = r.exp;
        const ae_exp_entry& x = r.exp.entry[AE_EXP_IDX_NE].exp;
        AE_LOGI("[ae_algo_ext][Pipe][stat_exp][%d] ev_idx_stat:%d, ev_comp_stat:%d, exp_stat:%d/%d/%d/%d/%d/%d, "
                "full_ratio:%d\n",
                id, r.ev_idx_stat, r.ev_comp_stat, x.ev, static_cast<uint32_t>(x.exp), x.afe, x.isp, x.iso,
                x.iso_base, r.exp.ratio.full_rto);
    }
    // Nothing is stored from this item, so leaving it out changes no result.
    if (const ae_algo_item* item = items->in[kPipeExp]) {
        ae_exp_setting_info r;
        ae_read_item(&r, sizeof r, *item);
        const ae_exp_entry& x = r.entry[AE_EXP_IDX_NE].exp;
        AE_LOGI("[ae_algo_ext][Pipe][pf_exp][%d] exp_stat:%d/%d/%d/%d/%d/%d, full_ratio:%d\n", id, x.ev,
                static_cast<uint32_t>(x.exp), x.afe, x.isp, x.iso, x.iso_base, r.ratio.full_rto);
    }
    if (const ae_algo_item* item = items->in[kLtms]) {
        uint32_t interval;
        ae_read_item(&interval, sizeof interval, *item);
        s->nb.v7_s.ltms_interval = interval;
        AE_LOGI("[ae_algo_ext][Pipe][pf_tone][%d] ltms_interval:%d", id, interval);
    }
}

void fill_plain(ae_pipe_info* info, ae_algo_data* instance) { get_ae_pipe_v7_s(info, instance); }

// The hooks are positional: the path test, the tuning-database check and load, the extra inputs,
// the customer calculation, then the plain and the customer filler. The two fillers share a
// signature, so swapping them would compile and silently answer each path with the other's record.
const ae_pipe_policy kPipe = {plain, has_db_param_v7_s, load_db_param_v7_s, take_more, cal_cust_ae_info,
                              fill_plain, get_ae_cust_pipe_v7_s};

// Ties the hook set to the call shape the query table expects, which has no room for a policy
// argument.
int run(ae_algo_data* instance, const ae_ext_items* items) { return ae_run_pipe_info(instance, items, kPipe); }

// The position in each list is the item index, so the sizes at 10, 11 and 12 must stay in step
// with kStatExp, kPipeExp and kLtms. Index 7 has size 0 as an input and is the one output with a
// size, the pipe record. An item added in the middle would shift every size after it.
const ae_ext_query kPipeQuery = {
    {8, 4, sizeof(ae_scenario_key), 4 * sizeof(ae_stat_desc), sizeof(ae_fd_info), sizeof(ae_vsync_sa_item),
     sizeof(ae_vsync_fa_item), 0, sizeof(ae_info_record), sizeof(ae_vsync_color_item), sizeof(ae_vsync_stat_exp_item),
     sizeof(ae_exp_setting_info), 4},
    {0, 0, 0, 0, 0, 0, 0, sizeof(ae_pipe_info), 0, 0, 0, 0, 0},
    "[ae_algo_ext] Error, invalid parameters, id:AE_EXT_CTRL_GET_PIPE_INFO, ptr:%p/%p\n",
    "[ae_algo_ext][Pipe] warning, unknown input ext item, idx:%d, type:%d\n",
    "[ae_algo_ext][Pipe] warning, unknown output ext item, idx:%d, type:%d\n",
    ae_pipe_take_now,
    run,
};

}  // namespace

// Supplies only the pipe query table; dispatch on the ext id and the return code come from the
// shared entry.
int ae_algo_ext_v7_s(ae_algo_data* instance, uint32_t ext_id, const void* input, uint32_t input_size, void* output,
                     uint32_t output_size) {
    return ae_algo_ext_v7(instance, ext_id, input, input_size, output, output_size, &kPipeQuery);
}

void get_ae_pipe_v7_s(ae_pipe_info* info, ae_algo_data* instance) {
    // Has to come first: it fills the common fields, including a platform word of 0 that the next
    // line replaces.
    get_ae_pipe_v7_0(info, instance);
    info->plat = kPipePlatform;
    ae_v7_0_state* s = v7_0_state(instance);
    const ae_cntrl_meter_v7_s& cp = s->nb.v7_s.cntrl;
    const ae_tone_state_v7_s& tone = s->nb.v7_s.tone;
    // The word is an off switch, so the sense is inverted: 0 gives 1, and any other value gives 0.
    const int32_t ctrl_en = meter_word(instance, kMeterToneCtrlOff) == 0 ? 1 : 0;
    // Filling the record also changes the instance: the tone-control switch is kept in the meter
    // state and the customer flag is cleared, which is why the instance is not const here.
    s->meter.cntrl_en = ctrl_en;
    s->meter.cust_en = 0;
    info->ctrl_enable = ctrl_en;
    // The copy length comes from the destination, so the source curve needs at least as many
    // entries of the same type. The test log below reads entries 0 to 16, so the array cannot
    // shrink under 17.
    memcpy(info->ae_ltm, tone.info.ltm_y, sizeof info->ae_ltm);
    info->anchor_g1 = tone.info.anchor_g1;
    info->max_x = tone.info.max_x;
    memcpy(info->anchor_tone, tone.work.anchor_tone, sizeof info->anchor_tone);
    memcpy(info->anchor_th, tone.work.anchor_th, sizeof info->anchor_th);
    info->mid = tone.info.mid;
    info->ltm_gain = cp.ltm_gain;
    info->mid_lnr = tone.info.mid_lnr;
    // Anchors are counted from AE_CP_DT but thresholds from 0, so for i = 2 the pair is
    // anchor[AE_CP_DT + 2] and thd[2].
    for (int i = 0; i < 3; ++i) {
        info->anchor_lnr_tone[i] = cp.anchor[AE_CP_DT + i];
        info->anchor_lnr_th[i] = cp.thd[i];
    }
    AE_LOG_IF(AE_LOG_PIPE, "[get_ae_pipe_v7_s]cust_enable:%d,ctrl_enable:%d\n", s->meter.cust_en, ctrl_en);
    AE_LOG_IF(AE_LOG_PIPE, "[get_ae_pipe_v7_s]anchor_lnr_tone:%d/%d/%d,anchor_lnr_th:%d/%d/%d,mid_lnr:%d\n",
              info->anchor_lnr_tone[0], info->anchor_lnr_tone[1], info->anchor_lnr_tone[2], info->anchor_lnr_th[0],
              info->anchor_lnr_th[1], info->anchor_lnr_th[2], info->mid_lnr);
    // Depends on the test property alone, not on the pipe log bit, so the line appears even with
    // the detail logs off.
    if (instance->props[AE_PROP_AUTOTESTTOOL].current != 0) {
        const int32_t* l = info->ae_ltm;
        AE_LOG("[CAT][AE]sensor_index:%d cen_ae_tone_req:%d cust_enable:%d cen_ae_tone_enable:%d anchor_tone_0:%d "
               "anchor_tone_1:%d anchor_tone_2:%d anchor_th_0:%d anchor_th_1:%d anchor_th_2:%d mid:%d         "
               "ae_ltm_0:%d ae_ltm_1:%d ae_ltm_2:%d ae_ltm_3:%d ae_ltm_4:%d ae_ltm_5:%d ae_ltm_6:%d ae_ltm_7:%d "
               "ae_ltm_8:%d ae_ltm_9:%d         ae_ltm_10:%d ae_ltm_11:%d ae_ltm_12:%d ae_ltm_13:%d ae_ltm_14:%d "
               "ae_ltm_15:%d ae_ltm_16:%d ae_ltm_max_x:%d ae_ltm_anchor_g1:%d ltm_gain:%d\n",
               instance->sensor_id, info->req, info->cust, ctrl_en, info->anchor_tone[0], info->anchor_tone[1],
               info->anchor_tone[2], info->anchor_th[0], info->anchor_th[1], info->anchor_th[2], info->mid, l[0], l[1],
               l[2], l[3], l[4], l[5], l[6], l[7], l[8], l[9], l[10], l[11], l[12], l[13], l[14], l[15], l[16],
               info->max_x, info->anchor_g1, info->ltm_gain);
    }
}

// Unlike the plain filler, this takes the curve from tone.ltm rather than tone.info.ltm_y, adds
// the second gain anchor, and leaves the instance's switches alone. The v7_0 call again goes first
// so that the platform word written after it stands.
void get_ae_cust_pipe_v7_s(ae_pipe_info* info, ae_algo_data* instance) {
    get_ae_cust_pipe_v7_0(info, instance);
    info->plat = kPipePlatform;
    const ae_tone_state_v7_s& tone = v7_0_state(instance)->nb.v7_s.tone;
    memcpy(info->ae_ltm, tone.ltm, sizeof info->ae_ltm);
    info->anchor_g1 = tone.info.anchor_g1;
    info->max_x = tone.info.max_x;
    info->mid = tone.info.mid;
    info->anchor_g2 = tone.info.anchor_g2;
    // Passed on as stored, not reduced to 0 or 1 as the tone-control switch is.
    info->is_gain_dispatch = meter_word(instance, kMeterGainDispatch);
    info->mid_lnr = tone.info.mid_lnr;
    AE_LOG_IF(AE_LOG_PIPE, "[get_ae_cust_pipe_v7_s]anchor_mid:%d/%d,max_x:%d,anchor_g1:%d,anchor_g2:%d,is_gain_dispatch:%d\n",
              info->mid, info->mid_lnr, info->max_x, info->anchor_g1, info->anchor_g2, info->is_gain_dispatch);
}
