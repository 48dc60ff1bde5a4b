// The parameter source: where the twenty tuning pointers point, and which words the presets and
// the debug overrides rewrite.
#include <gtest/gtest.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "af_core.h"
#include "af_db_Schema.h"
#include "af_hybrid_double.h"
#include "af_init.h"
#include "af_log_module.h"
#include "af_main.h"
#include "af_param_Records.h"
#include "af_param_source.h"
#include "af_param_update.h"
#include "af_property.h"
#include "af_test_host.h"
#include "af_tuning.h"

namespace {

using af_tuning::edit_block;

// One 32-bit word by its position: its byte offset in the NVRAM block (the block's offset plus the
// word's) and its value. For the tests whose words are positions: a block copied whole, and the
// manual coefficient, which addresses a word by its index; the others name words by field.
struct Word {
    size_t at;
    int32_t value;
};

#define AT(block, offset) (offsetof(af_NvramData, block) + (offset))

int32_t word_at(const af_NvramData& nvram, size_t at) {
    int32_t v;
    memcpy(&v, reinterpret_cast<const uint8_t*>(&nvram) + at, sizeof v);
    return v;
}

// The words a test sets in an NVRAM image, each through its block's named view.
using Words = std::function<void(af_NvramData&)>;

// The NVRAM image with exactly the words `set` writes over zeros.
af_NvramData image_with(const Words& set) {
    af_NvramData nvram = {};
    if (set) set(nvram);
    return nvram;
}

// The NVRAM image with exactly the given words set over zeros, for words the test names by
// position: anywhere in the block, or by the index a command addresses them with.
af_NvramData image_of(const std::vector<Word>& words) {
    af_NvramData nvram = {};
    for (const Word& w : words) memcpy(reinterpret_cast<uint8_t*>(&nvram) + w.at, &w.value, sizeof w.value);
    return nvram;
}

// The words where two images differ, as "offset=value" texts (the compared image's values).
std::vector<std::string> differences(const af_NvramData& have, const af_NvramData& want) {
    std::vector<std::string> out;
    for (size_t at = 0; at < sizeof have; at += 4) {
        if (word_at(have, at) != word_at(want, at)) {
            out.push_back(std::to_string(at) + "=" + std::to_string(word_at(have, at)) + " want " +
                          std::to_string(word_at(want, at)));
        }
    }
    return out;
}

af_Main_Data* make_main(uint32_t device) {
    EXPECT_EQ(AF_Create_Main(device), 0);
    return AF_GetBuf_Main(device);
}

}  // namespace

// Every pointer is into the device's working copy, at the offsets of the NVRAM block; the copy
// holds the Main copy of the NVRAM block without an active database set, and the group record
// with one (a group record and a row whose set id is not 0).
TEST(AfParamSource, PointsIntoTheChosenSource) {
    af_test::install(0);
    af_Main_Data* main = make_main(2);
    ASSERT_NE(main, nullptr);
    config::af_group_Param group = {};
    memset(&group, 0x5a, sizeof group);
    const af_NvramData block = image_with([](af_NvramData& d) {
        edit_block<af_revs_View>(d.revs, [](af_revs_View& v) { v.version = 42; });
    });
    UpdateAFParamPtr(af_Device(2), &block);
    config::af_ParamMap row = {};
    struct Case { bool group; int32_t set_id; bool db; } cases[] = {
        {false, 0, false}, {false, 7, false}, {true, 0, false}, {true, 7, true},
    };
    for (const auto& c : cases) {
        main->db.group = c.group ? &group : nullptr;
        row.af_ParamID = c.set_id;
        main->db.row = &row;
        EXPECT_EQ(afc_isDBParamActive(main), c.db);
        ASSERT_EQ(UpdateAFParamPtr(af_Device(2), nullptr), 0);
        const uint8_t* base = reinterpret_cast<const uint8_t*>(&main->tuning_copy);
        const void* source = c.db ? static_cast<const void*>(&group) : static_cast<const void*>(&block);
        EXPECT_EQ(memcmp(base, source, sizeof group), 0) << "db " << c.db;
        const af_TuningPtrs& t = main->tuning;
        struct Ptr { const void* p; size_t offset; } ptrs[] = {
            {t.revs, 5384}, {t.coefs, 1800}, {t.scene0, 1288}, {t.scene1, 2056}, {t.scene2, 4872},
            {t.pd, 3336}, {t.ld, 3592}, {t.face, 3848}, {t.common, 776}, {t.pl, 2312},
            {t.dual, 4616}, {t.temperr, 4104}, {t.ze, 4360}, {t.calitable, 0}, {t.hbtable, 184},
            {t.hwthres, 324}, {t.hb, 2824}, {t.easytuning, 1544}, {t.search, 1032}, {t.opticalzoom, 5640},
        };
        for (const Ptr& p : ptrs) EXPECT_EQ(p.p, base + p.offset) << p.offset << " db " << c.db;
    }
    EXPECT_EQ(UpdateAFParamPtr(af_Device(3), nullptr), -1);  // no Main buffer
}

// A given block is copied whole; without one the copy keeps the last block given.
TEST(AfParamSource, KeepsTheLastNvramBlock) {
    af_test::install(0);
    af_Main_Data* main = make_main(0);
    ASSERT_NE(main, nullptr);
    const af_NvramData given = image_of({{AT(revs, 0), 42}, {AT(opticalzoom, 252), -5}, {sizeof(af_NvramData) - 4, 9}});
    af_NvramData block = given;
    UpdateAFParamPtr(af_Device(0), &block);
    block = {};
    UpdateAFParamPtr(af_Device(0), nullptr);
    EXPECT_EQ(differences(main->nvram, given), std::vector<std::string>{});
    EXPECT_EQ(main->tuning.revs->version, 42);
}

// Each preset writes its words and nothing else; other values write nothing.
TEST(AfParamSource, PresetsWriteTheirWords) {
    struct Case { int32_t preset; Words want; } cases[] = {
        {2, [](af_NvramData& d) {
             edit_block<af_common_View>(d.common, [](af_common_View& v) {
                 v.full_frame_w = 100;
                 v.full_frame_h = 100;
             });
             edit_block<af_hb_View>(d.hb, [](af_hb_View& v) {
                 v.corner_roi_type = 4;
                 v.corner_roi_w_pct = 30;
                 v.corner_roi_h_pct = 30;
                 v.corner_offset_pct = 1;
                 v.corner_conf_thr = 20;
                 v.tar_limit_pct = 50;
             });
             edit_block<af_pd_View>(d.pd, [](af_pd_View& v) {
                 v.caf_weak = 20;
                 v.caf_strong = 100;
             });
         }},
        {3, [](af_NvramData& d) {
             edit_block<af_hb_View>(d.hb, [](af_hb_View& v) {
                 v.second_ap_roi_pct = 60;
                 v.dist = 5;
             });
             edit_block<af_pd_View>(d.pd, [](af_pd_View& v) { v.taf_strong = 100; });
         }},
        {4, [](af_NvramData& d) {
             edit_block<af_hb_View>(d.hb, [](af_hb_View& v) {
                 v.sub_win_ext_x_pct = 150;
                 v.sub_win_ext_y_pct = 150;
                 v.n_dist = 100;
                 v.spot_pd = 5;
                 v.spot_roi_w_pct = 18;
                 v.spot_roi_h_pct = 24;
                 v.frame_ctrl_mov = 1;
                 v.source_select_mode = 1;
             });
             edit_block<af_pd_View>(d.pd, [](af_pd_View& v) {
                 v.weak_lv_points[0] = 90;
                 v.weak_lv_points[1] = 70;
                 v.weak_lv_points[2] = 50;
                 v.conf_def_weak[0] = 15;
                 v.conf_def_weak[1] = 13;
                 v.conf_def_weak[2] = 11;
                 v.track_speed = 25;
                 v.merge_select = 5;
             });
         }},
        {5, [](af_NvramData& d) {
             edit_block<af_common_View>(d.common, [](af_common_View& v) {
                 v.dzoom_check = 1;
                 v.dzoom_ratio = 0;
             });
             edit_block<af_hb_View>(d.hb, [](af_hb_View& v) {
                 v.spot_pd = 50;
                 v.zoom_spot_w_pct = 12;
                 v.zoom_spot_h_pct = 16;
             });
         }},
        {6, [](af_NvramData& d) {
             edit_block<af_hb_View>(d.hb, [](af_hb_View& v) {
                 v.depth_map_bits = 20;
                 v.sub_win_cols = 1;
                 v.sub_win_rows = 1;
                 v.fv_sub_win_cols = 3;
                 v.fv_sub_win_rows = 3;
             });
             edit_block<af_pd_View>(d.pd, [](af_pd_View& v) { v.caf_strong = 100; });
         }},
        {7, [](af_NvramData& d) { edit_block<af_pl_View>(d.pl, [](af_pl_View& v) { v.ctrl_bit = 11832337; }); }},
        {8, [](af_NvramData& d) {
             edit_block<af_face_View>(d.face, [](af_face_View& v) {
                 v.pd_enables = 100;
                 v.dev_mode = 1;
             });
         }},
        {9, nullptr},
        {1, nullptr},
        {-2, nullptr},
    };
    af_test::install(0);
    af_Main_Data* main = make_main(1);
    ASSERT_NE(main, nullptr);
    // Preset 5 writes a word to 0: start from ones there to see it.
    const auto dzoom_ratio_one = [](af_NvramData& d) {
        edit_block<af_common_View>(d.common, [](af_common_View& v) { v.dzoom_ratio = 1; });
    };
    const af_NvramData ones = image_with(dzoom_ratio_one);
    for (const auto& c : cases) {
        main->tuning_words.preset = c.preset;
        UpdateAFParamPtr(af_Device(1), &ones);
        const af_NvramData want = image_with([&](af_NvramData& d) {
            dzoom_ratio_one(d);
            if (c.want) c.want(d);
        });
        EXPECT_EQ(differences(main->tuning_copy, want), std::vector<std::string>{}) << "preset " << c.preset;
        EXPECT_EQ(differences(main->nvram, ones), std::vector<std::string>{}) << "preset " << c.preset;
    }
}

// The verify-flow override writes its words and adds 8192 to the search mode (a carry into the
// next bit where the tuning has that bit already). Applied at every parameter update, it adds it
// once: each update starts from the tuning as given.
TEST(AfParamSource, VerifyFlowOverrideIsTheSameTwice) {
    af_test::install(0);
    af_test::props()["vendor.debug.pd_verify_flow.search_dump.div"] = "4";
    af_Main_Data* main = make_main(4);
    ASSERT_NE(main, nullptr);
    main->tuning_words.verify_flow = 1;
    const af_NvramData given = image_with([](af_NvramData& d) {
        edit_block<af_search_View>(d.search, [](af_search_View& v) {
            v.ModeFlag = 0x2003;
            v.ContrastFVRatioSharp = 7;
        });
        edit_block<af_face_View>(d.face, [](af_face_View& v) {
            v.fd_enable = 11;
            v.fd_trig_mode = 2;
        });
        edit_block<af_scene2_View>(d.scene2, [](af_scene2_View& v) {
            v.cd_stb_bits = 8;
            v.ai_sky_roi = 8;
            v.ai_sky_scene = 9;
        });
        edit_block<af_coefs_View>(d.coefs, [](af_coefs_View& v) {
            v.sky_scene_lv = 5;
            v.night_scene_lv = 6;
        });
        edit_block<af_pl_View>(d.pl, [](af_pl_View& v) { v.version = 10; });
        edit_block<af_common_View>(d.common, [](af_common_View& v) { v.frame_delays = 3; });
    });
    const af_NvramData want = image_with([](af_NvramData& d) {
        edit_block<af_face_View>(d.face, [](af_face_View& v) {
            v.fd_enable = 0;
            v.fd_trig_mode = 0;
            v.fd_af_brk_num = 0;
            v.fd_af_fs_stb = 799;
            v.fd_af_chg_thr = 60;
        });
        edit_block<af_search_View>(d.search, [](af_search_View& v) {
            v.StepSizeMaxSearch = 25;
            v.MovingFrameMinS = 4;
            v.MovingFrameMinM = 4;
            v.MovingFrameMinL = 4;
            v.MovingDACDiffSM = 1;
            v.MovingDACDiffML = 2;
            v.ModeFlag = 0x4003;
            v.ContrastSearchSpeed = 100;
        });
        edit_block<af_common_View>(d.common, [](af_common_View& v) {
            for (int32_t& step : v.mf_step) step = 65535;
        });
        edit_block<af_scene2_View>(d.scene2, [](af_scene2_View& v) {
            v.cd_chg_bits = 19423;
            v.cd_stb_bits = 8;
            v.hb_chg_bits = 19167;
        });
    });
    UpdateAFParamPtr(af_Device(4), &given);
    EXPECT_EQ(differences(main->tuning_copy, want), std::vector<std::string>{});
    UpdateAFParamPtr(af_Device(4), nullptr);
    EXPECT_EQ(differences(main->tuning_copy, want), std::vector<std::string>{});
    EXPECT_EQ(differences(main->nvram, given), std::vector<std::string>{});
    // A mode word at the top of its range wraps round as a 32-bit word.
    const af_NvramData top = image_with([](af_NvramData& d) {
        edit_block<af_search_View>(d.search, [](af_search_View& v) { v.ModeFlag = INT32_MAX; });
    });
    UpdateAFParamPtr(af_Device(4), &top);
    EXPECT_EQ(main->tuning.search->ModeFlag, INT32_MIN + 8191);
}

// A non-zero face property keeps the face enable word; frm replaces the frame counts.
TEST(AfParamSource, VerifyFlowFollowsItsProperties) {
    af_test::install(0);
    af_test::props()["vendor.debug.pd_verify_flow.search_dump.face"] = "1";
    af_test::props()["vendor.debug.pd_verify_flow.search_dump.frm"] = "6";
    af_Main_Data* main = make_main(4);
    ASSERT_NE(main, nullptr);
    main->tuning_words.verify_flow = 1;
    const auto face_enable = [](af_NvramData& d) {
        edit_block<af_face_View>(d.face, [](af_face_View& v) { v.fd_enable = 11; });
    };
    const af_NvramData given = image_with(face_enable);
    UpdateAFParamPtr(af_Device(4), &given);
    EXPECT_EQ(main->tuning.face->fd_enable, 11);
    EXPECT_EQ(main->tuning.search->StepSizeMaxSearch, 10);
    EXPECT_EQ(main->tuning.search->MovingFrameMinM, 6);
    main->tuning_words.verify_flow = 0;
    af_test::props()["vendor.debug.pd_verify_flow.search_dump.face"] = "0";
    af_ResetPropertyCache();
    const af_NvramData fresh = image_with(face_enable);
    UpdateAFParamPtr(af_Device(4), &fresh);
    EXPECT_EQ(differences(main->tuning_copy, fresh), std::vector<std::string>{});
}

// A value T x 100,000,000 + index x 100,000 + word replaces one word of T's block; the index is
// at most 63 (hb's second half from word 64 for T 7); small values and other T write nothing.
TEST(AfParamSource, ManualCoefficientWritesOneWord) {
    struct Case { int32_t value; std::vector<Word> want; } cases[] = {
        {7 * 100000000 + 3 * 100000 + 12, {{AT(hb, 268), 12}}},
        {7 * 100000000 + 99 * 100000 + 5, {{AT(hb, 508), 5}}},
        {1 * 100000000 + 70 * 100000 + 99999, {{AT(hb, 252), 99999}}},
        {2 * 100000000 + 0 * 100000 + 1, {{AT(pd, 0), 1}}},
        {3 * 100000000 + 10 * 100000 + 2, {{AT(ld, 40), 2}}},
        {5 * 100000000 + 2 * 100000 + 9, {{AT(scene1, 8), 9}}},
        {6 * 100000000 + 63 * 100000 + 4, {{AT(face, 252), 4}}},
        {8 * 100000000 + 1 * 100000 + 7, {{AT(common, 4), 7}}},
        {9 * 100000000 + 0 * 100000 + 77, {{AT(revs, 0), 77}}},
        {4 * 100000000 + 1 * 100000 + 3, {}},
        {21 * 100000000 + 1 * 100000 + 3, {}},
        {99999999, {}},
        {-(7 * 100000000 + 3 * 100000 + 12), {}},
    };
    af_test::install(0);
    af_Main_Data* main = make_main(6);
    ASSERT_NE(main, nullptr);
    for (const auto& c : cases) {
        const af_NvramData zeros = {};
        UpdateAFParamPtr(af_Device(6), &zeros);
        afc_setManualCoef(af_Device(6), c.value);
        EXPECT_EQ(differences(main->tuning_copy, image_of(c.want)), std::vector<std::string>{}) << c.value;
        EXPECT_EQ(differences(main->nvram, zeros), std::vector<std::string>{}) << c.value;
    }
}

// The override's lines keep the tools' block legend, where T 5 reads "Scene2".
TEST(AfParamSource, ManualCoefficientLogsItsWrite) {
    af_test::install(1);
    ASSERT_NE(make_main(6), nullptr);
    const af_NvramData zeros = {};
    UpdateAFParamPtr(af_Device(6), &zeros);
    cam3a_test::LoggerCapture::clear();
    afc_setManualCoef(af_Device(6), 500200009);
    EXPECT_EQ(cam3a_test::LoggerCapture::lines(),
              (std::vector<std::string>{
                  "*[AFParam] |==================================================\n",
                  "*[AFParam] | manual adb 500200009 = set 5 coef[2] = 9             \n",
                  "*[AFParam] | (1)Hybrid (2)PD (3)LD (5)Scene2 (6)FD (7)Hybrid2 (8)common \n",
                  "*[AFParam] |==================================================\n"}));
}

// A device initialised from an active database set, with a preset, the hybrid's loads and a
// manual coefficient, leaves the loaded group record byte for byte as read; the tuning block
// AF_GET_TUNING_PARAM serves shows each write. A later update starts from the record again.
TEST(AfParamSource, LoadedRecordStaysAsRead) {
    af_test::install(0);
    af_test::props()["vendor.debug.af.hbnvram"] = "800100007";  // common word 1 = 7
    constexpr uint32_t kDev = 5;
    AF_Create_Log(kDev);
    af_core_CreateModules(kDev, 0);
    af_Main_Data* main = AF_GetBuf_Main(kDev);
    ASSERT_NE(main, nullptr);
    // PD on, so that initialisation loads the hybrid; a smoothing beyond its range and no merge
    // choice, which the PD load clamps and fills in.
    af_NvramData image = image_with([](af_NvramData& d) {
        edit_block<af_pd_View>(d.pd, [](af_pd_View& v) {
            v.pd_enable = 1;
            v.smooth = 500;
        });
        edit_block<af_common_View>(d.common, [](af_common_View& v) { v.stat_gain = 3; });
    });
    config::af_group_Param group;
    memcpy(&group, &image, sizeof group);
    const config::af_group_Param as_read = group;
    config::af_ParamMap row = {};
    row.af_ParamID = 7;
    main->db.group = &group;
    main->db.row = &row;
    main->tuning_words.preset = 3;  // pd taf_strong = 100, hb dist = 5
    af_hybrid_double::set_enabled(kDev, 1);

    af_InitInput in = af_tuning::initInput();
    af_HwConfig hw = {};
    af_InitOutput out = {};
    initAF(af_Device(kDev), &in, &hw, nullptr, &out);
    ASSERT_EQ(main->tuning.pd, reinterpret_cast<af_pd_View*>(reinterpret_cast<uint8_t*>(&main->tuning_copy) +
                                                            offsetof(af_NvramData, pd)));
    EXPECT_EQ(memcmp(&group, &as_read, sizeof group), 0);

    auto word = [&](uint32_t type, int32_t index) {
        void* block = nullptr;
        int32_t words = 0;
        EXPECT_TRUE(af_core_GetTuningBlock(af_Device(kDev), type, &block, &words));
        int32_t v = 0;
        if (block && index < words) memcpy(&v, static_cast<const uint8_t*>(block) + 4 * index, sizeof v);
        return v;
    };
    struct Want { uint32_t type; size_t at; int32_t value; } wants[] = {
        {AF_TUNING_COMMON, offsetof(af_common_View, stat_gain), 7},    // the manual coefficient
        {AF_TUNING_COMMON, offsetof(af_common_View, word_176), 12},    // the common-parameter step
        {AF_TUNING_PD, offsetof(af_pd_View, taf_strong), 100},         // the preset
        {AF_TUNING_HB, offsetof(af_hb_View, dist), 5},
        {AF_TUNING_PD, offsetof(af_pd_View, smooth), 100},             // the hybrid's loads
        {AF_TUNING_PD, offsetof(af_pd_View, merge_select), 2},
    };
    for (const Want& w : wants) EXPECT_EQ(word(w.type, static_cast<int32_t>(w.at / 4)), w.value) << w.at;

    // The update after a reload of the set: the preset and the loads again, the manual
    // coefficient (an initialisation's) no more.
    afc_updateParameter(af_Device(kDev), nullptr);
    EXPECT_EQ(memcmp(&group, &as_read, sizeof group), 0);
    EXPECT_EQ(word(AF_TUNING_COMMON, offsetof(af_common_View, stat_gain) / 4), 3);
    EXPECT_EQ(word(AF_TUNING_PD, offsetof(af_pd_View, smooth) / 4), 100);
    EXPECT_EQ(word(AF_TUNING_PD, offsetof(af_pd_View, taf_strong) / 4), 100);
}
