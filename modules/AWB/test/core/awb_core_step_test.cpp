// Step 0's non-Bayer conversion and statistic dumps, and step 3's light probabilities on
// hand-built light statistics.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "awb_core_test_fixture.h"
#include "core/awb_core_services.h"
#include "hw_adapt/awb_hls_buffer.h"

namespace awb_core_test {
namespace {


void put_block(void* stat, int32_t i, uint16_t r, uint16_t g, uint16_t b, uint16_t flag) {
    const uint16_t v[4] = {r, g, b, flag};
    std::memcpy(static_cast<uint8_t*>(stat) + 8 * i, v, sizeof(v));
}

std::vector<uint16_t> block(const void* stat, int32_t i) {
    std::vector<uint16_t> v(4);
    std::memcpy(v.data(), static_cast<const uint8_t*>(stat) + 8 * i, 8);
    return v;
}

using CoreStep = CoreFixture;

// Mode 1 undoes the previous gain with a diagonal matrix; a channel of 0 would divide by zero and
// counts as the unit gain, with a line.
TEST_F(CoreStep, NonBayerMatrixFromThePreviousGain) {
    struct Case {
        awb_gain_triple prev;
        int32_t diag[3];
        size_t errors;
    } cases[] = {
        {{1024, 512, 768}, {512, 1024, 682}, 0},
        {{0, 512, 1024}, {1024, 1024, 512}, 1},
    };
    const std::vector<uint8_t> stat = aao(300, 600, 400);
    for (const Case& c : cases) {
        awb_view_edit<awb_nonbayer_View>(&core->sub.tuning.nvram.nonbayer, [](awb_nonbayer_View& v) { v.enable = 1; });
        core->sub.core.nonbayer_mode = 1;
        core->out_gain = c.prev;
        send_stat(stat, 1);
        LoggerCapture::clear();
        ASSERT_EQ(set_awb_input(core, &input), AWB_OK);
        const int32_t* m = core->sub.core.nonbayer_matrix;
        EXPECT_EQ((std::vector<int32_t>{m[0], m[4], m[8]}), (std::vector<int32_t>{c.diag[0], c.diag[1], c.diag[2]}));
        EXPECT_EQ(m[1] | m[2] | m[3] | m[5] | m[6] | m[7], 0);
        EXPECT_EQ(LoggerCapture::lines().size(), c.errors);
    }
}

// The conversion rounds and clamps to 0..255; without the RcCnv flag it re-classifies each block
// by the light boxes, except an error block, and keeps the flag word's upper bits.
TEST_F(CoreStep, NonBayerConversionAndClassification) {
    int32_t identity[9] = {1024, 0, 0, 0, 1024, 0, 0, 0, 1024};
    std::memcpy(core->sub.core.nonbayer_matrix, identity, sizeof(identity));
    awb_box_set boxes = {};
    for (auto& b : boxes.box) b = {0, 0, 0, 0};
    boxes.box[3] = {10, -10, 10, -10};
    std::memcpy(core->sub.tuning.nvram.awbarea.raw, &boxes, sizeof(boxes));
    struct Case {
        int32_t rc_cnv;
        uint16_t in[4];
        uint16_t want[4];
    } cases[] = {
        {1, {300, 100, 50, 0x25}, {255, 100, 50, 0x25}},  // clamped, flag kept as it is
        {0, {100, 100, 100, 0x25}, {100, 100, 100, 0x23}},  // grey: inside box 3
        {0, {200, 100, 20, 0x25}, {200, 100, 20, 0x2F}},    // in no box: 15
        {0, {100, 100, 100, 0x3E}, {100, 100, 100, 0x3E}},  // error block keeps 14
    };
    for (const Case& c : cases) {
        core->common.rc_cnv = c.rc_cnv;
        put_block(core->stat.opt_buf, 0, c.in[0], c.in[1], c.in[2], c.in[3]);
        ASSERT_EQ(awb_nonbayer_convert(core), 0);
        EXPECT_EQ(block(core->stat.opt_buf, 0), std::vector<uint16_t>(c.want, c.want + 4)) << c.in[0] << " " << c.in[3];
    }
}

// The dump counter advances once per conversion, dumping or not.
TEST_F(CoreStep, DumpCounterMovesWithDumpsOff) {
    std::vector<uint8_t> hls(64);
    const awb_stat_buffer_ref ref = {hls.data(), {64, 64}, 0};
    core->sub.core.cal_illum.debug = 0;
    const int32_t before = core->sub.core.dump_counter;
    awb_stat_convert_dump(core, &ref, 0, 0);
    awb_stat_convert_dump(core, &ref, 0, 0);
    EXPECT_EQ(core->sub.core.dump_counter, before + 2);
}

// The dump folder is the system's; the test makes it when it may, else it has nothing to check.
bool dump_folder() {
    mkdir("/data", 0755);
    mkdir("/data/vendor", 0755);
    mkdir("/data/vendor/awb", 0755);
    return access("/data/vendor/awb", W_OK) == 0;
}

std::string dump_name(int32_t kind, int32_t counter) {
    char name[64];
    awb_stat_dump_name(name, kind, counter);
    return name;
}

long file_size(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// One conversion with dumping on writes the input and the converted statistic under the same
// counter.
TEST_F(CoreStep, DumpWritesBothFilesWithOneCounter) {
    if (!dump_folder()) GTEST_SKIP() << "no writable dump folder";
    const int32_t n = 700000 + static_cast<int32_t>(getpid() % 100000);  // apart from other runs
    core->sub.core.dump_counter = n;
    core->sub.core.cal_illum.debug = 1;
    std::vector<uint8_t> hls(96, 7);
    const awb_stat_buffer_ref ref = {hls.data(), {96, 96}, 0};
    awb_stat_convert_dump(core, &ref, 0, 0);
    EXPECT_EQ(file_size(dump_name(0, n)), 96);
    EXPECT_EQ(file_size(dump_name(1, n)), core->stat.opt_size);
    EXPECT_EQ(core->sub.core.dump_counter, n + 1);
    std::remove(dump_name(0, n).c_str());
    std::remove(dump_name(1, n).c_str());
}

// A symbolic link planted at a dump name is not followed: its target stays as it was and the
// failure is logged.
TEST_F(CoreStep, DumpDoesNotFollowALink) {
    if (!dump_folder()) GTEST_SKIP() << "no writable dump folder";
    const int32_t n = 800000 + static_cast<int32_t>(getpid() % 100000);
    const std::string target = scratch.file("target.bin");
    { std::ofstream(target) << "keep"; }
    const std::string link = dump_name(0, n);
    std::remove(link.c_str());
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    core->sub.core.dump_counter = n;
    core->sub.core.cal_illum.debug = 1;
    std::vector<uint8_t> hls(32, 1);
    const awb_stat_buffer_ref ref = {hls.data(), {32, 32}, 0};
    LoggerCapture::clear();
    awb_stat_convert_dump(core, &ref, 0, 0);
    EXPECT_EQ(file_size(target), 4);
    const std::vector<std::string> want = {"[cal_illum_dump_buffer()] Err:  2736:, fail to open file to save img: " +
                                           link};
    EXPECT_EQ(LoggerCapture::linesWith("[cal_illum_dump_buffer()]"), want);
    std::remove(link.c_str());
    std::remove(dump_name(1, n).c_str());
}

// A frame's blocks with random averages near their sums / counts and random light-source codes.
std::vector<awb_aao::Block> random_blocks(uint32_t* seed) {
    std::vector<awb_aao::Block> blocks(kWinX * kWinY);
    for (auto& blk : blocks) {
        for (int32_t ch = 0; ch < 3; ++ch) {
            *seed = *seed * 1664525u + 1013904223u;
            blk.avg[ch] = 100 + (*seed >> 8) % 3000;
            blk.sum[ch] = blk.avg[ch] * 16 + (*seed >> 20) % 16;
            blk.count[ch] = 16;
        }
        blk.code = (*seed >> 4) % 16;
    }
    return blocks;
}

// A host that gives main the statistic: with the calibration dump on the adaptor writes its HLS
// planes and converts from them, with it off it converts straight from the parse and leaves them;
// the algorithm statistic is the same word for word, frame after frame.
TEST_F(CoreStep, HostStatisticConvertsTheSameWithAndWithoutTheHlsImage) {
    const int32_t n = 900000 + static_cast<int32_t>(getpid() % 100000);  // dump names apart from other runs
    uint32_t seed = 99;
    for (int32_t frame = 0; frame < 3; ++frame) {
        const std::vector<awb_aao::Block> blocks = random_blocks(&seed);
        const std::vector<uint8_t> stat = awb_aao::pack_v7_0_single(blocks);
        input.stat = stat.data();
        input.stat_line_size = kRowBytes;
        input.streaming = 0;
        std::vector<uint8_t> converted[2];
        for (int32_t dump = 1; dump >= 0; --dump) {
            core->sub.core.cal_illum.debug = dump;
            core->sub.core.dump_counter = n + frame;
            uint8_t* planes = static_cast<uint8_t*>(core->sub.hw_adapt.local_buf);
            if (planes != nullptr) std::memset(planes, 0, kHlsSingleSize);
            ASSERT_EQ(set_awb_input(core, &input), AWB_OK);
            planes = static_cast<uint8_t*>(core->sub.hw_adapt.local_buf);
            ASSERT_NE(planes, nullptr);
            uint32_t avg = 0;
            std::memcpy(&avg, planes + kHlsPlaneOffset[0], 4);
            EXPECT_EQ(avg != 0, dump == 1) << frame;  // the planes written only for the dump
            const uint8_t* out = static_cast<const uint8_t*>(core->stat.opt_buf);
            converted[dump].assign(out, out + 8 * kWinX * kWinY);
            std::remove(dump_name(0, n + frame).c_str());
            std::remove(dump_name(1, n + frame).c_str());
        }
        EXPECT_EQ(converted[0], converted[1]) << frame;
    }
}

// A streaming host's statistic: SET_STAT_INFO keeps its AAO bytes and leaves the walk waiting;
// the frame converts from the walk's runs with the buffer's HLS planes left unwritten, and with the
// calibration dump on (the planes' reader) the planes are written first. The algorithm statistic
// is the same word for word, frame after frame, though the host reuses its buffer after the call.
TEST_F(CoreStep, StreamingStatisticConvertsTheSameWithAndWithoutTheHlsImage) {
    const int32_t n = 600000 + static_cast<int32_t>(getpid() % 100000);  // dump names apart from other runs
    uint32_t seed = 7;
    for (int32_t frame = 0; frame < 3; ++frame) {
        const std::vector<awb_aao::Block> blocks = random_blocks(&seed);
        std::vector<uint8_t> converted[2];
        for (int32_t dump = 0; dump < 2; ++dump) {
            std::vector<uint8_t> stat = awb_aao::pack_v7_0_single(blocks);
            send_stat(stat, 10 * frame + dump);
            std::fill(stat.begin(), stat.end(), 0xA5);  // the host reuses its buffer
            const int32_t id = core->stat_bufs.latest;
            ASSERT_LT(id, AWB_STAT_BUF_COUNT);
            ASSERT_EQ(core->stat_raw[id].pending.valid, 1);
            const uint8_t* planes = static_cast<const uint8_t*>(core->stat_bufs.buf[id].data);
            uint32_t avg = 0;
            std::memcpy(&avg, planes + kHlsPlaneOffset[0], 4);
            if (frame == 0) {
                EXPECT_EQ(avg, 0u);  // not written by the parse
            }
            core->sub.core.cal_illum.debug = dump;
            core->sub.core.dump_counter = n + frame;
            input.stat = nullptr;
            input.streaming = 1;
            ASSERT_EQ(set_awb_input(core, &input), AWB_OK);
            std::memcpy(&avg, planes + kHlsPlaneOffset[0], 4);
            if (dump == 1) {
                EXPECT_EQ(avg, blocks[0].avg[0]) << frame;  // written for the dump
            } else if (frame == 0) {
                EXPECT_EQ(avg, 0u);  // still unwritten
            }
            EXPECT_EQ(core->stat_raw[id].pending.valid, dump == 1 ? 0 : 1) << frame;
            const uint8_t* out = static_cast<const uint8_t*>(core->stat.opt_buf);
            converted[dump].assign(out, out + 8 * kWinX * kWinY);
            std::remove(dump_name(0, n + frame).c_str());
            std::remove(dump_name(1, n + frame).c_str());
        }
        EXPECT_EQ(converted[0], converted[1]) << frame;
    }
}

// --- Step 3: light probabilities ---

class CoreLight : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        awb_nvram_layout& t = core->sub.tuning.nvram;
        awb_view_edit<awb_lv40_prob_View>(&t.p1, [](awb_lv40_prob_View& v) {
            for (auto& row : v.prob) {
                for (int32_t& p : row) p = 100;
            }
        });
        // P2 tables of the light classes 0..2: a value of 128 everywhere gives P2 50.
        awb_view_edit<awb_prefercolor_View>(&t.prefercolor, [](awb_prefercolor_View& v) {
            for (auto& sides : v.p2_table) {
                for (awb_p2_curve& curve : sides) {
                    for (int32_t& p : curve.value) p = 128;
                }
            }
        });
        core->scene_lv[0] = 100;
        core->scene_lv[1] = 140;
        core->sub.core.light.cells = kWinX * kWinY;
    }
    void evidence(std::vector<int32_t> weights, std::vector<int32_t> cells) {
        awb_light_stat& ls = core->sub.core.light;
        for (int32_t i = 0; i < 8; ++i) {
            ls.p0_weight[i] = weights[i];
            ls.pb[i] = cells[i];
            ls.sum_r[i] = ls.sum_g[i] = ls.sum_b[i] = 1000 * weights[i];
        }
    }
    void p0_limit(int32_t fraction, int32_t knee, int32_t limit) {
        awb_view_edit<awb_refinement_View>(&core->sub.tuning.nvram.refinement, [&](awb_refinement_View& v) {
            v.p0_limit_enable = 1;
            v.p0_limit_fraction = fraction;
            v.p0_limit_knee = knee;
            v.p0_limit = limit;
        });
    }
    std::vector<int32_t> row(const int32_t* r) { return std::vector<int32_t>(r, r + 8); }
};

// The P0 limit: a light below the limit Q has no evidence; with fewer cells than the fraction of
// the grid the limit shrinks with the cell total. When nothing is left the light mask is 0 and P1
// to P stay unset.
TEST_F(CoreLight, P0Limit) {
    struct Case {
        const char* name;
        int32_t fraction;
        std::vector<int32_t> cells;
        std::vector<int32_t> p0;
        uint32_t mask;
    } cases[] = {
        {"full limit", 0, {0, 10, 10, 10, 10, 10, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, 0},
        {"limit scaled by the cell total", 50, {0, 10, 10, 0, 0, 7, 0, 0}, {0, 55, 45, 0, 0, 0, 0, 0}, 0x110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // P0 30, 25, 15, 15, 15; Q 40, or 40 x 27 / 54 = 20 when the grid's half is 54 cells.
        evidence({0, 30, 25, 15, 15, 15, 0, 0}, c.cells);
        p0_limit(c.fraction, 0, 40);
        awb_core_clear_step_data(core, AWB_CORE_STEP_LIGHT);
        awb_light_probabilities(core);
        const awb_light_stat& ls = core->sub.core.light;
        EXPECT_EQ(row(ls.p0), c.p0);
        EXPECT_EQ(core->sub.core.light_mask, c.mask);
        if (c.mask == 0) {
            EXPECT_EQ(row(ls.p1), std::vector<int32_t>(8, 0));
        }
    }
}

// A frame without a classified block gives no light, and step 3 still ends in the preference
// colour.
TEST_F(CoreLight, NoEvidenceStillRunsThePreferenceColour) {
    const int32_t blocks = kWinX * kWinY;
    for (int32_t i = 0; i < blocks; ++i) put_block(core->stat.opt_buf, i, 100, 100, 100, 15);
    core->sub.core.light.blocks = blocks;
    core->sub.core.target.target = {1, 1, 1};
    core->sub.core.core_state = AWB_CORE_STEP_FRAME_STAT;
    ASSERT_EQ(awb_core_process(0, &input), AWB_OK);
    ASSERT_EQ(awb_core_process(0, &input), AWB_OK);
    EXPECT_EQ(core->sub.core.core_state, AWB_CORE_DONE);
    EXPECT_EQ(core->sub.core.light_mask, 0u);
    EXPECT_EQ(row(core->sub.core.light.p0), std::vector<int32_t>(8, 0));
    EXPECT_NE(core->sub.core.target.target.r, 1) << "the preference colour ran";
}

// P2 from the locus for lights of classes 0..2 with evidence, 100 for the others; an extra colour
// seen in the frame damps the P2 of the lights it weighs; P is normalised to 100.
TEST_F(CoreLight, P2AndCombinedProbability) {
    struct Case {
        const char* name;
        int32_t strength;  // out B of the extra colour, 1/256
        std::vector<int32_t> p2;
        std::vector<int32_t> p;
    } cases[] = {
        // P0 50 (t, class 0, P2 50), 25 (f, class 3), 25 (daylight, class 3): equal products.
        {"no extra colour", 0, {100, 50, 100, 100, 100, 100, 100, 100}, {0, 33, 0, 33, 0, 33, 0, 0}},
        // Daylight weighed 50 by a colour of strength 128: P2 x (100 - 25) / 100.
        {"extra colour damps daylight", 128, {100, 50, 100, 100, 100, 75, 100, 100}, {0, 36, 0, 36, 0, 27, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        evidence({0, 50, 0, 25, 0, 25, 0, 0}, {0, 20, 0, 10, 0, 10, 0, 0});
        awb_extra_color_table& ec = core->sub.core.extra;
        ec.entry[0].mode = 1;
        ec.entry[0].weight1[5] = 50;
        ec.active[0] = 0;
        ec.active_count = 1;
        awb_core_clear_step_data(core, AWB_CORE_STEP_LIGHT);
        core->sub.core.extra_stat[0].out_b = c.strength;
        HostLog::lines().clear();
        awb_light_probabilities(core);
        const awb_light_stat& ls = core->sub.core.light;
        EXPECT_EQ(row(ls.p2), c.p2);
        EXPECT_EQ(row(ls.p), c.p);
        EXPECT_EQ(core->sub.core.light_mask, 0x101010u);
        const std::vector<std::string> damping = HostLog::with("[0] ExtraColor[0] Mode_P2");
        if (c.strength == 0) {
            EXPECT_TRUE(damping.empty());
        } else {
            EXPECT_EQ(damping, std::vector<std::string>{"[0] ExtraColor[0] Mode_P2 Weight 128  P2 75 "});
        }
    }
}

}  // namespace
}  // namespace awb_core_test
