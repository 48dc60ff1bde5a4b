// The v7_0 extended queries through libmerrow's exports: refused calls and items, the exposure-table
// parameters of a scenario, exposure settings and lists, EV values, the histogram-window
// configuration and the pipe information, and what a careless host may send (null item lists,
// items without data, output items shorter than the records they receive).
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ae_ext_items.h"
#include "ae_host_capture.h"
#include "ae_init_items.h"
#include "ae_pline_types.h"
#include "ae_report_types.h"
#include "ae_stat_layout.h"
#include "ae_v7_0_tuning_db.h"
#include "sallow.h"

namespace ae_ext_v7_0_test {

using Lines = std::vector<std::string>;

namespace {

constexpr uint32_t kSensor = 0;
constexpr int32_t kInitEvIdx = 4321;

// The stored tuning with an initial EV index, AAI table and histogram windows: window 0 covers the
// whole zoom window, window 1 its centre half.
std::unique_ptr<config::ae_group_Param> ext_group() {
    auto g = ae_v7_0_test::stored_group(111);
    g->flow.init_ev_idx = kInitEvIdx;
    g->flow.bv_min = -30;
    g->meter.aai_en = 1;
    g->meter.aai_w = 2;
    g->meter.aai_h = 1;
    g->meter.aai[0] = 7;
    g->meter.aai[1] = 9;
    g->hist.bin_a = 0x105;
    g->hist.bin_b = 6;
    g->hist.win[0] = {0, 100, 0, 100, 2};
    g->hist.win[1] = {25, 75, 25, 75, 3};
    return g;
}

// The device record and gain table the queries take by pointer.
struct Device {
    ae_device_info device = {{0, 0}, 200, 1024, 16384, 100, 100, 64, 10000, 0, 10, 500, 0, 0};
    uint32_t gains[3] = {2, 1024, 16384};
    void* ptrs[2] = {&device, gains};
};

template <typename T>
ae_algo_item item_of(uint32_t type, T* record) {
    return {type, static_cast<uint32_t>(sizeof *record), const_cast<void*>(static_cast<const void*>(record))};
}

class AeV7Ext : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.build(ext_group().get()));
        key = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, db.files.map.c_str(), db.files.param.c_str(), 10, 11, 12, 13};
        // Parameter, information and exposure-table lines on.
        ASSERT_NO_FATAL_FAILURE(lib.start_v7_0(kSensor, "13", &stat, &exp, &key));
    }

    int ext(uint32_t id, std::vector<ae_algo_item> in, std::vector<ae_algo_item> out, uint32_t sensor = kSensor) {
        ae_algo_item_group in_group = {static_cast<uint32_t>(in.size()), in.data()};
        ae_algo_item_group out_group = {static_cast<uint32_t>(out.size()), out.data()};
        return lib.ext(id, sensor, &in_group, sizeof in_group, &out_group, sizeof out_group);
    }

    // A second sensor on platform v7_0 that was never initialised: no tuning yet.
    void fresh_sensor(uint32_t sensor) {
        ASSERT_EQ(lib.select_platform(sensor, AE_PLATFORM_V7_0), 1);
        host_lines().clear();
    }

    // The parameter record of the scenario, with its table bounds.
    ae_para_info para_info(Device* dev) {
        ae_para_info para = {};
        EXPECT_EQ(ext(AE_EXT_CTRL_GET_PARA_INFO, {{8, sizeof dev->ptrs, dev->ptrs}}, {item_of(3, &para)}), 1);
        return para;
    }

    // The frame numbers {77, 88} and the statistics' exposure through VSYNC, then the pipe
    // information without calculation over a record of 0xab bytes; the host lines begin with the
    // query.
    ae_pipe_info uncalculated_pipe_info() {
        int32_t req[2] = {77, 88};
        struct {
            int32_t ev_comp_stat, ev_idx_stat;
            ae_exp_setting_info exp;
        } stat_exp = {};
        stat_exp.exp.exp_cnt = 1;
        stat_exp.exp.entry[AE_EXP_IDX_NE].exp = {1, 0, 10000000, 0, 2048, 8192, 200, 0, 100};
        ae_algo_item vsync[] = {{0, sizeof req, req}, {3, sizeof stat_exp, &stat_exp}};
        ae_algo_item_group vsync_group = {2, vsync};
        EXPECT_EQ(lib.ctrl(AE_ALGO_CTRL_SET_VSYNC_INFO, kSensor, &vsync_group, sizeof vsync_group, nullptr, 0), 1);

        ae_pipe_info info;
        memset(&info, 0xab, sizeof info);
        int32_t tg[2] = {1920, 1080};
        uint32_t calc = 0;
        host_lines().clear();
        EXPECT_EQ(ext(AE_EXT_CTRL_GET_PIPE_INFO, {item_of(0, &tg), item_of(1, &calc)}, {item_of(7, &info)}), 1);
        return info;
    }

    ae_v7_0_test::TuningFiles db;
    Merrow lib;
    ae_init_stat_info stat = {1, 120, 90};
    ae_init_exp_info exp = {};
    ae_scenario_key key = {};
};

std::string mismatch(uint32_t type, uint32_t size, uint32_t max) {
    return "[ae_algo_ext] Error, item mismatch, type:" + std::to_string(type) + ", size:" + std::to_string(size) + "/" +
           std::to_string(max) + "\n";
}

}  // namespace

TEST_F(AeV7Ext, RefusesBadGroupsMissingGroupsAndUnknownIds) {
    ae_algo_item_group group = {0, nullptr};
    EXPECT_EQ(lib.ext(AE_EXT_CTRL_GET_PARA_INFO, kSensor, &group, 8, &group, sizeof group), 0);
    EXPECT_EQ(host_lines_with("[ae_algo_ext]").size(), 1u);
    EXPECT_EQ(host_lines_with("[ae_algo_ext] Error, invalid parameters, ptr:").size(), 1u);

    // Every handled id needs both groups; the line names the id.
    struct Case {
        uint32_t id;
        const char* name;
    } cases[] = {{AE_EXT_CTRL_GET_AAHO_CFG, "AE_EXT_CTRL_GET_AAHO_CFG"},
                 {AE_EXT_CTRL_GET_PARA_INFO, "AE_EXT_CTRL_GET_PARA_INFO"},
                 {AE_EXT_CTRL_GET_EXP_SETTING, "AE_EXT_CTRL_GET_EXP_SETTING"},
                 {AE_EXT_CTRL_GET_MSHOT_SETTING, "AE_EXT_CTRL_GET_MSHOT_SETTING"},
                 {AE_EXT_CTRL_GET_PIPE_INFO, "AE_EXT_CTRL_GET_PIPE_INFO"},
                 {AE_EXT_CTRL_GET_EV_INFO, "AE_EXT_CTRL_GET_EV_INFO"}};
    for (const Case& c : cases) {
        host_lines().clear();
        EXPECT_EQ(lib.ext(c.id, kSensor, &group, sizeof group, nullptr, 0), 0) << c.name;
        EXPECT_EQ(host_lines_with("[ae_algo_ext]"),
                  Lines{std::string("[ae_algo_ext] Error, invalid parameters, id:") + c.name + ", ptr:" +
                        host_lines_with("[ae_algo_ext]").at(0).substr(
                            host_lines_with("[ae_algo_ext]").at(0).find("ptr:") + 4)});
    }

    host_lines().clear();
    EXPECT_EQ(lib.ext(8, kSensor, &group, sizeof group, &group, sizeof group), 1);
    EXPECT_EQ(host_lines_with("[ae_algo_ext]"), Lines{"[ae_algo_ext][0] warning, unknown ctrl item, type:8\n"});
}

// Every item above its type's maximum is refused with the one mismatch line and the rest of the
// call goes on; the maxima are the records' sizes.
TEST_F(AeV7Ext, OversizedItemsAreRefused) {
    struct Case {
        uint32_t id;
        bool output;
        uint32_t type;
        uint32_t max;
    };
    const Case cases[] = {
        {AE_EXT_CTRL_GET_AAHO_CFG, false, 0, 72},      {AE_EXT_CTRL_GET_AAHO_CFG, false, 1, 36},
        {AE_EXT_CTRL_GET_AAHO_CFG, true, 2, 176},      {AE_EXT_CTRL_GET_PARA_INFO, false, 1, 72},
        {AE_EXT_CTRL_GET_PARA_INFO, false, 4, 8},      {AE_EXT_CTRL_GET_PARA_INFO, false, 7, 4},
        {AE_EXT_CTRL_GET_PARA_INFO, false, 8, 16},     {AE_EXT_CTRL_GET_PARA_INFO, false, 9, 4},
        {AE_EXT_CTRL_GET_PARA_INFO, true, 2, 4},       {AE_EXT_CTRL_GET_PARA_INFO, true, 3, 1936},
        {AE_EXT_CTRL_GET_PARA_INFO, true, 5, 16396},   {AE_EXT_CTRL_GET_PARA_INFO, true, 6, 80},
        {AE_EXT_CTRL_GET_EXP_SETTING, false, 0, 8},    {AE_EXT_CTRL_GET_EXP_SETTING, false, 1, 8},
        {AE_EXT_CTRL_GET_EXP_SETTING, false, 2, 16},   {AE_EXT_CTRL_GET_EXP_SETTING, false, 3, 4},
        {AE_EXT_CTRL_GET_EXP_SETTING, false, 4, 1936}, {AE_EXT_CTRL_GET_EXP_SETTING, false, 5, 84},
        {AE_EXT_CTRL_GET_EXP_SETTING, true, 6, 1336},  {AE_EXT_CTRL_GET_EXP_SETTING, true, 7, 8200},
        {AE_EXT_CTRL_GET_MSHOT_SETTING, false, 0, 8},  {AE_EXT_CTRL_GET_MSHOT_SETTING, false, 1, 72},
        {AE_EXT_CTRL_GET_MSHOT_SETTING, false, 2, 16}, {AE_EXT_CTRL_GET_MSHOT_SETTING, false, 3, 4},
        {AE_EXT_CTRL_GET_MSHOT_SETTING, false, 4, 1604}, {AE_EXT_CTRL_GET_MSHOT_SETTING, false, 5, 16},
        {AE_EXT_CTRL_GET_MSHOT_SETTING, false, 6, 1336}, {AE_EXT_CTRL_GET_MSHOT_SETTING, true, 7, 1336},
        {AE_EXT_CTRL_GET_PIPE_INFO, false, 0, 8},      {AE_EXT_CTRL_GET_PIPE_INFO, false, 1, 4},
        {AE_EXT_CTRL_GET_PIPE_INFO, false, 2, 72},     {AE_EXT_CTRL_GET_PIPE_INFO, false, 3, 64},
        {AE_EXT_CTRL_GET_PIPE_INFO, false, 4, 1684},   {AE_EXT_CTRL_GET_PIPE_INFO, false, 5, 32},
        {AE_EXT_CTRL_GET_PIPE_INFO, false, 6, 2096},   {AE_EXT_CTRL_GET_PIPE_INFO, false, 8, 1936},
        {AE_EXT_CTRL_GET_PIPE_INFO, false, 9, 52},     {AE_EXT_CTRL_GET_PIPE_INFO, true, 7, 1024},
        {AE_EXT_CTRL_GET_EV_INFO, false, 0, 1336},     {AE_EXT_CTRL_GET_EV_INFO, true, 1, 1336},
    };
    std::vector<uint8_t> big(20000, 0xee);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.id << (c.output ? " out " : " in ") << c.type);
        host_lines().clear();
        const ae_algo_item item = {c.type, c.max + 1, big.data()};
        std::vector<ae_algo_item> none;
        ext(c.id, c.output ? none : std::vector<ae_algo_item>{item}, c.output ? std::vector<ae_algo_item>{item} : none);
        EXPECT_EQ(host_lines_with("[ae_algo_ext] Error"), Lines{mismatch(c.type, c.max + 1, c.max)});
    }
    // Refused outputs were not written.
    EXPECT_EQ(big, std::vector<uint8_t>(20000, 0xee));
}

TEST_F(AeV7Ext, UnlistedTypesGetTheQuerysWarning) {
    uint32_t word = 0;
    struct Case {
        uint32_t id;
        uint32_t in_type, out_type;
        const char* in_line;
        const char* out_line;
    } cases[] = {
        {AE_EXT_CTRL_GET_AAHO_CFG, 2, 0, "[ae_algo_ext][AAHOCfg] warning, unknown input ext item, idx:0, type:2\n",
         "[ae_algo_ext][AAHOCfg] warning, unknown output ext item, idx:0, type:0\n"},
        {AE_EXT_CTRL_GET_PARA_INFO, 0, 4, "[ae_algo_ext][GetPara]warning, unknown input ext item, idx:0, type:0\n",
         "[ae_algo_ext][GetPara]warning, unknown output ext item, idx:0, type:4\n"},
        {AE_EXT_CTRL_GET_EXP_SETTING, 6, 5, "[ae_algo_ext][GetExp] warning, unknown input ext item, idx:0, type:6\n",
         "[ae_algo_ext][GetExp] warning, unknown output ext item, idx:0, type:5\n"},
        {AE_EXT_CTRL_GET_MSHOT_SETTING, 7, 6, "[ae_algo_ext][Mshot] warning, unknown input ext item, idx:0, type:7\n",
         "[ae_algo_ext][Mshot] warning, unknown output ext item, idx:0, type:6\n"},
        {AE_EXT_CTRL_GET_PIPE_INFO, 7, 8, "[ae_algo_ext][Pipe] warning, unknown input ext item, idx:0, type:7\n",
         "[ae_algo_ext][Pipe] warning, unknown output ext item, idx:0, type:8\n"},
        {AE_EXT_CTRL_GET_EV_INFO, 1, 12, "[ae_algo_ext][EV] warning, unknown input ext item, idx:0, type:1\n",
         "[ae_algo_ext][EV] warning, unknown input ext item, idx:0, type:12\n"},
    };
    for (const auto& c : cases) {
        host_lines().clear();
        ext(c.id, {{c.in_type, sizeof word, &word}}, {{c.out_type, sizeof word, &word}});
        EXPECT_EQ(host_lines_with("[ae_algo_ext]["), (Lines{c.in_line, c.out_line})) << c.id;
    }
}

// A list pointer that is null holds no items whatever its count; an output without a buffer is
// absent and an input without data reads as zeros.
TEST_F(AeV7Ext, NullListsAndItemsWithoutDataAreEmpty) {
    ae_algo_item_group none = {5, nullptr};
    EXPECT_EQ(lib.ext(AE_EXT_CTRL_GET_PARA_INFO, kSensor, &none, sizeof none, &none, sizeof none), 1);
    EXPECT_EQ(lib.ext(AE_EXT_CTRL_GET_EV_INFO, kSensor, &none, sizeof none, &none, sizeof none), 1);
    EXPECT_TRUE(host_lines_with("[ae_algo_ext]").empty());

    // Only buffer-less outputs: as if there were none.
    EXPECT_EQ(ext(AE_EXT_CTRL_GET_EXP_SETTING, {}, {{6, 1336, nullptr}, {7, 8200, nullptr}}), 1);
    EXPECT_TRUE(host_lines_with("[ae_algo_ext]").empty());

    // The device item without data: no pointers.
    ae_exp_setting_info out = {};
    EXPECT_EQ(ext(AE_EXT_CTRL_GET_EXP_SETTING, {{2, 16, nullptr}}, {item_of(6, &out)}), 0);
    EXPECT_EQ(host_lines_with("[ae_algo_ext]"), Lines{"[ae_algo_ext][GetExp][0] Error, invalid parameters\n"});
}

// The first bytes of a record up to the item's declared size reach the host, never more.
TEST_F(AeV7Ext, OutputsNeverExceedTheDeclaredSize) {
    Device dev;
    const ae_para_info para = para_info(&dev);
    ae_hist_win_input win = {0, 0, 0, 0, 0, 4000, 3000, 128, 96};
    uint32_t calc = 0;
    struct Case {
        uint32_t id;
        std::vector<ae_algo_item> in;
        uint32_t out_type;
        uint32_t size;
    };
    const Case cases[] = {
        {AE_EXT_CTRL_GET_PARA_INFO, {{8, sizeof dev.ptrs, dev.ptrs}}, 3, 100},
        {AE_EXT_CTRL_GET_PARA_INFO, {}, 6, 44},
        {AE_EXT_CTRL_GET_EXP_SETTING, {{2, sizeof dev.ptrs, dev.ptrs}, {4, sizeof para, const_cast<ae_para_info*>(&para)}},
         6, 40},
        {AE_EXT_CTRL_GET_EXP_SETTING, {{2, sizeof dev.ptrs, dev.ptrs}, {4, sizeof para, const_cast<ae_para_info*>(&para)}},
         7, 12},
        {AE_EXT_CTRL_GET_AAHO_CFG, {item_of(1, &win)}, 2, 20},
        {AE_EXT_CTRL_GET_PIPE_INFO, {item_of(1, &calc)}, 7, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.id << " out " << c.out_type);
        std::vector<uint8_t> buffer(9000, 0xee);
        host_lines().clear();
        EXPECT_EQ(ext(c.id, c.in, {{c.out_type, c.size, buffer.data()}}), 1);
        EXPECT_NE(std::vector<uint8_t>(buffer.begin(), buffer.begin() + c.size), std::vector<uint8_t>(c.size, 0xee));
        EXPECT_EQ(std::vector<uint8_t>(buffer.begin() + c.size, buffer.end()), std::vector<uint8_t>(9000 - c.size, 0xee));
    }
}

TEST_F(AeV7Ext, ParaInfoWithoutTheDeviceReturnsTheAnchorsAlone) {
    ae_para_info para;
    memset(&para, 0xee, sizeof para);
    int32_t ev_idx = 0;
    EXPECT_EQ(ext(AE_EXT_CTRL_GET_PARA_INFO, {}, {item_of(2, &ev_idx), item_of(3, &para)}), 1);
    EXPECT_EQ(ev_idx, kInitEvIdx);
    // The stored pline tuning: three anchors in ns, priorities from the prior table.
    EXPECT_EQ(para.anchors.anchor_cnt, 3u);
    EXPECT_EQ(para.anchors.anchor[1].exp_max, 20000000u);
    EXPECT_EQ(para.anchors.anchor[1].exp_min, 10000000u);
    EXPECT_EQ(para.anchors.anchor[2].prior, 4u);
    EXPECT_EQ(para.anchors.anchor[3].exp_max, 0u);
    EXPECT_EQ(para.ev_min, 0);
    EXPECT_EQ(para.ev_max, 0);
    EXPECT_EQ(host_lines_with("[ae_algo_ext]"),
              (Lines{"[ae_algo_ext][GetPara][0]ev_idx:4321\n", "[ae_algo_ext][GetPara][0]Error, invalid parameters\n",
                     "[ae_algo_ext][GetPara][0]anchor_cnt:3/3,ev_min:0/0,ev_max:0/0,size:1936/1936\n"}));

    // With the device the table's bounds come too; the host's device record is fixed in place.
    Device dev;
    const ae_para_info with = para_info(&dev);
    EXPECT_EQ(dev.device.min_time_ns, 10000u);
    EXPECT_EQ(dev.device.dcg, 1024u);
    EXPECT_LT(with.ev_min, with.ev_max);
    EXPECT_NE(with.ev_max, 0);
}

TEST_F(AeV7Ext, ParaInfoKeyHandleAndAaiRecords) {
    ae_db_key_info info;
    memset(&info, 0xee, sizeof info);
    uint32_t wh[2] = {4, 2};
    std::vector<uint8_t> aai(12 + 8 + 4, 0xee);
    EXPECT_EQ(ext(AE_EXT_CTRL_GET_PARA_INFO, {item_of(1, &key), {4, sizeof wh, wh}},
                  {item_of(6, &info), {5, static_cast<uint32_t>(aai.size()), aai.data()}}),
              1);
    EXPECT_EQ(info.sensor, 1);
    EXPECT_EQ(info.custom, 9);
    EXPECT_EQ(info.reserved, 0u);
    EXPECT_NE(info.db_handle, nullptr);
    EXPECT_EQ(info.sensor_mode, 10);
    EXPECT_EQ(info.custom_feature2, 13);
    EXPECT_EQ(info.map_path, key.map_path);
    EXPECT_EQ(info.param_path, key.param_path);
    // Width, height, the tuning's switch, then the 2 x 1 tuning table spread over 4 x 2 blocks.
    const std::vector<uint8_t> want = {4, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 7, 7, 9, 9, 7, 7, 9, 9,
                                       0, 0, 0, 0};
    EXPECT_EQ(aai, want);

    // Without the key item the record holds the handle alone; an AAI item shorter than its table is
    // refused whole.
    ae_db_key_info bare;
    memset(&bare, 0xee, sizeof bare);
    std::vector<uint8_t> short_aai(12 + 7, 0xee);
    host_lines().clear();
    EXPECT_EQ(ext(AE_EXT_CTRL_GET_PARA_INFO, {{4, sizeof wh, wh}},
                  {item_of(6, &bare), {5, static_cast<uint32_t>(short_aai.size()), short_aai.data()}}),
              1);
    EXPECT_EQ(bare.sensor, 0);
    EXPECT_EQ(bare.map_path, nullptr);
    EXPECT_EQ(bare.db_handle, info.db_handle);
    EXPECT_EQ(short_aai, std::vector<uint8_t>(19, 0xee));
    EXPECT_EQ(host_lines_with("[ae_algo_ext] Error"), Lines{mismatch(5, 19, 20)});
}

TEST_F(AeV7Ext, QueriesNeedTheTuningAndAKeyLoadsIt) {
    ASSERT_NO_FATAL_FAILURE(fresh_sensor(3));
    int32_t ev_idx = 0;
    ae_exp_setting_info mshot = {};
    ae_hist_win_cfg cfg = {};
    EXPECT_EQ(ext(AE_EXT_CTRL_GET_PARA_INFO, {}, {}, 3), 0);
    EXPECT_EQ(ext(AE_EXT_CTRL_GET_MSHOT_SETTING, {}, {item_of(7, &mshot)}, 3), 0);
    EXPECT_EQ(ext(AE_EXT_CTRL_GET_AAHO_CFG, {}, {item_of(2, &cfg)}, 3), 0);
    EXPECT_EQ(host_lines_with("[ae_algo_ext]"),
              (Lines{"[ae_algo_ext][GetPara][3]warning, db is not ready\n",
                     "[ae_algo_ext][Mshot][3] warning, db is not ready\n",
                     "[ae_algo_ext][AAHOCfg][3] warning, db is not ready\n"}));
    // The key item is applied before the steps, so the same call answers.
    EXPECT_EQ(ext(AE_EXT_CTRL_GET_PARA_INFO, {item_of(1, &key)}, {item_of(2, &ev_idx)}, 3), 1);
    EXPECT_EQ(ev_idx, kInitEvIdx);
}

// The exposure of an EV index in the scenario's table. The list alone builds its table in total-gain
// mode; with the exposure setting it reuses the table built for it, in the gain mode of input 4.
TEST_F(AeV7Ext, ExposureSettingAndListShareOneTable) {
    Device dev;
    ae_para_info para = para_info(&dev);
    // Anchors without gain priorities build a total-gain table, which takes a special gain mode.
    for (ae_pline_anchor& anchor : para.anchors.anchor) anchor.prior = 0;
    para.ev_min = AE_GAIN_MODE_ISP_ONLY;
    struct {
        int32_t ev_idx;
        uint32_t fps;
    } ev = {5000, 30};
    uint32_t flicker = 50;
    const std::vector<ae_algo_item> in = {{2, sizeof dev.ptrs, dev.ptrs}, item_of(1, &ev), item_of(3, &flicker),
                                          item_of(4, &para)};
    ae_exp_setting_info setting;
    memset(&setting, 0xee, sizeof setting);
    ae_exp_list list = {}, list_alone = {};

    host_lines().clear();
    EXPECT_EQ(ext(AE_EXT_CTRL_GET_EXP_SETTING, in, {item_of(7, &list), item_of(6, &setting)}), 1);
    EXPECT_EQ(host_lines_with("[update_pline_info_v7_0] set special gain_mode"),
              Lines{"[update_pline_info_v7_0] set special gain_mode:4"});
    EXPECT_EQ(setting.exp_cnt, 1u);
    EXPECT_EQ(setting.ratio.count, 1u);
    EXPECT_EQ(setting.ratio.entry[AE_EXP_IDX_NE].valid, 1u);
    const ae_exp_entry& ne = setting.entry[AE_EXP_IDX_NE].exp;
    EXPECT_EQ(ne.valid, 1);
    EXPECT_EQ(ne.iso_base, 100u);
    EXPECT_GT(ne.exp, 0u);
    EXPECT_EQ(setting.entry[AE_EXP_IDX_ME].exp.valid, 0);
    EXPECT_GT(list.count, 1u);
    // The setting is written before the list, whatever the order of the items.
    const Lines lines = host_lines_with("[ae_algo_ext][GetExp]");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("[ae_algo_ext][GetExp][0] ev_idx:5000, ev:", 0), 0u);
    EXPECT_EQ(lines[1], "[ae_algo_ext][GetExp][0] exp list cnt:" + std::to_string(list.count) + ", exp:" +
                            std::to_string(static_cast<int32_t>(list.exp_ns[0])) + "/" +
                            std::to_string(static_cast<int32_t>(list.exp_ns[list.count - 1])) + "\n");

    host_lines().clear();
    EXPECT_EQ(ext(AE_EXT_CTRL_GET_EXP_SETTING, in, {item_of(7, &list_alone)}), 1);
    EXPECT_TRUE(host_lines_with("[update_pline_info_v7_0] set special").empty());
    EXPECT_EQ(list_alone.count, list.count);

    // No output: nothing to do, whatever the inputs.
    host_lines().clear();
    EXPECT_EQ(ext(AE_EXT_CTRL_GET_EXP_SETTING, {}, {}), 1);
    EXPECT_TRUE(host_lines_with("[ae_algo_ext]").empty());
}

TEST_F(AeV7Ext, ExposureSettingWithHdrInput) {
    Device dev;
    const ae_para_info para = para_info(&dev);
    int32_t mode[2] = {7, 0};
    int32_t ev[2] = {5000, 30};
    ae_exp_hdr_input hdr = {};
    hdr.init_ratio = 4000;
    hdr.stg.stg_valid_exp_num = 2;
    hdr.stg.dcg_gain[AE_STG_DCG_SE] = 100;  // raised to 1x
    ae_exp_setting_info setting = {};
    EXPECT_EQ(ext(AE_EXT_CTRL_GET_EXP_SETTING,
                  {item_of(0, &mode), item_of(1, &ev), {2, sizeof dev.ptrs, dev.ptrs},
                   {4, sizeof para, const_cast<ae_para_info*>(&para)}, item_of(5, &hdr)},
                  {item_of(6, &setting)}),
              1);
    // Mode 7 with two exposures: the second one ends in SE; the ratios are recomputed.
    EXPECT_EQ(setting.entry[AE_EXP_IDX_SE].exp.valid, 1);
    EXPECT_EQ(setting.entry[AE_EXP_IDX_ME].exp.valid, 0);
    EXPECT_EQ(setting.ratio.entry[AE_EXP_IDX_SE].dcg, 1024u);
    EXPECT_EQ(host_lines_with("[ae_algo_ext][GetExp][0] init_ratio:").size(), 1u);
}

// EV values are recomputed for entries whose valid word is exactly 1.
TEST_F(AeV7Ext, EvInfoRecomputesOnlyValidEntries) {
    ae_exp_setting_info in = {};
    ae_exp_entry& ne = in.entry[AE_EXP_IDX_NE].exp;
    ne = {1, 0, 10000000, 0, 2048, 4096, 200, 0, 100};
    ae_exp_entry& me = in.entry[AE_EXP_IDX_ME].exp;
    me = {2, 12345, 10000000, 0, 2048, 4096, 200, 0, 100};
    ae_exp_setting_info out;
    memset(&out, 0xee, sizeof out);
    EXPECT_EQ(ext(AE_EXT_CTRL_GET_EV_INFO, {item_of(0, &in)}, {item_of(1, &out)}), 1);
    // f/2, 1/100 s, ISO 200: 2 + log2(100) - log2(64) stops.
    EXPECT_EQ(out.entry[AE_EXP_IDX_NE].exp.ev, 2644);
    EXPECT_EQ(out.entry[AE_EXP_IDX_ME].exp.ev, 12345);
    EXPECT_EQ(out.exp_cnt, 1u);
    EXPECT_EQ(out.ratio.full_rto, 1000u);
    EXPECT_EQ(out.entry[0].exp.valid, 0);

    // Either record short: refused, the host's output untouched.
    std::vector<uint8_t> short_out(1335, 0xee);
    host_lines().clear();
    EXPECT_EQ(ext(AE_EXT_CTRL_GET_EV_INFO, {item_of(0, &in)}, {{1, 1335, short_out.data()}}), 1);
    EXPECT_EQ(ext(AE_EXT_CTRL_GET_EV_INFO, {{0, 1000, &in}}, {item_of(1, &out)}), 1);
    EXPECT_EQ(short_out, std::vector<uint8_t>(1335, 0xee));
    EXPECT_EQ(host_lines_with("[ae_algo_ext] Error"), (Lines{mismatch(1, 1335, 1336), mismatch(0, 1000, 1336)}));
}

TEST_F(AeV7Ext, MultiShotChecksItsDeviceAndWholeResult) {
    ae_exp_setting_info result = {};
    void* no_device[2] = {nullptr, nullptr};
    EXPECT_EQ(ext(AE_EXT_CTRL_GET_MSHOT_SETTING, {{2, sizeof no_device, no_device}}, {item_of(7, &result)}), 0);
    EXPECT_EQ(host_lines_with("[ae_algo_ext]"), Lines{"[ae_algo_ext][Mshot][0] Error, invalid parameters\n"});

    Device dev;
    std::vector<uint8_t> short_result(1000, 0xee);
    host_lines().clear();
    EXPECT_EQ(ext(AE_EXT_CTRL_GET_MSHOT_SETTING, {{2, sizeof dev.ptrs, dev.ptrs}}, {{7, 1000, short_result.data()}}), 1);
    EXPECT_EQ(short_result, std::vector<uint8_t>(1000, 0xee));
    EXPECT_EQ(host_lines_with("[ae_algo_ext]"), Lines{mismatch(7, 1000, 1336)});

    host_lines().clear();
    EXPECT_EQ(ext(AE_EXT_CTRL_GET_MSHOT_SETTING, {item_of(1, &key), {2, sizeof dev.ptrs, dev.ptrs}},
                  {item_of(7, &result)}),
              1);
    EXPECT_EQ(host_lines_with("[ae_algo_ext][Mshot][0] ev:").size(), 1u);
}

// Block windows and histogram windows of the zoom window; the histogram rows of the tuning are
// the whole zoom window and its centre half.
TEST_F(AeV7Ext, HistogramWindowsFollowTheZoomWindow) {
    struct Case {
        const char* what;
        ae_hist_win_input in;
        uint32_t block[4];      // xlow, xhi, ylow, yhi
        uint16_t hist0[4];      // x_start, x_end, y_start, y_end of the whole-window row
        const char* zoom_line;  // the "[get_zoom_win] out..." line
    } cases[] = {
        {"no zoom", {0, 0, 0, 0, 0, 4000, 3000, 128, 96}, {0, 127, 0, 95}, {0, 3999, 0, 2999},
         "[get_zoom_win] out_ofst_x:0, out_ofst_y:0, out_zoom_w:4000, out_zoom_h:3000, min_w:31, min_h:31, "
         "min_block:1/1, max_block:128/96\n"},
        {"centred 2x zoom", {0, 1000, 750, 2000, 1500, 4000, 3000, 128, 96}, {31, 95, 23, 71}, {999, 2999, 749, 2249},
         "[get_zoom_win] out_ofst_x:1000, out_ofst_y:750, out_zoom_w:2000, out_zoom_h:1500, min_w:31, min_h:31, "
         "min_block:1/1, max_block:128/96\n"},
        {"narrower than a block", {0, 1990, 750, 20, 1500, 4000, 3000, 128, 96}, {62, 64, 23, 71}, {1983, 2014, 749, 2249},
         "[get_zoom_win] out_ofst_x:1984, out_ofst_y:750, out_zoom_w:31, out_zoom_h:1500, min_w:31, min_h:31, "
         "min_block:1/1, max_block:128/96\n"},
        {"leaves the frame", {0, 600, 750, 3000, 1500, 4000, 3000, 128, 96}, {0, 127, 23, 71}, {0, 3999, 749, 2249},
         "[get_zoom_win] out_ofst_x:0, out_ofst_y:750, out_zoom_w:4000, out_zoom_h:1500, min_w:31, min_h:31, "
         "min_block:1/1, max_block:128/96\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ae_hist_win_cfg cfg;
        memset(&cfg, 0xee, sizeof cfg);
        host_lines().clear();
        EXPECT_EQ(ext(AE_EXT_CTRL_GET_AAHO_CFG, {item_of(1, &c.in)}, {item_of(2, &cfg)}), 1);
        EXPECT_EQ((std::vector<uint32_t>{cfg.xlow, cfg.xhi, cfg.ylow, cfg.yhi}),
                  std::vector<uint32_t>(c.block, c.block + 4));
        const ae_hist_win_setting& h = cfg.hist[0];
        EXPECT_EQ((std::vector<uint16_t>{h.x_start, h.x_end, h.y_start, h.y_end}),
                  std::vector<uint16_t>(c.hist0, c.hist0 + 4));
        EXPECT_EQ(host_lines_with("[get_zoom_win] out"), Lines{c.zoom_line});
        EXPECT_EQ(cfg.zero[0], 0);
        EXPECT_EQ(cfg.zero[63], 0);
        // An off-centre window is reported and used.
        EXPECT_EQ(host_lines_with("[get_zoom_win] error").size(), c.in.in_zoom_x == 600 ? 1u : 0u);
    }

    // The settings of every histogram: enable, mode and the low bytes of the bins.
    ae_hist_win_input in = {0, 1000, 750, 2000, 1500, 4000, 3000, 128, 96};
    ae_hist_win_cfg cfg = {};
    host_lines().clear();
    EXPECT_EQ(ext(AE_EXT_CTRL_GET_AAHO_CFG, {item_of(1, &in)}, {item_of(2, &cfg)}), 1);
    EXPECT_EQ(cfg.hist[1].enable, 1u);
    EXPECT_EQ(cfg.hist[1].mode, 3);
    EXPECT_EQ(cfg.hist[1].bin_a, 5);
    EXPECT_EQ(cfg.hist[1].bin_b, 6);
    EXPECT_EQ(cfg.hist[1].x_start, 1499);
    EXPECT_EQ(cfg.hist[1].x_end, 2499);
    EXPECT_EQ(cfg.hist[5].enable, 1u);
    EXPECT_EQ(cfg.hist[5].x_start, 999);  // a zero row starts at the window
    EXPECT_EQ(host_lines_with("[get_aaho_config] Hist[1]"),
              Lines{"[get_aaho_config] Hist[1]: Bin:5/6 Mode:3 RatioX:25/75, RatioY:25/75, HistX:1499/2499, "
                    "HistY:1124/1874\n"});
}

TEST_F(AeV7Ext, HistogramWindowsOfAZeroGridAndTheGridOfAFreshSensor) {
    ae_hist_win_input in = {0, 0, 0, 0, 0, 4000, 3000, 0, 96};
    ae_hist_win_cfg cfg;
    memset(&cfg, 0xee, sizeof cfg);
    EXPECT_EQ(ext(AE_EXT_CTRL_GET_AAHO_CFG, {item_of(1, &in)}, {item_of(2, &cfg)}), 1);
    ae_hist_win_cfg zero = {};
    EXPECT_EQ(memcmp(&cfg, &zero, sizeof cfg), 0);
    EXPECT_EQ(host_lines_with("[get_hist_win_cfg]"), Lines{"[get_hist_win_cfg] error, aao_w:0, aao_h:96\n"});

    // The instance's grid is taken from the query while it has none.
    ASSERT_NO_FATAL_FAILURE(fresh_sensor(4));
    ae_hist_win_input grid = {0, 0, 0, 0, 0, 4000, 3000, 128, 96};
    EXPECT_EQ(ext(AE_EXT_CTRL_GET_AAHO_CFG, {item_of(0, &key), item_of(1, &grid)}, {item_of(2, &cfg)}, 4), 1);
    EXPECT_EQ(host_lines_with("[ae_algo_ext][AAHOCfg]"),
              Lines{"[ae_algo_ext][AAHOCfg][4] update aao size, w/h:128/96\n"});
    host_lines().clear();
    EXPECT_EQ(ext(AE_EXT_CTRL_GET_AAHO_CFG, {item_of(1, &grid)}, {item_of(2, &cfg)}, 4), 1);
    EXPECT_TRUE(host_lines_with("[ae_algo_ext][AAHOCfg]").empty());
    // Without the output there is nothing to configure.
    EXPECT_EQ(ext(AE_EXT_CTRL_GET_AAHO_CFG, {item_of(1, &grid)}, {}, 4), 1);
}

// Without calculation the query writes only plat, ver, req, key, cust and the ratio fields.
TEST_F(AeV7Ext, PipeInfoWithoutCalculationWritesOnlyItsFields) {
    const ae_pipe_info info = uncalculated_pipe_info();
    ae_pipe_info want;
    memset(&want, 0xab, sizeof want);
    want.plat = 0;
    want.ver = 6101;
    want.req = 77;
    want.mag = -1;  // the frame key of an instance that has run no frame
    want.cust = 0;
    want.exp_ratio = 0;  // no result yet
    want.stat_isp = 8192;
    want.result_isp = 0;
    want.word_180 = 0;
    want.word_280 = 0;
    EXPECT_EQ(memcmp(&info, &want, sizeof info), 0);
    EXPECT_EQ(host_lines_with("[ae_algo_ext]"),
              (Lines{"[ae_algo_ext][Pipe] tg_size:1920/1080\n",
                     "[ae_algo_ext][Pipe][0] calc:0, ver:6101, plat:0, cust:0\n"}));

    // Without the output item only the target size is taken.
    host_lines().clear();
    int32_t tg[2] = {1920, 1080};
    EXPECT_EQ(ext(AE_EXT_CTRL_GET_PIPE_INFO, {item_of(0, &tg)}, {}), 1);
    EXPECT_EQ(host_lines_with("[ae_algo_ext]"), Lines{"[ae_algo_ext][Pipe] tg_size:1920/1080\n"});
}

// The host carries libmerrow's pipe information to libsallow (the 64-bit builds load both):
// the pipe library's main gives the record back with the frame's numbers and the customer
// curve, and every other field as libmerrow wrote it.
TEST_F(AeV7Ext, PipeInfoCarriedToThePipeLibrary) {
    ae_pipe_info info = uncalculated_pipe_info();
    ae_pipe_info want = info;
    ASSERT_EQ(info.ver, 6101);

    void* sallow = dlopen(CAM3A_LIB_sallow, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(sallow, nullptr) << dlerror();
    const auto pipe_ctrl = reinterpret_cast<decltype(&ae_pipe_ctrl)>(dlsym(sallow, "ae_pipe_ctrl"));
    const auto pipe_init = reinterpret_cast<decltype(&ae_pipe_init)>(dlsym(sallow, "ae_pipe_init"));
    const auto pipe_main = reinterpret_cast<decltype(&ae_pipe_main)>(dlsym(sallow, "ae_pipe_main"));
    ASSERT_TRUE(pipe_ctrl && pipe_init && pipe_main);
    uint32_t platform = AE_PIPE_PLATFORM_V7_0;
    ae_algo_item platform_item = {0, sizeof platform, &platform};
    pipe_ctrl(AE_PIPE_CTRL_PLATFORM, 0, &platform_item, sizeof platform_item, nullptr, 0);
    ae_algo_item_group none = {0, nullptr};
    pipe_init(0, &none, sizeof none);
    // The customer's points on the identity: the 17-point curve is the sample axis.
    int32_t frame[2] = {5, 6};
    std::vector<int32_t> cust(AE_PIPE_CUST_BYTES / 4, 0);
    cust[AE_PIPE_CUST_ENABLE] = 1;
    for (int i = 0; i < AE_PIPE_CUST_POINTS; ++i) {
        cust[AE_PIPE_CUST_X + i] = cust[AE_PIPE_CUST_Y + i] = i == AE_PIPE_CUST_POINTS - 1 ? 4095 : 64 * i;
    }
    ae_algo_item pipe_vsync[] = {{AE_PIPE_VSYNC_FRAME, sizeof frame, frame},
                                 {AE_PIPE_VSYNC_CUST, AE_PIPE_CUST_BYTES, cust.data()}};
    ae_algo_item_group pipe_vsync_group = {2, pipe_vsync};
    pipe_ctrl(AE_PIPE_VSYNC, 0, &pipe_vsync_group, sizeof pipe_vsync_group, nullptr, 0);
    ae_algo_item out[] = {{AE_PIPE_MAIN_OUT_PIPE_INFO, sizeof info, &info}};
    ae_algo_item_group out_group = {1, out};
    pipe_main(0, &none, sizeof none, &out_group, sizeof out_group);

    want.req = 5;
    want.mag = 6;
    want.cust = 1;
    for (int k = 0; k < 16; ++k) want.cust_curve[k] = 256 * k;
    want.cust_curve[16] = 4095;
    EXPECT_EQ(memcmp(&info, &want, sizeof info), 0);
}

// Before the tuning exists the calculated query loads it from its key and answers on the next call.
TEST_F(AeV7Ext, PipeInfoWithCalculationLoadsTheTuningFirst) {
    ASSERT_NO_FATAL_FAILURE(fresh_sensor(3));
    uint32_t calc = 1;
    ae_info_record ae_info = {};
    ae_info.bv = 2449;
    ae_info.ev = 9000;
    ae_info.cwv = 500;
    ae_info.avg = 480;
    int32_t color[13] = {1, 2, 3, 5000, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    ae_pipe_info info;
    memset(&info, 0xab, sizeof info);
    EXPECT_EQ(ext(AE_EXT_CTRL_GET_PIPE_INFO, {item_of(1, &calc), item_of(2, &key), item_of(8, &ae_info),
                                              item_of(9, &color)},
                  {item_of(7, &info)}, 3),
              0);
    EXPECT_EQ(host_lines_with("[ae_algo_ext]"),
              (Lines{"[ae_algo_ext][Pipe][3] bv:2449, ev:9000, cwv:500, avg:480\n",
                     "[ae_algo_ext][Pipe][3] rgb:1/2/3, cct:5000, ccm:10/11/12|13/14/15|16/17/18\n",
                     "[ae_algo_ext][Pipe][3] warning, db is not ready\n"}));
    ae_pipe_info untouched;
    memset(&untouched, 0xab, sizeof untouched);
    EXPECT_EQ(memcmp(&info, &untouched, sizeof info), 0);

    host_lines().clear();
    EXPECT_EQ(ext(AE_EXT_CTRL_GET_PIPE_INFO, {item_of(1, &calc), item_of(8, &ae_info)}, {item_of(7, &info)}, 3), 1);
    EXPECT_EQ(info.plat, 0);
    EXPECT_EQ(info.ver, 6101);
    EXPECT_EQ(info.fd_state, 3);  // no face
    // The stored face tuning.
    EXPECT_EQ(info.fd_lock_max_cnt, 12);
    EXPECT_EQ(info.fd_smooth_return_frm, 8);
    EXPECT_EQ(info.fd_rbcnt_th, 7);
    EXPECT_EQ(info.fd_ot_timeout_lock, 11);
    EXPECT_EQ(info.fd_trust_cnt, 10);
    EXPECT_EQ(info.cust_calc, 1);
    EXPECT_EQ(info.word_180, 0);
    // The uncalculated fields keep the host's bytes.
    EXPECT_EQ(info.exp_ratio, static_cast<int32_t>(0xabababab));
    EXPECT_EQ(info.word_280, static_cast<int32_t>(0xabababab));
    EXPECT_EQ(host_lines_with("[ae_algo_ext][Pipe][3] calc"),
              Lines{"[ae_algo_ext][Pipe][3] calc:1, ver:6101, plat:0, cust:0, bv:2449, ev:9000\n"});
}

TEST_F(AeV7Ext, PipeInfoRefusesOversizedSceneTables) {
    uint32_t calc = 1;
    uint32_t sa[8] = {11, 32769, 0, 0, 0, 0, 0, 0};
    ae_pipe_info info = {};
    EXPECT_EQ(ext(AE_EXT_CTRL_GET_PIPE_INFO, {item_of(1, &calc), item_of(5, &sa)}, {item_of(7, &info)}), 0);
    EXPECT_EQ(host_lines_with("[ae_algo_ext]"),
              Lines{"[ae_algo_ext][Pipe][0] error, sa table size mismatch, size:32769/32768\n"});

    std::vector<uint8_t> fa(2096, 0);
    const uint32_t fa_size = 40000;
    memcpy(fa.data() + 2064, &fa_size, sizeof fa_size);
    host_lines().clear();
    EXPECT_EQ(ext(AE_EXT_CTRL_GET_PIPE_INFO, {item_of(1, &calc), {6, 2096, fa.data()}}, {item_of(7, &info)}), 0);
    EXPECT_EQ(host_lines_with("[ae_algo_ext]"),
              Lines{"[ae_algo_ext][Pipe][0] error, fa table size mismatch, size:40000/32768\n"});

    // A table within the bound: the AI-face record is taken, with a line of its own and no window lines.
    const uint32_t ok_size = 0;
    memcpy(fa.data() + 2064, &ok_size, sizeof ok_size);
    host_lines().clear();
    EXPECT_EQ(ext(AE_EXT_CTRL_GET_PIPE_INFO, {item_of(1, &calc), {6, 2096, fa.data()}}, {item_of(7, &info)}), 1);
    EXPECT_EQ(host_lines_with("[ae_algo_ext][Pipe][0] fa"),
              Lines{"[ae_algo_ext][Pipe][0] fa mag:0, ev_idx:0, ev_comp:0, fa_cnt:0, fd_cnt:0, fa_valid:1\n"});
}

// The calculated pipe information reads the host's statistics buffers within the call only: a later
// EXIF request reads the frame's histograms even when the host has reused (here: cleared, then
// freed) its buffer. The exports fuzzer's reproducer: fuzz/regressions/ae_exports/pipe_info_stat_kept.bin.
TEST_F(AeV7Ext, PipeInfoKeepsNoAddressInTheHostsStatistics) {
    auto buffer = std::make_unique<std::vector<uint8_t>>(AE_STAT_BUFFER_SIZE, 0);
    uint8_t* stat = buffer->data();
    stat[AE_STAT_AAO_OFFSET + AE_AAO_GRID_W] = 4;
    stat[AE_STAT_AAO_OFFSET + AE_AAO_GRID_H] = 3;
    // The first bin of the second EXIF histogram, from the AAHO block or from the ROI map.
    const uint32_t bin = 77;
    memcpy(stat + AE_STAT_HIST_OFFSET + 16384, &bin, sizeof bin);
    memcpy(stat + AE_STAT_MAP_OFFSET + 16396, &bin, sizeof bin);
    ae_stat_desc descs[4] = {{AE_STAT_BUFFER_SIZE, 0, stat}, {}, {}, {}};
    uint32_t calc = 1;
    ae_pipe_info info = {};
    ASSERT_EQ(ext(AE_EXT_CTRL_GET_PIPE_INFO, {item_of(1, &calc), item_of(3, &descs)}, {item_of(7, &info)}), 1);
    std::fill(buffer->begin(), buffer->end(), 0);
    buffer.reset();

    std::vector<uint8_t> exif(sizeof(ae_exif_block), 0);
    ae_algo_item out_item = {1, static_cast<uint32_t>(exif.size()), exif.data()};
    ae_algo_item_group out = {1, &out_item};
    ASSERT_EQ(lib.ctrl(AE_ALGO_CTRL_GET_EXIF_DATA, kSensor, nullptr, 0, &out, sizeof out), 1);
    const ae_exif_block* block = reinterpret_cast<const ae_exif_block*>(exif.data());
    EXPECT_EQ(block->data.hist[1][0], bin);
}

}  // namespace ae_ext_v7_0_test
