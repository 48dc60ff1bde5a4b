// The tuning sources through awb_algo_ctrl (built into the program, which then sees the core
// context): parameter sets loaded by scenario key and by id from a tuning database under the
// install root, the NVRAM path with its validity check, the read-back of parameter sets, the raw
// pregain and the NVRAM check.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "awb_db_fixture.h"
#include "awb_test_log.h"
#include "awb_tuning.h"
#include "base/awb_slot.h"
#include "core/awb_core_data.h"
#include "log_capture.h"
#include "tindle.h"
#include "v7_0/awb_tuning.h"
#include "v7_0/awb_v7_0.h"

using awb_test::HostLog;
using awb_test::LevelLine;
using awb_tuning::NvramBlock;
using cam3a_test::LoggerCapture;
using Lines = std::vector<std::string>;

namespace {

// The host's scenario key: all key ids 1 select set 1; sensor 2 selects set 2.
struct HostKey {
    int8_t update;
    int32_t ids[12];  // project, sensor, sensor mode, app, custom, action, reload, camera module, ...
};
static_assert(sizeof(HostKey) == 52, "the host key is 52 bytes");
constexpr int kSensorId = 1;
constexpr int kReload = 6;

HostKey key_for(int32_t sensor, int32_t reload = 0, int8_t update = 0) {
    HostKey key = {update, {}};
    for (int32_t& id : key.ids) id = 1;
    key.ids[kSensorId] = sensor;
    key.ids[kReload] = reload;
    return key;
}

struct LoadResult {
    int32_t changed, previous, current;
};

class AwbTuning : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"vendor.debug.awb.log.type", "vendor.autotesttool.enable", "vendor.debug.awb.option",
                                 "vendor.debug.awb.gainR", "vendor.debug.awb.gainG", "vendor.debug.awb.gainB"}) {
            unsetenv(name);
        }
        setenv("vendor.debug.awb.enable", "1", 1);
    }

    // Two parameter sets: every key id 1 selects set 1, sensor 2 selects set 2.
    void start_with_database() {
        std::vector<int32_t> sensor2(11, 10);
        sensor2[2] = 20;
        ASSERT_TRUE(root.create({{std::vector<int32_t>(11, 10), 1, 1}, {sensor2, 2, 2}}, {1, 2}));
        ASSERT_TRUE(awb_tuning::storeNormalGroup(root.param(), 1, NvramBlock()));
        start();
    }

    void start() {
        setenv("ZOV_INSTALL_SLASH", root.dir.path().c_str(), 1);
        ASSERT_EQ(awb_algo_create(0), AWB_OK);
        awb_ext_func funcs = {HostLog::log, LoggerCapture::log, nullptr, nullptr, nullptr};
        ASSERT_EQ(awb_algo_ctrl(0, AWB_ALGO_CTRL_SET_EXTERNAL_FUNCTION, &funcs, sizeof funcs, nullptr, 0), AWB_OK);
        init_in->awb_mode = 1;
        NvramBlock().into(init_in.get());
        ASSERT_EQ(awb_algo_init(0, init_in.get(), &init_out), AWB_OK);
        core = awb_get_core_data(0);
        HostLog::lines().clear();
        LoggerCapture::clear();
    }

    LoadResult load_key(const HostKey& key) {
        LoadResult result = {-1, -1, -1};
        EXPECT_EQ(awb_algo_ctrl(0, AWB_ALGO_CTRL_SET_PARAM_MAP_KEY_ORG, const_cast<HostKey*>(&key), sizeof key, &result,
                                sizeof result),
                  AWB_OK);
        return result;
    }

    int32_t tune(const void* awb, const void* hwstat = nullptr) {
        const void* set[5] = {awb, nullptr, hwstat, nullptr, nullptr};
        return awb_algo_ctrl(0, AWB_ALGO_CTRL_SET_TUNE_PARAM, set, sizeof set, nullptr, 0);
    }

    // AWB_ALGO_CTRL_GET_PARAM of one set into `dst`.
    int32_t get_param(int32_t index, void* dst, int32_t size) {
        struct {
            int32_t index, reserved;
            void* dst;
            int32_t size, pad;
        } request = {index, 0, dst, size, 0};
        return awb_algo_ctrl(0, AWB_ALGO_CTRL_GET_PARAM, nullptr, 0, &request, 24);
    }

    awb_db_test::InstallRoot root;
    std::unique_ptr<awb_init_input_t> init_in = std::make_unique<awb_init_input_t>();
    std::unique_ptr<awb_output_t> output = std::make_unique<awb_output_t>();
    awb_gain_t post[3] = {};
    awb_init_output_t init_out = {output.get(), {&post[0], &post[1], &post[2]}};
    awb_core_data* core = nullptr;
};

// A key loads its set once; the same key again changes nothing; the reload flag applies the
// current set again, and before any set was loaded it has none to apply: the load fails with the
// error line, the command still answers 0 and the instance stays on its NVRAM tuning.
TEST_F(AwbTuning, KeyLoadNoChangeAndReload) {
    ASSERT_NO_FATAL_FAILURE(start_with_database());
    const LoadResult early = load_key(key_for(1, 1));
    EXPECT_EQ(early.changed, 0);
    EXPECT_EQ(early.previous, 0);
    EXPECT_EQ(early.current, 0);
    EXPECT_EQ(LoggerCapture::lines(), Lines{"[0][awb_load_db_data] Load DB data fail(0x80000305)\n"});
    EXPECT_FALSE(awb_is_db_param_ready(core));

    const LoadResult first = load_key(key_for(1));
    EXPECT_EQ(first.changed, 1);
    EXPECT_EQ(first.current, 1);
    EXPECT_TRUE(awb_is_db_param_ready(core));
    EXPECT_EQ(core->db.param_id, 1);
    EXPECT_NE(core->sub.tuning.db_colorsensor, nullptr);
    // The normal group's members are in the working tuning.
    EXPECT_EQ(awb_view_of<awb_spatgain_View>(core->sub.tuning.nvram.spatgain).ref_gain[0].r, 620);
    EXPECT_EQ(awb_view_of<awb_chip_View>(core->sub.tuning.nvram.chip).rotation_unit, 256);
    EXPECT_EQ(HostLog::with("[0][awb_load_db_data][Result]"),
              Lines{"[0][awb_load_db_data][Result] awb_ParamID:1 Proj:1 Sensor:1 SenMode:1 App:1 Cus:1 Action:1 CamMod:1 "
                    "SenFea:1 CusFea:1 Feature:1 CusFea2:1 \n"});

    HostLog::lines().clear();
    const LoadResult same = load_key(key_for(1));
    EXPECT_EQ(same.changed, 0);
    EXPECT_EQ(same.current, 1);
    EXPECT_EQ(HostLog::with("[0][awb_load_db_data]"), Lines{"[0][awb_load_db_data] NoChange - awb_ParamID = 1\n"});

    const LoadResult other = load_key(key_for(2));
    EXPECT_EQ(other.changed, 1);
    EXPECT_EQ(other.previous, 1);
    EXPECT_EQ(other.current, 2);

    const LoadResult reload = load_key(key_for(2, 1));
    EXPECT_EQ(reload.changed, 1);
    EXPECT_EQ(reload.previous, 2);
    EXPECT_EQ(reload.current, 2);
}

// With parameter-map rules, a key that no rule matches selects no set: the command answers 0, its
// result says 1 with the set before and 0 after, the working tuning stays as it was, and the
// instance no longer counts a set as loaded (NVRAM tuning is taken again) until a key selects one.
TEST_F(AwbTuning, KeyThatSelectsNoSetKeepsTheTuning) {
    std::vector<int32_t> sensor2(11, 10);
    sensor2[2] = 20;
    ASSERT_TRUE(root.create({{std::vector<int32_t>(11, 10), 1, 1}, {sensor2, 2, 2}}, {1, 2}));
    ASSERT_TRUE(awb_tuning::storeNormalGroup(root.param(), 1, NvramBlock()));
    // The rules: sensor id 10 selects set 1, 20 set 2; sensor key 3 (id 30) none.
    const std::vector<cam3a_test::RuleRow> rules = {{1, {{2, "10"}}, {1, 1}}, {2, {{2, "20"}}, {2, 2}}};
    ASSERT_EQ(unlink(root.map().c_str()), 0);
    ASSERT_TRUE(cam3a_test::createMapDatabase(root.map(), awb_db_test::mapLayout(), {}, &rules));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(load_key(key_for(1)).current, 1);
    const awb_working_tuning before = core->sub.tuning;

    HostLog::lines().clear();
    const LoadResult none = load_key(key_for(3));
    EXPECT_EQ(none.changed, 1);
    EXPECT_EQ(none.previous, 1);
    EXPECT_EQ(none.current, 0);
    EXPECT_EQ(LoggerCapture::lines(), Lines{});
    EXPECT_EQ(HostLog::with("[0][awb_load_db_data][Result]"),
              Lines{"[0][awb_load_db_data][Result] awb_ParamID:0 Proj:1 Sensor:3 SenMode:1 App:1 Cus:1 Action:1 CamMod:1 "
                    "SenFea:1 CusFea:1 Feature:1 CusFea2:1 \n"});
    EXPECT_EQ(std::memcmp(&core->sub.tuning, &before, sizeof before), 0);
    EXPECT_FALSE(awb_is_db_param_ready(core));
    HostLog::lines().clear();
    EXPECT_EQ(tune(NvramBlock().data()), AWB_OK);
    EXPECT_EQ(HostLog::with("[0][AWB_ALGO_CTRL_SET_TUNE_PARAM]"), Lines{});

    const LoadResult again = load_key(key_for(2));
    EXPECT_EQ(again.changed, 1);
    EXPECT_EQ(again.previous, 0);
    EXPECT_EQ(again.current, 2);
    EXPECT_TRUE(awb_is_db_param_ready(core));
}

// A parameter-set id of 0 is refused; a valid one loads that set.
TEST_F(AwbTuning, ParamIdLoadsBySetId) {
    ASSERT_NO_FATAL_FAILURE(start_with_database());
    load_key(key_for(1));
    struct {
        int8_t update;
        int32_t id;
    } request = {0, 0};
    LoadResult result = {-1, -1, -1};
    EXPECT_EQ(awb_algo_ctrl(0, AWB_ALGO_CTRL_SET_PARAM_ID, &request, sizeof request, &result, sizeof result),
              AWB_E_BAD_ARGUMENT);
    EXPECT_EQ(result.changed, -1);
    request.id = 2;
    EXPECT_EQ(awb_algo_ctrl(0, AWB_ALGO_CTRL_SET_PARAM_ID, &request, sizeof request, &result, sizeof result), AWB_OK);
    EXPECT_EQ(result.changed, 1);
    EXPECT_EQ(result.previous, 1);
    EXPECT_EQ(result.current, 2);
    EXPECT_EQ(core->db.param_id, 2);
}

// Once a database set is loaded, NVRAM tuning is refused with its line.
TEST_F(AwbTuning, TuneParamRefusedOnceTheDatabaseIsReady) {
    ASSERT_NO_FATAL_FAILURE(start_with_database());
    load_key(key_for(1));
    HostLog::lines().clear();
    NvramBlock block;
    EXPECT_EQ(tune(block.data()), AWB_OK);
    EXPECT_EQ(HostLog::lines(),
              (std::vector<LevelLine>{{1, "[0][AWB_ALGO_CTRL_SET_TUNE_PARAM] DB is ready, do not update parameter from "
                                          "NVRAM, awb_ParamID(1)\n"}}));
}

// A database that does not open leaves no handle and no key: the command reports it, and later
// key loads and reloads fail through the accessor without touching a missing key.
TEST_F(AwbTuning, FailedDatabasePathThenKeyLoadAndReload) {
    ASSERT_NO_FATAL_FAILURE(start_with_database());
    load_key(key_for(1));
    const std::string missing = root.dir.file("missing.db");
    const char* paths[2] = {missing.c_str(), missing.c_str()};
    {
        cam3a_test::StdoutCapture quiet;
        EXPECT_EQ(awb_algo_ctrl(0, AWB_ALGO_CTRL_SET_DB_PATH, paths, sizeof paths, nullptr, 0), AWB_E_NO_FUNCTION);
    }
    EXPECT_EQ(LoggerCapture::lines(), Lines{"[0][AWB_ALGO_CTRL_SET_DB_PATH] Reload DB fail (0x8000030C)\n"});
    EXPECT_EQ(core->db.handle, nullptr);
    EXPECT_EQ(core->db.cur_key, nullptr);
    EXPECT_EQ(core->sub.debug_control.db_handle, nullptr);
    EXPECT_FALSE(awb_is_db_param_ready(core));
    for (const int32_t reload : {0, 1}) {
        LoggerCapture::clear();
        cam3a_test::StdoutCapture accessor_lines;
        const LoadResult result = load_key(key_for(1, reload));
        EXPECT_EQ(result.changed, 0) << reload;
        EXPECT_EQ(LoggerCapture::lines(), Lines{"[0][awb_load_db_data] Load DB data fail(0x2)\n"}) << reload;
        EXPECT_NE(accessor_lines.finish().find("[ERROR] awb_db_loadData()"), std::string::npos) << reload;
    }
    // A path pair that opens gives the key back.
    const std::string map = root.map();
    const std::string param = root.param();
    const char* good[2] = {map.c_str(), param.c_str()};
    EXPECT_EQ(awb_algo_ctrl(0, AWB_ALGO_CTRL_SET_DB_PATH, good, sizeof good, nullptr, 0), AWB_OK);
    EXPECT_EQ(core->sub.debug_control.db_handle, core->db.handle);
    EXPECT_EQ(load_key(key_for(1)).current, 1);
}

// The 12-byte result goes over at most the bytes the host gave.
TEST_F(AwbTuning, LoadResultIsWrittenOverTheGivenBytesOnly) {
    ASSERT_NO_FATAL_FAILURE(start_with_database());
    load_key(key_for(1));
    for (const uint32_t size : {4u, 12u, 16u}) {
        // A reload, then the other set by id: each load changes the set.
        for (const bool by_id : {false, true}) {
            uint8_t out[20];
            std::memset(out, 0xEE, sizeof out);
            HostKey key = key_for(1, 1);
            struct {
                int8_t update;
                int32_t id;
            } request = {0, size == 12 ? 1 : 2};
            if (by_id) {
                ASSERT_EQ(awb_algo_ctrl(0, AWB_ALGO_CTRL_SET_PARAM_ID, &request, sizeof request, out, size), AWB_OK);
            } else {
                ASSERT_EQ(awb_algo_ctrl(0, AWB_ALGO_CTRL_SET_PARAM_MAP_KEY_ORG, &key, sizeof key, out, size), AWB_OK);
            }
            const uint32_t written = size < 12 ? size : 12;
            int32_t changed;
            std::memcpy(&changed, out, sizeof changed);
            EXPECT_EQ(changed, 1) << size << by_id;
            for (uint32_t i = written; i < sizeof out; ++i) EXPECT_EQ(out[i], 0xEE) << size << " " << by_id << " " << i;
        }
    }
}

// The AWB block must carry its D65 gain, slope denominator and fifteen spatial gains, and the
// rotation unit 256: otherwise it is refused with the line and the working tuning stays as it was.
TEST_F(AwbTuning, InvalidNvramBlocksAreRefusedWithNothingCopied) {
    ASSERT_NO_FATAL_FAILURE(start());
    NvramBlock valid;
    valid.word(awb_tuning::kAwbArea, 77);
    uint8_t hwstat[88];
    std::memset(hwstat, 0x11, sizeof hwstat);
    ASSERT_EQ(tune(valid.data(), hwstat), AWB_OK);
    uint8_t area_before[128], hw_before[88];
    ASSERT_EQ(get_param(1, area_before, sizeof area_before), AWB_OK);
    ASSERT_EQ(get_param(4, hw_before, sizeof hw_before), AWB_OK);
    EXPECT_EQ(area_before[0], 77);
    EXPECT_EQ(hw_before[0], 0x11);

    std::vector<size_t> checked = {awb_tuning::kD65Gain, awb_tuning::kD65Gain + 4, awb_tuning::kD65Gain + 8,
                                   awb_tuning::kSlopeDenominator};
    for (size_t i = 0; i < 15; ++i) checked.push_back(awb_tuning::kSpatGain + 4 * i);
    struct Case {
        size_t offset;
        int32_t value;
    };
    std::vector<Case> cases;
    for (const size_t offset : checked) cases.push_back({offset, 0});
    cases.push_back({awb_tuning::kRotationUnit, 255});
    std::memset(hwstat, 0x22, sizeof hwstat);
    for (const Case& c : cases) {
        NvramBlock block;
        block.word(awb_tuning::kAwbArea, 99).word(c.offset, c.value);
        LoggerCapture::clear();
        EXPECT_EQ(tune(block.data(), hwstat), AWB_OK) << c.offset;
        ASSERT_EQ(LoggerCapture::lines().size(), 1u) << c.offset;
        EXPECT_EQ(LoggerCapture::lines()[0].rfind("[CAT][AWB] sensor_index:0 NvramErrLine:5908, SlopeDenominator:", 0), 0u);
        EXPECT_NE(LoggerCapture::lines()[0].find("NvramParam:Fail\n"), std::string::npos);
        uint8_t area[128], hw[88];
        ASSERT_EQ(get_param(1, area, sizeof area), AWB_OK);
        ASSERT_EQ(get_param(4, hw, sizeof hw), AWB_OK);
        EXPECT_EQ(std::memcmp(area, area_before, sizeof area), 0) << c.offset;
        EXPECT_EQ(std::memcmp(hw, hw_before, sizeof hw), 0) << c.offset;
    }
}

// Each parameter set at its size gives the bytes of its place; any other size, a null
// destination or an index outside 1..14 is refused with the line.
TEST_F(AwbTuning, GetParamGivesEachSetAtItsSize) {
    ASSERT_NO_FATAL_FAILURE(start());
    NvramBlock block;
    // Distinct bytes everywhere the sets read, the checked words valid again.
    for (size_t offset = 192; offset < 10688; offset += 4) {
        if (offset >= awb_tuning::kSpatGain && offset < awb_tuning::kSpatGain + 60) continue;
        block.word(offset, static_cast<int32_t>(offset * 7 + 1));
    }
    block.word(14404, 0x01020304).word(14400, 0x0A0B0C0D);
    std::vector<uint8_t> sa(8008, 0), ma(4336, 0), hw(88, 0);
    for (size_t i = 0; i < hw.size(); ++i) hw[i] = static_cast<uint8_t>(i + 3);
    const int32_t sa_head[2] = {11, 12}, ma_head[2] = {21, 22};
    std::memcpy(sa.data(), sa_head, sizeof sa_head);
    std::memcpy(ma.data(), ma_head, sizeof ma_head);
    const void* set[5] = {block.data(), nullptr, hw.data(), ma.data(), sa.data()};
    ASSERT_EQ(awb_algo_ctrl(0, AWB_ALGO_CTRL_SET_TUNE_PARAM, set, sizeof set, nullptr, 0), AWB_OK);
    ASSERT_TRUE(LoggerCapture::lines().empty()) << LoggerCapture::joined();

    const uint8_t* b = block.data();
    const int32_t sa_version[6] = {12, 11, 1, 200, 3, 4};
    const int32_t ma_version[6] = {22, 21, 10, 1100, 12, 13};
    std::vector<uint8_t> zero(6280, 0);
    struct Case {
        int32_t index;
        int32_t size;
        const void* want;
    } cases[] = {
        {1, 128, b + 496},  {2, 128, b + 640},  {3, 16, b + 624},          {4, 88, hw.data()},
        {5, 12, b + 416},   {6, 64, b + 256},   {7, 24, sa_version},       {8, 24, ma_version},
        {9, 2484, b + 4032}, {10, 4, b + 8072}, {11, 6280, zero.data()},   {12, 708, zero.data()},
        {13, 1440, zero.data()}, {14, 3520, zero.data()},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out(static_cast<size_t>(c.size) + 4, 0xEE);
        EXPECT_EQ(get_param(c.index, out.data(), c.size), AWB_OK) << c.index;
        EXPECT_EQ(std::memcmp(out.data(), c.want, static_cast<size_t>(c.size)), 0) << c.index;
        EXPECT_EQ(out[static_cast<size_t>(c.size)], 0xEE) << c.index;
        HostLog::lines().clear();
        EXPECT_EQ(get_param(c.index, out.data(), c.size + 1), AWB_E_BAD_ARGUMENT) << c.index;
        EXPECT_EQ(get_param(c.index, nullptr, c.size), AWB_E_BAD_ARGUMENT) << c.index;
        const std::string line =
            "[0][AWB_ALGO_CTRL_GET_PARAM] incorrect index of parameter-set (" + std::to_string(c.index) + ") or size\n";
        EXPECT_EQ(HostLog::with("[0][AWB_ALGO_CTRL_GET_PARAM]"), (Lines{line, line})) << c.index;
    }
    uint8_t out[16];
    for (const int32_t index : {0, 15, -1}) {
        HostLog::lines().clear();
        EXPECT_EQ(get_param(index, out, 16), AWB_E_BAD_ARGUMENT) << index;
        EXPECT_EQ(HostLog::lines().size(), 1u);
    }
}

// ---- raw pregain ----

void put(awb_core_data* core, size_t offset, std::initializer_list<int32_t> words) {
    auto* nvram = reinterpret_cast<uint8_t*>(&core->sub.tuning.nvram);
    for (int32_t w : words) {
        std::memcpy(nvram + offset, &w, sizeof w);
        offset += 4;
    }
}

// The three raw pregains from the module's calibration: its source, the calibrated and the
// uncalibrated path, gain sets 2 and 3, raw values in place of one illuminant's gains, the debug
// gain override and the module-variation warning.
TEST_F(AwbTuning, RawPregainCases) {
    struct Case {
        const char* what;
        int32_t gain_set;
        std::vector<int32_t> gains;  // six triples at NVRAM offset 0
        std::vector<int32_t> raw;    // 24 raw values at NVRAM offset 96
        int32_t cal_illum;
        const char* option;
        awb_gain_triple want[3];
        int32_t want_set;
        bool warning;
    } cases[] = {
        {"H only", 1, {520, 512, 500, 512, 512, 512}, {}, 1, nullptr, {{520, 512, 500}, {520, 512, 500}, {520, 512, 500}}, 1, false},
        {"set 2", 2, {520, 512, 500, 512, 512, 512, 540, 512, 480, 512, 512, 512}, {}, 1, nullptr,
         {{520, 512, 500}, {530, 512, 490}, {540, 512, 480}}, 2, false},
        // Gains near the int32 end: H and L average without overflowing.
        {"set 2 at the int32 end", 2, {4194303, 512, 500, 1, 512, 512, 4194303, 512, 480, 1, 512, 512}, {}, 1, nullptr,
         {{2147483136, 512, 500}, {2147483136, 512, 490}, {2147483136, 512, 480}}, 2, true},
        {"set 3", 3, {520, 512, 500, 512, 512, 512, 540, 512, 480, 512, 512, 512, 560, 512, 460, 512, 512, 512}, {}, 1,
         nullptr, {{520, 512, 500}, {540, 512, 480}, {560, 512, 460}}, 3, false},
        {"set 3 without the calibration enable", 3,
         {520, 512, 500, 512, 512, 512, 540, 512, 480, 512, 512, 512, 560, 512, 460, 512, 512, 512}, {}, 0, nullptr,
         {{520, 512, 500}, {520, 512, 500}, {520, 512, 500}}, 3, false},
        {"all zero", 1, {}, {}, 1, nullptr, {{512, 512, 512}, {512, 512, 512}, {512, 512, 512}}, 1, false},
        {"option 1", 1, {520, 512, 500, 512, 512, 512}, {}, 1, "1",
         {{600, 512, 450}, {600, 512, 450}, {600, 512, 450}}, 1, true},
        {"R 470", 1, {470, 512, 512, 512, 512, 512}, {}, 1, nullptr, {{470, 512, 512}, {470, 512, 512}, {470, 512, 512}}, 1, true},
        {"R 471", 1, {471, 512, 512, 512, 512, 512}, {}, 1, nullptr, {{471, 512, 512}, {471, 512, 512}, {471, 512, 512}}, 1, false},
        // H raw values (unit 400, 500, 502, 300; golden all 500) replace the H gains: unit gain
        // {641, 512, 855}, golden 512s.
        {"raw H values", 1, {520, 512, 500, 512, 512, 512}, {400, 500, 502, 300, 500, 500, 500, 500}, 1, nullptr,
         {{641, 512, 855}, {641, 512, 855}, {641, 512, 855}}, 1, true},
    };
    ASSERT_NO_FATAL_FAILURE(start());
    for (const Case& c : cases) {
        if (c.option) {
            setenv("vendor.debug.awb.option", c.option, 1);
            setenv("vendor.debug.awb.gainR", "600", 1);
            setenv("vendor.debug.awb.gainB", "450", 1);
        } else {
            unsetenv("vendor.debug.awb.option");
        }
        awb_update_property(core);
        std::memset(core->sub.tuning.nvram.otpgain.raw, 0, sizeof core->sub.tuning.nvram.otpgain);
        std::memset(core->sub.tuning.nvram.otpvalue.raw, 0, sizeof core->sub.tuning.nvram.otpvalue);
        size_t at = 0;
        for (int32_t w : c.gains) put(core, at++ * 4, {w});
        at = 96;
        for (int32_t w : c.raw) {
            put(core, at, {w});
            at += 4;
        }
        core->sensor_setup.otp[0] = c.gain_set;
        core->pregain.cal_illum_enable = c.cal_illum;
        HostLog::lines().clear();
        calc_raw_pregain(core);
        for (int i = 0; i < 3; ++i) {
            const awb_gain_triple& g = core->raw_pregain[i];
            EXPECT_EQ((std::vector<int32_t>{g.r, g.g, g.b}),
                      (std::vector<int32_t>{c.want[i].r, c.want[i].g, c.want[i].b}))
                << c.what << " pregain " << i;
        }
        EXPECT_EQ(core->pregain.gain_set, c.want_set) << c.what;
        EXPECT_EQ(HostLog::with("[0][Warning] PreGain1 over module variation").size(), c.warning ? 1u : 0u) << c.what;
    }
}

// With the auto-test tool on, the pregain result line counts the channels outside 435..589.
TEST_F(AwbTuning, RawPregainAutoTestLine) {
    setenv("vendor.autotesttool.enable", "1", 1);
    ASSERT_NO_FATAL_FAILURE(start());
    put(core, 0, {600, 512, 400, 512, 512, 512});
    core->sensor_setup.otp[0] = 1;
    HostLog::lines().clear();
    calc_raw_pregain(core);
    const Lines lines = HostLog::with("[CAT][AWB] sensor_index:0 ChkResult:");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("[CAT][AWB] sensor_index:0 ChkResult:6 GainSetNum:1 PreGainH_R:600 PreGainH_G:512 "
                             "PreGainH_B:400 ",
                             0),
              0u)
        << lines[0];
    EXPECT_NE(lines[0].find(" hicct_unt_r:600 hicct_unt_g:512 hicct_unt_b:400 "), std::string::npos);
    EXPECT_NE(lines[0].find("Pregain1Chk:FAIL \n"), std::string::npos);
}

// The NVRAM check counts the out-of-range values of the block for the auto-test tool.
TEST_F(AwbTuning, NvramCheckCountsOutOfRangeValues) {
    setenv("vendor.autotesttool.enable", "1", 1);
    ASSERT_NO_FATAL_FAILURE(start());
    struct Case {
        size_t offset;
        int32_t value;
        const char* want;
    } cases[] = {
        {awb_tuning::kDayProb, 100, "[CAT][AWB] sensor_index:0 ChkResult:0 NvramChk:PASS\n"},
        {awb_tuning::kDayProb, 101, "[CAT][AWB] sensor_index:0 ChkResult:1 NvramChk:FAIL\n"},
        {awb_tuning::kP1 + 4, -1, "[CAT][AWB] sensor_index:0 ChkResult:1 NvramChk:FAIL\n"},
        {awb_tuning::kConvergency, 101, "[CAT][AWB] sensor_index:0 ChkResult:1 NvramChk:FAIL\n"},
        {awb_tuning::kPreferGain, 460, "[CAT][AWB] sensor_index:0 ChkResult:1 NvramChk:FAIL\n"},
        {awb_tuning::kPreferGain, 563, "[CAT][AWB] sensor_index:0 ChkResult:0 NvramChk:PASS\n"},
        {awb_tuning::kPreferWeights, 257, "[CAT][AWB] sensor_index:0 ChkResult:1 NvramChk:FAIL\n"},
        {awb_tuning::kPreferGains + 4 * 257, 564, "[CAT][AWB] sensor_index:0 ChkResult:1 NvramChk:FAIL\n"},
    };
    for (const Case& c : cases) {
        NvramBlock block;
        block.word(c.offset, c.value);
        HostLog::lines().clear();
        ASSERT_EQ(tune(block.data()), AWB_OK);
        Lines checks;
        for (const LevelLine& line : HostLog::lines()) {
            if (line.text.find("NvramChk:") != std::string::npos) checks.push_back(line.text);
        }
        EXPECT_EQ(checks, Lines{c.want}) << c.offset << " " << c.value;
    }
}

// The NVRAM block packs the face records' heads; the bytes the heads leave out travel in bytes of
// packed words, read back clamped, and only non-zero values are packed again.
TEST(AwbTuningFace, NvramFaceRecordsUnpackAndPack) {
    struct Case {
        int32_t speed_word, scale;
        uint8_t pref_speed, speed2;
        int32_t ast_scale;
    } cases[] = {
        {0x0000'0096, 0, 100, 150, 128},      // no second speed: the unclamped first speed
        {0x7F00'7828, 5000, 40, 100, 2048},  // a second speed above 100 is held at 100
        {0x0000'1E05, 100, 5, 30, 128},
    };
    for (const Case& c : cases) {
        auto nvram = std::make_unique<awb_nvram_layout>();
        awb_nvram_face_packed& f = nvram->face;
        auto* bytes = reinterpret_cast<uint8_t*>(&f);
        for (size_t i = 0; i < sizeof(f); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
        f.cmn.speed_word = c.speed_word;
        f.ast.scale = c.scale;
        f.ast.value_word = 0x0102'A5C3;
        f.ast.penalty_word = 0x0304'1207;
        f.ast.word_9 = 0x0506'3300;
        auto cmn = std::make_unique<awb_facecmn_Param>();
        auto pref = std::make_unique<awb_facepref_Param>();
        auto ast = std::make_unique<awb_faceast_Param>();
        std::memset(cmn->raw, 0xEE, sizeof(cmn->raw));
        std::memset(pref->raw, 0xEE, sizeof(pref->raw));
        std::memset(ast->raw, 0xEE, sizeof(ast->raw));
        ASSERT_EQ(awb_tuning_from_nvram(nvram.get(), cmn.get(), pref.get(), ast.get()), AWB_OK);

        const awb_facecmn_View vc = awb_view_of<awb_facecmn_View>(*cmn);
        EXPECT_EQ(std::memcmp(cmn->raw, &f.cmn, sizeof(f.cmn)), 0);
        EXPECT_EQ(static_cast<uint32_t>(vc.aifa_switch), 0xEEEE'EEA5u);
        EXPECT_EQ(static_cast<uint32_t>(vc.skinmap_threshold), 0xEEEE'0000u);
        EXPECT_EQ(static_cast<uint32_t>(vc.word_28), 0xEEEE'0000u);
        EXPECT_EQ(static_cast<uint32_t>(vc.word_26_27[0]), 0xEEEE'EEEEu);
        const awb_facepref_View vp = awb_view_of<awb_facepref_View>(*pref);
        EXPECT_EQ(std::memcmp(pref->raw, f.pref_head, sizeof(f.pref_head)), 0);
        EXPECT_EQ(vp.speed, c.pref_speed);
        EXPECT_EQ(vp.byte_1433_1435[0], 0xEE);
        const awb_faceast_View va = awb_view_of<awb_faceast_View>(*ast);
        EXPECT_EQ(std::memcmp(ast->raw, &f.ast, offsetof(awb_nvram_face_ast_head, scale)), 0);
        EXPECT_EQ(va.scale, c.ast_scale);
        EXPECT_EQ(va.value, 0xC3);
        EXPECT_EQ(va.penalty_mode, 0x07);
        EXPECT_EQ(va.penalty_factor, 0x12);
        EXPECT_EQ(va.byte_1377, 0x33);
        EXPECT_EQ(va.speed2, c.speed2);
        EXPECT_EQ(va.byte_1379, 0xEE);

        // Packed again over a zero block: the heads, then the carried bytes where non-zero.
        auto back = std::make_unique<awb_nvram_layout>();
        ASSERT_EQ(awb_tuning_to_nvram(cmn.get(), pref.get(), ast.get(), back.get()), AWB_OK);
        const awb_nvram_face_packed& g = back->face;
        EXPECT_EQ(std::memcmp(g.pref_head, f.pref_head, sizeof(f.pref_head)), 0);
        EXPECT_EQ(g.cmn.speed_word, static_cast<int32_t>((c.speed_word & ~0xFFFF) | c.speed2 << 8 | c.pref_speed));
        EXPECT_EQ(g.ast.scale, c.ast_scale);
        EXPECT_EQ(g.ast.value_word, 0xC3);  // the assist's head comes after the common AIFA byte
        EXPECT_EQ(g.ast.penalty_word, 0x1207);
        EXPECT_EQ(g.ast.word_9, 0x0506'3300);
    }
    awb_nvram_layout empty = {};
    EXPECT_EQ(awb_tuning_from_nvram(&empty, nullptr, nullptr, nullptr), AWB_E_NO_CONTEXT);
    EXPECT_EQ(awb_tuning_from_nvram(nullptr, nullptr, nullptr, nullptr), AWB_E_NO_CONTEXT);
}

}  // namespace
