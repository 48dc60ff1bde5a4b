// AF_INIT_V2, AF_SET_NVRAM_DATA and AF_SET_PARAM_MAP_KEY_ORG as a camera host drives them through
// the exports: the init output, where the tuning comes from afterwards (the host's block, the
// block kept from before, a parameter set of the database) and what each command re-applies.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "af_host.h"
#include "af_hw_items.h"
#include "af_init_items.h"
#include "af_tuning.h"
#include "db_fixture.h"

namespace af_init_host_test {

using af_host::lines_containing;
using af_host::props;
using af_tuning::edit_block;
using af_tuning::NvramBlock;

namespace {

struct Device {
    af_host::Corvin lib;
    uint32_t device;
    explicit Device(uint32_t d, af_CreateInfo* info = nullptr) : device(d) {
        props()["vendor.debug.af.log.enable"] = "1";
        lib.load();
        lib.init_with(device, info, info ? static_cast<int32_t>(sizeof *info) : 0);
        cam3a_test::LoggerCapture::clear();
    }
    ~Device() { lib.finalize(device, nullptr, 0, nullptr, nullptr); }

    // AF_INIT_V2 with the init record, a zeroed hardware configuration and `block` (none when
    // null); returns the init output.
    af_InitOutput init(const af_InitInput& in, NvramBlock* block) {
        af_InitInput record = in;
        af_HwConfig hw = {};
        af_InitOutput out = {};
        af_ProcessItem items[4] = {{0, 0, &record, sizeof record, 0},
                                   {1, 0, &hw, sizeof hw, 0},
                                   {2, 0, block ? static_cast<void*>(block->get()) : nullptr, block ? 6408 : 0, 0},
                                   {3, 0, &out, sizeof out, 0}};
        af_ProcessParam param = {4, 0, items};
        lib.process(device, AF_INIT_V2, &param, sizeof param);
        return out;
    }

    // Word `byte` of the tuning block of `type` the device uses (AF_GET_TUNING_PARAM).
    int32_t tuning_word(uint32_t type, size_t byte) { return lib.tuning_word(device, type, byte); }

    void set_nvram(NvramBlock& block) {
        af_ProcessItem items[1] = {{0, 0, block.get(), 6408, 0}};
        af_ProcessParam param = {1, 0, items};
        lib.process(device, AF_SET_NVRAM_DATA, &param, sizeof param);
    }

    void set_key(af_tuning::ParamKey key) {
        lib.process(device, AF_SET_PARAM_MAP_KEY_ORG, reinterpret_cast<af_ProcessParam*>(&key), sizeof key);
    }
};

size_t count_of(const char* text) { return lines_containing(text).size(); }

}  // namespace

// The five output words: with optical zoom off the OTP positions come back as the table's
// infinity and macro, and without a posture the lens starts where the record says. The version
// and parameter-version lines are printed whatever the log level.
TEST(AfInitHost, InitOutputWithoutOpticalZoom) {
    props()["vendor.debug.af.log.enable"] = "0";
    af_host::Corvin lib;
    lib.load();
    lib.init_with(0, nullptr, 0);
    cam3a_test::LoggerCapture::clear();
    NvramBlock block;
    edit_block<af_revs_View>(block.get()->revs, [](af_revs_View& v) { v.version = 41; });
    af_InitInput in = af_tuning::initInput();
    af_InitInput record = in;
    af_HwConfig hw = {};
    af_InitOutput out = {-1, {-1, -1}, -1, -1};
    af_ProcessItem items[4] = {{0, 0, &record, sizeof record, 0},
                               {1, 0, &hw, sizeof hw, 0},
                               {2, 0, block.get(), 6408, 0},
                               {3, 0, &out, sizeof out, 0}};
    af_ProcessParam param = {4, 0, items};
    lib.process(0, AF_INIT_V2, &param, sizeof param);
    EXPECT_EQ(out.lens_pos, 300);
    EXPECT_EQ(out.inf_pos, 200);
    EXPECT_EQ(out.macro_pos, 800);
    EXPECT_EQ(af_host::lines().front(),
              "[initAF][0] ver. 6(main) 6076(build) 2022040210(base) 20210303(header) 8042003(exif) 2021111701(hb) "
              "2022092702(pl) 202206011(scene) 202004301(adaptor) 202003092(sync) 202106081(mf)\n");
    EXPECT_EQ(af_host::lines().back(), "[initAF] param ver 41\n");
    EXPECT_EQ(count_of("[CAT][AF]"), 0u);
    lib.finalize(0, nullptr, 0, nullptr, nullptr);
}

// Optical zoom on with a single OTP entry: no optical-zoom calibration, said so.
TEST(AfInitHost, OpticalZoomWithoutOtpIsSkipped) {
    Device dev(1);
    NvramBlock block;
    edit_block<af_opticalzoom_View>(block.get()->opticalzoom, [](af_opticalzoom_View& v) { v.enable = 1; });
    af_InitInput in = af_tuning::initInput();
    in.ozoom_otp_count = 1;
    dev.init(in, &block);
    EXPECT_EQ(count_of("[ozoom_loadOTP]No OTP data, skip Ozoom table OTP calib\n"), 1u);
    // Off again: no such line.
    cam3a_test::LoggerCapture::clear();
    edit_block<af_opticalzoom_View>(block.get()->opticalzoom, [](af_opticalzoom_View& v) { v.enable = 0; });
    const af_InitOutput out = dev.init(in, &block);
    EXPECT_EQ(count_of("[ozoom_loadOTP]"), 0u);
    EXPECT_EQ(out.inf_pos, 200);
}

// The focus table through AF_INIT_V2: the block's tuned table (entries 100 + 80 i, infinity entry
// 2, macro entry 7) re-fitted to the record's OTP 200 and 800. Between them the steps of 80 scale
// by 600 / 400 to 120; beyond them the scaled estimates (200 - 240 below, 800 + 240 above) leave
// the lens range 0..1023, so the tuned steps of 80 stay: 40, 120, 200 .. 800, 880, 960. The
// posture setting 20,005 with the lens facing up moves the initial position by 20.
TEST(AfInitHost, FocusTableFromTuningAndOtp) {
    Device dev(4);
    NvramBlock block;
    edit_block<af_calitable_View>(block.get()->calitable, [](af_calitable_View& v) {
        v.inf_idx_ofst = 2;
        v.mc_idx_ofst = 2;
    });
    edit_block<af_common_View>(block.get()->common, [](af_common_View& v) { v.posture_comp = 20005; });
    af_InitInput in = af_tuning::initInput();
    in.posture[2] = -1000;
    in.posture[3] = 1000;
    const af_InitOutput out = dev.init(in, &block);
    EXPECT_EQ(out.boundary[0], 40);
    EXPECT_EQ(out.boundary[1], 960);
    EXPECT_EQ(out.inf_pos, 200);
    EXPECT_EQ(out.macro_pos, 800);
    EXPECT_EQ(out.lens_pos, 300 + 20);
    EXPECT_EQ(lines_containing("[calAFtable(0)]new table [offset]40 [pos]").size(), 1u);

    // A new block re-fits its table to the OTP the table kept: infinity entry 0 now lands on 200.
    cam3a_test::LoggerCapture::clear();
    edit_block<af_calitable_View>(block.get()->calitable, [](af_calitable_View& v) { v.inf_idx_ofst = 0; });
    dev.set_nvram(block);
    EXPECT_EQ(count_of("[updateAFtableBoundary(0)]200, 800 + \n"), 1u);
    EXPECT_EQ(lines_containing("[calAFtable(0)]new table [offset]200 [pos]").size(), 1u);
    EXPECT_EQ(count_of("aftable skip before initAF"), 0u);
}

// With optical zoom on (the built-in zoom table) and two OTP entries in the record, infinity and
// macro are the re-shaped zoom table's at the wide end; an OTP outside its window is refused and
// the built-in values stand.
TEST(AfInitHost, OpticalZoomOtpGivesInfinityAndMacro) {
    Device dev(5);
    NvramBlock block;
    edit_block<af_opticalzoom_View>(block.get()->opticalzoom, [](af_opticalzoom_View& v) { v.enable = 1; });
    af_InitInput in = af_tuning::initInput();
    const int16_t otp[2][4] = {{0, 4100, 6000, 6050}, {100, 9800, 2100, 2150}};
    memcpy(in.ozoom_otp, otp, sizeof otp);
    in.ozoom_otp_count = 2;
    af_InitOutput out = dev.init(in, &block);
    EXPECT_EQ(out.inf_pos, 6000);
    EXPECT_EQ(out.macro_pos, 6050);
    in.ozoom_otp[1][3] = 4000;  // macro beyond 3 / 2 of 2091
    out = dev.init(in, &block);
    EXPECT_EQ(out.inf_pos, 5942);
    EXPECT_EQ(out.macro_pos, 5985);
    EXPECT_EQ(count_of("[ozoom_loadOTP]Macro OTP abnormal (1):4000 out of 1045 ~3136, skip loadOTP!!\n"), 1u);
}

// A second AF_INIT_V2 on the same device re-initialises in the same buffers: the tuning block in
// use stays where it was, and without item 2 the block given before stays the source.
TEST(AfInitHost, SecondInitKeepsBuffersAndWithoutBlockThePreviousSource) {
    Device dev(2);
    NvramBlock block;
    edit_block<af_common_View>(block.get()->common, [](af_common_View& v) { v.hw_config_latency = 77; });
    edit_block<af_revs_View>(block.get()->revs, [](af_revs_View& v) { v.version = 5; });
    const af_InitInput in = af_tuning::initInput();
    dev.init(in, &block);
    EXPECT_EQ(dev.tuning_word(AF_TUNING_COMMON, 8), 77);
    af_TuningQuery first = {AF_TUNING_COMMON, 0, nullptr, 0, 0};
    af_ProcessItem items[1] = {{0, 0, &first, sizeof first, 0}};
    af_ProcessParam param = {1, 0, items};
    dev.lib.process(dev.device, AF_GET_TUNING_PARAM, &param, sizeof param);

    cam3a_test::LoggerCapture::clear();
    af_InitInput again = in;
    again.lens_pos = 420;
    const af_InitOutput out = dev.init(again, nullptr);
    EXPECT_EQ(out.lens_pos, 420);
    EXPECT_EQ(dev.tuning_word(AF_TUNING_COMMON, 8), 77);
    af_TuningQuery second = {AF_TUNING_COMMON, 0, nullptr, 0, 0};
    items[0].addr = &second;
    dev.lib.process(dev.device, AF_GET_TUNING_PARAM, &param, sizeof param);
    EXPECT_EQ(second.data, first.data);
    EXPECT_EQ(count_of("[initAF] param ver 5\n"), 1u);
    EXPECT_EQ(count_of("null\n"), 1u);
}

// AF_SET_NVRAM_DATA replaces the block in use: the tuning query shows the new words, and the
// reload says which parameter version it applied.
TEST(AfInitHost, NvramDataReplacesTheBlock) {
    Device dev(3);
    NvramBlock block;
    // A face word that nothing reads: only the query shows it.
    edit_block<af_face_View>(block.get()->face, [](af_face_View& v) { v.reserved_8[1] = 3; });
    dev.init(af_tuning::initInput(), &block);
    EXPECT_EQ(dev.tuning_word(AF_TUNING_FACE, 12), 3);
    NvramBlock fresh;
    edit_block<af_face_View>(fresh.get()->face, [](af_face_View& v) { v.reserved_8[1] = 9; });
    edit_block<af_revs_View>(fresh.get()->revs, [](af_revs_View& v) { v.version = 12; });
    cam3a_test::LoggerCapture::clear();
    dev.set_nvram(fresh);
    EXPECT_EQ(dev.tuning_word(AF_TUNING_FACE, 12), 9);
    EXPECT_EQ(count_of("[afc_updateParameter] param ver 12\n"), 1u);
}

// AF_SET_PARAM_MAP_KEY_ORG on the parameter database: a key that selects a set loads it and
// re-applies the tuning (the set's blocks are then in use and the new row is logged); the same
// key again changes nothing; another key selects the other set.
TEST(AfInitHost, ParamMapKeySelectsDatabaseSets) {
    cam3a_test::ScratchDir dir;
    NvramBlock one;
    edit_block<af_common_View>(one.get()->common, [](af_common_View& v) { v.hw_config_latency = 111; });
    edit_block<af_revs_View>(one.get()->revs, [](af_revs_View& v) { v.version = 21; });
    NvramBlock two;
    edit_block<af_common_View>(two.get()->common, [](af_common_View& v) { v.hw_config_latency = 222; });
    edit_block<af_revs_View>(two.get()->revs, [](af_revs_View& v) { v.version = 22; });
    af_tuning::AfDatabase db;
    ASSERT_TRUE(af_tuning::createAfDatabase(dir.path(), {{1, one}, {2, two}}, &db));
    af_CreateInfo info = {db.map.c_str(), db.param.c_str(), 0, 0};
    Device dev(4, &info);
    dev.lib.keep_loaded = true;
    NvramBlock host;
    edit_block<af_common_View>(host.get()->common, [](af_common_View& v) { v.hw_config_latency = 5; });
    dev.init(af_tuning::initInput(), &host);
    EXPECT_EQ(dev.tuning_word(AF_TUNING_COMMON, 8), 5);

    cam3a_test::LoggerCapture::clear();
    dev.set_key(af_tuning::paramKey());
    EXPECT_EQ(dev.tuning_word(AF_TUNING_COMMON, 8), 111);
    EXPECT_EQ(count_of("[afc_updateParameter] param ver 21\n"), 1u);
    EXPECT_EQ(count_of("[AF][DB] db_CustomIDAF 1 db_ProjectIDAF 1 db_SensorIDAF 1 db_ActionIDAF 1 "
                       "db_SensorModeIDAF 1 db_AppIDAF 1 db_CameraModuleIDAF 1 db_YUVSizeIDAF 1 db_FPSIDAF 1 "
                       "af_ParamID 1\n"),
              1u);

    cam3a_test::LoggerCapture::clear();
    dev.set_key(af_tuning::paramKey());
    EXPECT_EQ(count_of("[afc_updateParameter]"), 0u);
    EXPECT_EQ(count_of("[AF][DB]"), 0u);
    EXPECT_EQ(dev.tuning_word(AF_TUNING_COMMON, 8), 111);

    dev.set_key(af_tuning::paramKey(2));
    EXPECT_EQ(dev.tuning_word(AF_TUNING_COMMON, 8), 222);
    EXPECT_EQ(count_of("[afc_updateParameter] param ver 22\n"), 1u);
}

// The largest DAC of the init record: outside 15..65,535 it reads as 1,023.
TEST(AfInitHost, MaxDacOutsideItsRangeReadsAs1023) {
    Device dev(5);
    NvramBlock block;
    const struct Case {
        int32_t given, used;
    } cases[] = {{10, 1023}, {14, 1023}, {15, 15}, {65535, 65535}, {65536, 1023}, {-1, 1023}, {0, 1023}};
    for (const Case& c : cases) {
        cam3a_test::LoggerCapture::clear();
        af_InitInput in = af_tuning::initInput();
        in.max_dac = c.given;
        dev.init(in, &block);
        EXPECT_EQ(count_of(("[initAF] max dac " + std::to_string(c.used) + "\n").c_str()), 1u) << c.given;
    }
}

// Commands 30 and 36 with nothing to read do nothing, and a short key reads the ids it holds.
TEST(AfInitHost, EmptyKeyAndBlockAreIgnored) {
    Device dev(6);
    dev.init(af_tuning::initInput(), nullptr);
    cam3a_test::LoggerCapture::clear();
    dev.lib.process(dev.device, AF_SET_PARAM_MAP_KEY_ORG, nullptr, 36);
    af_ProcessParam empty = {0, 0, nullptr};
    dev.lib.process(dev.device, AF_SET_NVRAM_DATA, &empty, sizeof empty);
    EXPECT_EQ(count_of("param ver"), 0u);
    // No database: the accessor refuses the load and nothing is re-applied.
    int32_t two_ids[2] = {1, 1};
    dev.lib.process(dev.device, AF_SET_PARAM_MAP_KEY_ORG, reinterpret_cast<af_ProcessParam*>(two_ids), 8);
    EXPECT_EQ(count_of("[AF][DB]"), 0u);
}

// initAF runs only with the init record, the hardware configuration and the output; the NVRAM
// block may be missing.
TEST(AfInitHost, InitNeedsItsRecordConfigurationAndOutput) {
    Device dev(7);
    const struct Case {
        uint8_t given;  // bit i: item i present
        bool runs;
    } cases[] = {{0x0f, true}, {0x0b, true}, {0x0e, false}, {0x0d, false}, {0x07, false}};
    for (const Case& c : cases) {
        cam3a_test::LoggerCapture::clear();
        af_InitInput record = af_tuning::initInput();
        af_HwConfig hw = {};
        NvramBlock block;
        af_InitOutput out = {-1, {-1, -1}, -1, -1};
        af_ProcessItem items[4] = {{0, 0, (c.given & 1) ? &record : nullptr, sizeof record, 0},
                                   {1, 0, (c.given & 2) ? &hw : nullptr, sizeof hw, 0},
                                   {2, 0, (c.given & 4) ? block.get() : nullptr, 6408, 0},
                                   {3, 0, (c.given & 8) ? &out : nullptr, sizeof out, 0}};
        af_ProcessParam param = {4, 0, items};
        dev.lib.process(dev.device, AF_INIT_V2, &param, sizeof param);
        EXPECT_EQ(count_of("[initAF][7] ver."), c.runs ? 1u : 0u) << int(c.given);
        if (c.given & 8) {
            EXPECT_EQ(out.inf_pos, c.runs ? 200 : -1) << int(c.given);
        }
    }
}

namespace {

// AF_INIT_V2 with PD, laser and HB records: the hybrid initialisation writes its defaults and
// clamps back into the records in use, which AF_GET_TUNING_PARAM then shows; an init on the
// written-back records reads the same.
TEST(AfInitHost, HybridRecordsWrittenBack) {
    Device dev(3);
    NvramBlock block;
    edit_block<af_pd_View>(block.get()->pd, [](af_pd_View& v) {
        v.pd_enable = 1;
        v.caf_weak = 12030;
        v.smooth = 300;
    });
    edit_block<af_ld_View>(block.get()->ld, [](af_ld_View& v) {
        v.ld_enable = 1;
        v.inf_guard = -7;
    });
    edit_block<af_hb_View>(block.get()->hb, [](af_hb_View& v) {
        v.pd_classify_num = 9;
        v.corner_roi_type = 104;
    });
    const af_InitInput in = af_tuning::initInput();
    dev.init(in, &block);
    EXPECT_EQ(dev.tuning_word(AF_TUNING_PD, 124), 2);    // Merge/Select 0 takes 2
    EXPECT_EQ(dev.tuning_word(AF_TUNING_PD, 92), 30);    // Source2 CAF weak from the CAF weak
    EXPECT_EQ(dev.tuning_word(AF_TUNING_PD, 168), 100);  // smooth clamped
    EXPECT_EQ(dev.tuning_word(AF_TUNING_LD, 252), 0);    // infinity guard clamped
    EXPECT_EQ(dev.tuning_word(AF_TUNING_HB, 4), 37);     // Track Win 0 takes 37 x 38
    EXPECT_EQ(dev.tuning_word(AF_TUNING_HB, 8), 38);
    EXPECT_EQ(dev.tuning_word(AF_TUNING_HB, 356), 5);
    EXPECT_EQ(dev.tuning_word(AF_TUNING_HB, 404), 4);
    EXPECT_EQ(count_of("[InitHB] pd 1 ld 1\n"), 1u);
    EXPECT_EQ(count_of("[AFParam][HBAF] Track Win 37x38, Sub Win 0x0"), 1u);
    cam3a_test::LoggerCapture::clear();
    dev.init(in, nullptr);
    EXPECT_EQ(dev.tuning_word(AF_TUNING_HB, 4), 37);
    EXPECT_EQ(count_of("[InitHB] pd 1 ld 1\n"), 1u);
}

}  // namespace

}  // namespace af_init_host_test
