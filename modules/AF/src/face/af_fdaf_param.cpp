// The face AF module's initialisation and its face tuning: 64 words, most of them packing
// several decimal fields, decoded with their built-in defaults.
#include <string.h>

#include "af_fdaf_parts.h"
#include "af_log.h"
#include "af_numeric.h"

namespace {

// Words replaced whole by a default when they are below 1.
struct WordDefault {
    int32_t word;
    int32_t value;
};
constexpr WordDefault kWordDefaults[] = {
    {6, 450303},   {8, 310226025}, {9, 8040822},  {10, 30452520}, {42, 75220},    {49, 1420},
    {53, 5075200}, {54, 5075200},  {55, 512201222}, {56, 1201112}, {57, 10},      {58, 20806},
    {59, 4530},    {60, 30140080}, {61, 20100100},
};
constexpr int32_t kWinModeDefault = 511;   // windows 0..8
constexpr int32_t kWinModeDev1 = 417;      // windows 0, 5, 7, 8
constexpr int32_t kWinModeDev2 = 6049;     // windows 0, 5, 7, 8, 9, 10, 12
constexpr int32_t kProbThr = 15;

int32_t or_default(int32_t v, int32_t d) { return v == 0 ? d : v; }

// Decimal field: (v / div) mod m.
int32_t field(int32_t v, int32_t div, int32_t m) { return v / div % m; }

// Words 53 and 54 (and 50): width, height, shift magnitude, shift sign of a PD window.
void pd_spec(int32_t v, int32_t w_default, int32_t h_default, int32_t mag_default, int32_t* w, int32_t* h,
             int32_t* mag, int32_t* sign) {
    *w = or_default(field(v, 1000, 1000), w_default);
    *h = or_default(field(v, 1, 1000), h_default);
    *mag = or_default(field(v, 1000000, 1000), mag_default);
    *sign = v >= 1000000000 || v <= -1000000000 ? FDAF_TriState(v / 1000000000) : 0;
}

void decode(af_FDAF_Param& p, const int32_t raw[kFdafParamWords], int32_t min_face_pct) {
    int32_t w[kFdafParamWords];
    memcpy(w, raw, sizeof w);
    for (const WordDefault& d : kWordDefaults) {
        if (w[d.word] < 1) w[d.word] = d.value;
    }
    p.face_option0 = af_ClampI32(w[0] % 10, 0, 2);
    p.face_option1 = af_ClampI32(w[1] % 10, 0, 2);

    p.hw_win_flags = w[6] % 10;
    p.hw_win_width_pct = or_default(field(w[6], 10, 100) * 10, 200);
    p.hw_win_height_pct = or_default(field(w[6], 1000, 100) * 10, 500);
    p.hw_win_up_shift = field(w[6], 100000, 100) * 10;
    p.big_face_thr = w[7] % 100 < 1 ? 20 : w[7] % 100;

    p.ext_d = or_default(field(w[8], 1, 100) * 10, 250);
    p.ext_c = or_default(field(w[8], 100, 100) * 10, 600);
    p.lm_height_pct = or_default(field(w[8], 10000, 100) * 10, 220);
    p.lm_width_pct = or_default(field(w[8], 1000000, 100) * 10, 100);
    p.ext_e = or_default(field(w[8], 100000000, 10), 3);

    p.fd_ext_height_pct = or_default(field(w[9], 1, 100) * 10, 220);
    p.fd_ext_width_pct = or_default(field(w[9], 100, 100) * 10, 80);
    p.fd_height_pct = or_default(field(w[9], 10000, 100) * 10, 40);
    p.fd_width_pct = or_default(field(w[9], 1000000, 100) * 10, 80);

    p.lm_cv_thr = or_default(field(w[10], 1, 100), 20);
    p.stable_cv_thr = or_default(field(w[10], 100, 100), 25);
    p.side_rop_start = or_default(field(w[10], 10000, 100), 45);
    p.side_rop_end = (p.side_rop_start < 89 ? p.side_rop_start : 89) + 1;
    p.tilt_thr = or_default(field(w[10], 1000000, 100), 30);

    p.stable_overlap_pct = w[16] < 1 ? 80 : (w[16] > 100 ? 100 : w[16]);
    p.hw_win_max_width_pct = af_ClampI32(or_default(w[39], 75), 20, 100);
    p.hw_win_max_height_pct = af_ClampI32(or_default(w[40], 75), 20, 100);

    // PD window 7 and the defaults of window 8's shift.
    p.pd_shift_sign[0] = FDAF_TriState(af_ClampI32(w[41], 0, 2));
    p.pd_width_pct[0] = or_default(field(w[42], 1000, 1000), 75);
    p.pd_height_pct[0] = or_default(field(w[42], 1, 1000), 220);
    p.pd_shift_mag[0] = af_ClampI32(w[43], 0, 30);

    p.fd_debug_flag = af_ClampI32(w[45], 0, 1);
    p.ipe_face_thr = w[46] % 100 < 1 ? 6 : w[46] % 100;
    p.hist_diff_thr = w[46] < 100 ? 5 : w[46] / 100;
    p.ipe_width_pct = w[47] < 100 ? 150 : w[47] / 100 * 10;
    p.ipe_height_pct = w[47] % 100 < 1 ? 250 : w[47] % 100 * 10;

    p.pd_width_pct[1] = or_default(field(w[49], 100, 100) * 10, 140);
    p.pd_height_pct[1] = or_default(field(w[49], 1, 100) * 10, 200);
    p.pd_shift_mag[1] = p.pd_shift_mag[0];
    p.pd_shift_sign[1] = p.pd_shift_sign[0];
    if (w[50] != 0) {
        pd_spec(w[50], 140, 200, 0, &p.pd_width_pct[1], &p.pd_height_pct[1], &p.pd_shift_mag[1], &p.pd_shift_sign[1]);
    }
    const int32_t en = w[51] < 0 ? 0 : w[51];
    p.pd6_enable = en % 10 == 2 ? 1 : 0;
    p.pd5_enable = en / 10 % 10 == 1 ? 1 : 0;
    p.pd8_enable = en / 100 % 10 == 1 ? 1 : 0;
    pd_spec(w[53], 75, 200, 20, &p.pd_width_pct[2], &p.pd_height_pct[2], &p.pd_shift_mag[2], &p.pd_shift_sign[2]);
    pd_spec(w[54], 75, 200, 20, &p.pd_width_pct[3], &p.pd_height_pct[3], &p.pd_shift_mag[3], &p.pd_shift_sign[3]);

    p.tiny_face_thr = or_default(field(w[55], 100000000, 10), 5);
    p.iso_tiny_width_pct = or_default(field(w[55], 1000000, 100) * 10, 120);
    p.iso_tiny_height_pct = or_default(field(w[55], 10000, 100) * 10, 200);
    p.iso_width_pct = or_default(field(w[56], 100, 100) * 10, 110);
    p.iso_height_pct = or_default(field(w[56], 1, 100) * 10, 120);
    p.extreme_iso_thr = or_default(field(w[56], 10000, 1000) * 100, 12000);
    p.iso_shift_mag = field(w[56], 10000000, 10) * 10;
    p.iso_shift_sign = FDAF_TriState(field(w[56], 100000000, 10));

    p.cv_start = or_default(field(w[57], 1, 100), 10);
    p.cv_end = field(w[57], 100, 100);
    if (p.cv_end == 0 || p.cv_end <= p.cv_start) p.cv_end = p.cv_start + 1;

    p.side_width_pct = field(w[58], 100, 100) * 10;
    p.side_height_pct = field(w[58], 1, 100) * 10;
    p.side_face_ratio = field(w[58], 10000, 100) * 10;
    p.side_dyn_ratio_max = field(w[58], 1000000, 100);
    p.dynamic_enable = field(w[58], 100000000, 10);

    p.side_ext_y[0] = or_default(field(w[60], 1, 1000), 80);
    p.side_ext_x[0] = or_default(field(w[60], 1000, 1000), 140);
    p.side_sft_x[0] = or_default(field(w[60], 1000000, 1000), 30);
    p.side_ext_y[1] = or_default(field(w[61], 1, 1000), p.side_ext_y[0]);
    p.side_ext_x[1] = or_default(field(w[61], 1000, 1000), p.side_ext_x[0]);
    p.side_sft_x[1] = or_default(field(w[61], 1000000, 1000), p.side_sft_x[0]);

    p.dev_mode = w[62] < 0 ? 0 : w[62];
    p.win_mode = p.dev_mode == 1 ? kWinModeDev1 : (p.dev_mode == 2 ? kWinModeDev2 : kWinModeDefault);
    p.fd_flags = w[63] < 0 ? 0 : w[63];
    // Side-face adaptation brings its own turn range.
    if ((p.fd_flags & 1) != 0) {
        p.side_rop_start = or_default(field(w[59], 1, 100), 30);
        p.side_rop_end = or_default(field(w[59], 100, 100), p.side_rop_start + 1);
        if (p.side_rop_end <= p.side_rop_start) p.side_rop_end = p.side_rop_start + 1 < 90 ? p.side_rop_start + 1 : 90;
    }
    p.min_face_pct = min_face_pct < 1 ? 5 : (min_face_pct > 100 ? 100 : min_face_pct);
    p.prob_thr = kProbThr;
}

}  // namespace

int32_t fdaf_no_buffer() {
    AF_LOG("FD algo is null pointer");
    return kFdafNoBuffer;
}

int32_t FDAF_TriState(int32_t v) { return v == 2 ? 1 : (v == 1 ? -1 : 0); }

int32_t FDAF_Init(af_FDAF_Data* data) {
    if (!data) return fdaf_no_buffer();
    memset(data, 0, sizeof *data);
    data->version = kFdafVersion;
    return 0;
}

int32_t FDAF_SetParam(af_FDAF_Data* data, const af_face_View* face, int32_t min_face_pct) {
    if (!data) return fdaf_no_buffer();
    af_FDAF_Param& p = data->param;
    // Without a record every word counts as 0 and takes its default.
    memset(p.raw, 0, sizeof p.raw);
    if (face) memcpy(p.raw, face, sizeof p.raw);
    decode(p, p.raw, min_face_pct);
    if (g_af_log.level > 0) {
        af_log_print("[AFParam][FDAF][Init][ver %d]", data->version);
        for (int32_t i = 0; i < kFdafParamWords; ++i) af_log_print("(%d)%d ", i, p.raw[i]);
        af_log_print("\n");
    }
    return 0;
}

void FDAF_GetStatRatios(const af_FDAF_Data*, int32_t* ratio_a, int32_t* ratio_b) {
    // No face tuning word names the statistics window's ratios: the set-up keeps its own window.
    if (ratio_a) *ratio_a = 0;
    if (ratio_b) *ratio_b = 0;
}

int32_t FDAF_RoundDivide(int32_t a, int32_t b) {
    if (b == 0) return 0;
    return af_SatI32(static_cast<int64_t>(static_cast<double>(a) / b + 0.5));
}
