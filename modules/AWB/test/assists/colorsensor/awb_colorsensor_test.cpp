#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "assists/colorsensor/colorsensor.h"
#include "awb_test_log.h"

namespace {

// Every line of both loggers, as the assist formats them; the leveled log's gated-off lines too.
using Log = awb_test::LevelLog<0>;
int log_plain(const char* fmt, ...) {
    char buf[2048];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof(buf), fmt, ap);
    va_end(ap);
    Log::lines().push_back({1, buf});
    return 0;
}
// Whether a printed line (gate non-zero) holds the text.
bool logged(const std::string& text) {
    for (const awb_test::LevelLine& line : Log::lines()) {
        if (line.level != 0 && line.text.find(text) != std::string::npos) return true;
    }
    return false;
}
std::string printed() {
    std::string all;
    for (const awb_test::LevelLine& line : Log::lines()) all += line.text;
    return all;
}

// The host's reading (60 bytes).
struct Reading {
    int32_t lv = 100;
    float cct = 5000, r = 100, g = 100, b = 100, c = 300, w = 300, ir = 0, x = 0.3451f, y = 0.3516f, lux = 500;
    int32_t unread[3] = {};
    int32_t dir = 0;
};
static_assert(sizeof(Reading) == sizeof(awb_cs_info_t), "the reading is the host's 60 bytes");

// Byte offsets of the colour-sensor record.
enum : int32_t {
    kEnable = 0,
    kMainStrength = 4,
    kMainDistance = 12,
    kP0Knots = 36,
    kP0Table = 156,
    kP1Knots = 1356,
    kP1Table = 1476,
    kP2Table = 4596,
    kDaylight = 5964,
    kStaGain = 13324,
    kP5Table = 20684,
    kNeutral = 21604,
    kPostLight = 21716,
    kIrScaling = 21760,
    kLikelihood = 21764,
    kIrDescriptor = 22340,
    kP2LvDiff = 22352,
    kCctDuv = 22388,
    kDouble = 23556,
    kDoubleP0 = 23560,
    kInvStrength = 23572,
    kInvDistance = 23580,
    kInvDescriptor = 23604,
    kInvCctDuv = 23616,
    kDoubleP1a = 24016,
    kListDistance = 24036,
    kDoubleP1b = 24060,
    kListMode = 24072,
    kDoubleP2 = 24076,
    kDoubleP3 = 24088,
    kDoubleP4 = 24100,
    kDoubleP5 = 24112,
    kP6Knots = 24140,
    kP1LutMode = 24300,
    kRecordBytes = 24316,
};

// A tuning that trusts the sensor everywhere: every confidence table 100, IR rows by a scaling
// factor of 1, a neutral table along seven colour temperatures.
struct Tuning {
    std::vector<int32_t> w = std::vector<int32_t>(kRecordBytes / 4, 0);
    Tuning() {
        set(kEnable, 1).set(kIrScaling, 1).set(kMainStrength, 0).set(kMainStrength + 4, 100);
        const int32_t dist[6] = {20, 60, 120, 0, 50, 100};
        for (int32_t k = 0; k < 6; ++k) set(kMainDistance + 4 * k, dist[k]).set(kInvDistance + 4 * k, dist[k]);
        for (int32_t k = 0; k < 30; ++k) set(kP0Knots + 4 * k, 1000 + 300 * k).set(kP1Knots + 4 * k, 1000 + 300 * k);
        fill(kP0Table, 300, 100).fill(kP1Table, 780, 100);
        for (int32_t r = 0; r < 19; ++r) {
            for (int32_t k = 0; k < 9; ++k) set(kP2Table + 72 * r + 4 * k, k * 1000).set(kP2Table + 72 * r + 36 + 4 * k, 100);
        }
        fill(kDaylight, 1840, 100).fill(kStaGain, 1840, 100).fill(kP5Table, 230, 50).fill(kPostLight, 11, 50);
        const int32_t temps[7] = {2000, 3000, 4000, 5000, 6500, 8000, 10000};
        for (int32_t r = 0; r < 7; ++r) {
            set(kNeutral + 16 * r, temps[r]).set(kNeutral + 16 * r + 4, temps[r]);
            set(kNeutral + 16 * r + 8, -300 + 100 * r).set(kNeutral + 16 * r + 12, -10 * r);
        }
    }
    Tuning& set(int32_t offset, int32_t v) {
        w[offset / 4] = v;
        return *this;
    }
    Tuning& fill(int32_t offset, int32_t n, int32_t v) {
        for (int32_t k = 0; k < n; ++k) w[offset / 4 + k] = v;
        return *this;
    }
    // The IR descriptor L, M, H of the main sensor (full descriptor when all are non-zero).
    Tuning& descriptor(int32_t l, int32_t m, int32_t h, int32_t at = kIrDescriptor) {
        return set(at, l).set(at + 4, m).set(at + 8, h);
    }
    // A double-CS tuning: inverse sensor fitted, both descriptors full.
    Tuning& double_cs() {
        descriptor(10, 20, 30).descriptor(10, 20, 30, kInvDescriptor).set(kDouble, 1);
        for (int32_t at : {kDoubleP0, kDoubleP1a, kDoubleP1b, kDoubleP2, kDoubleP3, kDoubleP4, kDoubleP5}) {
            set(at, 100).set(at + 4, 0).set(at + 8, 1000);
        }
        fill(kP2LvDiff, 9, 100);
        return set(kInvStrength, 0).set(kInvStrength + 4, 100);
    }
};

struct Fixture {
    std::unique_ptr<cs_ast_data> cs{new cs_ast_data()};
    explicit Fixture(const Tuning& t = Tuning()) {
        Log::lines().clear();
        cs_ast_config c = {};
        c.log = Log::log;
        c.log2 = log_plain;
        EXPECT_EQ(cs_constr(cs.get(), c), 0);
        cs_init(cs.get());
        cs->log_enable = 1;
        cs_light_geometry g = {};
        g.rotation[0] = 256;
        for (int32_t i = 0; i < 8; ++i) g.boxes.box[i] = {-300 + 100 * i, -400 + 100 * i, 100, -100};
        static_assert(sizeof(awb_colorsensor_Param) == kRecordBytes, "the database record");
        auto record = std::make_unique<awb_colorsensor_Param>();
        std::memcpy(record.get(), t.w.data(), sizeof *record);
        EXPECT_EQ(cs_set_param(cs.get(), *record, &g), 0);
    }
    int32_t info(const Reading& r) {
        awb_cs_info_t in;
        std::memcpy(&in, &r, sizeof(in));
        return cs_set_info(cs.get(), in);
    }
};

// One reading against a tuning: the reading's checks, the IR levels, and where P0, P1 and P2
// come from in the table and IR-level forms.
TEST(ColorSensorInfo, ReadingsAndConfidences) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<void(Tuning&)> tune;
        std::function<void(Reading&)> read;
        int32_t result;
        std::function<void(const cs_ast_data&)> check;
    } cases[] = {
        {"a third direction is refused", {}, [](Reading& r) { r.dir = 2; }, 5,
         [](const cs_ast_data& c) {
             EXPECT_EQ(c.reading[0].cct, 0.0f);
             EXPECT_EQ(c.reading[1].cct, 0.0f);
             EXPECT_TRUE(logged("sizeof(awb_cs_info_t):60 data_in_size:60 \n"));
         }},
        {"a plain reading trusts the sensor", {}, {}, 0,
         [](const cs_ast_data& c) {
             EXPECT_EQ(c.status, CS_STATUS_VALID);
             EXPECT_EQ(c.p0, 100);
             EXPECT_EQ(c.p1, 100);
             EXPECT_EQ(c.p2, 100);
             EXPECT_EQ(c.p, 100);
             EXPECT_TRUE(cs_is_enabled(&c));
         }},
        {"cct 0 on the main sensor is abnormal", {}, [](Reading& r) { r.cct = 0; }, 0,
         [](const cs_ast_data& c) {
             EXPECT_EQ(c.status, CS_STATUS_ABNORMAL);
             EXPECT_FALSE(cs_is_enabled(&c));
             EXPECT_TRUE(logged("[cs_idx:0][AWB_CS] Abnormal CCT value 0.000000  \n"));
         }},
        {"a NaN reading counts as 0", {}, [nan](Reading& r) { r.cct = r.x = r.ir = r.lux = nan; }, 0,
         [](const cs_ast_data& c) {
             EXPECT_EQ(c.status, CS_STATUS_ABNORMAL);
             EXPECT_EQ(c.reading[0].ir, 0.0f);
         }},
        {"cct 0 on the inverse sensor only marks it unusable", [](Tuning& t) { t.double_cs(); },
         [](Reading& r) {
             r.cct = 0;
             r.dir = 1;
         },
         0,
         [](const cs_ast_data& c) {
             EXPECT_EQ(c.inv_valid, 0);
             EXPECT_EQ(c.status, CS_STATUS_DISABLED);
             EXPECT_EQ(c.inv_conf, 0);
         }},
        {"IR equal to L is level 0", [](Tuning& t) { t.descriptor(10, 20, 30); }, [](Reading& r) { r.ir = 10; }, 0,
         [](const cs_ast_data& c) {
             EXPECT_EQ(c.ir_index[0][0], 0);
             EXPECT_EQ(c.ir_index[0][1], 0);
             EXPECT_EQ(c.ir_conf[0], 0);
             EXPECT_EQ(c.is_full_descriptor, 1);
         }},
        {"IR above H is level 2", [](Tuning& t) { t.descriptor(10, 20, 30); }, [](Reading& r) { r.ir = 31; }, 0,
         [](const cs_ast_data& c) {
             EXPECT_EQ(c.ir_index[0][0], 2);
             EXPECT_EQ(c.ir_index[0][1], 2);
             EXPECT_EQ(c.ir_conf[0], 100);
         }},
        {"IR_scaled is held at 90",
         [](Tuning& t) {
             for (int32_t k = 0; k < 30; ++k) t.set(kP0Table + 4 * (270 + k), 37);  // the last IR row
         },
         [](Reading& r) { r.ir = 500; }, 0,
         [](const cs_ast_data& c) {
             EXPECT_EQ(c.reading[0].ir_scaled, 90.0f);
             EXPECT_EQ(c.ir_index[0][0], 9);
             EXPECT_EQ(c.p0, 37);
         }},
        {"a Duv far below the locus reads the first Duv row",
         [](Tuning& t) {
             for (int32_t r = 0; r < 26; ++r) t.fill(kP1Table + 120 * r, 30, 4 * r);
         },
         [](Reading& r) { r.y = 0.25f; }, 0, [](const cs_ast_data& c) { EXPECT_EQ(c.p1, 0); }},
        {"a Duv far above the locus reads the last Duv row",
         [](Tuning& t) {
             for (int32_t r = 0; r < 26; ++r) t.fill(kP1Table + 120 * r, 30, 4 * r);
         },
         [](Reading& r) { r.y = 0.42f; }, 0, [](const cs_ast_data& c) { EXPECT_EQ(c.p1, 100); }},
        {"lux below 1 counts as level 11",
         [](Tuning& t) {
             t.descriptor(10, 20, 30);
             for (int32_t k = 0; k < 9; ++k) t.set(kP2LvDiff + 4 * k, 10 * k);
         },
         [](Reading& r) {
             r.lux = 0.5f;
             r.lv = 0;
         },
         0, [](const cs_ast_data& c) { EXPECT_EQ(c.p2, 29); }},
        {"an empty special-scene table keeps the whole colour-temperature/Duv confidence",
         [](Tuning& t) {
             t.descriptor(10, 20, 30).set(kP1LutMode, 1);
             for (int32_t k = 0; k < 10; ++k) t.set(kCctDuv + 4 * k, 2000 + 1000 * k);
             for (int32_t lvl = 0; lvl < 3; ++lvl) {
                 t.fill(kCctDuv + 40 + 120 * lvl, 10, 0).fill(kCctDuv + 80 + 120 * lvl, 10, 1000);
                 t.fill(kCctDuv + 120 + 120 * lvl, 10, 2000);
             }
         },
         {}, 0,
         [](const cs_ast_data& c) {
             EXPECT_EQ(c.p1, 100);
             EXPECT_TRUE(logged("[0][AWB_CS] final_digger_weight: 100 P1-conf:100 \n"));
         }},
        {"without IR scaling or descriptor the confidences stop at P0",
         [](Tuning& t) { t.set(kIrScaling, 0).descriptor(0, 0, 5); }, {}, 0,
         [](const cs_ast_data& c) {
             EXPECT_EQ(c.p0, 0);
             EXPECT_EQ(c.status, CS_STATUS_DISABLED);
             EXPECT_TRUE(logged("[AWB_CS] IR descriptor not filled! please fill it. \n"));
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Tuning t;
        if (k.tune) k.tune(t);
        Fixture f(t);
        Reading r;
        if (k.read) k.read(r);
        EXPECT_EQ(f.info(r), k.result);
        k.check(*f.cs);
    }
}

// An abnormal main reading keeps the last confidences but stops their use.
TEST(ColorSensorInfo, AbnormalReadingKeepsConfidences) {
    Tuning t;
    t.fill(kP0Table, 300, 64);
    Fixture f(t);
    ASSERT_EQ(f.info(Reading()), 0);
    ASSERT_EQ(f.cs->p0, 64);
    Reading bad;
    bad.r = -1;
    EXPECT_EQ(f.info(bad), 0);
    EXPECT_EQ(f.cs->p0, 64);
    EXPECT_EQ(f.cs->status, CS_STATUS_ABNORMAL);
}

// The tuning: the revision, the IR configuration, the enable.
TEST(ColorSensorParam, RevisionAndIrConfiguration) {
    Fixture f;
    std::vector<int32_t> words(sizeof(awb_cs_nvram_block) / 4, 0);
    auto block = std::make_unique<awb_cs_nvram_block>();
    const auto set_param = [&] {
        std::memcpy(block.get(), words.data(), sizeof *block);
        return cs_set_param(f.cs.get(), *block, nullptr);
    };
    words[0] = 21012699;
    EXPECT_EQ(set_param(), 5);
    EXPECT_TRUE(logged("[0][Error] Wrong revision, revision:(21012699) \n"));
    words[0] = 21012700;
    EXPECT_EQ(set_param(), 5);
    EXPECT_TRUE(logged("[0][Error] Wrong IR configuration, IR descriptor should not be all zero \n"));
    words[1] = 1;
    words[1 + 21760 / 4] = 4;
    EXPECT_EQ(set_param(), 0);
    EXPECT_EQ(f.cs->enabled, 1);
    EXPECT_EQ(cs_set_param(nullptr, *block, nullptr), 5);
}

// The neutral point of the colour temperature, between the table's rows in reciprocal
// temperature, and what a degenerate table gets.
TEST(ColorSensorNeutral, NeutralPointAndGain) {
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> temps;  // rows whose temperature changes
        float cct;
        int32_t xr;
    } cases[] = {
        {"on a row", {}, 3000, -200},
        {"between rows, in reciprocal temperature", {}, 2400, -250},
        {"below the first row", {}, 1500, -300},
        {"above the last row", {}, 20000, 300},
        {"a zero row temperature has no reciprocal", {{0, 0}}, 1500, -100},
        {"rows of one reciprocal step keep the lower row", {{5, 600000}, {6, 700000}}, 650000, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tuning t;
        for (const auto& row : c.temps) t.set(kNeutral + 16 * row.first, row.second);
        Fixture f(t);
        Reading r;
        r.cct = c.cct;
        ASSERT_EQ(f.info(r), 0);
        cs_neutral_result n;
        std::memset(&n, 0xAB, sizeof(n));
        EXPECT_EQ(cs_get_prediction(f.cs.get(), n), 0);
        EXPECT_EQ(f.cs->xr[0], c.xr);
        EXPECT_EQ(n.g, 100);
        EXPECT_EQ(n.gain_g, 512);
        // The gain of the point relative to the sixth row (200, -50).
        awb_gain_triple want;
        awb_xy_to_gain({c.xr - 200, f.cs->yr[0] + 50}, &want, 256, 0);
        EXPECT_EQ(n.gain_r, want.r);
        EXPECT_EQ(n.gain_b, want.b);
    }
}

// The debug words: none with a short block, all of the section with a whole one.
TEST(ColorSensorDebug, WordsOfTheFirstBlock) {
    Fixture f;
    Reading r;
    r.cct = 4321.7f;
    ASSERT_EQ(f.info(r), 0);
    std::vector<uint8_t> block(CS_DBG_MIN_SIZE, 0xEE);
    awb_dbg_blocks req = {block.data(), CS_DBG_MIN_SIZE - 1, nullptr, 0};
    EXPECT_EQ(cs_write_debug(f.cs.get(), req), 0);
    EXPECT_EQ(std::vector<uint8_t>(CS_DBG_MIN_SIZE, 0xEE), block);
    req.size1 = CS_DBG_MIN_SIZE;
    EXPECT_EQ(cs_write_debug(f.cs.get(), req), 0);
    auto word = [&](int32_t at) {
        int32_t v;
        std::memcpy(&v, block.data() + at, 4);
        return v;
    };
    EXPECT_EQ(word(7396), 1);
    EXPECT_EQ(word(7428), 4321);
    EXPECT_EQ(word(7436), static_cast<int32_t>(static_cast<double>(r.x) * 10000.0));
    EXPECT_EQ(word(7604), 100);
    EXPECT_EQ(block[CS_DBG_FIRST - 1], 0xEE);
    EXPECT_EQ(block[CS_DBG_LAST + 1], 0xEE);
    EXPECT_EQ(cs_write_debug(nullptr, req), 4);
    EXPECT_EQ(cs_set_info(nullptr, awb_cs_info_t{}), 4);
    cs_neutral_result n;
    EXPECT_EQ(cs_get_prediction(nullptr, n), 4);
}

// Enable: the tuning's word, unless the mode forces it.
TEST(ColorSensorEnable, ModeForcesTheTuning) {
    Fixture f;
    f.cs->mode = 2;
    EXPECT_EQ(cs_set_enable(f.cs.get()), 0);
    EXPECT_EQ(f.cs->enabled, 0);
    EXPECT_TRUE(logged("[AWB_CS] Force disable CS! (0) \n"));
    ASSERT_EQ(f.info(Reading()), 0);
    EXPECT_EQ(f.cs->status, CS_STATUS_DISABLED);
    EXPECT_TRUE(logged("[AWB_CS] feature disable \n"));
    f.cs->mode = 0;
    EXPECT_EQ(cs_set_enable(f.cs.get()), 0);
    EXPECT_EQ(f.cs->enabled, 1);
    EXPECT_EQ(cs_set_enable(nullptr), 5);
}

// Event 4 empties the list and the sums of the last estimate.
TEST(ColorSensorNotify, EventFourStartsAnEstimate) {
    Fixture f;
    const int32_t x = 5;
    cs_push_value(f.cs.get(), &x);
    cs_accumulate_light_sum(f.cs.get(), 3, 10, 10, 10, 1024);
    EXPECT_EQ(cs_notify(f.cs.get(), 4), 0);
    EXPECT_EQ(f.cs->list_count, 0);
    EXPECT_EQ(f.cs->list[0], 1061109567);
    EXPECT_EQ(f.cs->count[3], 0);
    EXPECT_EQ(f.cs->sum[3][0], 0);
    EXPECT_EQ(cs_notify(f.cs.get(), 0), 0);
    EXPECT_TRUE(logged("[AWB_CS] Unknown event(0) \n"));
    EXPECT_EQ(cs_notify(nullptr, 4), 4);
}

// A double-CS fixture with both readings taken: the main and the inverse sensor agree.
struct DoubleFixture : Fixture {
    explicit DoubleFixture(Tuning t = Tuning()) : Fixture(t.double_cs()) {
        Reading r;
        r.ir = 15;
        EXPECT_EQ(info(r), 0);
        r.dir = 1;
        EXPECT_EQ(info(r), 0);
    }
    void set_queue(int32_t count, int16_t tail, const int32_t cct_inv[8]) {
        cs->queue_count = count;
        cs->queue_head = static_cast<int16_t>((tail + 1) % 8);
        cs->queue_tail = tail;
        for (int32_t k = 0; k < 8; ++k) cs->queue[k].cct_inv = cct_inv[k];
    }
};

// The per-cell confidences: one reference without double CS, three with it; an empty list has
// no statistic to be near to.
TEST(ColorSensorBlend, CellConfidencesAndSums) {
    {
        SCOPED_TRACE("double CS off");
        Fixture f;
        ASSERT_EQ(f.info(Reading()), 0);
        const int32_t x = f.cs->xr[0];
        cs_calc_diff_confidence(f.cs.get(), 0, &x);
        cs_accumulate_light_sum(f.cs.get(), 5, 100, 200, 300, 1024);
        EXPECT_EQ(f.cs->ref_conf[0], 100);
        EXPECT_EQ(f.cs->wsum[0][5][1], 200);
        for (int32_t k = 1; k < 3; ++k) {
            EXPECT_EQ(f.cs->wsum[k][5][0], 0);
            EXPECT_EQ(f.cs->wcount[k][5], 0);
        }
    }
    {
        SCOPED_TRACE("double CS with an empty median list");
        Tuning t;
        t.set(kListMode, 1);
        DoubleFixture f(t);
        ASSERT_TRUE(cs_is_double_cs(f.cs.get()));
        cs_get_median_or_mean(f.cs.get());
        EXPECT_EQ(f.cs->list_valid, 0);
        const int32_t x = 1000;  // far from both neutral points
        cs_calc_diff_confidence(f.cs.get(), 0, &x);
        EXPECT_EQ(f.cs->ref_conf[0], 0);
        EXPECT_EQ(f.cs->ref_conf[2], 100);
        cs_calc_double_prob(f.cs.get());
        EXPECT_EQ(f.cs->dp[2], 100);  // distance ratio 0: the top of the falling ramp
    }
    {
        SCOPED_TRACE("the median of the listed cells");
        Tuning t;
        t.set(kListMode, 1);
        DoubleFixture f(t);
        for (int32_t v : {7, -3, 12, 5, 9}) cs_push_value(f.cs.get(), &v);
        cs_get_median_or_mean(f.cs.get());
        EXPECT_EQ(f.cs->list_stat, 7);
    }
}

// The list has 432 slots for a grid of up to 768 cells: the rest are not listed.
TEST(ColorSensorBlend, ValueListHoldsItsSlots) {
    Fixture f;
    for (int32_t k = 0; k < 769; ++k) EXPECT_EQ(cs_push_value(f.cs.get(), &k), 0);
    EXPECT_EQ(f.cs->list_count, CS_LIST_SLOTS);
    EXPECT_EQ(f.cs->list[CS_LIST_SLOTS - 1], CS_LIST_SLOTS - 1);
    cs_get_median_or_mean(f.cs.get());
    EXPECT_EQ(f.cs->list_stat, (CS_LIST_SLOTS - 1) / 2);
}

// The whole grid in one call: the list takes every X given (up to its slots) and its statistic;
// each cell's confidences weigh its contributions, a whole share adds the plain products and a
// soft share its Q10 part, rounded. A cell near the main neutral point counts in full, one far
// from it not at all in the filtered sums.
TEST(ColorSensorBlend, WholeGridOnce) {
    Fixture f;
    ASSERT_EQ(f.info(Reading()), 0);
    const int32_t xs[3] = {5, 9, 7};
    ASSERT_EQ(cs_list_cells(f.cs.get(), xs, 3), 0);
    EXPECT_EQ(f.cs->list_count, 3);
    EXPECT_EQ(f.cs->list_valid, 1);
    const int32_t near = f.cs->xr[0];
    cs_block_cell cells[2] = {{near, 3, {100, 200, 300}, {}}, {near + 100000, 2, {10, 20, 30}, {}}};
    cells[0].share[5] = 1024;
    cells[1].share[2] = 256;
    cells[1].share[5] = 768;
    ASSERT_EQ(cs_accumulate_block(f.cs.get(), cells, 2), 0);
    EXPECT_EQ(f.cs->sum[5][0], 300 + 15);  // 3 x 100, then (2 x 10 x 768 + 512) >> 10
    EXPECT_EQ(f.cs->sum[5][2], 900 + 45);
    EXPECT_EQ(f.cs->sum[2][1], 10);        // (2 x 20 x 256 + 512) >> 10
    EXPECT_EQ(f.cs->count[5], 1024 + 768);
    EXPECT_EQ(f.cs->count[2], 256);
    EXPECT_EQ(f.cs->wsum[0][5][0], 300);   // the far cell's confidence is 0
    EXPECT_EQ(f.cs->wcount[0][5], 1024);
    EXPECT_EQ(f.cs->wsum[0][2][1], 0);
    EXPECT_EQ(cs_accumulate_block(f.cs.get(), nullptr, 1), 5);
    EXPECT_EQ(cs_list_cells(nullptr, xs, 3), 5);
}

// The temporal queue: fewer than eight entries give no temporal evidence; the eighth fills it and
// later pushes overwrite the oldest; the slot weights make the average independent of the tail.
TEST(ColorSensorBlend, TemporalQueue) {
    DoubleFixture f;
    for (int32_t k = 0; k < 7; ++k) cs_double_temp_push(f.cs.get());
    Log::lines().clear();
    cs_calc_double_prob(f.cs.get());
    EXPECT_EQ(f.cs->dp[5], 100);
    EXPECT_TRUE(logged("[0][AWB_CS_DOUBLE_TEMP] not much enqued :7\n"));
    cs_double_temp_push(f.cs.get());
    EXPECT_EQ(f.cs->queue_count, 8);
    EXPECT_EQ(f.cs->queue_head, 0);
    EXPECT_EQ(f.cs->queue_tail, 7);
    f.cs->reading[1].cct = 7777;
    cs_double_temp_push(f.cs.get());
    EXPECT_EQ(f.cs->queue_count, 8);
    EXPECT_EQ(f.cs->queue_tail, 0);
    EXPECT_EQ(f.cs->queue_head, 1);
    EXPECT_EQ(f.cs->queue[0].cct_inv, 7777);

    const int32_t ccts[8] = {5000, 5100, 5200, 5300, 5400, 5500, 5600, 5700};
    // Slot k weighs {4, 3, 2, 1, 1, 1, 1, 1}[k], wherever the tail is.
    const int32_t avg = (4 * 5000 + 3 * 5100 + 2 * 5200 + 5300 + 5400 + 5500 + 5600 + 5700) / 14;
    for (int16_t tail = 0; tail < 8; ++tail) {
        SCOPED_TRACE(tail);
        f.set_queue(8, tail, ccts);
        Log::lines().clear();
        cs_calc_double_prob(f.cs.get());
        EXPECT_TRUE(logged("[enq_cct_avg:" + std::to_string(avg) + "]")) << printed();
        EXPECT_EQ(f.cs->dp[5], 0);  // 7,777 K now against about 5,230 K queued
    }
}

// Ratios and probabilities at their edges.
TEST(ColorSensorBlend, LikelihoodPostLightAndP5) {
    Tuning t;
    t.fill(kPostLight, 11, 10).set(kPostLight + 40, 77);
    Fixture f(t);
    ASSERT_EQ(f.info(Reading()), 0);
    // All-zero likelihood triples: no opinion.
    EXPECT_EQ(cs_calc_light_prob(f.cs.get(), 3), 100);
    // A colour temperature inside one light's window, outside another's.
    int32_t* cct = f.cs->nvram.record.head.light_likelihood[2].cct;
    cct[1] = 4000;
    cct[2] = 6000;
    cct[0] = 1000;
    EXPECT_EQ(cs_calc_light_prob(f.cs.get(), 2), 100);
    f.cs->reading[0].cct = 6500;
    EXPECT_EQ(cs_calc_light_prob(f.cs.get(), 2), 50);
    // r_0 of 100 (no cell lost weight) takes the table's last value.
    f.cs->ref_conf[0] = 100;
    for (int32_t l = 0; l < 8; ++l) cs_accumulate_light_sum(f.cs.get(), l, 10, 10, 10, 1024);
    cs_calc_r_value(f.cs.get());
    EXPECT_EQ(f.cs->r_value[0], 100);
    const int32_t p = 60;
    EXPECT_EQ(cs_calc_postlight_prob(f.cs.get(), 4, &p), awb_div_round(60 * 77, 100));
    EXPECT_EQ(cs_get_light_value(f.cs.get(), 4), awb_div_round(60 * 77, 100));
    // P5 with blending ratio 50: a light that kept half of its weight keeps 75.
    cs_ast_data& c = *f.cs;
    c.count[1] = 20;
    c.wcount[0][1] = 10;
    int32_t p5[8] = {};
    EXPECT_EQ(cs_calc_p5_prob(&c, p5), 0);
    EXPECT_EQ(p5[1], 75);
    EXPECT_EQ(c.p5_ratio, 50);
    // Without an IR configuration: every P5 100 and 5.
    c.nvram.record.head.cs_ir_scaling_factor = 0;
    EXPECT_EQ(cs_calc_p5_prob(&c, p5), 5);
    for (int32_t v : p5) EXPECT_EQ(v, 100);
    int32_t ratio = -1;
    EXPECT_EQ(get_sta_gain_bldratio(&c, 1, &ratio), 5);
    EXPECT_EQ(ratio, 0);
}

// The statistic gain: the camera's gain scaled by what the confident cells say, also with sums
// past 32 bits.
TEST(ColorSensorBlend, StatisticGain) {
    struct Case {
        const char* name;
        int64_t scale;
    } cases[] = {{"small sums", 1}, {"sums past 32 bits", int64_t{1} << 36}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Fixture f;
        cs_ast_data& c = *f.cs;
        const int64_t plain[3] = {400, 400, 400}, weighted[3] = {200, 400, 400};
        for (int32_t ch = 0; ch < 3; ++ch) {
            c.sum[5][ch] = plain[ch] * k.scale;
            c.wsum[0][5][ch] = weighted[ch] * k.scale;
        }
        awb_gain_triple g;
        EXPECT_EQ(calc_sta_gain(&c, 5, &g, 600, 512, 700), 0);
        EXPECT_EQ(g.r, 1200);
        EXPECT_EQ(g.g, 512);
        EXPECT_EQ(g.b, 700);
    }
}

}  // namespace
