/*
 * Drives the sun and sky assist through its calls and checks the results both in what they return
 * and in the fields they leave in the context. The usual path is a settings record from
 * plain_nvram, stored by tune, then a grid set by geometry, then a cell map passed in by feed; the
 * block and weight calls afterwards work on what those steps left behind. Several tests write a
 * context field directly, just before the call that reads it, to isolate one stage. Log output
 * from both callbacks collects in one shared text that each new fixture empties.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "assists/sunsky/sunsky.h"
#include "awb_test_log.h"
#include "base/awb_nvram_scramble.h"

namespace {

// Bound to the very string the callbacks append to, so clearing it here clears the record itself
// and not a copy.
std::string& g_log = awb_test::TextLog::text();
// This callback drops lines logged with level 0, so a check on the text sees only what would
// print; the plain one below keeps every line.
constexpr auto log_flag = &awb_test::TextLog::flag;
constexpr auto log_plain = &awb_test::TextLog::plain;

// Matches a substring anywhere since the last clear, so the start of a message is enough, but an
// earlier identical line would also satisfy it.
bool logged(const char* text) { return g_log.find(text) != std::string::npos; }

// Baseline record that the tests copy and then alter. It is zeroed first, so the windows, extra
// colours and sky entry not set here stay at zero, and the byte copies and comparisons made from
// it work on defined padding.
sunast_nvram plain_nvram() {
    sunast_nvram n;
    std::memset(&n, 0, sizeof(n));
    n.tag = SUNAST_TAG_REF_WHITE;
    n.enable = 1;
    n.key = AWB_NVRAM_PLAIN_KEY;
    n.zoom = {{0, 1024, 2048}, {1024, 1024, 1024}};
    for (auto& v : n.strength_lv) v = 1024;
    n.stable_cv = {{0, 512, 1024}, {1024, 1024, 1024}};
    n.strength = {{0, 512, 1024}, {0, 512, 1024}};
    // Three knots followed by their three values: the intake test reads 512 back at index 128, the
    // middle pair.
    for (auto& t : n.cv_weight) t = {{0, 128, 255}, {0, 512, 1024}};
    n.object[0][0].type = SUNAST_SCENE_SKY;
    n.object[0][0].weight = 1024;
    for (auto& v : n.object[0][0].lv_table) v = 1024;
    n.object[0][1].type = 30;  // ends list 0
    n.object[1][0].type = 30;
    // Knots run from -900 to 300 in steps of 200 and must keep rising; two equal neighbours make
    // the intake log a wrong setting. The limits run from 0 to 600.
    for (int32_t i = 0; i < 7; ++i) {
        n.gp[i].x = -900 + 200 * i;
        n.gp[i].y_limit = 100 * i;
        n.gp[i].gain_r = n.gp[i].gain_b = 512;
    }
    n.smooth_speed = 100;
    n.fade_speed = 50;
    n.min_step = 1;
    // SectionFilledWhenActive reads this number back from the debug block, so the two have to
    // change together.
    n.date = 20260101;
    // The sixth value is the window's red gain. It is non-zero here because a zero is replaced by
    // 512 and logged, which has a test of its own.
    for (auto& w : n.ref_window) w = {1, 10, 0, 10, 0, 600, 400, 5};
    return n;
}

// Owns the context and the map bytes for one test. Call tune, then geometry, then feed, since a
// map is judged against the stored settings and grid.
struct Fixture {
    std::unique_ptr<sunast_data> sa{new sunast_data()};
    std::vector<uint8_t> map;
    Fixture() {
        // Emptied before construction, so messages from setup itself are still there for the test
        // to inspect.
        g_log.clear();
        sunast_config c = {};
        c.log = log_flag;
        c.log2 = log_plain;
        EXPECT_EQ(sa_constr(sa.get(), c), 0);
        sa_init(sa.get());
        // Level and mode are read back from the context and handed in unchanged, so this has to
        // follow sa_init.
        sa_set_log(sa.get(), 1, sa->log_level, sa->mode);
    }
    void tune(const sunast_nvram& n) {
        awb_aisanvram_Param block;
        // Copies as many bytes as the parameter block has, so the record must be at least that
        // large and share its layout.
        std::memcpy(&block, &n, sizeof block);
        sa_set_param(sa.get(), block);
    }
    // A 32 x 24 statistic window over a 64 x 48 sensor, map the same size as the window.
    void geometry(int32_t w = 32, int32_t h = 24) {
        // Two raw pixels per window in each direction: 32 * 2 = 64 and 24 * 2 = 48, which is the
        // size that record() puts in the crop.
        const sunast_stat_config stat = {{0, 0}, 0, 0, 2, 2, w, h, {0, 0}};
        sa_set_stat_geometry(sa.get(), stat);
        // Factors of 1 make each block exactly one map cell, so block and cell coordinates agree
        // unless a test sets another grid.
        const sunast_pb_config pb = {32, 24, {1, 1}};
        sa_set_pb_config(sa.get(), pb);
    }
    sunast_map_record record(int32_t mw = 32, int32_t mh = 24, uint8_t type = 16) {
        // Two planes of mw * mh bytes each: the first is overwritten with the type below, the
        // second keeps 200.
        map.assign(static_cast<size_t>(mw * mh * 2), 200);
        std::memset(map.data(), type, static_cast<size_t>(mw * mh));
        sunast_map_record r = {};
        r.frame = 1;
        r.lv = 100;
        // Points into the fixture's buffer. Edits to map after this call still reach the feed,
        // while another record() call may reallocate and leave an older record dangling.
        r.map = map.data();
        r.crop = {64, 48, 0, 0, 64, 48, mw, mh, {0, 0, 0, 0}};
        return r;
    }
    // Requests enabling before every map and returns the map call's result code. A test that wants
    // the map alone calls sa_set_map itself.
    int32_t feed(const sunast_map_record& r) {
        sa_set_enable(sa.get(), 1);
        return sa_set_map(sa.get(), &r);
    }
};

// Each row stores one variant of the record in a fresh context. A bad tag or key leaves the assist
// not requested, while bad GP knots only cost the curve: the rest of that record is still taken.
TEST(SunSkyNvram, IntakeCases) {
    struct Case {
        const char* name;
        int32_t tag;
        uint32_t key;
        bool bad_gp;
        bool scramble;
        int32_t want_enable;
        bool want_ref_windows;
        const char* want_log;
    };
    const Case cases[] = {
        {"basic tag", SUNAST_TAG_BASIC, AWB_NVRAM_PLAIN_KEY, false, false, 1, false, nullptr},
        {"wrong tag", 7, AWB_NVRAM_PLAIN_KEY, false, false, 0, false, "Wrong configuration (7)"},
        {"gp knots", SUNAST_TAG_REF_WHITE, AWB_NVRAM_PLAIN_KEY, true, false, 1, true,
         "L(1585) Wrong NVRAM setting (-700, -700)"},
        {"key 0", SUNAST_TAG_REF_WHITE, 0, false, false, 0, false, "SA NVRAM fail (0x0)"},
        {"plain", SUNAST_TAG_REF_WHITE, AWB_NVRAM_PLAIN_KEY, false, false, 1, true, nullptr},
        {"scrambled", SUNAST_TAG_REF_WHITE, AWB_NVRAM_PLAIN_KEY, false, true, 1, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        sunast_nvram n = plain_nvram();
        n.tag = c.tag;
        n.key = c.key;
        // Makes the third knot equal the second, -900 + 200 = -700, which is the pair in the
        // expected message.
        if (c.bad_gp) n.gp[2].x = n.gp[1].x;
        std::vector<uint8_t> bytes(sizeof(n));
        std::memcpy(bytes.data(), &n, sizeof(n));
        if (c.scramble) {
            uint32_t key = AWB_NVRAM_PLAIN_KEY;
            // The payload starts after 12 header bytes, the last 4 of which hold the key.
            auto* words = reinterpret_cast<uint32_t*>(bytes.data() + 12);
            // A separate copy keeps the source apart from the destination and leaves the plain
            // words for the comparison below.
            std::vector<uint32_t> plain(words, words + SUNAST_PAYLOAD_WORDS);
            ASSERT_EQ(awb_nvram_scramble(&key, plain.data(), SUNAST_PAYLOAD_WORDS, words), 0);
            // The key is passed to the scrambler by address, so it is stored in the record only
            // after that call.
            std::memcpy(bytes.data() + 8, &key, 4);
            // Without a real change in the first 16 bytes this row would merely repeat the plain
            // one.
            ASSERT_NE(std::memcmp(plain.data(), words, 16), 0);
        }
        // Sampled before the intake, so the bad knot row can show that the curve was left as it
        // was.
        const int32_t curve_before = f.sa->gp_curve[50];
        awb_aisanvram_Param block;
        std::memcpy(&block, bytes.data(), sizeof block);
        sa_set_param(f.sa.get(), block);
        // Rejected records reach state 2 as well, so acceptance has to be read from the requested
        // flag.
        EXPECT_EQ(f.sa->param_state, 2);
        EXPECT_EQ(f.sa->requested, c.want_enable);
        EXPECT_EQ(f.sa->ref_window[0].enable, c.want_ref_windows ? 1 : 0);
        if (c.want_log != nullptr) {
            EXPECT_TRUE(logged(c.want_log)) << g_log;
        }
        if (c.bad_gp) {
            EXPECT_EQ(f.sa->gp_curve[50], curve_before);
        }
        // The comparison skips the 12 header bytes, where the key may differ, and stops before the
        // tail.
        if (c.want_enable == 1) {
            // The payload words equal the plain record's whichever way it was stored.
            EXPECT_EQ(std::memcmp(&f.sa->nvram.zoom, &n.zoom, sizeof(n) - 12 - sizeof(n.tail)), 0);
            EXPECT_EQ(f.sa->slot_of[0][SUNAST_SCENE_SKY], 0);
            EXPECT_EQ(f.sa->cv_weight[0][128], 512);
            if (!c.bad_gp) {
                // 600 is the limit of the seventh knot, 100 * 6.
                EXPECT_EQ(f.sa->gp_curve[99], 600);
            }
        }
    }
}

// Covers which maps and geometries are accepted. Each refusal pairs a return value with a support
// code: 8 with 3 for an unsupported type, 5 with 4 for an impossible geometry.
TEST(SunSkyMap, IntakeCases) {
    struct Case {
        const char* name;
        int32_t w, h, mw, mh, tg_w;
        uint8_t type;
        int32_t want_result, want_code;
        const char* want_log;
    };
    const Case cases[] = {
        {"all type 21", 32, 24, 32, 24, 64, 21, 0, 0, nullptr},
        {"type 22", 32, 24, 32, 24, 64, 22, 8, 3, "Not Support!! (2756)"},
        {"qbin 3", 32, 24, 32, 24, 192, 16, 5, 4, "Abnormal Configuration (64, 48), (192, 48), 3"},
        {"raw width 0", 32, 24, 32, 24, 64, 16, 5, 4, "Abnormal Configuration"},
        {"W 129", 129, 24, 32, 24, 64, 16, 5, 4, "Abnormal Configuration"},
        {"scaled map", 32, 24, 45, 30, 64, 16, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.tune(plain_nvram());
        f.geometry(c.w, c.h);
        // The table has no column for this setup, so the row is picked by its name; renaming the
        // row without this string would silently drop the zero width.
        if (std::string(c.name) == "raw width 0") {
            const sunast_stat_config stat = {{0, 0}, 0, 0, 0, 2, c.w, c.h, {0, 0}};
            sa_set_stat_geometry(f.sa.get(), stat);
        }
        sunast_map_record r = f.record(c.mw, c.mh, c.type);
        // A width of 192 against 32 * 2 = 64 raw pixels is a ratio of 3, the last number in the
        // expected message; the other rows use 64, a ratio of 1.
        r.crop.tg_width = c.tg_w;
        r.crop.crop_width = c.tg_w;
        EXPECT_EQ(f.feed(r), c.want_result);
        EXPECT_EQ(f.sa->support_code, c.want_code);
        if (c.want_log != nullptr) {
            EXPECT_TRUE(logged(c.want_log)) << g_log;
        }
        if (c.want_result == 0) {
            // (31, 23) is the far corner of the 32 x 24 grid, so the 45 x 30 row also shows that
            // scaling fills the grid to its end.
            EXPECT_EQ(sa_get_map_type(f.sa.get(), 31, 23), c.type);
            EXPECT_EQ(f.sa->param_state, 4);
        }
    }
}

TEST(SunSkyMap, Rotation180PutsTheLastCellFirst) {
    Fixture f;
    f.tune(plain_nvram());
    f.geometry();
    sunast_map_record r = f.record(32, 24, 0);
    r.rotation = 180;
    // Index 767 is column 31, row 23 of the type plane. Every other cell is type 0, so only a half
    // turn can bring this one to (0, 0).
    f.map[32 * 24 - 1] = SUNAST_SCENE_SKY;
    ASSERT_EQ(f.feed(r), 0);
    EXPECT_EQ(sa_get_map_type(f.sa.get(), 0, 0), SUNAST_SCENE_SKY);
    EXPECT_EQ(sa_block_scene_type(f.sa.get(), 0, 0, 0), SUNAST_SCENE_SKY);
    EXPECT_EQ(sa_block_scene_type(f.sa.get(), 1, 0, 0), 0);
}

TEST(SunSkyMap, ForceDisableFadesOut) {
    Fixture f;
    f.tune(plain_nvram());
    f.geometry();
    sunast_map_record r = f.record();
    // Several frames are fed first because the fade needs a strength above zero to start from.
    for (int32_t i = 0; i < 5; ++i) ASSERT_EQ(f.feed(r), 0);
    ASSERT_GT(f.sa->strength, 0);
    // The last argument, mode 2, is what forces the assist off; from here the map call returns 1.
    sa_set_log(f.sa.get(), 1, 1, 2);
    int32_t last = f.sa->strength;
    EXPECT_EQ(sa_set_map(f.sa.get(), &r), 1);
    EXPECT_EQ(f.sa->stat_state, 4);
    EXPECT_EQ(f.sa->support_code, 1);
    // The bound of 40 makes a strength that stops falling fail the check after the loop instead of
    // hanging the test.
    for (int32_t i = 0; i < 40 && f.sa->strength > 0; ++i) {
        EXPECT_LT(f.sa->strength, last);
        last = f.sa->strength;
        sa_set_map(f.sa.get(), &r);
    }
    EXPECT_EQ(f.sa->strength, 0);
    // One more call with the strength already at zero, after which the reset is in the log and the
    // queue head is back at -1, its empty value.
    sa_set_map(f.sa.get(), &r);
    EXPECT_TRUE(logged("fade-out and reset!!")) << g_log;
    EXPECT_EQ(f.sa->stat_q.head, -1);
}

TEST(SunSkyBlocks, DominantTypeTieTakesTheLowerType) {
    Fixture f;
    f.tune(plain_nvram());
    f.geometry();
    // 16 * 2 = 32 and 12 * 2 = 24, so each block covers four cells; block (0, 0) takes indices 0,
    // 1, 32 and 33.
    const sunast_pb_config pb = {16, 12, {2, 2}};
    ASSERT_EQ(sa_set_pb_config(f.sa.get(), pb), 0);
    sunast_map_record r = f.record(32, 24, 16);
    f.map[0] = 12;
    f.map[32] = 12;  // two tree cells, two sky cells in block (0, 0)
    ASSERT_EQ(f.feed(r), 0);
    EXPECT_EQ(sa_block_scene_type(f.sa.get(), 0, 0, 0), 12);
    EXPECT_EQ(sa_block_scene_type(f.sa.get(), 0, 0, -1), 12);
    // Factors past the map are clamped to it, and a PB grid beyond 32 x 24 is refused.
    const sunast_pb_config wide = {32, 24, {100, 100}};
    ASSERT_EQ(sa_set_pb_config(f.sa.get(), wide), 0);
    EXPECT_EQ(sa_block_scene_type(f.sa.get(), 31, 23, 0), SUNAST_SCENE_NONE);
    const sunast_pb_config big = {33, 24, {1, 1}};
    EXPECT_EQ(sa_set_pb_config(f.sa.get(), big), 5);
    EXPECT_TRUE(logged("Ctrl(5) - nullptr or size mismatch (16, 32)")) << g_log;
    // A refused grid leaves the previous one, 32 wide, in place.
    EXPECT_EQ(f.sa->pb.pb_width, 32);
}

// Checks the LV ramp of one window first, then the weight of a single block inside that window.
TEST(SunSkyBlocks, WindowWeightAndControls) {
    Fixture f;
    sunast_nvram n = plain_nvram();
    sunast_window& w = n.window[0];
    w.enable = 1;
    w.weight = 1000;
    w.lv_margin = 10;
    w.lv_low = 50;
    w.lv_high = 100;
    w.x_min = -100;
    w.x_max = 100;
    w.y_min = -100;
    w.y_max = 100;
    w.type_mask[0] = 1u << SUNAST_SCENE_SKY;
    w.g_low = 0;
    w.g_high = 1000;
    f.tune(n);
    f.geometry();
    struct Lv {
        int32_t lv, want;
    };
    // The weight ramps over the margin of 10 outside 50 to 100: at 45 it is (45 - 40) / 10 of 1000
    // = 500, at 105 it is (110 - 105) / 10, and beyond 40 and 110 it is 0.
    for (const Lv& c : {Lv{39, 0}, Lv{45, 500}, Lv{70, 1000}, Lv{105, 500}, Lv{111, 0}}) {
        f.sa->lv = c.lv;
        sa_notify(f.sa.get(), 4);
        EXPECT_EQ(f.sa->window[0].lv_weight, c.want) << c.lv;
    }
    sunast_map_record r = f.record();
    for (int32_t i = 0; i < 8; ++i) ASSERT_EQ(f.feed(r), 0);
    // The loop above ended at LV 111 with weight 0. The record's LV of 100 is still within the
    // window, so this recalculation restores the full 1000.
    sa_notify(f.sa.get(), 4);
    sa_block_scene_type(f.sa.get(), 3, 2, 0);
    sunast_block_input in = {3, 2, 0, 4, 400, 400, 400, 0, 0};
    int32_t out = -1;
    ASSERT_EQ(sa_get_block_weight(f.sa.get(), in, out), 0);
    // Strength counts in 1024ths: 1024 would pass the window's 1000 whole, 512 would give 500.
    EXPECT_EQ(out, awb_round_shift(f.sa->strength * 1000, 10));
    EXPECT_GT(out, 0);
    in.column = 40;  // outside the grid
    // A column past the grid is not an error: the call succeeds and overwrites the earlier weight
    // with 0.
    ASSERT_EQ(sa_get_block_weight(f.sa.get(), in, out), 0);
    EXPECT_EQ(out, 0);
    // The map's place and layout.
    sunast_map_info info = {};
    ASSERT_EQ(sa_get_map_info(f.sa.get(), info), 0);
    EXPECT_EQ(info.map, &f.sa->block[0][0]);
    EXPECT_EQ(info.map_bytes, static_cast<int32_t>(sizeof(f.sa->block)));
    EXPECT_EQ(info.win_w, 32);
    int32_t prob[2] = {-1, -1};
    EXPECT_EQ(sa_get_block_weight(nullptr, in, out), 4);
    EXPECT_EQ(sa_get_scene_prob(nullptr, prob), 4);
    EXPECT_EQ(sa_get_map_info(nullptr, info), 4);
}

TEST(SunSkyProb, SmoothingQueueAndDaylight) {
    Fixture f;
    f.tune(plain_nvram());
    f.geometry();
    sunast_map_record r = f.record();
    int32_t prob[2] = {};
    // Ten frames overrun the eight queue entries, so the count is seen both growing and held at 8.
    for (int32_t frame = 1; frame <= 10; ++frame) {
        r.frame = frame;
        ASSERT_EQ(f.feed(r), 0);
        ASSERT_EQ(sa_get_scene_prob(f.sa.get(), prob), 0);
        EXPECT_EQ(f.sa->prob_q.count, frame < 8 ? frame : 8);
    }
    EXPECT_GT(prob[0], 0);
    // The second list of the baseline record begins with the end marker, so nothing adds to its
    // probability.
    EXPECT_EQ(prob[1], 0);
    EXPECT_TRUE(logged("(Avg, Curr)")) << "the queue mean is used from the fourth entry";
    EXPECT_EQ(f.sa->prob_queue[f.sa->prob_q.tail].prob[0], prob[0]);
    int32_t day = 100;
    EXPECT_EQ(sa_adjust_day_prob(f.sa.get(), 0, &day), 0);
    EXPECT_LT(day, 100);  // a zero daylight table lowers the daylight probability by the full share
    // With no scene probability the call returns 7 and must leave the caller's value alone.
    f.sa->scene_prob[0] = 0;
    day = 80;
    EXPECT_EQ(sa_adjust_day_prob(f.sa.get(), 0, &day), 7);
    EXPECT_EQ(day, 80);
}

TEST(SunSkyQueue, RingRules) {
    sunast_queue q = {-1, -1, 0};
    EXPECT_EQ(sa_queue_count(q.head, q.tail), 0);
    // Nine pushes into eight slots: the ninth wraps to slot 0, replacing the oldest entry, and
    // moves the head on to 1.
    for (int32_t i = 1; i <= 9; ++i) sa_queue_push(&q);
    EXPECT_EQ(q.count, 8);
    EXPECT_EQ(q.head, 1);
    EXPECT_EQ(q.tail, 0);
    // A wrapped range counts slots 6, 7, 0, 1 and 2.
    EXPECT_EQ(sa_queue_count(6, 2), 5);
}

TEST(SunSkyDebug, SectionFilledWhenActive) {
    Fixture f;
    f.tune(plain_nvram());
    f.geometry();
    ASSERT_EQ(f.feed(f.record()), 0);
    // The 0xEE fill exposes stray writes: the bytes at 5971 and 6300, on either side of the
    // section, must keep it.
    std::vector<uint8_t> block(8000, 0xEE);
    awb_dbg_blocks d = {block.data(), static_cast<int64_t>(block.size()), nullptr, 0};
    ASSERT_EQ(sa_write_debug(f.sa.get(), d), 0);
    int32_t v;
    std::memcpy(&v, &block[5976], 4);
    EXPECT_EQ(v, 0);
    std::memcpy(&v, &block[5972], 4);
    EXPECT_EQ(v, 1);
    std::memcpy(&v, &block[6292], 4);
    EXPECT_EQ(v, 20260101);
    EXPECT_EQ(block[5971], 0xEE);
    EXPECT_EQ(block[6300], 0xEE);
    // With this smaller size the call must write nothing, which the comparison with a snapshot of
    // the whole block shows.
    d.size1 = 7959;
    std::vector<uint8_t> copy = block;
    sa_write_debug(f.sa.get(), d);
    EXPECT_EQ(block, copy);
}

}  // namespace

namespace {

// An extra colour over the whole XY plane for tree cells, full weight from the first matching
// block at any LV, confirmed over `frames` frames.
sunast_extra_color tree_colour(int32_t frames) {
    sunast_extra_color e = {};
    e.mode = 1;
    e.frames = static_cast<int8_t>(frames);
    e.gain_factor.v = 256;
    e.rgb[0] = 700;
    e.rgb[1] = 512;
    e.rgb[2] = 400;
    e.x_min = e.y_min = -5000;
    e.x_max = e.y_max = 5000;
    e.type_mask[0] = 1u << 12;
    e.g_max.v = 4095;
    // Only the upper knot is set and both values are 100, so the weight is the same from LV 0 to
    // 1000.
    e.lv_knot[1].v = 1000;
    e.lv_value[0].v = e.lv_value[1].v = 100;
    e.share_knot[1].v = 1;
    e.light[5].p2.v = 128;
    e.light[5].day.v = 256;
    return e;
}

// One frame of the block pass as the core runs it: the map, the cells' types, the window check
// of the first `blocks` blocks, then the weights.
void frame(Fixture& f, int32_t blocks, uint8_t type = 12) {
    // A fatal check in this helper leaves only the helper, so the calling test carries on with its
    // own checks.
    ASSERT_EQ(f.feed(f.record(32, 24, type)), 0);
    sa_notify(f.sa.get(), 4);
    // Blocks are taken along row 0, so at most 32 fit. With none, the weight call below sees no
    // match and lowers the weight.
    for (int32_t b = 0; b < blocks; ++b) {
        sa_block_scene_type(f.sa.get(), b, 0, 0);
        ASSERT_EQ(sa_check_block_window(f.sa.get(), b, 0, {0, 0}, 100), 0);
    }
    ASSERT_EQ(sa_fadeout_extra_color(f.sa.get(), 100), 0);
}

}  // namespace

TEST(SunSkyTargets, ExtraColourConfirmedOverFramesUpAndDown) {
    Fixture f;
    sunast_nvram n = plain_nvram();
    n.extra_color[0] = tree_colour(3);
    f.tune(n);
    f.geometry();
    // Three frames with tree blocks raise the weight in thirds, three without lower it again.
    const struct {
        // Thirds of 100 are rounded, giving 33 and 67; the repeated last entries show that the
        // weight holds at 100 and at 0.
        int32_t blocks, weight;
    } kFrames[] = {{4, 33}, {4, 67}, {4, 100}, {4, 100}, {0, 67}, {0, 33}, {0, 0}, {0, 0}};
    for (const auto& c : kFrames) {
        frame(f, c.blocks);
        const sunast_extra_state& st = f.sa->targets.extra[0];
        EXPECT_EQ(st.gain_weight, c.weight) << c.blocks;
        EXPECT_EQ(st.p2_weight, c.weight);
        EXPECT_EQ(st.day_weight, c.weight);
    }
    // At full weight the colour halves daylight's P2 (factor 128/256) and clears its daylight
    // probability (factor 256); other lights keep theirs.
    for (int32_t i = 0; i < 3; ++i) frame(f, 4);
    int32_t p2 = 100;
    int32_t day = 80;
    ASSERT_EQ(sa_calc_extra_color_p2(f.sa.get(), 5, &p2), 0);
    ASSERT_EQ(sa_calc_extra_color_day_prob(f.sa.get(), 5, &day), 0);
    EXPECT_EQ(p2, 50);
    EXPECT_EQ(day, 0);
    // Reset because the call changes the value in place; light 1 has no factor set, so 100 must
    // survive.
    p2 = 100;
    ASSERT_EQ(sa_calc_extra_color_p2(f.sa.get(), 1, &p2), 0);
    EXPECT_EQ(p2, 100);
    g_log.clear();
    EXPECT_EQ(sa_calc_extra_color_p2(f.sa.get(), 5, nullptr), 4);
    EXPECT_TRUE(logged("nullptr!! L(1941)")) << g_log;
    // The colour's target replaces the gain at full weight: its R and B over the reference.
    awb_gain_triple out = {};
    const awb_gain_triple unit = {512, 512, 512};
    ASSERT_EQ(sa_apply_extra_color_target(f.sa.get(), {512, 512, 512}, &unit, &out), 0);
    EXPECT_EQ(out.r, 700);
    EXPECT_EQ(out.g, 512);
    EXPECT_EQ(out.b, 400);
}

TEST(SunSkyTargets, GpProbabilityGatesModeTwo) {
    const struct {
        int32_t gp_prob, weight;
    } kCases[] = {{40, 0}, {50, 0}, {65, 50}, {80, 100}, {95, 100}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.gp_prob);
        Fixture f;
        sunast_nvram n = plain_nvram();
        n.extra_color[0] = tree_colour(1);
        n.extra_color[0].mode = 2;
        // Between the knots the weight rises linearly: 65 gives (65 - 50) / (80 - 50) = 50 %.
        n.extra_color[0].gp_knot[0].v = 50;
        n.extra_color[0].gp_knot[1].v = 80;
        f.tune(n);
        f.geometry();
        ASSERT_EQ(f.feed(f.record(32, 24, 12)), 0);
        sa_notify(f.sa.get(), 4);
        sa_block_scene_type(f.sa.get(), 0, 0, 0);
        sa_check_block_window(f.sa.get(), 0, 0, {0, 0}, 100);
        // Set after the map and block calls and right before the weight call that reads it, so no
        // earlier step can replace it.
        f.sa->targets.gp.prob = c.gp_prob;
        ASSERT_EQ(sa_fadeout_extra_color(f.sa.get(), 100), 0);
        EXPECT_EQ(f.sa->targets.extra[0].gain_weight, c.weight);
        EXPECT_EQ(f.sa->targets.extra[0].counter, c.weight > 0 ? 1 : 0);
    }
}

TEST(SunSkyTargets, SkyTargetFollowsItsPositionInTheWindow) {
    // Position knots at 20, 40, 60 and 80 % of the window: below the first the third segment
    // applies (its start, the third knot's gain), past the last the last knot's gain.
    const struct {
        // The window spans 0 to 100, so the mean is already a percentage. 30 lies halfway from 20
        // to 40: red (600 + 700) / 2 = 650, blue (500 + 450) / 2 = 475.
        int32_t mean_x, r, b;
    } kCases[] = {{10, 800, 400}, {30, 650, 475}, {50, 750, 425}, {70, 850, 375}, {90, 900, 350}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.mean_x);
        Fixture f;
        sunast_nvram n = plain_nvram();
        n.sky.enable = 1;
        n.sky.x_min = 0;
        n.sky.x_max = 100;
        const int32_t pos[4] = {20, 40, 60, 80}, r[4] = {600, 700, 800, 900}, b[4] = {500, 450, 400, 350};
        for (int32_t k = 0; k < 4; ++k) n.sky.knot[k] = {{static_cast<int16_t>(pos[k]), 0}, r[k], b[k]};
        f.tune(n);
        f.geometry();
        ASSERT_EQ(f.feed(f.record()), 0);
        // Full weight makes the output the sky target itself, with nothing left of the 300 passed
        // in.
        f.sa->targets.sky.weight = 100;
        f.sa->targets.sky.mean_x = c.mean_x;
        const awb_gain_triple unit = {512, 512, 512};
        awb_gain_triple out = {};
        ASSERT_EQ(sa_apply_extra_color_target(f.sa.get(), {300, 512, 300}, &unit, &out), 0);
        EXPECT_EQ(out.r, c.r);
        EXPECT_EQ(out.g, 512);
        EXPECT_EQ(out.b, c.b);
    }
}

TEST(SunSkyTargets, SkyWeightFromItsShareAndConfirmation) {
    Fixture f;
    sunast_nvram n = plain_nvram();
    n.sky.enable = 1;
    n.sky.frames = 2;
    n.sky.x_min = n.sky.y_min = -100;
    n.sky.x_max = n.sky.y_max = 100;
    n.sky.g_max.v = 4095;
    n.sky.lv_knot[1].v = 1000;
    n.sky.lv_value[0].v = n.sky.lv_value[1].v = 100;
    n.sky.share_knot[1].v = 1;
    f.tune(n);
    f.geometry();
    // Confirmation over two frames adds 50 each time, and the third frame stays at the cap.
    const int32_t want[] = {50, 100, 100};
    for (int32_t w : want) {
        frame(f, 3, SUNAST_SCENE_SKY);
        ASSERT_EQ(sa_calc_sky_weight(f.sa.get(), 100), 0);
        EXPECT_EQ(f.sa->targets.sky.weight, w);
    }
    // The count is that of the last frame's three blocks, not a total of nine over the frames.
    EXPECT_EQ(f.sa->targets.sky.count, 3);
    EXPECT_EQ(f.sa->targets.sky.window_count, 3);
    // Inactive: nothing moves.
    sunast_data idle;
    std::memset(&idle, 0, sizeof(idle));
    EXPECT_EQ(sa_calc_sky_weight(&idle, 100), 1);
}

TEST(SunSkyTargets, TwoColoursApplyInOrder) {
    Fixture f;
    sunast_nvram n = plain_nvram();
    n.extra_color[0] = tree_colour(1);
    n.extra_color[0].rgb[0] = 1024;
    n.extra_color[0].rgb[2] = 512;
    n.extra_color[1] = tree_colour(1);
    n.extra_color[1].rgb[0] = 512;
    n.extra_color[1].rgb[2] = 1024;
    f.tune(n);
    f.geometry();
    ASSERT_EQ(f.feed(f.record()), 0);
    // Weights are written directly, so the sky map fed above does not have to match the colours'
    // tree mask.
    f.sa->targets.extra[0].gain_weight = 50;
    f.sa->targets.extra[1].gain_weight = 50;
    const awb_gain_triple unit = {512, 512, 512};
    awb_gain_triple out = {};
    ASSERT_EQ(sa_apply_extra_color_target(f.sa.get(), {512, 512, 512}, &unit, &out), 0);
    // Halfway to (1024, 512, 512) gives (768, 512, 512); halfway from there to (512, 512, 1024).
    EXPECT_EQ(f.sa->targets.extra[0].output.r, 768);
    // Red goes 512 to 768 and then (768 + 512) / 2 = 640; blue stays 512 in the first step and
    // then becomes (512 + 1024) / 2 = 768.
    EXPECT_EQ(out.r, 640);
    EXPECT_EQ(out.b, 768);
    EXPECT_EQ(f.sa->targets.extra[1].input.r, 768);
}

TEST(SunSkyTargets, ReferenceWhiteWindowGainOfZeroActsAsUnit) {
    Fixture f;
    sunast_nvram n = plain_nvram();
    sunast_ref_white& c = n.ref_white[0];
    c.mode = 1;
    c.type_mask = 1u << SUNAST_SCENE_SKY;
    c.share_k[0] = 0;
    c.share_k[1] = 512;
    c.share_k[2] = 1024;
    c.share_y[0] = 0;
    c.share_y[1] = 512;
    c.share_y[2] = 1024;
    for (int32_t& v : c.lv_table) v = 100;
    // The window spans 0 to 10 on both axes and has a red gain of 0, which the intake replaces
    // with 512.
    n.ref_window[0] = {1, 10, 0, 10, 0, 0, 1024, 1};
    f.tune(n);
    EXPECT_TRUE(logged("ref_w_color idx:0 R gain is 0!!")) << g_log;
    EXPECT_EQ(f.sa->ref_window[0].gain_r, 512);
    f.geometry();
    ASSERT_EQ(f.feed(f.record()), 0);
    sa_notify(f.sa.get(), 4);
    sa_block_scene_type(f.sa.get(), 0, 0, 0);
    // The final pair, (5, 5), places the block inside the window's ranges.
    sunast_block_input in = {0, 0, 5, 4, 400, 400, 400, 5, 5};
    int32_t out = 0;
    // Called here for its side effect of counting the block for the reference colour; the weight,
    // gain and blend calls below build on that count in this order.
    ASSERT_EQ(sa_get_block_weight(f.sa.get(), in, out), 0);
    EXPECT_EQ(f.sa->targets.ref[0].count, 1);
    EXPECT_EQ(sa_calc_extra_color_weight(f.sa.get(), 0), 5);
    ASSERT_EQ(sa_calc_extra_color_weight(f.sa.get(), 1), 0);
    // One counted block against a total of 1 is a full share, which the curve above maps to 1024.
    EXPECT_EQ(f.sa->targets.ref[0].weight, 1024);
    const int32_t scale[3] = {512, 512, 512};
    ASSERT_EQ(sa_calc_extra_color_gain(f.sa.get(), scale), 0);
    const awb_gain_triple gain_in = {600, 512, 500};
    awb_gain_triple blended = {};
    ASSERT_EQ(sa_blend_extra_color_gain(f.sa.get(), 100, &gain_in, &blended), 0);
    EXPECT_EQ(blended.r, 512);  // the grey's gain, scaled by the window's R gain read as 512
    EXPECT_EQ(blended.b, 1024);
    EXPECT_EQ(f.sa->targets.ref[0].input.r, 600);
}

TEST(SunSkyTargets, GpPointAtTheEndsOfTheCurve) {
    // The weighted mean of the GP blocks at or below the first knot takes the first record's
    // point; above the last knot the last record's.
    const struct {
        int32_t x, want_px;
    } kCases[] = {{-950, 1000}, {-900, 1000}, {400, 1006}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.x);
        Fixture f;
        sunast_nvram n = plain_nvram();
        n.gp_enable = 1;
        for (int32_t i = 0; i < 7; ++i) {
            n.gp[i].y = 0;
            n.gp[i].y_limit = 1000;
            for (auto& p : n.gp[i].point) {
                // Each record's point carries its own index, so 1000 identifies the first record
                // and 1006 the seventh.
                p[0] = 1000 + i;
                p[1] = 0;
            }
        }
        n.gp_cv_weight = {{0, 1, 2}, {10, 10, 10}};
        n.gp_prob = {{0, 1000, 2000}, {0, 50, 100}};
        f.tune(n);
        f.geometry();
        ASSERT_EQ(f.feed(f.record(32, 24, 7)), 0);
        sa_notify(f.sa.get(), 4);
        sa_block_scene_type(f.sa.get(), 0, 0, 0);
        // The block lies on the GP curve's range only at the knots; place the sums directly.
        f.sa->gp_sum_x = 10LL * c.x;
        f.sa->gp_sum_y = 0;
        f.sa->gp_weight = 10;
        f.sa->gp_count = 1;
        ASSERT_EQ(sa_calc_gp_prob(f.sa.get()), 0);
        // The mean is the sum over the weight: 10 * -950 / 10 = -950.
        EXPECT_EQ(f.sa->targets.gp.m.x, c.x);
        // The adjustment is subtracted to leave the bare curve point. 400 lies past the last knot
        // at 300, so it takes the seventh record's 1006.
        EXPECT_EQ(f.sa->targets.gp.p.x - f.sa->targets.gp.adjust.x, c.want_px);
        EXPECT_GT(f.sa->targets.gp.prob, 0);
    }
}
