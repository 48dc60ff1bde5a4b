// The face AF module's initialisation and its face tuning: 64 words, most of them packing
// several decimal fields, decoded with their built-in defaults.
#include <string.h>

#include "af_fdaf.h"
#include "af_fdaf_parts.h"
#include "af_log.h"
#include "af_numeric.h"
#include "af_slot.h"

namespace {

// Fields replaced whole by a default when they are below 1.
struct FieldDefault {
    // A pointer to member lets one loop in `decode` patch any listed word; a new packed word with
    // a whole-word default needs only a table row.
    int32_t af_face_View::*field;
    int32_t value;
};
constexpr FieldDefault kFieldDefaults[] = {
    {&af_face_View::hw_win, 450303},     {&af_face_View::lm_ext, 310226025},   {&af_face_View::fd_ext, 8040822},
    {&af_face_View::cv_side_tilt, 30452520}, {&af_face_View::pd7_size, 75220}, {&af_face_View::pd8_size, 1420},
    {&af_face_View::pd9_spec, 5075200},  {&af_face_View::pd10_spec, 5075200}, {&af_face_View::iso_tiny, 512201222},
    {&af_face_View::iso_win, 1201112},   {&af_face_View::cv_range, 10},       {&af_face_View::side_win, 20806},
    {&af_face_View::side_rop, 4530},
};
constexpr int32_t kSideExtDefault[2] = {30140080, 20100100};
// The masks hold one bit per window index: 417 is 256 + 128 + 32 + 1, that is bits 8, 7, 5 and 0.
constexpr int32_t kWinModeDefault = 511;   // windows 0..8
constexpr int32_t kWinModeDev1 = 417;      // windows 0, 5, 7, 8
constexpr int32_t kWinModeDev2 = 6049;     // windows 0, 5, 7, 8, 9, 10, 12
constexpr int32_t kProbThr = 15;

// Decimal field: (v / div) mod m.
int32_t field(int32_t v, int32_t div, int32_t m) { return v / div % m; }

// A PD window's whole spec (pd8_spec, pd9_spec, pd10_spec): width, height, shift magnitude and sign.
void pd_spec(int32_t v, int32_t w_default, int32_t h_default, int32_t mag_default, int32_t* w, int32_t* h,
             int32_t* mag, int32_t* sign) {
    *w = af_OrDefault(field(v, 1000, 1000), w_default);
    *h = af_OrDefault(field(v, 1, 1000), h_default);
    *mag = af_OrDefault(field(v, 1000000, 1000), mag_default);
    *sign = v >= 1000000000 || v <= -1000000000 ? FDAF_TriState(v / 1000000000) : 0;
}

// Works on its own copy of the tuning, so the words kept in `raw` stay as delivered. Defaults come
// in two layers: a listed word below 1 is replaced whole, then single fields that are unset get
// their own. The two can differ: hw_win 0 becomes 450303 and gives a width of 300 percent, while
// hw_win 7 has an empty width field and gives 200.
void decode(af_FDAF_Param& p, const af_face_View& tuning, int32_t min_face_pct) {
    af_face_View f = tuning;
    for (const FieldDefault& d : kFieldDefaults) {
        if (f.*d.field < 1) f.*d.field = d.value;
    }
    for (int32_t i = 0; i < 2; ++i) {
        if (f.side_ext[i] < 1) f.side_ext[i] = kSideExtDefault[i];
    }
    // Only the last decimal digit counts: 12 gives 2, 7 is limited to 2, and a negative word gives
    // 0.
    p.face_option0 = af_ClampI32(f.fd_enable % 10, 0, 2);
    p.face_option1 = af_ClampI32(f.fd_trig_mode % 10, 0, 2);

    p.hw_win_flags = f.hw_win % 10;
    p.hw_win_width_pct = af_OrDefault(field(f.hw_win, 10, 100) * 10, 200);
    p.hw_win_height_pct = af_OrDefault(field(f.hw_win, 1000, 100) * 10, 500);
    // Has no default of its own, so a zero field means no upward shift. The default word 450303
    // gives 40 here.
    p.hw_win_up_shift = field(f.hw_win, 100000, 100) * 10;
    p.big_face_thr = f.big_face_thr % 100 < 1 ? 20 : f.big_face_thr % 100;

    // The two-digit fields are stored in tens of percent: 310226025 splits from the right into 25,
    // 60, 22, 10 and 3, giving 250, 600, 220, 100 and 3.
    p.ext_d = af_OrDefault(field(f.lm_ext, 1, 100) * 10, 250);
    p.ext_c = af_OrDefault(field(f.lm_ext, 100, 100) * 10, 600);
    p.lm_height_pct = af_OrDefault(field(f.lm_ext, 10000, 100) * 10, 220);
    p.lm_width_pct = af_OrDefault(field(f.lm_ext, 1000000, 100) * 10, 100);
    p.ext_e = af_OrDefault(field(f.lm_ext, 100000000, 10), 3);

    p.fd_ext_height_pct = af_OrDefault(field(f.fd_ext, 1, 100) * 10, 220);
    p.fd_ext_width_pct = af_OrDefault(field(f.fd_ext, 100, 100) * 10, 80);
    p.fd_height_pct = af_OrDefault(field(f.fd_ext, 10000, 100) * 10, 40);
    p.fd_width_pct = af_OrDefault(field(f.fd_ext, 1000000, 100) * 10, 80);

    p.lm_cv_thr = af_OrDefault(field(f.cv_side_tilt, 1, 100), 20);
    p.stable_cv_thr = af_OrDefault(field(f.cv_side_tilt, 100, 100), 25);
    p.side_rop_start = af_OrDefault(field(f.cv_side_tilt, 10000, 100), 45);
    // The end lies one above the start, so the side-face ratio in FDAF_Judgement goes from 0 to
    // 100 within one step: start 45 gives end 46.
    p.side_rop_end = (p.side_rop_start < 89 ? p.side_rop_start : 89) + 1;
    p.tilt_thr = af_OrDefault(field(f.cv_side_tilt, 1000000, 100), 30);

    p.stable_overlap_pct = f.fd_af_stb < 1 ? 80 : (f.fd_af_stb > 100 ? 100 : f.fd_af_stb);
    p.hw_win_max_width_pct = af_ClampI32(af_OrDefault(f.hw_win_max_width_pct, 75), 20, 100);
    p.hw_win_max_height_pct = af_ClampI32(af_OrDefault(f.hw_win_max_height_pct, 75), 20, 100);

    // PD window 7 and the defaults of window 8's shift.
    p.pd_shift_sign[0] = FDAF_TriState(af_ClampI32(f.pd7_shift_sign, 0, 2));
    p.pd_width_pct[0] = af_OrDefault(field(f.pd7_size, 1000, 1000), 75);
    p.pd_height_pct[0] = af_OrDefault(field(f.pd7_size, 1, 1000), 220);
    p.pd_shift_mag[0] = af_ClampI32(f.pd7_shift_mag, 0, 30);

    p.fd_debug_flag = af_ClampI32(f.fd_debug_flag, 0, 1);
    // These two words are not in the defaults table, so each half falls back by itself: ipe_thr
    // 800 gives a histogram threshold of 8 and the default face threshold of 6.
    p.ipe_face_thr = f.ipe_thr % 100 < 1 ? 6 : f.ipe_thr % 100;
    p.hist_diff_thr = f.ipe_thr < 100 ? 5 : f.ipe_thr / 100;
    // The division comes first on purpose: it drops the low two digits, which belong to the
    // height. 1525 gives 15 and so 150 percent here, and 250 percent below.
    p.ipe_width_pct = f.ipe_size < 100 ? 150 : f.ipe_size / 100 * 10;
    p.ipe_height_pct = f.ipe_size % 100 < 1 ? 250 : f.ipe_size % 100 * 10;

    p.pd_width_pct[1] = af_OrDefault(field(f.pd8_size, 100, 100) * 10, 140);
    p.pd_height_pct[1] = af_OrDefault(field(f.pd8_size, 1, 100) * 10, 200);
    p.pd_shift_mag[1] = p.pd_shift_mag[0];
    p.pd_shift_sign[1] = p.pd_shift_sign[0];
    // Zero means that window 8 keeps the size from pd8_size and window 7's shift. Any other value
    // replaces all four: 2010150210 gives width 150, height 210, magnitude 10 and sign +1.
    if (f.pd8_spec != 0) {
        pd_spec(f.pd8_spec, 140, 200, 0, &p.pd_width_pct[1], &p.pd_height_pct[1], &p.pd_shift_mag[1], &p.pd_shift_sign[1]);
    }
    // Each digit has its own switch-on value: 2 in the units for pd6, but 1 in the tens for pd5
    // and in the hundreds for pd8. 112 turns all three on.
    const int32_t en = f.pd_enables < 0 ? 0 : f.pd_enables;
    p.pd6_enable = en % 10 == 2 ? 1 : 0;
    p.pd5_enable = en / 10 % 10 == 1 ? 1 : 0;
    p.pd8_enable = en / 100 % 10 == 1 ? 1 : 0;
    // The default word 5075200 gives width 75, height 200 and magnitude 5; being below 1000000000
    // it carries sign 0, so there is no shift direction.
    pd_spec(f.pd9_spec, 75, 200, 20, &p.pd_width_pct[2], &p.pd_height_pct[2], &p.pd_shift_mag[2], &p.pd_shift_sign[2]);
    pd_spec(f.pd10_spec, 75, 200, 20, &p.pd_width_pct[3], &p.pd_height_pct[3], &p.pd_shift_mag[3], &p.pd_shift_sign[3]);

    p.tiny_face_thr = af_OrDefault(field(f.iso_tiny, 100000000, 10), 5);
    p.iso_tiny_width_pct = af_OrDefault(field(f.iso_tiny, 1000000, 100) * 10, 120);
    p.iso_tiny_height_pct = af_OrDefault(field(f.iso_tiny, 10000, 100) * 10, 200);
    p.iso_width_pct = af_OrDefault(field(f.iso_win, 100, 100) * 10, 110);
    p.iso_height_pct = af_OrDefault(field(f.iso_win, 1, 100) * 10, 120);
    // Stored in hundreds: the default word 1201112 holds 120 here, an ISO threshold of 12000.
    p.extreme_iso_thr = af_OrDefault(field(f.iso_win, 10000, 1000) * 100, 12000);
    p.iso_shift_mag = field(f.iso_win, 10000000, 10) * 10;
    p.iso_shift_sign = FDAF_TriState(field(f.iso_win, 100000000, 10));

    p.cv_start = af_OrDefault(field(f.cv_range, 1, 100), 10);
    p.cv_end = field(f.cv_range, 100, 100);
    // Keeps the end above the start for the cv ramp in FDAF_Judgement: the default word 10 has
    // start 10 and no end, which becomes 11.
    if (p.cv_end == 0 || p.cv_end <= p.cv_start) p.cv_end = p.cv_start + 1;

    // The fields of this word have no defaults of their own, so a zero stays zero. The default
    // 20806 gives width 80, height 60 and ratio 20.
    p.side_width_pct = field(f.side_win, 100, 100) * 10;
    p.side_height_pct = field(f.side_win, 1, 100) * 10;
    p.side_face_ratio = field(f.side_win, 10000, 100) * 10;
    p.side_dyn_ratio_max = field(f.side_win, 1000000, 100);
    p.dynamic_enable = field(f.side_win, 100000000, 10);

    p.side_ext_y[0] = af_OrDefault(field(f.side_ext[0], 1, 1000), 80);
    p.side_ext_x[0] = af_OrDefault(field(f.side_ext[0], 1000, 1000), 140);
    p.side_sft_x[0] = af_OrDefault(field(f.side_ext[0], 1000000, 1000), 30);
    // An unset field of the second set falls back to the first set's value, so the first set must
    // be decoded before it.
    p.side_ext_y[1] = af_OrDefault(field(f.side_ext[1], 1, 1000), p.side_ext_y[0]);
    p.side_ext_x[1] = af_OrDefault(field(f.side_ext[1], 1000, 1000), p.side_ext_x[0]);
    p.side_sft_x[1] = af_OrDefault(field(f.side_ext[1], 1000000, 1000), p.side_sft_x[0]);

    p.dev_mode = f.dev_mode < 0 ? 0 : f.dev_mode;
    p.win_mode = p.dev_mode == 1 ? kWinModeDev1 : (p.dev_mode == 2 ? kWinModeDev2 : kWinModeDefault);
    p.fd_flags = f.fd_flags < 0 ? 0 : f.fd_flags;
    // Side-face adaptation brings its own turn range.
    if ((p.fd_flags & 1) != 0) {
        // Must follow the decoding of cv_side_tilt, whose range it overwrites. The default word
        // 4530 gives a ramp from 30 to 45 instead of a single step.
        p.side_rop_start = af_OrDefault(field(f.side_rop, 1, 100), 30);
        p.side_rop_end = af_OrDefault(field(f.side_rop, 100, 100), p.side_rop_start + 1);
        if (p.side_rop_end <= p.side_rop_start) p.side_rop_end = p.side_rop_start + 1 < 90 ? p.side_rop_start + 1 : 90;
    }
    p.min_face_pct = min_face_pct < 1 ? 5 : (min_face_pct > 100 ? 100 : min_face_pct);
    p.prob_thr = kProbThr;
}

}  // namespace

// Logs and returns the code in one go, so that callers can write `return fdaf_no_buffer()`.
int32_t fdaf_no_buffer() {
    AF_LOG("FD algo is null pointer");
    return kFdafNoBuffer;
}

int32_t FDAF_TriState(int32_t v) { return v == 2 ? 1 : (v == 1 ? -1 : 0); }

// Clears everything, tuning and histories included, so FDAF_SetParam has to come after it.
// FDAF_SetParam itself writes only `param` and leaves the histories alone.
int32_t FDAF_Init(af_FDAF_Data* data) {
    if (!data) return fdaf_no_buffer();
    memset(data, 0, sizeof *data);
    data->version = kFdafVersion;
    return 0;
}

int32_t FDAF_SetParam(af_FDAF_Data* data, const af_face_View* face, int32_t min_face_pct) {
    if (!data) return fdaf_no_buffer();
    af_FDAF_Param& p = data->param;
    // Without a record every field counts as 0 and takes its default.
    const af_face_View tuning = face ? *face : af_face_View{};
    static_assert(sizeof p.raw == sizeof tuning, "the face tuning's words, kept for the dump");
    // Takes the words before decoding, so the log below shows what was delivered and not the
    // defaults put in its place.
    memcpy(p.raw, &tuning, sizeof p.raw);
    decode(p, tuning, min_face_pct);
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

// Adds a half and then truncates toward zero: 7 / 2 gives 4, and -7 / 2 gives -3. A zero divisor
// gives 0, and the one quotient beyond 32 bits, the lowest value divided by -1, is saturated.
int32_t FDAF_RoundDivide(int32_t a, int32_t b) {
    if (b == 0) return 0;
    return af_SatI32(static_cast<int64_t>(static_cast<double>(a) / b + 0.5));
}

// The FDAF module's device slots and texts.
namespace {

// The texts are matched to the members of af_SlotTexts by position, and their placeholders must
// fit the arguments the slot code passes.
const af_SlotTexts kTexts = {
    "[AF_Create][FDAF] dev %d.",
    "fail! device id > %d\n",
    "fail! already created %d.\n",
    "fail! create buffer fail id %d state %d data %p\n",
    "OK! id %d state %d data %p size %d\n",
    "[AF_Delete][FDAF] dev %d.",
    "fail! device id > %d\n",
    "OK!\n",
    "fail! NOT created %d.\n",
};
const af_SlotKind kKind = {kAfSlotB, sizeof(af_FDAF_Data), &kTexts, nullptr, nullptr};
// One table stands behind create, delete and lookup, so the same device number reaches the same
// buffer in all three.
af_SlotTable g_slots;

}  // namespace

int32_t AF_Create_FDAF(uint32_t device) { return af_slot_create(kKind, g_slots, device); }
int32_t AF_Delete_FDAF(uint32_t device) { return af_slot_delete(kKind, g_slots, device); }
af_FDAF_Data* AF_GetBuf_FDAF(uint32_t device) { return static_cast<af_FDAF_Data*>(af_slot_buf(g_slots, device)); }
