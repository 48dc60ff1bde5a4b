// The preference colour's edge cases: no light, the reliability threshold, the spatial points by
// LV, the temporal ring and predictor, EqvProb below the noise threshold, and the v20 grid.
#include <string>
#include <vector>

#include "awb_core_test_fixture.h"
#include "core/awb_core_frame.h"

namespace awb_core_test {
namespace {

class CorePrefer : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        core->scene_lv[0] = 100;
        core->scene_lv[1] = 140;
        // Five distinct spatial points: low, high, low light, and the second pair.
        const awb_xy_point ref[5] = {{-100, 10}, {100, 20}, {0, -50}, {-200, 30}, {200, 40}};
        std::memcpy(core->ref_xy, ref, sizeof(ref));
    }
    awb_core_state& cs() { return core->sub.core; }
    awb_xy_point spat(int32_t lv, int32_t light, int32_t lo, int32_t hi, int32_t low_light, int32_t mode) {
        awb_xy_point p;
        awb_get_spat_xy_by_lv(core, lv, light, lo, hi, low_light, mode, &p);
        return p;
    }
    static std::vector<int32_t> v(awb_xy_point p) { return {p.x, p.y}; }
    static std::vector<int32_t> v(awb_gain_triple g) { return {g.r, g.g, g.b}; }
    awb_gain_info_entry entry(int32_t lv, int32_t pb, int32_t x) {
        awb_gain_info_entry e = {};
        e.gain[0] = e.gain[1] = {512, 512, 512};
        e.word[1] = lv;
        e.word[2] = pb;
        e.word[3] = e.word[5] = x;
        return e;
    }
};

// The locus tuning of a light class comes from that class's tables and the refinement's blend
// range of that class; the other classes' words hold other values, so that a read of the wrong
// class shows. A class beyond 2 reads as nothing.
TEST(CoreLocusTuning, ReadsTheTablesOfItsClass) {
    awb_prefercolor_Param pref = {};
    awb_refinement_Param ref = {};
    awb_view_edit<awb_prefercolor_View>(&pref, [](awb_prefercolor_View& v) {
        for (int32_t c = 0; c < 3; ++c) {
            const int32_t m = c == 1 ? 1 : 9000;
            v.threshold[c] = 100 * m;
            v.brightness[c] = {10 * m, 20 * m};
            for (int32_t k = 0; k < 21; ++k) {
                v.scale[c][k] = m + k;
                v.knots[c].knot[k] = 500 * k * m;
                v.knots[c].shift[k] = 3 * k * m;
                v.allowed[c].side[0][k] = 200 * m;
                v.allowed[c].side[1][k] = 50 * m;
                v.gains[c].pos[k][0] = 600 * m;
            }
            v.allowed[c].enable = m;
            v.gains[c].dist[1][10][1] = 77 * m;
        }
    });
    awb_view_edit<awb_refinement_View>(&ref, [](awb_refinement_View& v) {
        v.blend_enable = 1;
        v.blend_range[0] = 5;
        v.blend_range[1] = 6;
        v.blend_range[2] = 7;
    });
    const awb_locus_class_tuning t = awb_locus_tuning_of(pref, ref, 1);
    EXPECT_EQ(t.threshold, 100);
    EXPECT_EQ(t.lv_low, 10);
    EXPECT_EQ(t.lv_high, 20);
    EXPECT_EQ(t.scale[20], 21);
    EXPECT_EQ(t.knots.knot[20], 10000);
    EXPECT_EQ(t.knots.shift[20], 60);
    EXPECT_EQ(t.allowed.enable, 1);
    EXPECT_EQ(t.allowed.side[0][0], 200);
    EXPECT_EQ(t.allowed.side[1][20], 50);
    EXPECT_EQ(t.gains.pos[20][0], 600);
    EXPECT_EQ(t.gains.dist[1][10][1], 77);
    EXPECT_EQ(t.blend_enable, 1);
    EXPECT_EQ(t.blend_range, 6);
    EXPECT_EQ(awb_locus_tuning_of(pref, ref, 3).threshold, 0);
}

// Lights 4 and 7 take the second pair of spatial points; below the low LV bound mode 0 gives the
// low point, mode 1 the low-light point, and mode 2 interpolates from the low-light point at LV 0
// to the low point at the lower of the two bounds.
TEST_F(CorePrefer, SpatialPointByLv) {
    struct Case {
        const char* name;
        int32_t lv, light, lo, hi, low_light, mode;
        std::vector<int32_t> want;
    } cases[] = {
        {"above the high bound", 200, 1, 50, 150, 0, 0, {100, 20}},
        {"between the bounds", 100, 1, 50, 150, 0, 0, {0, 15}},
        {"second pair for cwf", 200, 4, 50, 150, 0, 0, {200, 40}},
        {"second pair for df", 10, 7, 50, 150, 0, 0, {-200, 30}},
        {"mode 1 below", 10, 1, 50, 150, 0, 1, {0, -50}},
        {"mode 2 below both bounds", 10, 1, 50, 150, 40, 2, {-25, -35}},
        {"mode 2 between the low-light bound and the low bound", 45, 1, 50, 150, 40, 2, {-100, 10}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(v(spat(c.lv, c.light, c.lo, c.hi, c.low_light, c.mode)), c.want) << c.name;
    }
}

// FaceProb 0 (the face assist off, or a face share that comes to nothing) leaves the spatial point;
// a face share moves it toward the face gain's point by that share.
TEST_F(CorePrefer, SpatialPointWithTheFace) {
    struct Case {
        const char* name;
        int32_t enable, p_face;  // the face assist's enable and its non-neutral probability
        int32_t face_prob;
    } cases[] = {
        {"assist off", 0, 100, 0},
        {"assist on, no face share", 1, 0, 0},
        {"half the share", 1, 50, 50},
    };
    face_ast_data& face = core->sub.face;
    fast_tuning t = {};
    // The share follows P (knots 0, 100) with full reductions: P3 = 100 - P at any distance.
    const int32_t strength[8] = {0, 100, 0, 100000, 200000, 100, 100, 100};
    std::memcpy(t.strength, strength, sizeof strength);
    std::memcpy(face.param.ast.assist_tuning, &t, sizeof t);
    core->face_pref.face_gain = {700, 512, 400};
    for (const Case& c : cases) {
        face.assist_enable = c.enable;
        face.fast.p_nonneutral = c.p_face;
        HostLog::lines().clear();
        awb_xy_point out;
        awb_spatial_face_xy(core, 100, 50, 150, 0, 0, &out);
        EXPECT_EQ(cs().predictor.face_prob, c.face_prob) << c.name;
        const std::vector<std::string> line = HostLog::with("FaceProb ");
        ASSERT_EQ(line.size(), 1u) << c.name;
        int32_t prob, sx, sy, fx, fy, ox, oy;
        ASSERT_EQ(sscanf(line[0].c_str(), "FaceProb %d  SpatialXY (%d, %d) FaceXY (%d, %d)  outXY (%d, %d)", &prob, &sx,
                         &sy, &fx, &fy, &ox, &oy),
                  7)
            << c.name;
        EXPECT_EQ(v(out), (std::vector<int32_t>{ox, oy})) << c.name;
        // The spatial point between the bounds.
        EXPECT_EQ((std::vector<int32_t>{sx, sy}), (std::vector<int32_t>{0, 15})) << c.name;
        if (c.face_prob == 0) {
            EXPECT_EQ(v(out), (std::vector<int32_t>{sx, sy})) << c.name;
        } else {
            EXPECT_NE((std::vector<int32_t>{fx, fy}), (std::vector<int32_t>{sx, sy}));
            EXPECT_NEAR(ox, (sx + fx) / 2, 1) << c.name;
            EXPECT_NEAR(oy, (sy + fy) / 2, 1) << c.name;
            EXPECT_EQ(v(cs().predictor.face_gain), (std::vector<int32_t>{700, 512, 400}));
        }
    }
}

// The ring keeps eight entries: the ninth push drops the oldest.
TEST_F(CorePrefer, NinthRingPushDropsTheOldest) {
    awb_reset_gain_info(&cs().gain_info);
    cs().ring_count = 0;
    for (int32_t k = 1; k <= 9; ++k) awb_ring_push(&cs(), entry(10 * k, k, k));
    const awb_gain_info& ring = cs().gain_info;
    EXPECT_EQ(cs().ring_count, 8);
    EXPECT_EQ(ring.entry[ring.head].word[2], 2);
    EXPECT_EQ(ring.entry[ring.tail].word[2], 9);
}

// Four entries at LV 50, 100, 150 and 200 for a frame at LV 120 are taken in the order 100, 150,
// 50, 200 with the weights 8, 4, 2, 2: X = (8 x 100 + 4 x 150 + 2 x 50 + 2 x 200) / 16 = 118.
TEST_F(CorePrefer, PredictorSortsByLv) {
    awb_reset_gain_info(&cs().gain_info);
    cs().ring_count = 0;
    for (int32_t lv : {50, 100, 150, 200}) awb_ring_push(&cs(), entry(lv, 10, lv));
    core->scene_lv[0] = 120;
    cs().reliability = AWB_NO_LIGHT;
    awb_xy_point xy, nopref;
    awb_temporal_predict(core, &xy, &nopref, 0);
    EXPECT_EQ(cs().predictor.xy.x, 118);
    EXPECT_EQ(cs().predictor.lv, 119);  // LVs weighted alike, rounded: 1900 / 16
}

// Entries and frames at opposite ends of the LV range: the nearest LVs still come first (the
// entry at the frame's end, then the middle ones, the far end last) and the LV mean is exact.
TEST_F(CorePrefer, PredictorOfLvsAtTheInt32Ends) {
    const int32_t top = INT32_MAX - 40, bottom = INT32_MIN + 40;  // the ends a host LV is held to
    for (int32_t frame : {top, bottom}) {
        SCOPED_TRACE(frame);
        awb_reset_gain_info(&cs().gain_info);
        cs().ring_count = 0;
        const int32_t far = frame == top ? bottom : top;
        for (int32_t lv : {far, 0, frame, 1}) awb_ring_push(&cs(), entry(lv, 10, lv == frame ? 100 : 50));
        core->scene_lv[0] = frame;
        cs().reliability = AWB_NO_LIGHT;
        awb_xy_point xy, nopref;
        awb_temporal_predict(core, &xy, &nopref, 0);
        // Taken as frame (8), 1 or 0 (4 and 2 by distance), far (2): X = (8 x 100 + 6 x 50 + 2 x 50) / 16.
        EXPECT_EQ(cs().predictor.xy.x, (8 * 100 + 8 * 50) / 16);
        const int64_t lv_sum = 8LL * frame + (frame == top ? 4 * 1 + 2 * 0 : 4 * 0 + 2 * 1) + 2LL * far;
        EXPECT_EQ(cs().predictor.lv, awb_div_round_long(lv_sum, 16));
    }
}

// Below the light's noise threshold EqvProb scales with the cells: half the threshold halves a
// daylight probability of 80.
TEST_F(CorePrefer, EqvProbBelowTheNoiseThreshold) {
    awb_view_edit<awb_lv40_prob_View>(&core->sub.tuning.nvram.dayprob, [](awb_lv40_prob_View& v) {
        for (int32_t& p : v.prob[5]) p = 80;
    });
    cs().lv_param.light_noise_thr[5][0] = 20;
    struct Case {
        int32_t pb, want;
    } cases[] = {{10, 40}, {20, 80}};
    for (const Case& c : cases) {
        cs().light.pb[5] = c.pb;
        awb_light_eqv_prob(core, 5);
        EXPECT_EQ(cs().pref[5].eqv_prob, c.want) << c.pb;
    }
}

// Without a light the target is the temporal predictor's; with PB 0 the NonReliable target is the
// predictor's point, with PB at the threshold the frame's own.
TEST_F(CorePrefer, ReliabilityStates) {
    awb_reset_gain_info(&cs().gain_info);
    cs().light_mask = 0;
    calc_prefer_color_v20(core);
    EXPECT_EQ(cs().reliability, AWB_NO_LIGHT);
    const awb_gain_triple none = cs().target.target;
    EXPECT_EQ(v(none), v(cs().predictor.target));

    // One daylight light with cells that give a gain of about (1024, 512, 768).
    awb_view_edit<awb_lv40_prob_View>(&core->sub.tuning.nvram.dayprob, [](awb_lv40_prob_View& v) {
        for (int32_t& p : v.prob[5]) p = 100;
    });
    awb_light_stat& ls = cs().light;
    ls.cal_r[5] = 5000;
    ls.cal_g[5] = 10000;
    ls.cal_b[5] = 6667;
    ls.p[5] = 100;
    cs().light_mask = awb_light_mask_bit(5);
    cs().lv_param.noise_thr = 10;
    cs().lv_param.prefer_gain[5] = {512, 512, 512};
    struct Case {
        int32_t pb;
        int32_t state;
    } cases[] = {{0, AWB_NON_RELIABLE}, {10, AWB_RELIABLE}};
    std::vector<std::vector<int32_t>> targets;
    for (const Case& c : cases) {
        ls.total_pb = c.pb;
        ls.pb[5] = c.pb;
        cs().input.strobe = 1;  // no ring push: the predictor stays where it is
        calc_prefer_color_v20(core);
        EXPECT_EQ(cs().reliability, c.state) << c.pb;
        targets.push_back(v(cs().target.target));
    }
    EXPECT_EQ(targets[0], v(cs().predictor.target)) << "PB 0: the predictor's point";
    // PB at the threshold: the light's own gain, through its XY point.
    awb_xy_point p;
    awb_gain_to_xy(&p.x, &p.y, 1024, 512, 768, core->stat.conf.rotation[0], core->stat.conf.rotation[1]);
    awb_gain_triple own;
    awb_xy_to_gain(p, &own, core->stat.conf.rotation[0], core->stat.conf.rotation[1]);
    EXPECT_EQ(targets[1], v(own));
}

// An extra colour of weight 100 replaces the target by its gain (over the unit gain); weight 0
// leaves the target alone.
TEST_F(CorePrefer, ExtraColourTargets) {
    core->unit_gain = {512, 512, 512};
    struct Case {
        int32_t weight;
        bool replaced;
    } cases[] = {{100, true}, {0, false}};
    for (const Case& c : cases) {
        awb_reset_gain_info(&cs().gain_info);
        cs().light_mask = 0;
        cs().extra = {};
        awb_extra_color& e = cs().extra.entry[3];
        e.mode = 1;
        e.gain = {700, 512, 300};
        std::memset(cs().extra_stat, 0, sizeof(cs().extra_stat));
        cs().extra_stat[3].out_a = c.weight;
        HostLog::lines().clear();
        calc_prefer_color_v20(core);
        const std::vector<int32_t> target = v(cs().target.target);
        if (c.replaced) {
            EXPECT_EQ(target, (std::vector<int32_t>{700, 512, 300}));
            EXPECT_EQ(HostLog::with("[0] ExtraColor[3] Mode_Gain New Target").size(), 1u);
        } else {
            EXPECT_EQ(target, v(cs().predictor.target));
            EXPECT_TRUE(HostLog::with("[0] ExtraColor[3]").empty());
        }
    }
}

// The sunset step pulls the daylight Spat point toward the colour of the sunset window (scaled by
// the unit gain) by the window's cells (from a quarter to half of the daylight cells) and by LV
// (from LV low to LV high). Disabled or without cells it clears the flag; when only its
// conditions fail the flag keeps its value.
TEST_F(CorePrefer, SunsetPullsTheDaylightSpatPoint) {
    awb_nvram_layout& t = core->sub.tuning.nvram;
    awb_view_edit<awb_lv40_prob_View>(&t.dayprob, [](awb_lv40_prob_View& v) {
        for (int32_t& p : v.prob[5]) p = 100;
    });
    // Daylight's Spat point: the high point {100, 20}.
    awb_view_edit<awb_spatpredictor_View>(&t.spatpredictor, [](awb_spatpredictor_View& v) { v.light_lv[5] = {0, 0}; });
    awb_view_edit<awb_sunset_View>(&t.sunset, [](awb_sunset_View& v) {
        v.enable = 1;
        v.lv_low = 50;
        v.lv_high = 150;
        v.day_cells_min = 10;
        v.start_share = 64;
        v.whole_share = 128;
    });
    core->unit_gain = {1024, 512, 512};
    awb_light_stat& ls = cs().light;
    ls.cal_r[5] = ls.cal_g[5] = ls.cal_b[5] = 10000;
    ls.p[5] = 100;
    ls.pb[5] = ls.total_pb = 40;  // the pull starts beyond 10 sunset cells and is whole at 20
    cs().light_mask = awb_light_mask_bit(5);
    cs().lv_param.noise_thr = 10;
    cs().lv_param.prefer_gain[5] = {512, 512, 512};
    cs().input.strobe = 1;
    awb_xy_point sun;  // the window's sums (1024, 2048, 512) times the unit gain
    awb_rgb_to_xy(&sun.x, &sun.y, 2048, 2048, 512, core->stat.conf.rotation[0], core->stat.conf.rotation[1]);
    const awb_xy_point base = {100, 20};
    auto mix = [](int32_t x, int32_t x0, int32_t x1, awb_xy_point a, awb_xy_point b) {
        return std::vector<int32_t>{awb_interp_clamped(x, x0, x1, a.x, b.x), awb_interp_clamped(x, x0, x1, a.y, b.y)};
    };
    struct Case {
        const char* name;
        int32_t enable, lv, cells, flag_before;
        int32_t flag;
        std::vector<int32_t> want;
    } cases[] = {
        {"disabled", 0, 150, 20, 1, 0, v(base)},
        {"no sunset cells", 1, 150, 0, 1, 0, v(base)},
        {"LV not above LV low keeps the flag", 1, 50, 20, 1, 1, v(base)},
        {"too few sunset cells keep the flag", 1, 150, 10, 0, 0, v(base)},
        {"whole", 1, 150, 20, 0, 1, v(sun)},
        {"half way by LV", 1, 100, 20, 0, 1, mix(100, 50, 150, base, sun)},
        {"half way by cells", 1, 150, 15, 0, 1, mix(15, 10, 20, base, sun)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        awb_view_edit<awb_sunset_View>(&t.sunset, [&c](awb_sunset_View& v) { v.enable = c.enable; });
        core->scene_lv[0] = c.lv;
        cs().sunset = {c.cells, 1024, 2048, 512};
        cs().sunset_flag = c.flag_before;
        calc_prefer_color_v20(core);
        EXPECT_EQ(cs().sunset_flag, c.flag);
        EXPECT_EQ(v(cs().pref[5].spat_xy), c.want);
        awb_gain_triple g;
        awb_xy_to_gain(cs().pref[5].spat_xy, &g, core->stat.conf.rotation[0], core->stat.conf.rotation[1]);
        EXPECT_EQ(v(cs().pref[5].spat_gain), v(g));
    }
}

// The sky colour: with the sky weight non-zero and the sky band also the brightest, the sky X's
// place in the tuned range picks a segment of the four thresholds (the last one when it lies in
// none) and the target moves by the weight toward that segment's interpolated gain.
TEST_F(CorePrefer, SkyColourPullsTheTarget) {
    awb_nvram_layout& t = core->sub.tuning.nvram;
    // Range 0..1000 (ratio = X / 10), thresholds 0, 20, 50, 100, (R, B) pairs at them.
    awb_view_edit<awb_sky_View>(&t.sky, [](awb_sky_View& v) {
        v.x_low = 0;
        v.x_high = 1000;
        const int32_t thr[4] = {0, 20, 50, 100};
        const awb_rb_gain gain[4] = {{400, 800}, {500, 700}, {600, 600}, {700, 500}};
        std::memcpy(v.ratio_thr, thr, sizeof thr);
        std::memcpy(v.gain_rb, gain, sizeof gain);
    });
    core->unit_gain = {512, 512, 512};
    cs().light_mask = 0;
    cs().sky.enable = 0;
    awb_reset_gain_info(&cs().gain_info);
    calc_prefer_color_v20(core);
    const awb_gain_triple base = cs().target.target;
    struct Case {
        const char* name;
        int32_t enable, weight, band, bright, x, range_high;
        int32_t ratio;
        std::vector<int32_t> want;
    } cases[] = {
        {"sky off", 0, 100, 1, 1, 350, 1000, 0, v(base)},
        {"weight 0", 1, 0, 1, 1, 350, 1000, 0, v(base)},
        {"sky band not the brightest", 1, 100, 0, 1, 350, 1000, 0, v(base)},
        {"second segment", 1, 100, 2, 2, 350, 1000, 35, {550, 512, 650}},
        {"beyond the last threshold", 1, 100, 2, 2, 1500, 1000, 150, {700, 512, 500}},
        {"below the first threshold: the last segment's low end", 1, 100, 2, 2, -100, 1000, -10, {600, 512, 600}},
        {"empty range: ratio 0", 1, 100, 2, 2, 350, 0, 0, {400, 512, 800}},
        {"half weight", 1, 50, 2, 2, 350, 1000, 35,
         {awb_div_round(base.r + 550, 2), 512, awb_div_round(base.b + 650, 2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        awb_reset_gain_info(&cs().gain_info);
        awb_view_edit<awb_sky_View>(&t.sky, [&c](awb_sky_View& v) { v.x_high = c.range_high; });
        cs().sky.enable = c.enable;
        awb_sky_border& b = cs().sky_border;
        b.weight = c.weight;
        b.band = c.band;
        b.bright_band = c.bright;
        b.xy = {c.x, 0};
        b.color_ratio = 0;
        HostLog::lines().clear();
        calc_prefer_color_v20(core);
        EXPECT_EQ(v(cs().target.target), c.want);
        EXPECT_EQ(b.color_ratio, c.ratio);
        EXPECT_EQ(HostLog::with("Sky Color Weighting").size(), c.want == v(base) ? 0u : 1u);
    }
}

// The sub-window step of fluorescent and cool-white EqvProb. Distance mode scales EqvProb from 1 at
// the reference point to the scale (1/2 here) at the light box's corner; LUT mode from the scale
// at the vertex to 1 at the area's edges, along the axis where the mean lies further out. Both
// come in with the sub-window's share of the light's cells and with LV between the two knots.
TEST_F(CorePrefer, SubWindowEqvProb) {
    awb_nvram_layout& t = core->sub.tuning.nvram;
    for (int32_t light : {3, 4}) {
        awb_view_edit<awb_lv40_prob_View>(&t.dayprob, [light](awb_lv40_prob_View& v) {
            for (int32_t& p : v.prob[light]) p = 100;
        });
        awb_view_edit<awb_statlimit_View>(&t.statlimit, [light](awb_statlimit_View& v) { v.prefer_limit[light] = 0; });
        cs().lv_param.light_noise_thr[light][0] = 0;
        cs().light_limit[light] = 0;
        // Box: x upper 300, x lower -300, y upper 400, y lower -400.
        const int32_t box[4] = {300, -300, 400, -400};
        awb_box_set boxes = awb_view_of<awb_box_set>(t.awbarea);
        boxes.box[light] = {box[0], box[1], box[2], box[3]};
        awb_view_store(&t.awbarea, boxes);
        cs().light.pb[light] = 20;
    }
    cs().extra = {};
    struct Case {
        const char* name;
        int32_t light, enable, lut, count, lv, mx, my, vx;
        int32_t want;
    } cases[] = {
        // Distance mode, reference point (0, 0): the corner (300, -400) lies 500 away.
        {"mean at the reference point", 3, 1, 0, 20, 150, 0, 0, 0, 100},
        {"mean half way to the corner", 3, 1, 0, 20, 150, 150, -200, 0, 75},
        {"mean at the corner", 3, 1, 0, 20, 150, 300, -400, 0, 50},
        {"cool-white reads its own record", 4, 1, 0, 20, 150, 300, -400, 0, 50},
        {"half the light's cells", 3, 1, 0, 10, 150, 300, -400, 0, 75},
        {"LV half way between the knots", 3, 1, 0, 20, 100, 300, -400, 0, 75},
        {"LV at the first knot", 3, 1, 0, 20, 50, 300, -400, 0, 100},
        {"disabled", 3, 0, 0, 20, 150, 300, -400, 0, 100},
        {"no sub-window cells", 3, 1, 0, 0, 150, 300, -400, 0, 100},
        // LUT mode: area left -300, right 300, bottom -400, top 400, vertex (vx, 0).
        {"mean at the vertex", 3, 1, 1, 20, 150, 0, 0, 0, 50},
        {"mean half way to the right edge", 3, 1, 1, 20, 150, 150, 0, 0, 75},
        {"mean half way to the bottom edge", 3, 1, 1, 20, 150, 0, -200, 0, 75},
        {"vertex on the area's edge", 3, 1, 1, 20, 150, 0, 0, 300, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t light : {3, 4}) {
            const awb_subwin_View w = {light == c.light ? c.enable : 0, c.lut, 50, 150, 128, c.lut ? -300 : 0,
                                       c.lut ? 400 : 0, c.vx, 0};
            if (light == 3) awb_view_store(&t.subwinf, w);
            if (light == 4) awb_view_store(&t.subwincwf, w);
        }
        cs().subwin[0] = cs().subwin[1] = {};
        cs().subwin[c.light - 3] = {c.count, c.mx, c.my};
        core->scene_lv[0] = c.lv;
        HostLog::lines().clear();
        awb_light_eqv_prob(core, c.light);
        EXPECT_EQ(cs().pref[c.light].eqv_prob, c.want);
        EXPECT_EQ(HostLog::with("getLutValue2D : Invalid Vertex (300 0)  & Area LRUD(-300 300 400 -400) !!!").size(),
                  c.vx == 300 ? 1u : 0u);
    }
    // Tuned points at the ends of the range: both distances saturate alike (the scale applies)
    // instead of overflowing; in LUT mode the extents saturate too.
    struct Far {
        int32_t lut, left, top;
        int32_t want;
    } far[] = {{0, INT32_MIN, INT32_MAX, 50}, {1, INT32_MIN, INT32_MAX, 50}};
    for (const Far& f : far) {
        awb_view_store(&t.subwinf, awb_subwin_View{1, f.lut, 50, 150, 128, f.left, f.top, 0, 0});
        cs().subwin[0] = {20, 0, 0};
        core->scene_lv[0] = 150;
        awb_light_eqv_prob(core, 3);
        EXPECT_EQ(cs().pref[3].eqv_prob, f.want) << f.lut;
    }
}

// --- v20 grid ---

class CoreV20 : public CorePrefer {
protected:
    void SetUp() override {
        CorePrefer::SetUp();
        edit([](awb_prefercolorv20_View& v) {
            v = awb_prefercolorv20_View{};
            v.enable = 1;
            v.weight_x = 1;
            v.weight_y = 1;
            v.corner_num = 1;  // corner factor 1 / 1
            v.corner_den = 1;
            v.weight_lin = 1;
            // Ten rows at X = -900, -700, ..., 900, nodes at Y 300, 100, -100, -300; every node's
            // normal table one knot of gain (512, 512) except those a test sets.
            for (int32_t r = 0; r < 10; ++r) {
                v.row[r].x = -900 + 200 * r;
                for (int32_t n = 0; n < 4; ++n) {
                    v.row[r].y[n] = 300 - 200 * n;
                    node(&v.row[r].normal[n], 512, 512);
                }
            }
        });
        core->unit_gain = {512, 512, 512};
    }
    template <typename Edit>
    void edit(Edit e) {
        awb_view_edit<awb_prefercolorv20_View>(&core->sub.tuning.prefercolorv20, e);
    }
    awb_prefercolorv20_View view() { return awb_view_of<awb_prefercolorv20_View>(core->sub.tuning.prefercolorv20); }
    // A node table of one knot at LV 0.
    static void node(awb_v20_table8* t, int32_t gr, int32_t gb) {
        *t = awb_v20_table8{};
        t->count = 1;
        t->r[0] = gr;
        t->b[0] = gb;
    }
    void prepare() { ASSERT_EQ(awb_setup_extra_colors(&core->sub), 0); }
    // A target whose XY point is p.
    awb_gain_triple at(awb_xy_point p) {
        awb_gain_triple g;
        awb_xy_to_gain(p, &g, core->stat.conf.rotation[0], core->stat.conf.rotation[1]);
        return g;
    }
};

// A target on a node takes that node's gain, with that corner at 100; with the preference off the
// target is left alone; all node weights 0 (off the nodes) give no preference rather than a zero
// gain.
TEST_F(CoreV20, NodesAndEdges) {
    // The node of row 4, column 1 sits exactly at the target's XY point.
    const awb_gain_triple start = at({-100, 100});
    awb_xy_point p;
    awb_gain_to_xy(&p.x, &p.y, start.r, start.g, start.b, core->stat.conf.rotation[0], core->stat.conf.rotation[1]);
    edit([&](awb_prefercolorv20_View& v) {
        v.row[4].x = p.x;
        v.row[4].y[1] = p.y;
        node(&v.row[4].normal[1], 600, 400);
    });
    struct Case {
        const char* name;
        int32_t enable;
        int32_t w_lin;
        int32_t offset;  // added to the target's R: off the node
        int32_t gain_r, gain_b;
    } cases[] = {
        {"on a node", 1, 1, 0, 600, 400},
        {"preference off", 0, 1, 0, 512, 512},
        {"all node weights 0", 1, 0, 40, 512, 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit([&](awb_prefercolorv20_View& v) {
            v.enable = c.enable;
            v.weight_lin = c.w_lin;
        });
        prepare();
        awb_gain_triple target = start;
        target.r += c.offset;
        const awb_gain_triple before = target;
        awb_apply_prefer_v20(core, &target, true);
        EXPECT_EQ(cs().prefer_out.gain_r, c.gain_r);
        EXPECT_EQ(cs().prefer_out.gain_b, c.gain_b);
        EXPECT_EQ(target.r, awb_div_round(before.r * c.gain_r, 512));
        EXPECT_EQ(target.b, awb_div_round(before.b * c.gain_b, 512));
        EXPECT_EQ(target.g, before.g);
        if (c.offset == 0 && c.enable == 1) {
            EXPECT_EQ(cs().prefer_out.corner_pct[0] + cs().prefer_out.corner_pct[1] + cs().prefer_out.corner_pct[2] +
                          cs().prefer_out.corner_pct[3],
                      100);
        }
    }
}

// The assist weight blends the assist node tables in: the colour sensor's reading reduced by the
// tuning's coefficients (optionally over a third value) and looked up in the AST-weight table.
TEST_F(CoreV20, AssistWeightFromTheColourSensor) {
    const awb_gain_triple start = at({-100, 100});
    awb_xy_point p;
    awb_gain_to_xy(&p.x, &p.y, start.r, start.g, start.b, core->stat.conf.rotation[0], core->stat.conf.rotation[1]);
    edit([&](awb_prefercolorv20_View& v) {
        v.row[4].x = p.x;
        v.row[4].y[1] = p.y;
        node(&v.row[4].normal[1], 600, 400);
        awb_v20_table4& assist = v.row[4].assist[1];  // one knot at LV 0
        assist.count = 1;
        assist.r[0] = 700;
        assist.b[0] = 300;
    });
    awb_cs_info_t& info = core->assist_info.cs[0];
    info.lv = 100;
    info.cct = 5000.0f;
    struct Case {
        const char* name;
        int32_t norm, coef0, lut_y1;
        int32_t data, weight, gain_r, gain_b;
    } cases[] = {
        {"empty table", 0, 1, 0, 100, 0, 600, 400},
        {"halfway", 0, 1, 100, 100, 50, 650, 350},
        {"beyond the last knot", 0, 3, 100, 300, 100, 700, 300},
        {"over the third value", 1, 3, 100, 3, 2, 602, 398},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit([&](awb_prefercolorv20_View& v) {
            v.assist_norm = c.norm;
            v.assist_select[0] = 0;  // LV
            v.assist_select[1] = 1;  // colour temperature, taken with coefficient 0
            v.assist_select[2] = 0;  // LV again, the divisor
            v.assist_coef[0] = c.coef0;
            v.assist_coef[1] = 0;
            v.assist_coef[2] = 1;
            v.assist_knot_count = 2;
            v.assist_knot[0] = 0;
            v.assist_knot[1] = 200;
            v.assist_weight[0] = 0;
            v.assist_weight[1] = c.lut_y1;
        });
        prepare();
        awb_gain_triple target = start;
        awb_apply_prefer_v20(core, &target, true);
        EXPECT_EQ(cs().prefer_out.ast_data, c.data);
        EXPECT_EQ(cs().prefer_out.ast_weight, c.weight);
        EXPECT_EQ(cs().prefer_out.gain_r, c.gain_r);
        EXPECT_EQ(cs().prefer_out.gain_b, c.gain_b);
        // The plain form never consults the assist tables.
        target = start;
        awb_apply_prefer_v20(core, &target, false);
        EXPECT_EQ(cs().prefer_out.ast_weight, 0);
        EXPECT_EQ(cs().prefer_out.gain_r, 600);
    }
}

// A point left of the first row takes its column from row 0's node Y values.
TEST_F(CoreV20, PointLeftOfTheFirstRow) {
    struct Case {
        int32_t y;
        int32_t col;
    } cases[] = {{400, -1}, {200, 0}, {0, 1}, {-400, 3}};
    for (const Case& c : cases) {
        int32_t row = -9;
        int32_t col = -9;
        awb_prefer_cell(view(), {-1000, c.y}, &row, &col);
        EXPECT_EQ(row, 0) << c.y;
        EXPECT_EQ(col, c.col) << c.y;
    }
}

}  // namespace
}  // namespace awb_core_test
