#include "ae_default_tuning_v7_0.h"

#include <stddef.h>

#include <initializer_list>

#include "ae_algo_data.h"
#include "ae_algo_interface.h"
#include "smooth_frame.h"

namespace {

// Version words of the built-in records (ver[1] is the tool version of all of them).
constexpr int32_t kToolVersion = 6983;

constexpr void set_versions(int32_t (&ver)[2], int32_t version) {
    ver[0] = version;
    ver[1] = kToolVersion;
}

// EV compensation on, restoring the brightest band a little less than the others.
constexpr ae_evc_cfg kDefaultEvc = {
    1,
    {{256, {400, 800, 3200, 4095}, {100, 100, 100, 100, 80}},
     {512, {400, 800, 3200, 4095}, {100, 100, 100, 100, 90}}},
    100, 1, 2, 200,
};

template <size_t N>
constexpr void fill(int32_t (&to)[N], std::initializer_list<int32_t> values) {
    size_t i = 0;
    for (int32_t v : values) to[i++] = v;
}

// Scene measures: tone shares, night scene, flatness, dynamic-range corrections, colour detection
// (off until tuned).
constexpr void set_scene_defaults(ae_meter_Param& m) {
    m.ns_bright_pct = 50;
    m.ns_dark_pct = 300;
    fill(m.flat_ramp, {1500, 1024, 3100, 0});
    fill(m.ns_bv_ramp, {-1000, 1024, 2500, 0});
    m.cdf_en = 1;
    m.cdf_pct = 700;
    fill(m.cdf_ramp, {-3500, -1800, 1024, 0});
    m.bt_pct = 40;
    fill(m.mt_pct, {200, 880});
    m.dt_pct = 200;
    fill(m.mid_corr_ramp, {1800, 7600, 1218, 938});
    fill(m.b2m_corr_ramp, {800, 5000, 1188, 1024});
    m.y_hist_tones = 1;
    m.roi_map_en = 0;
    m.sat_points = 5;
    fill(m.sat_axis, {0, 256, 512, 768, 1024});
    fill(m.r_sup, {1024, 1024, 1024, 896, 768});
    m.color_bv_points = 5;
    fill(m.color_bv_axis, {0, 256, 512, 768, 1024});
    fill(m.color_block_wt, {1, 1, 2, 4, 6});
    m.color_pct = 750;
    m.color_en = 0;
}

// Histogram stretch: on, with the table sizes, shares and axes of the built-in tuning.
constexpr void set_stretch_defaults(ae_meter_Param& m) {
    m.hs_en = 1;
    m.hs_weight_scale = 2048;
    m.ts_hs_en = 0;
    m.hs_bt_rows = 8;
    m.hs_bt_cols = 8;
    fill(m.hs_bt_pct, {22, 24, 40, 40, 40, 40, 35, 30});
    m.hs_oe_rows = 4;
    m.hs_oe_cols = 8;
    fill(m.hs_oe_axis, {4, 20, 40, 60, 80, 100, 140, 200});
    m.hs_mt_rows = 8;
    m.hs_mt_cols = 5;
    fill(m.hs_mt_pct, {200, 850});
    fill(m.hs_mt_axis, {500, 1000, 2000, 3000, 4500});
    m.hs_dt_rows = 7;
    m.hs_dt_cols = 5;
    m.hs_dt_pct = 200;
    fill(m.hs_dt_axis, {3000, 4000, 5000, 6000, 7000});
    for (int r = 0; r < 7; ++r) {
        for (int c = 0; c < 5; ++c) m.hs_dt_thd[r * 5 + c] = 512 >> c;
    }
}

// De-flicker off; the version-1 LUT and the image detector as tuned when it is switched on.
constexpr void set_flicker_defaults(ae_meter_Param& m) {
    m.deflk_en_b = 0;
    m.deflk_ev_buf = 0;
    m.deflk_lut_points = 16;
    fill(m.deflk_lut_axis, {-2300, -2100, -1800, -1600, -1400, -1200, -1000, -800, -600, -400, -200, 0, 100, 200, 300, 400});
    fill(m.deflk_lut_offset, {0, 2100, 1800, 1600, 1400, 1200, 1000, 800, 600, 400, 200, 10, 0, 0, 0, 0});
    m.img_flk_window = 5;
    m.img_flk_thd = 10;
    m.img_flk_value = 5;
}

constexpr config::ae_group_Param make_default_group() {
    config::ae_group_Param g{};
    set_versions(g.hw.ver, 21354001);
    set_versions(g.hist.ver, 21362001);
    set_versions(g.flow.ver, 21354001);
    set_versions(g.flowft.ver, 21354001);
    g.flowft.evc = kDefaultEvc;
    set_versions(g.meter.ver, 21415001);
    // A sensor without a tuning database still meters toward a mid-grey target and settles within
    // a few hundredths of an EV (the thresholds are in EV base units).
    g.meter.base_target = 512;
    g.flow.stable_in = 3;
    g.flow.stable_out = 6;
    set_scene_defaults(g.meter);
    set_stretch_defaults(g.meter);
    set_flicker_defaults(g.meter);
    set_versions(g.face.ver, 21354001);
    set_versions(g.smooth.ver, 9385001);
    ae_smooth_default_tuning(g.smooth);
    set_versions(g.sync.ver, 21362001);
    set_versions(g.hdr.ver, 21422001);
    set_versions(g.rsv.ver, 21355001);
    g.mshot.ver = 0;
    return g;
}

// Ten anchors from 1/100 s at base ISO to 1/17 s at ISO x168, alternately holding the exposure
// and the ISO; two iris ranges; no gain priorities.
constexpr config::ae_grouppline_Param make_default_pline() {
    config::ae_grouppline_Param p{};
    constexpr ae_pline_anchor_Param kAnchors[] = {
        {10000, 43, 1000, 1000},     {10000, 10000, 2000, 1000},  {16666, 10000, 2000, 2000},
        {16666, 16666, 20000, 2000}, {40000, 16666, 20000, 20000}, {40000, 40000, 36000, 20000},
        {50000, 40000, 36000, 36000}, {50000, 50000, 64000, 36000}, {58823, 50000, 64000, 64000},
        {58823, 58823, 168000, 64000},
    };
    p.pline.ver = 0;
    p.pline.anchor_cnt = sizeof kAnchors / sizeof kAnchors[0];
    for (uint32_t i = 0; i < p.pline.anchor_cnt; ++i) p.pline.anchor[i] = kAnchors[i];
    p.pline.ev_ext = 0;
    p.iris.cnt = 2;
    p.iris.entry[0] = {400, 999999, 4000};
    p.iris.entry[1] = {280, 5000, -999999};
    p.prior.cnt = 0;
    return p;
}

}  // namespace

const ae_evc_cfg ae_default_evc_cfg_v7_0 = kDefaultEvc;
config::ae_group_Param ae_default_group_v7_0 = make_default_group();
config::ae_grouppline_Param ae_default_pline_v7_0 = make_default_pline();
config::ae_group_Param ae_default_group_v7_s = make_default_group();
config::ae_grouppline_Param ae_default_pline_v7_s = make_default_pline();

config::ae_group_Param* ae_default_group_of(const ae_algo_data* instance) {
    return instance->platform_id == AE_PLATFORM_V7_S ? &ae_default_group_v7_s : &ae_default_group_v7_0;
}

config::ae_grouppline_Param* ae_default_pline_of(const ae_algo_data* instance) {
    return instance->platform_id == AE_PLATFORM_V7_S ? &ae_default_pline_v7_s : &ae_default_pline_v7_0;
}

config::ae_group_Param* ae_tuning_group_v7_0(const ae_algo_data* instance) {
    return instance->group_param ? instance->group_param : ae_default_group_of(instance);
}

config::ae_grouppline_Param* ae_tuning_pline_v7_0(const ae_algo_data* instance) {
    return instance->grouppline_param ? instance->grouppline_param : ae_default_pline_of(instance);
}
