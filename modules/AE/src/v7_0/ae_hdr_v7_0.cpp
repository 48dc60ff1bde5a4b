// The HDR operations of platform v7_0 that the flow, the controls and the queries share: the ratio
// record reset, the target-mode test, the exposure counts of a staggered-HDR frame, the swap of
// the second exposure into the SE slot and the per-exposure ratios.
#include <string.h>

#include "ae_hdr_v7_0.h"
#include "ae_log.h"
#include "ae_ratio.h"

namespace {

constexpr uint32_t kLogHdr = 0x200u;  // HDR and multi-shot lines
constexpr uint32_t kDcgUnity = AE_GAIN_UNITY;

uint32_t dcg_of(const ae_stg_hdr_info* stg, int which) {
    const uint32_t g = stg ? stg->dcg_gain[which] : 0u;
    return g < kDcgUnity ? kDcgUnity : g;
}

// Marks entry idx of the frame as one more exposure, with its DCG gain.
void mark_exposure(ae_exp_setting_info* exp, ae_exp_ratio_info* ratio, int idx, uint32_t dcg) {
    exp->entry[idx].exp.valid = 1;
    exp->exp_cnt += 1;
    ratio->entry[idx].valid = 1;
    ratio->entry[idx].dcg = dcg;
    ratio->count += 1;
}

}  // namespace

uint32_t* reset_hdr_ratio_v7_0(uint32_t* ratio) {
    for (int i = 0; i < AE_HDR_RATIO_WORDS; ++i) ratio[i] = AE_HDR_RATIO_UNITY;
    return ratio;
}

int32_t is_hdr_target_mode_v7_0(int32_t target_mode) { return target_mode != 0 ? 1 : 0; }

uint32_t update_vhdr_exp_cnt_v7_0(uint32_t target_mode, uint32_t valid_exp_num, ae_exp_setting_info* exp,
                                  ae_exp_ratio_info* ratio, uint32_t* calc_exp_num, const ae_stg_hdr_info* stg) {
    uint32_t calc = 3;
    switch (target_mode) {
        case 0:
        case 8:
            calc = 1;
            break;
        case 7:
            mark_exposure(exp, ratio, AE_EXP_IDX_ME, dcg_of(stg, AE_STG_DCG_SE));
            calc = 2;
            break;
        case 9:
            mark_exposure(exp, ratio, AE_EXP_IDX_ME, dcg_of(stg, AE_STG_DCG_SE));
            calc = valid_exp_num == 1 ? 1 : 2;
            break;
        default:  // mode 10 and every mode without a rule of its own
            mark_exposure(exp, ratio, AE_EXP_IDX_ME, dcg_of(stg, AE_STG_DCG_ME));
            mark_exposure(exp, ratio, AE_EXP_IDX_SE, dcg_of(stg, AE_STG_DCG_SE));
            if (target_mode == 10) calc = valid_exp_num == 1 ? 1 : valid_exp_num == 2 ? 2 : 3;
            break;
    }
    *calc_exp_num = calc;
    AE_LOG_IF(kLogHdr, "[update_vhdr_exp_cnt_v7_0] target_mode:%d, valid_exp_num:%d, calc_exp_num:%d, ev_cnt:%d\n",
              target_mode, valid_exp_num, calc, exp->exp_cnt);
    return target_mode;
}

void swap_hdr_exp_blocks_v7_0(ae_exp_setting_info* exp, ae_exp_ratio_info* ratio, int32_t target_mode,
                              uint32_t valid_exp_num, int32_t manual_mode) {
    const bool second_is_se = target_mode == 7 || (target_mode == 9 && valid_exp_num == 2);
    if (!second_is_se || (manual_mode != 0 && manual_mode != 2)) return;
    exp->entry[AE_EXP_IDX_SE] = exp->entry[AE_EXP_IDX_ME];
    ratio->entry[AE_EXP_IDX_SE] = ratio->entry[AE_EXP_IDX_ME];
    memset(&exp->entry[AE_EXP_IDX_ME], 0, sizeof exp->entry[AE_EXP_IDX_ME]);
    memset(&ratio->entry[AE_EXP_IDX_ME], 0, sizeof ratio->entry[AE_EXP_IDX_ME]);
}

void cal_exp_ratios_v7_0(const ae_exp_setting_entry* entries, ae_exp_ratio_entry* ratios) {
    for (int i = 0; i < AE_EXP_ENTRY_MAX; ++i) {
        if (!entries[i].exp.valid) continue;
        ratios[i].ratio = AE_HDR_RATIO_UNITY;
        for (int j = i + 1; j < AE_EXP_ENTRY_MAX; ++j) {
            if (!entries[j].exp.valid) continue;
            const ae_exp_entry& a = entries[i].exp;
            const ae_exp_entry& b = entries[j].exp;
            ratios[i].ratio = cal_rto_from_exp_afe_v7_0(a.exp, a.afe, ratios[i].dcg, b.exp, b.afe, ratios[j].dcg);
            break;
        }
    }
}
