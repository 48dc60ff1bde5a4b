// What the host reads of the v7 core between frames: the algorithm version, the debug blocks,
// the real-time debug record, the light probabilities, the ASD gains and the customer summaries
// of the last statistic per light and per frame. They copy what the per-frame main and the
// estimation keep; only the lines are new.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "v7_0/awb_gain_query.h"

namespace {

constexpr int32_t kCalIllumGainSets[2] = {2, 3};  // OTP gain-set numbers that calibrate the sums

int32_t saturate(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

// Average of a sum over a count, rounded half away from zero; 0 for no count.
int32_t average(int64_t sum, int64_t count) { return saturate(awb_div_round_long(sum, count)); }

// A channel average normalised by its first-post-gain channel (512 = 1.0).
int32_t unpost(int32_t value, int32_t post) { return saturate(awb_div_round_long(static_cast<int64_t>(value) * 512, post)); }

bool cal_illum_sums(const awb_core_data* core) {
    const int32_t set = core->common.otp_word;
    return core->pregain.cal_illum_enable != 0 && (set == kCalIllumGainSets[0] || set == kCalIllumGainSets[1]);
}

// The sums of light i, calibrated when the three-illuminant calibration applies.
void light_sums(const awb_core_data* core, int32_t i, int64_t sum[3]) {
    const awb_core_state& cs = core->sub.core;
    if (cal_illum_sums(core)) {
        sum[0] = cs.cal_illum.comp_r[i];
        sum[1] = cs.cal_illum.comp_g[i];
        sum[2] = cs.cal_illum.comp_b[i];
    } else {
        sum[0] = cs.light.sum_r[i];
        sum[1] = cs.light.sum_g[i];
        sum[2] = cs.light.sum_b[i];
    }
}

awb_gain_triple unposted_average(const awb_core_data* core, const int64_t sum[3], int64_t count) {
    const awb_gain_triple& post = core->post_gain[0];
    return {unpost(average(sum[0], count), post.r), unpost(average(sum[1], count), post.g),
            unpost(average(sum[2], count), post.b)};
}

void put_gain(int32_t* words, int32_t at, awb_gain_triple g) {
    words[at] = g.r;
    words[at + 1] = g.g;
    words[at + 2] = g.b;
}

}  // namespace

int32_t get_version_info(awb_core_data* core, void* out, uint32_t size) {
    if (out == nullptr) return AWB_E_NO_CONTEXT;
    char* text = static_cast<char*>(out);
    snprintf(text, size, "%s.%s.%s", "6", "1", "0");
    core->log(core->log_enable, "[%s] --> %s\n", "get_version_info", text);
    return AWB_OK;
}

int32_t get_dbg_info(awb_core_data* core, void* out) {
    awb_dbg_info_dst_t dst;
    std::memcpy(&dst, out, sizeof(dst));
    awb_noop(core->sensor, 0, 1);
    // A destination the host left out gets nothing.
    if (dst.block1 != nullptr) std::memcpy(dst.block1, &core->dbg_info, sizeof(core->dbg_info));
    if (dst.block2 != nullptr) std::memcpy(dst.block2, &core->dbg_info2, sizeof(core->dbg_info2));
    awb_noop(core->sensor, 0, 0);
    return AWB_OK;
}

int32_t get_light_prob(awb_core_data* core, void* out) {
    std::memcpy(out, &core->sub.core.prob_out, sizeof(core->sub.core.prob_out));
    return AWB_OK;
}

int32_t get_asd_info(awb_core_data* core, void* out) {
    const awb_submodule_shared_info& shared = core->shared_info;
    const awb_common_var& common = core->common;
    // The host's ASD takes the R and B gains in Q7; G is 1.0 in every triple.
    const int32_t words[7] = {shared.asd_frame.r >> 2, shared.asd_frame.b >> 2, common.asd_d65.r >> 2,
                              common.asd_d65.b >> 2,   common.asd_cwf.r >> 2,   common.asd_cwf.b >> 2,
                              shared.asd_status};
    std::memcpy(out, words, sizeof(words));
    return AWB_OK;
}

// The real-time debug record (55 words) for the host's display: eleven single words of the
// estimate, the R and B of the eight temporal-ring entries (13 words apart), word 27 left as the
// host had it, the combined probabilities of lights 1 to 7, then ten R, B (or x, y) pairs.
int32_t get_rtdbg_info(awb_core_data* core, void* out) {
    constexpr int32_t kWords = 55;
    constexpr int32_t kKeptWord = 27;
    int32_t w[kWords];
    std::memcpy(w, out, sizeof(w));
    const awb_main_state& m = core->main;
    const awb_gain_info& ring = core->sub.core.gain_info;
    int32_t n = 0;
    for (int32_t v : {core->sub.core.core_state, m.cycle, m.prev_cycle, m.frame_count, m.lv, core->cct[3],
                      core->awb_mode, m.stable, m.speed, static_cast<int32_t>(ring.head),
                      static_cast<int32_t>(ring.tail)}) {
        w[n++] = v;
    }
    int32_t flat[sizeof(ring.entry) / (sizeof(int32_t))];
    std::memcpy(flat, ring.entry, sizeof(flat));
    constexpr int32_t kEntryWords = sizeof(awb_gain_info_entry) / sizeof(int32_t);
    for (int32_t k = 0; k < 8; ++k) {
        w[n++] = flat[k * kEntryWords];
        w[n++] = flat[k * kEntryWords + 2];
    }
    ++n;  // the kept word, kKeptWord
    for (int32_t i = 1; i < AWB_LIGHT_COUNT; ++i) w[n++] = core->sub.core.prob_out.row[AWB_PROB_P][i];
    const awb_target_gain& t = core->sub.core.target;
    for (const awb_gain_triple& g : {t.target, t.target_no_pref, t.stat_gain, core->out_gain, core->cur_gain,
                                     m.awb_gain, core->raw_pregain[0], core->post_gain[0]}) {
        w[n++] = g.r;
        w[n++] = g.b;
    }
    for (const awb_xy_point& p : {awb_xy_point{m.cct.x, m.cct.y}, core->ref_xy[2]}) {
        w[n++] = p.x;
        w[n++] = p.y;
    }
    static_assert(kKeptWord == 11 + 16, "the kept word follows the ring");
    std::memcpy(out, w, sizeof(w));
    return AWB_OK;
}

int32_t get_awb_info(awb_core_data* core, void* out) {
    constexpr int32_t kWords = 129;
    int32_t w[kWords] = {};
    const awb_estimate_records& e = core->estimate;
    const awb_nvram_layout& nv = core->sub.tuning.nvram;
    w[0] = static_cast<int32_t>(core->sensor_setup.pb.pb_width) * core->sensor_setup.pb.pb_height;
    for (int32_t i = 0; i < AWB_LIGHT_COUNT; ++i) {
        const int32_t count = core->sub.core.light.pb[i];
        // A light without blocks has no statistic to report: its words stay 0.
        if (count == 0) continue;
        int64_t sum[3];
        light_sums(core, i, sum);
        const awb_gain_triple avg = unposted_average(core, sum, count);
        awb_gain_triple stat;
        awb_rgb_to_gain(avg.r, avg.g, avg.b, &stat);
        awb_gain_triple spat;
        awb_gain_multiply(&spat, e.pref[i].spat_gain, core->common.output_cal);
        awb_gain_normalize_to_min(&spat, awb_chip_norm_of(nv.chip).min, awb_chip_norm_of(nv.chip).max);
        const awb_gain_triple& pref = e.pref_gain[i];
        w[1 + i] = count;
        w[9 + i] = avg.r;
        w[17 + i] = avg.g;
        w[25 + i] = avg.b;
        put_gain(w, 33 + 3 * i, stat);
        put_gain(w, 57 + 3 * i, pref);
        put_gain(w, 81 + 3 * i, spat);
        put_gain(w, 105 + 3 * i, e.pref[i].eqv_gain);
        core->log(core->log_enable, "[CustInfo] Light %d  PB %4d  RGB Average %4d, %4d, %4d", i, count, avg.r, avg.g,
                  avg.b);
        core->log(core->log_enable, "[CustInfo] Stat %4d, %4d, %4d  Spat %4d, %4d, %4d  Pref %4d, %4d, %4d", stat.r,
                  stat.g, stat.b, spat.r, spat.g, spat.b, pref.r, pref.g, pref.b);
    }
    std::memcpy(out, w, sizeof(w));
    return AWB_OK;
}

int32_t get_awb_frm_info(awb_core_data* core, void* out) {
    const awb_light_stat& light = core->sub.core.light;
    int64_t total[3] = {};
    int64_t count = 0;
    for (int32_t i = 0; i < AWB_LIGHT_COUNT; ++i) {
        int64_t sum[3];
        light_sums(core, i, sum);
        for (int c = 0; c < 3; ++c) total[c] += sum[c];
        count += light.pb[i];
    }
    const awb_gain_triple avg = unposted_average(core, total, count);
    awb_gain_triple gain;
    awb_rgb_to_gain(avg.r, avg.g, avg.b, &gain);
    const int32_t rate = average(static_cast<int64_t>(light.error_blocks) * 100, light.blocks);
    const int32_t words[7] = {rate, avg.r, avg.g, avg.b, gain.r, gain.g, gain.b};
    std::memcpy(out, words, sizeof(words));
    core->log(core->log_enable,
              "[Cust Frame Info] Error Rate %3d   RGB Average %4d, %4d, %4d  Gain %4d, %4d, %4d", rate, avg.r, avg.g,
              avg.b, gain.r, gain.g, gain.b);
    return AWB_OK;
}
