// The scene tuning load: the packed words decoded at their edges, the defaults, the words written
// back into the records, and a second load that changes nothing.
#include <gtest/gtest.h>
#include <string.h>

#include "af_scene_fixture.h"

using af_scene_test::logged;
using af_scene_test::Rig;

// Packed words hold two values only above 1,000 (or, for the single-sided ones, from an absolute
// 1,000 on); below that the defaults stand. Confidences keep their sign.
TEST(SceneParam, DecodesPackedWords) {
    // Each row tunes one fresh Rig, loads it and hands the decoded parameters to its check. The
    // members are plain function pointers, so a row's lambdas must not capture anything.
    struct Case {
        const char* name;
        void (*tune)(Rig&);
        bool (*check)(const af_SceneParam&);
    } cases[] = {
        {"gmvThr 1000 keeps the defaults", [](Rig& r) { r.s0.gmv_thr = 1000; },
         [](const af_SceneParam& p) { return p.gmv_chg_thr == 30 && p.gmv_stb_thr == 15; }},
        {"gmvThr 1001 packs 1 and 1", [](Rig& r) { r.s0.gmv_thr = 1001; },
         [](const af_SceneParam& p) { return p.gmv_chg_thr == 1 && p.gmv_stb_thr == 1; }},
        {"gmvNum, gmvConf defaults", [](Rig& r) { r.s0.gmv_num = -5000; },
         [](const af_SceneParam& p) {
             // Only gmv_num is tuned in this row. A negative word is not unpacked, so the counts
             // fall back to 2 and 5, and both confidences of 40 come from the untouched gmv_conf.
             return p.gmv_chg_num == 2 && p.gmv_stb_num == 5 && p.gmv_chg_conf == 40 && p.gmv_stb_conf == 40;
         }},
        {"pdConf 95", [](Rig& r) { r.s0.pd_conf = 95; },
         [](const af_SceneParam& p) { return p.pd_chg_conf == 95 && p.pd_stb_conf == 100; }},
        {"pdConf -50", [](Rig& r) { r.s0.pd_conf = -50; },
         [](const af_SceneParam& p) { return p.pd_chg_conf == -50 && p.pd_stb_conf == 0; }},
        {"pdNum and the target thresholds from PD", [](Rig& r) {
             // Below 1,000 the word is a single value: 4 becomes the change count, while the
             // stable count keeps its default of 5.
             r.s0.pd_num = 4;
             // Packed as thousands and rest: 30020 / 1000 gives the high threshold 30, and the
             // remainder gives the low threshold 20.
             r.s0.pd_chg_thr = 30020;
             // One short of the packing edge, so the whole 999 becomes the low threshold. The high
             // one has no part of its own and comes out as 30, the high threshold just decoded
             // from pd_chg_thr.
             r.s0.tgt_chg_thr = 999;
         },
         [](const af_SceneParam& p) {
             return p.pd_chg_num == 4 && p.pd_stb_num == 5 && p.pd_chg_thr_high == 30 && p.pd_chg_thr_low == 20 &&
                    p.tgt_chg_thr_high == 30 && p.tgt_chg_thr_low == 999 && p.tgt_fix_thr_high == 100 &&
                    p.tgt_fix_thr_low == 100;
         }},
        {"pdNum at the int32 end", [](Rig& r) { r.s0.pd_num = INT32_MAX; },
         [](const af_SceneParam& p) { return p.pd_stb_num == INT32_MAX; }},
        {"confWeightChg", [](Rig& r) { r.s0.conf_weight_chg = 70000; },
         [](const af_SceneParam& p) { return p.conf_weight_chg_hi == 100 && p.conf_weight_chg_lo == 70; }},
        {"antiBits with a zero low part", [](Rig& r) { r.s1.anti_bits = 0x12340000; },
         [](const af_SceneParam& p) { return p.anti_active == 0x4fdf && p.anti_stable == 0x4fdf; }},
        {"antiBits", [](Rig& r) { r.s1.anti_bits = 0x00230021; },
         [](const af_SceneParam& p) { return p.anti_active == 0x0001 && p.anti_stable == 0x0003; }},
        {"hbStbLevel 7 is row 1", [](Rig& r) { r.s1.hb_stb_level = 7; },
         [](const af_SceneParam& p) { return p.hb_stb_fv == 3 && p.hb_stb_ghist == 2 && p.hb_stb_gyro == 3; }},
        {"hbStbLevel -1 is row 5", [](Rig& r) { r.s1.hb_stb_level = -1; },
         [](const af_SceneParam& p) { return p.hb_stb_fv == 5 && p.hb_stb_ghist == 6 && p.hb_stb_gyro == 17; }},
        {"histFlatThr 0", [](Rig&) {},
         [](const af_SceneParam& p) { return p.hist_flat[0] == 6 && p.hist_flat[1] == 6 && p.hist_flat[2] == 6; }},
        {"histFlatThr packed", [](Rig& r) { r.s1.hist_flat_thr = 3002001; },
         [](const af_SceneParam& p) { return p.hist_flat[0] == 1 && p.hist_flat[1] == 2 && p.hist_flat[2] == 3; }},
        {"histStb", [](Rig& r) { r.s1.hist_stb = 120950; },
         [](const af_SceneParam& p) { return p.hist_flat_limit == 12 && p.hist_stb_thr == 950; }},
        {"focusTbl 1000 keeps 100", [](Rig& r) { r.s1.focus_tbl = 1000; },
         [](const af_SceneParam& p) { return p.focus_tbl_high == 100 && p.focus_tbl_low == 100; }},
        {"fdAfStb below 1000", [](Rig& r) { r.face.fd_af_stb = 70; },
         [](const af_SceneParam& p) { return p.fd_af_stb_thr == 70 && p.fd_af_fs_stb_thr == 70; }},
        {"fdTrigNum and fdTrigVari", [](Rig& r) {
             // Splits into 5000 and 0, and neither is taken as it stands: the first comes out as
             // 1000 and the second as 2.
             r.face.fd_trig_num = 5000000;
             r.face.fd_trig_vari = -3;
         },
         [](const af_SceneParam& p) {
             return p.fd_hb_trig_num == 1000 && p.fd_fast_trig_num == 2 && p.fd_fast_trig_vari_thr == 150 &&
                    p.fd_hb_trig_vari_thr == 1;
         }},
        {"fast-trigger confidence in mode 2", [](Rig& r) { r.face.fd_trig_mode = 452; },
         [](const af_SceneParam& p) { return p.fd_fast_trig_conf_thr == 45; }},
        {"object words kept without otReserved", [](Rig& r) { r.s2.ot_af_chg_num = 9; },
         [](const af_SceneParam& p) { return p.ot_af_chg_num == 2 && p.ot_af_stb_range == 4; }},
        {"object words with otReserved", [](Rig& r) {
             // This switch lets the object words through. In the row above it is not set, and a
             // tuned change count of 9 still decodes as 2.
             r.s2.ot_reserved = 1;
             r.s2.ot_af_chg_num = 1;
             r.s2.ot_af_lost_chg_num = 3;
             r.s2.ot_af_stb_num = 6;
         },
         [](const af_SceneParam& p) {
             // Neither range is tuned here, yet each comes out as large as the counts it serves: 3
             // for the change counts 1 and 3, and 6 for the stable count 6.
             return p.ot_af_chg_range == 3 && p.ot_af_stb_num == 6 && p.ot_af_stb_range == 6;
         }},
    };
    // A new Rig for each row keeps one row's tuning from reaching the next.
    for (const Case& c : cases) {
        Rig rig;
        c.tune(rig);
        // A failed load ends the whole test here, because the parameters would then not be worth
        // checking. A failed check below only marks its row, and the later rows still run.
        ASSERT_EQ(rig.load(), 0) << c.name;
        EXPECT_TRUE(c.check(rig.d()->param)) << c.name;
    }
}

// The words the load normalises are written back, so the tuning tools read what the module uses.
TEST(SceneParam, WritesBackNormalisedWords) {
    Rig rig;
    // Only the last four digits survive the load: 123456 is written back as 3456.
    rig.s1.gsum_chg_thr = 123456;
    rig.s1.gsum_chg_area = 2000;
    // The thousands are dropped on the way back, so 1005 becomes 5.
    rig.s1.hist_chg_num = 1005;
    rig.face.off_input_num = 0;
    // A range smaller than its count is raised to the count: 1 with a count of 5 becomes 5, and
    // below, 2 with a count of 4 becomes 4.
    rig.face.fd_af_chg_range = 1;
    rig.face.fd_af_chg_num = 5;
    rig.face.fd_af_stb_range = 2;
    rig.face.fd_af_stb_num = 4;
    // With trigger mode 0 this count is written back as 0. The second rig repeats the 7 with mode
    // 1, where it must survive.
    rig.face.fd_hb_priority_num = 7;
    rig.face.fd_trig_mode = 0;
    ASSERT_EQ(rig.load(), 0);
    // The test sets none of these four masks, so the values expected here are the ones the load
    // itself put into the record.
    EXPECT_EQ(rig.s2.cd_chg_bits, 0x4bdfu);
    EXPECT_EQ(rig.s2.cd_stb_bits, 0x4b1fu);
    EXPECT_EQ(rig.s2.hb_chg_bits, 0x4adfu);
    EXPECT_EQ(rig.s2.focusing_chg_bits, 0x6e1cu);
    EXPECT_EQ(rig.s1.gsum_chg_thr, 3456);
    EXPECT_EQ(rig.s1.gsum_chg_area, 35);
    EXPECT_EQ(rig.s1.hist_chg_num, 5);
    EXPECT_EQ(rig.face.off_input_num, 10);
    EXPECT_EQ(rig.face.fd_af_chg_range, 5);
    EXPECT_EQ(rig.face.fd_af_stb_range, 4);
    EXPECT_EQ(rig.face.fd_hb_priority_num, 0);
    EXPECT_EQ(rig.face.fd_target_diff_thr, 100);
    // The line prints the masks in hex without a prefix. The stable HB mask is the one that stays
    // 0 instead of receiving a value.
    EXPECT_TRUE(logged("[AFParam][SCD][Operation][Bit] CD chg 4bdf, stb 4b1f / HB chg 4adf, stb 0 "));
    // A tuned mask stays; a face trigger mode keeps its priority count.
    Rig tuned;
    tuned.s2.cd_stb_bits = 0x0100;
    tuned.face.fd_trig_mode = 1;
    tuned.face.fd_hb_priority_num = 7;
    ASSERT_EQ(tuned.load(), 0);
    EXPECT_EQ(tuned.s2.cd_stb_bits, 0x0100u);
    // The record and the decoded parameter must agree, so the tuned mask is checked in both
    // places.
    EXPECT_EQ(tuned.d()->param.cd_stb, 0x0100u);
    EXPECT_EQ(tuned.face.fd_hb_priority_num, 7);
}

// A second load of the records the first one normalised decodes to the same values and leaves
// the records as they were.
TEST(SceneParam, SecondLoadChangesNothing) {
    Rig rig;
    rig.s0.gmv_thr = 45020;
    rig.s0.pd_conf = -50;
    // This word, off_input_num and fd_af_chg_range hold values the load has to replace or raise,
    // so the second load starts from records that the first one really changed.
    rig.s1.gsum_chg_area = 0;
    rig.s1.infocus_judge_num = 4003;
    // The low half, 0x0040, is the active mask and the high half, 0x0100, the stable one. Both are
    // non-zero, since a zero low half would bring in the defaults for both.
    rig.s1.anti_bits = 0x01000040;
    rig.face.off_input_num = -3;
    rig.face.fd_af_chg_range = 0;
    rig.face.fd_af_chg_num = 6;
    // Read like 452 in the decoding table, where the last digit is the mode and the rest the
    // confidence: mode 2 with 37.
    rig.face.fd_trig_mode = 372;
    ASSERT_EQ(rig.load(), 0);
    // These must be copies, not references: the second load writes into the same parameters and
    // records, and a reference would compare them with themselves.
    const af_SceneParam first = rig.d()->param;
    const af_scene1_View s1 = rig.s1;
    const af_scene2_View s2 = rig.s2;
    const af_face_View face = rig.face;
    ASSERT_EQ(rig.load(), 0);
    EXPECT_EQ(memcmp(&first, &rig.d()->param, sizeof first), 0);
    EXPECT_EQ(memcmp(&s1, &rig.s1, sizeof s1), 0);
    EXPECT_EQ(memcmp(&s2, &rig.s2, sizeof s2), 0);
    EXPECT_EQ(memcmp(&face, &rig.face, sizeof face), 0);
}

// A missing record stops the load at that record; the monitor then refuses to run.
TEST(SceneParam, MissingRecord) {
    struct Case {
        int missing;
        // The text must match the log exactly, including the space before the newline that only
        // the scene0 line has.
        const char* line;
    } cases[] = {{0, "Error : scene0 is null pointer \n"},
                 {1, "Error : scene1 is null pointer\n"},
                 {2, "Error : scene2 is null pointer\n"},
                 {3, "Error : face is null pointer\n"}};
    for (const Case& c : cases) {
        Rig rig;
        // The tuning is built by hand instead of through rig.load(), so that exactly one pointer
        // can be cleared while the other three stay valid.
        af_Scene_Tuning t = {&rig.s0, &rig.s1, &rig.s2, &rig.face, nullptr, 0};
        if (c.missing == 0) t.scene0 = nullptr;
        if (c.missing == 1) t.scene1 = nullptr;
        if (c.missing == 2) t.scene2 = nullptr;
        if (c.missing == 3) t.face = nullptr;
        EXPECT_EQ(Scene_SetParam(rig.d(), &t), 1) << c.line;
        EXPECT_TRUE(logged(c.line)) << c.line;
        af_Scene_MonitorOut out{};
        EXPECT_EQ(scd_monitorMain(rig.d(), &out), 1) << c.line;
    }
    // Both pointers are null and the expected line names the algo, so that check has to come
    // before the tuning is looked at.
    EXPECT_EQ(Scene_SetParam(nullptr, nullptr), 1);
    EXPECT_TRUE(logged("Error : SCD algo is null pointer \n"));
}

// The one-shot values: off unless the face tuning or the property turns them on; then the
// properties' values or the defaults.
TEST(SceneParam, OneShotFromTuningOrProperty) {
    // No load is called on this rig, so the value read is the one its construction left.
    Rig off;
    EXPECT_EQ(off.d()->param.one_shot_enable, 0);
    Rig on;
    // One word carries two switches: 101 turns on both fd_enable and one_shot_enable, and each
    // decodes to 1.
    on.face.fd_enable = 101;
    ASSERT_EQ(on.load(), 0);
    const af_SceneParam& p = on.d()->param;
    EXPECT_EQ(p.fd_enable, 1);
    EXPECT_EQ(p.one_shot_enable, 1);
    // The test sets no property, so this value and the three below are the defaults.
    EXPECT_EQ(p.one_shot_num, 3);
    EXPECT_EQ(p.one_shot_overlap, 95);
    EXPECT_EQ(p.one_shot_gyro, 3);
    EXPECT_EQ(p.one_shot_acce, 15);
    EXPECT_TRUE(logged("[AFParam][FaceParam][One shot] Ena 1, Num 3, overlap 95, gyro 3, acce 15 \n"));
}
