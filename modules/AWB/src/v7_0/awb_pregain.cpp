// The module's calibration into the three raw pregains, the NVRAM range check for the auto-test
// tool, and the debug gain override.
#include <cstring>
#include <initializer_list>

#include "base/awb_default_func.h"
#include "base/awb_slot.h"
#include "v7_0/awb_debug_control.h"
#include "v7_0/awb_tuning.h"
#include "v7_0/awb_v7_0.h"

namespace {

// Turns a camera module's calibration into three pregains for the illuminants H, M and L, held in
// core->raw_pregain in that order. calc_raw_pregain picks NVRAM or OTP gains, lets complete raw
// values replace them and divides each unit gain by its golden one; without usable calibration it
// falls back to the unit gain, which the debug override may replace. The debug option steers both
// choices, so it is read through one shared function. The NVRAM check is separate: it only counts
// values outside their limits and logs the result, and changes nothing.
constexpr awb_gain_triple kUnitGain = {512, 512, 512};
// Calibration triples in the order H unit, H golden, M unit, M golden, L unit, L golden.
enum { kHUnit, kHGolden, kMUnit, kMGolden, kLUnit, kLGolden, kCaliCount };
// The raw values: per illuminant a unit and a golden quadruple (R, Gr, Gb, B).
constexpr int32_t kRawWordsPerIlluminant = 8;
// A pregain channel beyond these bounds is reported as module variation.
constexpr int32_t kVariationLow = 471;
// The bounds lie about 8 percent either side of the unit gain of 512.
constexpr int32_t kVariationHigh = 553;
// The auto-test tool's bounds of a pregain channel.
constexpr int32_t kCheckLow = 435;
// About 15 percent either side of 512, wider than the variation warning.
constexpr int32_t kCheckHigh = 589;
// The camera-debug items of the gain override.
constexpr int32_t kItemGainOption = 36;
// First of three consecutive items: 37, 38 and 39 hold R, G and B.
constexpr int32_t kItemGainR = 37;

// A triple with even one channel at 0 counts as not given, which also keeps zero divisors out of
// the pregain division.
bool nonzero(const awb_gain_triple& g) { return g.r != 0 && g.g != 0 && g.b != 0; }

// The mean of two gains, rounded down (arithmetic shift). The gains are quotients of the host's OTP
// words and may lie anywhere in int32: the sums are formed in 64 bits.
int32_t half(int32_t a, int32_t b) { return static_cast<int32_t>((static_cast<int64_t>(a) + b) >> 1); }

awb_gain_triple half_sum(const awb_gain_triple& a, const awb_gain_triple& b) {
    return {half(a.r, b.r), half(a.g, b.g), half(a.b, b.b)};
}

}  // namespace

// The property wins whenever it is not 0; at 0 the camera-debug item decides, so the property
// cannot switch off an option set by the item. The result is used both as a bit mask and as a
// whole value.
uint32_t awb_dbg_gain_option(const awb_core_data* core) {
    if (core->props.option != 0) return static_cast<uint32_t>(core->props.option);
    int32_t item = 0;
    awb_debug_control_get_param(core->sensor, kItemGainOption, &item);
    return static_cast<uint32_t>(item);
}

// Overwrites the gain only if the option has the caller's bit set; otherwise, or without a core,
// the gain keeps the value the caller gave it.
void debug_set_awbgain(int32_t sensor, uint32_t bit, awb_gain_triple* gain) {
    awb_core_data* core = awb_get_core_data(sensor);
    if (core == nullptr || gain == nullptr) return;
    const uint32_t option = awb_dbg_gain_option(core);
    core->log(core->log_enable, "[%s][%d] Option %d  debug_set_awbgain\n", "debug_set_awbgain", core->log_sensor,
              static_cast<int32_t>(option));
    if ((option & bit) == 0) return;
    static const char* const kProps[3] = {"vendor.debug.awb.gainR", "vendor.debug.awb.gainG", "vendor.debug.awb.gainB"};
    static const char* const kItems[3] = {"[%s][%d]Update dbg_gain_r: %d\n", "[%s][%d]Update dbg_gain_g: %d\n",
                                          "[%s][%d]Update dbg_gain_b: %d\n"};
    int32_t prop[3];
    int32_t item[3];
    bool items_used = false;
    for (int i = 0; i < 3; ++i) {
        prop[i] = awb_read_int_property(core->get_prop, kProps[i]);
        // An unset or zero property means no change of that channel, hence the unit value.
        if (prop[i] == 0) prop[i] = 512;
        item[i] = 0;
        awb_debug_control_get_param(sensor, kItemGainR + i, &item[i]);
        core->log(core->log_enable, kItems[i], "debug_set_awbgain", core->log_sensor, item[i]);
        // An item counts as used only if it differs from both 0 and the unit value.
        items_used = items_used || (item[i] != 0 && item[i] != 512);
    }
    const bool props_unit = prop[0] == 512 && prop[1] == 512 && prop[2] == 512;
    // The properties win as a group; the items serve only if all three properties are at unit.
    // Items 600, 0, 512 then give 600, 512, 512, while a single property of 700 gives 700, 512,
    // 512 whatever the items hold.
    if (props_unit && items_used) {
        for (int i = 0; i < 3; ++i) prop[i] = item[i] != 0 ? item[i] : 512;
    }
    *gain = {prop[0], prop[1], prop[2]};
    core->log(core->log_enable, "[%d] Option %d  debug_set_awbgain  %4d, %4d, %4d\n", core->log_sensor,
              static_cast<int32_t>(option), gain->r, gain->g, gain->b);
}

// Needs 19 OTP words: the gain set number, then six triples in the order of the calibration enum.
// Besides the pregains it fills core->pregain.cali and gain_set, which the auto-test line reports.
void calc_raw_pregain(awb_core_data* core) {
    const int32_t sensor = core->log_sensor;
    const awb_nvram_layout& nvram = core->sub.tuning.nvram;
    const int32_t* otp = core->sensor_setup.otp;
    const int32_t otp_gain_set = otp[0];

    awb_gain_triple nv[kCaliCount];
    awb_gain_triple from_otp[kCaliCount];
    const awb_otpgain_View otpgain = awb_view_of<awb_otpgain_View>(nvram.otpgain);
    for (int i = 0; i < kCaliCount; ++i) {
        nv[i] = otpgain.gain[i];
        // Word 0 is the gain set number, so triple i starts at word 1 + 3 * i: the H golden gain
        // (i = 1) is in words 4 to 6.
        from_otp[i] = {otp[1 + 3 * i], otp[2 + 3 * i], otp[3 + 3 * i]};
    }
    awb_gain_triple cali[kCaliCount];
    // The H pair alone picks the source for all six triples. With a valid H pair in NVRAM, M and L
    // also come from there, even if they are 0 and the OTP has them.
    const bool from_nvram = nonzero(nv[kHUnit]) && nonzero(nv[kHGolden]);
    std::memcpy(cali, from_nvram ? nv : from_otp, sizeof(cali));

    // Raw values, where all eight of an illuminant are given, replace its pair of gains.
    const awb_otpvalue_View otpvalue = awb_view_of<awb_otpvalue_View>(nvram.otpvalue);
    int32_t raw[3][kRawWordsPerIlluminant];
    for (int l = 0; l < 3; ++l) {
        bool all = true;
        for (int k = 0; k < kRawWordsPerIlluminant; ++k) {
            raw[l][k] = otpvalue.raw[l][k];
            // A single zero word rejects the whole illuminant, which then keeps its gains from
            // NVRAM or OTP.
            all = all && raw[l][k] != 0;
        }
        if (!all) continue;
        for (int side = 0; side < 2; ++side) {
            const int32_t* q = raw[l] + 4 * side;
            // The mean of Gr and Gb, rounded up at a half for positive values: 100 and 103 give
            // 102. The sum is formed in 64 bits because the words are arbitrary NVRAM values.
            const int32_t g = static_cast<int32_t>((static_cast<int64_t>(q[1]) + q[2] + 1) / 2);
            // Sides 0 and 1 are unit and golden, so l = 1 with side = 1 writes index 3, the M
            // golden gain.
            awb_rgb_to_gain(q[0], g, q[3], &cali[2 * l + side]);
        }
    }
    // Kept before the decision below, so the table is there even when the pregains fall back to
    // the unit gain.
    std::memcpy(core->pregain.cali, cali, sizeof(cali));
    // This log and the next two show the sources as read (OTP gains, raw values, NVRAM gains), not
    // the merged table.
    core->log(core->log_enable,
              "[%d][Pregain1Param] H CaliGain : Unit %3d %3d %3d  Golden %3d %3d %3d\n"
              "[%d][Pregain1Param] M CaliGain : Unit %3d %3d %3d  Golden %3d %3d %3d\n"
              "[%d][Pregain1Param] L CaliGain : Unit %3d %3d %3d  Golden %3d %3d %3d\n",
              sensor, otp[1], otp[2], otp[3], otp[4], otp[5], otp[6], sensor, otp[7], otp[8], otp[9], otp[10], otp[11],
              otp[12], sensor, otp[13], otp[14], otp[15], otp[16], otp[17], otp[18]);
    core->log(core->log_enable,
              "[%d][Pregain1Param] H value : Unit %3d %3d %3d %3d  Golden %3d %3d %3d %3d\n"
              "[%d][Pregain1Param] M value : Unit %3d %3d %3d %3d  Golden %3d %3d %3d %3d\n"
              "[%d][Pregain1Param] L value : Unit %3d %3d %3d %3d  Golden %3d %3d %3d %3d\n",
              sensor, raw[0][0], raw[0][1], raw[0][2], raw[0][3], raw[0][4], raw[0][5], raw[0][6], raw[0][7], sensor,
              raw[1][0], raw[1][1], raw[1][2], raw[1][3], raw[1][4], raw[1][5], raw[1][6], raw[1][7], sensor, raw[2][0],
              raw[2][1], raw[2][2], raw[2][3], raw[2][4], raw[2][5], raw[2][6], raw[2][7]);
    core->log(core->log_enable,
              "[%d][Pregain1Param] H Gain  : Unit %4d %4d %4d  Golden %4d %4d %4d\n"
              "[%d][Pregain1Param] M Gain  : Unit %4d %4d %4d  Golden %4d %4d %4d\n"
              "[%d][Pregain1Param] L Gain  : Unit %4d %4d %4d  Golden %4d %4d %4d\n",
              sensor, nv[0].r, nv[0].g, nv[0].b, nv[1].r, nv[1].g, nv[1].b, sensor, nv[2].r, nv[2].g, nv[2].b, nv[3].r,
              nv[3].g, nv[3].b, sensor, nv[4].r, nv[4].g, nv[4].b, nv[5].r, nv[5].g, nv[5].b);

    awb_gain_triple* pregain = core->raw_pregain;
    // The OTP's gain set number must be nonzero even if the gains themselves came from NVRAM or
    // raw values. The option is compared as a whole: 1 turns the calibration off, while 3, which
    // also has bit 0 set, does not.
    const bool calibrated = nonzero(cali[kHUnit]) && nonzero(cali[kHGolden]) && otp_gain_set != 0 &&
                            awb_dbg_gain_option(core) != 1;
    if (calibrated) {
        core->pregain.gain_set = otp_gain_set;
        awb_gain_divide(&pregain[0], cali[kHUnit], cali[kHGolden]);
        core->log(core->log_enable,
                  "[CalIllum][%s][GainSetNum=%d] ==================AWB_3Illum_CompGain_v1p5==============\n",
                  "calc_raw_pregain", otp_gain_set);
        const bool m_given = nonzero(cali[kMUnit]) && nonzero(cali[kMGolden]);
        const bool l_given = nonzero(cali[kLUnit]) && nonzero(cali[kLGolden]);
        const bool enabled = core->pregain.cal_illum_enable != 0;
        // Three sets need both the M and the L pair; if either is missing, the H pregain serves
        // for all three.
        if (enabled && otp_gain_set == 3 && m_given && l_given) {
            awb_gain_divide(&pregain[1], cali[kMUnit], cali[kMGolden]);
            awb_gain_divide(&pregain[2], cali[kLUnit], cali[kLGolden]);
        } else if (enabled && otp_gain_set == 2 && m_given) {
            // With two sets the second pair sits in the M slots but serves as the L pregain, and M
            // becomes the mean: H at 500 and L at 520 give 510.
            awb_gain_divide(&pregain[2], cali[kMUnit], cali[kMGolden]);
            pregain[1] = half_sum(pregain[0], pregain[2]);
        } else {
            pregain[1] = pregain[0];
            pregain[2] = pregain[0];
        }
    } else {
        awb_gain_triple gain = kUnitGain;
        // The gain goes in as unit and is replaced only if the option has bit 0 set, so an
        // uncalibrated module without debug settings gets a neutral pregain.
        debug_set_awbgain(core->sensor, 1, &gain);
        core->pregain.gain_set = 1;
        pregain[0] = pregain[1] = pregain[2] = gain;
    }
    const awb_gain_triple& h = pregain[0];
    // Only R and B of the H pregain are tested, and the result is just a warning: the pregain
    // stays in use.
    if (h.r < kVariationLow || h.r > kVariationHigh || h.b < kVariationLow || h.b > kVariationHigh) {
        core->log(core->log_enable, "[%d][Warning] PreGain1 over module variation - %d, %d, %d\n", sensor, h.r, h.g, h.b);
    }
    if (core->props.autotest == 0) return;
    // Counts channels, not triples, so the result ranges from 0 to 9 and only 0 passes.
    int32_t out_of_range = 0;
    for (int i = 0; i < 3; ++i) {
        for (const int32_t c : {pregain[i].r, pregain[i].g, pregain[i].b}) {
            if (c < kCheckLow || c > kCheckHigh) ++out_of_range;
        }
    }
    core->log(core->props.autotest,
              "[CAT][AWB] sensor_index:%d ChkResult:%d GainSetNum:%d PreGainH_R:%d PreGainH_G:%d PreGainH_B:%d "
              "PreGainM_R:%d PreGainM_G:%d PreGainM_B:%d PreGainL_R:%d PreGainL_G:%d PreGainL_B:%d hicct_gdn_r:%d "
              "hicct_gdn_g:%d hicct_gdn_b:%d micct_gdn_r:%d micct_gdn_g:%d micct_gdn_b:%d locct_gdn_r:%d "
              "locct_gdn_g:%d locct_gdn_b:%d hicct_unt_r:%d hicct_unt_g:%d hicct_unt_b:%d micct_unt_r:%d "
              "micct_unt_g:%d micct_unt_b:%d locct_unt_r:%d locct_unt_g:%d locct_unt_b:%d Pregain1Chk:%s \n",
              sensor, out_of_range, core->pregain.gain_set, pregain[0].r, pregain[0].g, pregain[0].b, pregain[1].r,
              pregain[1].g, pregain[1].b, pregain[2].r, pregain[2].g, pregain[2].b, cali[kHGolden].r, cali[kHGolden].g,
              cali[kHGolden].b, cali[kMGolden].r, cali[kMGolden].g, cali[kMGolden].b, cali[kLGolden].r,
              cali[kLGolden].g, cali[kLGolden].b, cali[kHUnit].r, cali[kHUnit].g, cali[kHUnit].b, cali[kMUnit].r,
              cali[kMUnit].g, cali[kMUnit].b, cali[kLUnit].r, cali[kLUnit].g, cali[kLUnit].b,
              out_of_range == 0 ? "PASS" : "FAIL");
}

// Runs only for the auto-test tool. Each value outside its limits adds one to the count, and the
// check passes only at 0.
void awb_nvram_check(awb_core_data* core) {
    if (core->props.autotest == 0) return;
    const awb_nvram_layout& n = core->sub.tuning.nvram;
    // Compared unsigned: a negative value is out of range too.
    auto u = [](int32_t v) { return static_cast<uint32_t>(v); };
    // Allows 461 to 563, both included, about 10 percent around 512; 564 counts as off.
    auto off_gain = [&u](int32_t v) { return u(v) < 461 || u(v) > 563; };
    int32_t count = 0;
    const awb_prefergain_View prefergain = awb_view_of<awb_prefergain_View>(n.prefergain);
    for (const auto& light : prefergain.gain) {
        for (const awb_gain_triple& g : light) count += off_gain(g.r) + off_gain(g.g) + off_gain(g.b);
    }
    // The preference colour's locus-distance weights and its gain factors.
    const awb_prefercolor_View pref = awb_view_of<awb_prefercolor_View>(n.prefercolor);
    for (const auto& sides : pref.p2_table) {
        for (const awb_p2_curve& curve : sides) {
            // Weights may run from 0 to 256 inclusive.
            for (int32_t v : curve.value) count += u(v) > 256;
        }
    }
    for (const awb_locus_gains& g : pref.gains) {
        for (const auto& pair : g.pos) count += off_gain(pair[0]) + off_gain(pair[1]);
        for (const auto& side : g.dist) {
            for (const auto& pair : side) count += off_gain(pair[0]) + off_gain(pair[1]);
        }
    }
    const awb_lv40_prob_View day = awb_view_of<awb_lv40_prob_View>(n.dayprob);
    const awb_lv40_prob_View p1 = awb_view_of<awb_lv40_prob_View>(n.p1);
    for (int32_t l = 0; l < 8; ++l) {
        // Both tables are taken as 8 rows of 23 entries, each of which must lie in 0 to 100.
        for (int32_t k = 0; k < 23; ++k) count += (u(day.prob[l][k]) > 100) + (u(p1.prob[l][k]) > 100);
    }
    if (u(awb_view_of<awb_convergency_View>(n.convergency).speed) > 100) ++count;
    core->log(core->props.autotest, "[CAT][AWB] sensor_index:%d ChkResult:%d NvramChk:%s\n", core->log_sensor, count,
              count == 0 ? "PASS" : "FAIL");
}
