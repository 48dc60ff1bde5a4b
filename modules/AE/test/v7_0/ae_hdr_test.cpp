/*
 * Exercises the HDR helpers that work directly on an exposure setting, without an AE instance:
 * resetting the ratio record, marking exposures by target mode, moving the second exposure between
 * slots and deriving the ratios. The exposure entries and the ratio entries are parallel arrays
 * under the same index, so validity, exposure and DCG gain have to stay in step across both. Table
 * cases build a new setting per row, so marks left by one row cannot satisfy the next.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "ae_hdr_v7_0.h"
#include "ae_log_capture.h"

namespace ae_hdr_test {

namespace {

// Zeroing leaves all entries unmarked with a DCG of 0, which the checks for untouched slots rely
// on; the counts start at 1, the single-exposure case.
ae_exp_setting_info empty_setting() {
    ae_exp_setting_info info;
    memset(&info, 0, sizeof info);
    info.exp_cnt = 1;
    info.ratio.count = 1;
    return info;
}

ae_stg_hdr_info stg_with_dcg(uint32_t me, uint32_t se) {
    ae_stg_hdr_info stg;
    memset(&stg, 0, sizeof stg);
    stg.dcg_gain[AE_STG_DCG_ME] = me;
    stg.dcg_gain[AE_STG_DCG_SE] = se;
    return stg;
}

}  // namespace

TEST(HdrOperations, RatioRecordAndTargetMode) {
    // No seed equals 1000, so a word the reset skipped would show.
    uint32_t ratio[4] = {5000, 4000, 3000, 2000};
    EXPECT_EQ(reset_hdr_ratio_v7_0(ratio), ratio);
    for (uint32_t r : ratio) EXPECT_EQ(r, 1000u);
    EXPECT_EQ(is_hdr_target_mode_v7_0(0), 0);
    EXPECT_EQ(is_hdr_target_mode_v7_0(7), 1);
    // A negative mode counts as HDR too, so the test cannot be mode > 0.
    EXPECT_EQ(is_hdr_target_mode_v7_0(-1), 1);
}

// Exposures marked per target mode, with their DCG gains (at least 1x), and the count to calculate.
TEST(HdrOperations, ExposureCountsByTargetMode) {
    struct Case {
        uint32_t mode, valid;
        uint32_t calc;
        uint32_t exp_cnt;
        uint32_t dcg5, dcg6;  // 0: the entry is not marked
    } cases[] = {
        {0, 3, 1, 1, 0, 0},       {8, 3, 1, 1, 0, 0},       {7, 2, 2, 2, 3072, 0},    {9, 1, 1, 2, 3072, 0},
        {9, 2, 2, 2, 3072, 0},    {10, 1, 1, 3, 1024, 3072}, {10, 2, 2, 3, 1024, 3072}, {10, 3, 3, 3, 1024, 3072},
        {10, 7, 3, 3, 1024, 3072}, {11, 2, 3, 3, 1024, 3072}, {3, 1, 3, 3, 1024, 3072},
    };
    // The gains differ so that the ME slot shows its source: modes 7 and 9 put the SE gain 3072
    // there, as their second exposure is computed in that slot, while mode 10 puts ME's own 500
    // there, raised to 1024.
    const ae_stg_hdr_info stg = stg_with_dcg(500, 3072);  // an ME gain below 1x counts as 1x
    for (const auto& c : cases) {
        ae_exp_setting_info info = empty_setting();
        uint32_t calc = 0;
        capture_log(0);
        EXPECT_EQ(update_vhdr_exp_cnt_v7_0(c.mode, c.valid, &info, &info.ratio, &calc, &stg), c.mode);
        // The count to calculate can be below the marked count: mode 9 with one valid exposure
        // marks two but calculates one. In mode 10 it follows the valid count up to 3, so 7 gives
        // 3.
        EXPECT_EQ(calc, c.calc) << c.mode << "/" << c.valid;
        EXPECT_EQ(info.exp_cnt, c.exp_cnt) << c.mode;
        EXPECT_EQ(info.ratio.count, c.exp_cnt) << c.mode;
        EXPECT_EQ(info.entry[AE_EXP_IDX_ME].exp.valid, c.dcg5 ? 1 : 0) << c.mode;
        EXPECT_EQ(info.ratio.entry[AE_EXP_IDX_ME].dcg, c.dcg5) << c.mode;
        EXPECT_EQ(info.entry[AE_EXP_IDX_SE].exp.valid, c.dcg6 ? 1 : 0) << c.mode;
        EXPECT_EQ(info.ratio.entry[AE_EXP_IDX_SE].dcg, c.dcg6) << c.mode;
    }
    ae_exp_setting_info info = empty_setting();
    uint32_t calc = 0;
    std::string& log = capture_log(0x200);
    update_vhdr_exp_cnt_v7_0(9, 1, &info, &info.ratio, &calc, nullptr);
    EXPECT_EQ(info.ratio.entry[AE_EXP_IDX_ME].dcg, 1024u);  // no sensor information: 1x
    EXPECT_EQ(log, "[update_vhdr_exp_cnt_v7_0] target_mode:9, valid_exp_num:1, calc_exp_num:1, ev_cnt:2\n");
}

// The second exposure, computed in the ME slot, is delivered as SE for mode 7 and for mode 9 with
// two exposures, unless a manual mode other than 0 and 2 holds.
TEST(HdrOperations, SwapSecondExposureIntoSe) {
    struct Case {
        int32_t mode;
        uint32_t valid;
        int32_t manual;
        bool swapped;
    } cases[] = {{7, 2, 0, true}, {7, 3, 2, true}, {9, 2, 0, true}, {9, 1, 0, false},
                 {7, 2, 1, false}, {7, 2, 3, false}, {10, 2, 0, false}, {0, 2, 0, false}};
    for (const auto& c : cases) {
        ae_exp_setting_info info = empty_setting();
        info.entry[AE_EXP_IDX_ME].exp.valid = 1;
        info.entry[AE_EXP_IDX_ME].exp.exp = 5000000;
        info.ratio.entry[AE_EXP_IDX_ME].valid = 1;
        info.ratio.entry[AE_EXP_IDX_ME].dcg = 2048;
        swap_hdr_exp_blocks_v7_0(&info, &info.ratio, c.mode, c.valid, c.manual);
        const int from = c.swapped ? AE_EXP_IDX_SE : AE_EXP_IDX_ME;
        const int empty = c.swapped ? AE_EXP_IDX_ME : AE_EXP_IDX_SE;
        EXPECT_EQ(info.entry[from].exp.exp, 5000000u) << c.mode << "/" << c.valid << "/" << c.manual;
        EXPECT_EQ(info.ratio.entry[from].dcg, 2048u);
        // The exposure is moved, not copied: a source slot left valid would count it twice.
        EXPECT_EQ(info.entry[empty].exp.valid, 0);
        EXPECT_EQ(info.ratio.entry[empty].dcg, 0u);
    }
}

// Each valid exposure's ratio to the next valid one (exposure x AFE x DCG); 1000 for the last.
TEST(HdrOperations, RatiosBetweenValidExposures) {
    ae_exp_setting_info info = empty_setting();
    const struct {
        int idx;
        uint64_t exp;
        uint32_t afe, dcg;
    } set[] = {{AE_EXP_IDX_NE, 40000000, 2048, 1024}, {AE_EXP_IDX_ME, 10000000, 1024, 2048},
               {AE_EXP_IDX_SE, 1000000, 1024, 0}};
    for (const auto& e : set) {
        info.entry[e.idx].exp.valid = 1;
        info.entry[e.idx].exp.exp = e.exp;
        info.entry[e.idx].exp.afe = e.afe;
        info.ratio.entry[e.idx].dcg = e.dcg;
    }
    info.ratio.entry[9].ratio = 77;  // not valid: left alone
    capture_log(0);
    cal_exp_ratios_v7_0(info.entry, info.ratio.entry);
    // 40,000,000 x 2048 x 1024 over 10,000,000 x 1024 x 2048 is 4, stored as 4000. The products
    // exceed 32 bits.
    EXPECT_EQ(info.ratio.entry[AE_EXP_IDX_NE].ratio, 4000u);
    // SE's DCG of 0 counts as 1x (1024): the exposures give 10 and ME's 2x DCG doubles it to 20.
    EXPECT_EQ(info.ratio.entry[AE_EXP_IDX_ME].ratio, 20000u);
    EXPECT_EQ(info.ratio.entry[AE_EXP_IDX_SE].ratio, 1000u);
    EXPECT_EQ(info.ratio.entry[9].ratio, 77u);
}

}  // namespace ae_hdr_test
