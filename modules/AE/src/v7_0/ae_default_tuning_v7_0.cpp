#include "ae_default_tuning_v7_0.h"

#include "ae_algo_data.h"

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
    set_versions(g.face.ver, 21354001);
    set_versions(g.smooth.ver, 9385001);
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

config::ae_group_Param* ae_tuning_group_v7_0(const ae_algo_data* instance) {
    return instance->group_param ? instance->group_param : &ae_default_group_v7_0;
}

config::ae_grouppline_Param* ae_tuning_pline_v7_0(const ae_algo_data* instance) {
    return instance->grouppline_param ? instance->grouppline_param : &ae_default_pline_v7_0;
}
