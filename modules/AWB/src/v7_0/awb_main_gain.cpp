// The per-frame main's gains: temporal smoothing per frame mode, the colour temperature of the
// smoothed gain, the output gains (with the RWB conversion), the HDR short-exposure output and
// the gain selection into awb_output_t. Gains are Q9 triples (512 = 1.0).
#include <cstring>

#include "base/awb_slot.h"
#include "core/awb_core_services.h"
#include "core/awb_submodule_calls.h"
#include "hw_adapt/awb_hw_adapt.h"
#include "v7_0/awb_main.h"
#include "v7_0/awb_tuning.h"
#include "tuning/awb_tuning_view.h"

namespace {

constexpr int32_t kCaptureMode = 3;
// The two options are bits of m.option and also tell debug_set_awbgain which kind of gain it is
// given.
constexpr uint32_t kOptionPreview = 2;
constexpr uint32_t kOptionCapture = 4;

awb_gain_triple mul(awb_gain_triple a, awb_gain_triple b) {
    awb_gain_triple out;
    awb_gain_multiply(&out, a, b);
    return out;
}

awb_gain_triple divide(awb_gain_triple a, awb_gain_triple b) {
    awb_gain_triple out;
    awb_gain_divide(&out, a, b);
    return out;
}

awb_gain_t to_host(awb_gain_triple g) { return {g.r, g.g, g.b}; }

// Only the value 1 switches prediction on; any other value counts as off.
bool predict_enabled(const awb_core_data* core) {
    return awb_view_of<awb_info_View>(core->sub.tuning.nvram.info).predict_enable == 1;
}

// The first post gain, which the smoothed and target gains are multiplied by before they are
// compared or put out.
awb_gain_triple module_pregain(const awb_core_data* core) { return core->post_gain[0]; }


// Keeps a zero kelvin value in the tuning, or a zero mired result, from dividing by zero; the
// answer is then 0.
int32_t div_or_zero(int32_t a, int32_t b) { return b == 0 ? 0 : a / b; }

}  // namespace

void awb_take_host_gain(awb_core_data* core, const awb_input_t* in) {
    awb_main_state& m = core->main;
    const int32_t* h = in->host_gain;
    // All three channels must be set, since a zero in any one means there is no usable host gain.
    // The ratio is then zeroed, while m.host_gain keeps its last value.
    if (predict_enabled(core) && h[0] != 0 && h[1] != 0 && h[2] != 0) {
        m.host_gain = {h[0], h[1], h[2]};
        m.host_ratio = divide(m.host_gain, core->common.stat_cal);
    } else {
        m.host_ratio = {0, 0, 0};
    }
}

// Moves the frame mode's stored gains towards the new targets and stores the result as the next
// frame's starting point. The main gain and the one without preference are treated alike but keep
// separate histories. It has to run before awb_calc_cct and awb_calc_output_gain, which read what
// it stores.
void awb_smooth_gain(awb_core_data* core, const awb_input_t* in) {
    awb_main_state& m = core->main;
    const awb_nvram_layout& nv = core->sub.tuning.nvram;
    const int32_t mode = m.frame_mode;
    const awb_gain_triple target = core->sub.core.target.target;
    const awb_gain_triple target2 = core->sub.core.target.target_no_pref;
    const awb_gain_triple prev = m.mode_gain[mode][0];
    const awb_gain_triple prev2 = m.mode_gain[mode][1];
    const awb_gain_triple t = mul(target, module_pregain(core));
    const awb_gain_triple p = mul(prev, module_pregain(core));
    // The distance is measured on the gains with the module pregain applied and ignores green.
    // With unit pregain, red 1010 against 1000 and blue 795 against 800 give 100 + 25 = 125, which
    // is stable for any threshold from 125 up.
    int32_t diff = awb_square(p.r - t.r) + awb_square(p.b - t.b);
    const int32_t stable_thr = awb_view_of<awb_convergency_View>(nv.convergency).stable_thr;
    const bool stable = diff <= stable_thr;
    const int32_t state = core->sub.core.core_state;
    // The targets are the default result, so a stable streaming frame lands exactly on them and no
    // small remainder is left over.
    awb_gain_triple final_gain = target;
    awb_gain_triple final2 = target2;

    if (in->streaming != 0) {
        m.stable = stable ? 1 : 0;
        // The host's speed replaces the core's own only while its override flag is set; the log
        // shows both.
        const int32_t speed = m.host_speed_override != 0 ? m.host_speed : m.speed;
        if (!stable) {
            const bool min_step = awb_view_of<awb_convergency_View>(nv.convergency).min_step == 1;
            final_gain = awb_gain_approach(prev, target, speed, min_step);
            final2 = awb_gain_approach(prev2, target2, speed, min_step);
        }
        core->log(core->log_enable,
                  "[%d][SMOOTH][%d] AwbState:%d AwbStable:%d Diff:%d StableThr:%d Speed:%d RealSpeed:%d SpeedCtrl:%d "
                  "Target:%3d/%3d/%3d Prev:%3d/%3d/%3d Final:%3d/%3d/%3d",
                  core->log_sensor, mode, state, m.stable, diff, stable_thr, m.speed, speed, m.host_speed_override,
                  target.r, target.g, target.b, prev.r, prev.g, prev.b, final_gain.r, final_gain.g, final_gain.b);
    } else {
        // Only frame modes 0 and 1 update the stable flag. For the others it keeps its last value,
        // and the difference is zeroed just for the log line.
        if (mode <= 1) {
            m.stable = stable ? 1 : 0;
        } else {
            diff = 0;
        }
        const awb_oneshot_View oneshot = awb_view_of<awb_oneshot_View>(nv.oneshot);
        const int32_t enable = oneshot.enable;
        const int32_t lo = oneshot.lv_low;
        const int32_t hi = oneshot.lv_high;
        // One-shot blending by light value needs the tuning switch, an unchanged mode and no
        // strobe. If any of these fails, the frame uses the target as it is.
        if (enable == 1 && core->mode_changed == 0 && m.strobe == 0) {
            awb_interp_gain_clamped(&final_gain, in->lv, lo, hi, prev, target);
            awb_interp_gain_clamped(&final2, in->lv, lo, hi, prev2, target2);
        }
        core->log(core->log_enable,
                  "[%d][ONESHOT][%d] AWBState:%d AwbStable:%d Diff:%d StableThr:%d SmoothEn:%d ModeChange:%d "
                  "StrobeFired:%d LV:%d ThrL:%d ThrH:%d Target:%3d/%3d/%3d Prev:%3d/%3d/%3d Final:%3d/%3d/%3d",
                  core->log_sensor, mode, state, m.stable, diff, stable_thr, enable, core->mode_changed, m.strobe,
                  in->lv, lo, hi, target.r, target.g, target.b, prev.r, prev.g, prev.b, final_gain.r, final_gain.g,
                  final_gain.b);
    }
    // Cleared after every smoothed frame, streaming or one-shot, so a mode change suppresses
    // blending for one frame at most.
    core->mode_changed = 0;
    m.mode_gain[mode][0] = final_gain;
    m.mode_gain[mode][1] = final2;
}

// Interpolates in mireds (1000000 / K) and not in kelvin. Between 4000 K at x = 0 and 5000 K at x
// = 100, x = 50 gives 250 + 50 * (200 - 250) / 100 = 225 mired, which is 4444 K, not 4500 K. The
// knots must rise with their index for the search to pick the right segment.
awb_cct_result awb_cct_from_x(int32_t x, const int32_t kelvin[5], const int32_t knot_x[5]) {
    awb_cct_result r = {};
    r.x = x;
    // Beyond either end knot the temperature is held at the end value, and the mired fields stay 0
    // because no segment was used.
    if (x <= knot_x[0]) {
        r.cct = kelvin[0];
    } else if (x >= knot_x[4]) {
        r.cct = kelvin[4];
    } else {
        // Finds the first knot at or above x. The end cases are already gone, so k stops between 1
        // and 4 and k - 1 is always a valid lower knot; an x equal to knot 2 uses the segment from
        // knot 1 to knot 2.
        int32_t k = 1;
        while (k < 4 && x > knot_x[k]) ++k;
        const int32_t a = k - 1;
        r.mired_lo = div_or_zero(1000000, kelvin[a]);
        r.mired_hi = div_or_zero(1000000, kelvin[k]);
        // The product is taken in 64 bits so that a wide knot span cannot wrap.
        const int64_t num = static_cast<int64_t>(x - knot_x[a]) * (r.mired_hi - r.mired_lo);
        const int32_t span = knot_x[k] - knot_x[a];
        r.mired = r.mired_lo + (span == 0 ? 0 : static_cast<int32_t>(num / span));
        r.cct = div_or_zero(1000000, r.mired);
    }
    return r;
}

namespace {

// Only x decides the temperature. y is kept in the result because awb_fill_output reports the pair
// as f_index and df_index.
awb_cct_result cct_of_gain(const awb_core_data* core, awb_gain_triple g) {
    const awb_nvram_layout& nv = core->sub.tuning.nvram;
    const awb_cct_View cct = awb_view_of<awb_cct_View>(nv.cct);
    int32_t kelvin[5], knot_x[5];
    for (int i = 0; i < 5; ++i) {
        kelvin[i] = cct.kelvin[i];
        knot_x[i] = cct.knot_x[i];
    }
    int32_t x = 0, y = 0;
    awb_gain_to_xy(&x, &y, g.r, g.g, g.b, core->stat.conf.rotation[0], core->stat.conf.rotation[1]);
    awb_cct_result r = awb_cct_from_x(x, kelvin, knot_x);
    r.y = y;
    return r;
}

}  // namespace

void awb_calc_cct(awb_core_data* core) {
    awb_main_state& m = core->main;
    const int32_t source = awb_view_of<awb_info_View>(core->sub.tuning.nvram.info).cct_source;
    const awb_gain_triple further = core->sub.core.target.stat_gain;
    // Source 2 takes the smoothed gain without preference, source 1 the gain from the statistics,
    // and any other value the smoothed main gain.
    const awb_gain_triple chosen = source == 2   ? m.mode_gain[m.frame_mode][1]
                                   : source == 1 ? further
                                                 : m.mode_gain[m.frame_mode][0];
    m.cct = cct_of_gain(core, chosen);
    // Always worked out from the statistics gain, whichever source the main temperature uses.
    m.cct_further = cct_of_gain(core, further).cct;
    core->cct[0] = m.cct.cct;
    core->cct[3] = m.cct.cct;
}

void awb_calc_output_gain(awb_core_data* core) {
    awb_main_state& m = core->main;
    const awb_gain_triple pre = module_pregain(core);
    awb_gain_triple f = mul(m.mode_gain[m.frame_mode][0], pre);
    awb_gain_triple t = mul(core->sub.core.target.target, pre);
    awb_gain_triple s = mul(m.mode_gain[m.frame_mode][1], pre);
    // Without prediction the second input is simply a copy of the smoothed gain.
    awb_gain_triple w = predict_enabled(core) ? mul(core->sub.core.target.stat_gain, pre) : f;
    // All four gains go in by address, so the prediction can change them; the input array is
    // therefore built only after this call.
    awb_moonast_predict_gain(core, &f, &w, &t, &s);

    // The order is fixed by position: smoothed, statistics, target, without preference. The six
    // results below are read back by position too, so neither side can be reordered alone.
    const awb_gain_triple in[4] = {f, w, t, s};
    awb_gain_triple o[6];
    awb_convert_output_gains(core, m.rwb != 0, in, o, m.rwb_back);
    m.awb_gain = o[0];
    m.raw_pregain2 = o[1];
    m.full_gain = o[2];
    m.target_out = o[3];
    m.second_raw = o[4];
    m.second_out = o[5];
    // Recorded before awb_fill_output lets the debug control replace the gain, so a forced value
    // does not show up here.
    core->out_gain = m.awb_gain;
}

namespace {

// The compact record expanded into the output's private record; a word the platform leaves keeps
// its value.
void hdr_wb_output(awb_core_data* core, awb_hdr_wb_compact& record, awb_output_t* out) {
    static_assert(sizeof(out->private_info) == sizeof(awb_hdr_wb_record), "the private record is the HDR record");
    awb_hdr_wb_record host;
    std::memcpy(&host, out->private_info, sizeof host);
    hw_adapt_hdr_wb_output(&core->sub.hw_adapt, record, host);
    std::memcpy(out->private_info, &host, sizeof host);
}

}  // namespace

// Runs after awb_calc_output_gain, whose m.awb_gain it uses as the long-exposure gain. The HDR
// record is written on every call: filled in when one of the two paths applies, and all zero with
// valid = 0 when neither does.
void awb_hdr_se_output(awb_core_data* core, awb_output_t* out) {
    awb_main_state& m = core->main;
    const awb_hdr_state& hdr = core->sub.core.hdr;
    const int32_t vhdr = hdr.vhdr_en;
    const int32_t se_en = hdr.se_hdr_en;
    const int32_t weight_ctrl = core->hdr_bypass;
    const int32_t copy_word = awb_head_of<awb_aisanvram_Head>(core->sub.tuning.aisanvram).single_se_path;
    // Both paths need mode 1 and no bypass from the weight-control tuning, which awb_ctrl_init
    // stored in core->hdr_bypass.
    const bool auto_mode = core->awb_mode == 1 && weight_ctrl == 0;
    const bool path_a = (vhdr == 1 || se_en == 1) && auto_mode;
    // Path B covers HDR that is configured while its enable flag is still 0, and only if the
    // tuning's word allows it. With vhdr = 0, se_en = 0, hdr_mode = 2 and copy_word = 1 it is
    // taken; with vhdr = 1 path A wins.
    const bool path_b = !path_a && ((vhdr == 0 && core->hdr_mode == 2) || (se_en == 0 && core->stat.se_hdr_config == 1)) &&
                        copy_word == 1 && auto_mode;

    awb_hdr_wb_compact record = {};
    if (path_a || path_b) {
        // On path B the copy comes before the smoothing, whereas the branch without a path makes
        // it only after its record is written. Path A makes no copy.
        if (path_b) hdr_wb_copy_se_output(core);
        hdr_wb_smooth_se_gain(core);
        awb_gain_triple gain[6];
        hdr_wb_convert_se_gain(core, core->awb_mode, gain);
        hdr_wb_print_mode(core);
        // The long-exposure gain goes in by pointer along with the short-exposure one, so the
        // record and the temperature are filled in only after this call.
        hdr_wb_protect(core, &m.awb_gain, &gain[0], record.slope);
        m.cct_se = cct_of_gain(core, gain[0]).cct;
        core->log(core->log_enable,
                  "[%d] HDR SE Output %d %d, N1 %d, N2 %d, N3 %d, N4 %d, SE LV %d, weight ctrl en %d, vhdr en %d, se "
                  "hdr en %d",
                  core->log_sensor, gain[0].r, gain[0].b, gain[2].r, gain[3].r, gain[4].r, gain[5].r, m.lv, weight_ctrl,
                  vhdr, se_en);
        record.valid = 1;
        record.protect_flag = hdr.protect_flag;
        record.le_gain = m.awb_gain;
        record.se_gain = gain[0];
        record.n1 = hdr.n1;
        record.n2 = hdr.n2;
        record.se_raw = gain[1];
        record.se_target = gain[3];
        hdr_wb_output(core, record, out);
    } else {
        hdr_wb_output(core, record, out);
        hdr_wb_copy_se_output(core);
    }
}

void awb_fill_output(awb_core_data* core, awb_output_t* out) {
    awb_main_state& m = core->main;
    const int32_t sensor = core->log_sensor;
    const int32_t predict = predict_enabled(core) ? 1 : 0;
    // Working copies: a gain forced by the debug control reaches the host's record but not the
    // core's own state, so the next frame is not built on it.
    awb_gain_triple g = m.awb_gain;
    awb_gain_triple full = m.full_gain;
    awb_gain_triple raw2 = m.raw_pregain2;
    // A strobe frame outside capture has its own gain fields, leaving the ordinary preview gain
    // untouched, and it skips the debug override.
    if (m.strobe == 1 && m.frame_mode != kCaptureMode) {
        out->pv_strobe_awb_gain = to_host(g);
        out->pv_full_wb_gain = to_host(full);
        out->pv_strobe_raw_pregain2 = to_host(raw2);
        core->log(core->log_enable, "[%d][PV STB Gain][%d] Mode %d  LV %d, Rgain = %d, Ggain = %d, Bgain = %d\n",
                  sensor, m.frame_mode, predict, m.lv, g.r, g.g, g.b);
    } else if (m.frame_mode == kCaptureMode) {
        if (m.strobe == 0) {
            debug_set_awbgain(core->sensor, kOptionCapture, &g);
            // The full gain was computed from the unforced gain, so it is rebuilt from the new one
            // when the debug option is on.
            if ((m.option & kOptionCapture) != 0) full = mul(g, module_pregain(core));
        }
        out->cp_awb_gain = to_host(g);
        out->cp_full_wb_gain = to_host(full);
        core->log(core->log_enable, "[%d][CAP Gain][%d] Mode %d  LV %d, Rgain = %d, Ggain = %d, Bgain = %d\n", sensor,
                  m.frame_mode, predict, m.lv, g.r, g.g, g.b);
    } else {
        debug_set_awbgain(core->sensor, kOptionPreview, &g);
        if ((m.option & kOptionPreview) != 0) {
            full = mul(g, module_pregain(core));
            // Dividing by the raw pregain gets back the part of the forced gain that belongs in
            // front of it, so that raw2 matches g again.
            raw2 = divide(g, core->raw_pregain[0]);
        }
        out->pv_awb_gain = to_host(g);
        out->pv_full_wb_gain = to_host(full);
        out->pv_raw_pregain2 = to_host(raw2);
        core->log(core->log_enable, "[%d][PV Gain][%d] Mode %d  LV %d, Rgain = %d, Ggain = %d, Bgain = %d\n", sensor,
                  m.frame_mode, predict, m.lv, g.r, g.g, g.b);
    }
    // Entry 1 holds the light value of the last capture frame and entry 0 that of every other
    // frame mode.
    core->cust_lv[m.frame_mode == kCaptureMode ? 1 : 0] = m.lv;

    awb_info_t& info = out->awb_info;
    static_assert(sizeof(info.estimate) <= sizeof(core->param_set12.raw), "the estimate record fits");
    std::memcpy(info.estimate, core->param_set12.raw, sizeof(info.estimate));
    std::memcpy(info.estimate_block, core->param_set14.raw, sizeof(info.estimate_block));
    info.raw_pregain2 = to_host(raw2);
    info.awb_gain = to_host(g);
    info.full_wb_gain = to_host(full);
    info.core_word = core->sub.core.core_state;
    info.cct = m.cct.cct;
    info.f_index = m.cct.x;
    info.df_index = m.cct.y;
    info.lv = m.lv;
    info.mode = core->awb_mode;
    info.stable = m.stable;
    info.raw_pregain = to_host(core->raw_pregain[0]);
    const awb_nonbayer_View nonbayer = awb_view_of<awb_nonbayer_View>(core->sub.tuning.nvram.nonbayer);
    info.rwb_enable = nonbayer.enable;
    static_assert(sizeof(info.rwb_matrix) <= sizeof(nonbayer.matrix), "the matrix's head");
    // The copy length is the host field's, so only the start of the tuning matrix is passed on;
    // the assertion above keeps the read inside the matrix.
    std::memcpy(info.rwb_matrix, nonbayer.matrix, sizeof(info.rwb_matrix));
    info.second_gain = to_host(m.second_raw);

    // The head of the dual-camera synchronisation input.
    const awb_gain_t sync_head[3] = {to_host(raw2), to_host(g), to_host(m.target_out)};
    const int32_t sync_words[2] = {m.cct.cct, m.lv};
    // The block is packed by position: the raw, output and target gains, then temperature and
    // light value, then the estimate record. The offsets follow from the sizes of the parts
    // before, so adding or moving a field shifts everything after it for whoever reads the block.
    uint8_t* sync = out->awb_sync_input_n3d;
    std::memcpy(sync, sync_head, sizeof(sync_head));
    std::memcpy(sync + sizeof(sync_head), sync_words, sizeof(sync_words));
    std::memcpy(sync + sizeof(sync_head) + sizeof(sync_words), info.estimate, sizeof(info.estimate));

    out->cache_result[0] = m.cdet.enable;
    out->cache_result[1] = m.cdet.cycle_raised;
    // The numbers of the inputs the last complete estimate used.
    const awb_request_numbers& rq = core->sub.core.req_out;
    out->req_num_awb_main = rq.req_main;
    out->req_num_aisa_info = rq.req_aisa;
    out->req_num_aima_info = rq.req_aima;
    out->req_num_aifa_info = rq.req_aifa;
    out->req_num_fd_info = rq.req_fd;
    out->stt_num_awb = rq.stt_main;
    out->stt_num_aifa = rq.stt_aifa;
    out->stt_num_fdmap = rq.stt_fdmap;
    core->log(core->log_enable,
              "[%d] CoreState %d CCT %d  F_Idx %d  DF_Idx %d  Target  %d, %d, %d  Output %d, %d, %d  FullWB %d, %d, "
              "%d, SttNum(%d,%d,%d) ReqNum(%d,%d,%d,%d,%d,)\n",
              sensor, core->sub.core.core_state, info.cct, info.f_index, info.df_index, m.target_out.r,
              m.target_out.g, m.target_out.b, g.r, g.g, g.b, full.r, full.g, full.b, out->stt_num_awb,
              out->stt_num_aifa, out->stt_num_fdmap, out->req_num_awb_main, out->req_num_aisa_info,
              out->req_num_aima_info, out->req_num_aifa_info, out->req_num_fd_info);
}
