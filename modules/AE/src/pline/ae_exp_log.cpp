/*
 * Formats target probabilities and multi-exposure settings as log text. Two printers assemble a
 * line in the shared ae_long_log_line and flush it themselves. The third adds to the shared
 * ae_prefixed_log_line and leaves it unflushed, so its text can be joined with other pieces. Each
 * tests its log category before formatting anything.
 */
#include "ae_exp_log.h"

#include <cinttypes>

#include "ae_log.h"

void print_target_prob(const char* tag, const ae_target_prob_info* prob) {
    if (!(ae_log_mask & AE_LOG_INFO)) return;
    // The format consumes 30 values, p[0] to p[29], so its groups and the argument list must
    // change together.
    const int32_t* p = prob->prob;
    append_log_line(&ae_long_log_line,
                    "[%s] prob AET:%d, ABL:%d/%d/%d/%d/%d, MT:%d, HS:%d/%d/%d/%d, NS:%d/%d/%d/%d/%d/%d/%d/%d, "
                    "Face:%d/%d/%d/%d, Touch:%d/%d/%d/%d, FLT:%d/%d/%d\n",
                    tag, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10], p[11], p[12], p[13], p[14],
                    p[15], p[16], p[17], p[18], p[19], p[20], p[21], p[22], p[23], p[24], p[25], p[26], p[27], p[28],
                    p[29]);
    flush_log_line(&ae_long_log_line);
}

void print_exp_cnt_info(const char* prefix, int32_t index, const ae_exp_setting_info* info,
                        const ae_exp_ratio_info* ratio) {
    // A null info prints nothing, whereas a null ratio is allowed and just drops the full_rto and
    // rto fields.
    if (info == nullptr || !(ae_log_mask & AE_LOG_INFO)) return;
    ae_log_line_buffer* line = &ae_long_log_line;
    if (ratio != nullptr) {
        // An index of -1 leaves out both the prefix and the index.
        if (index == -1) {
            append_log_line(line, "exp_cnt:%d,full_rto:%d", info->exp_cnt, ratio->full_rto);
        } else {
            append_log_line(line, "%s[%d]exp_cnt:%d,full_rto:%d", prefix, index, info->exp_cnt, ratio->full_rto);
        }
    } else if (index == -1) {
        append_log_line(line, "exp_cnt:%d", info->exp_cnt);
    } else {
        append_log_line(line, "%s[%d]exp_cnt:%d", prefix, index, info->exp_cnt);
    }
    for (int i = 0; i < AE_EXP_ENTRY_MAX; ++i) {
        const ae_exp_entry& e = info->entry[i].exp;
        // Skipped entries keep their number, so with only 0 and 2 valid the line shows exp[0] and
        // exp[2]. exp_cnt is printed as stored, not counted here.
        if (e.valid != 1) continue;
        append_log_line(line, ",exp[%d]:ev(%d)/exp(%" PRId64 ")/gain(%d/%d)/iso(%d,%d)/iris(%d)", i, e.ev,
                        static_cast<int64_t>(e.exp), e.afe, e.isp, e.iso, e.iso_base, e.iris);
        if (ratio != nullptr) append_log_line(line, "/rto(%d)", ratio->entry[i].ratio);
    }
    append_log_line(line, "\n");
    flush_log_line(line);
}

void print_exp_cnt_info_line(const char* name, const ae_exp_setting_info* info, const ae_exp_ratio_info* ratio) {
    // Here the ratio is required as well, because every entry printed ends with its ratio.
    if (info == nullptr || ratio == nullptr || !(ae_log_mask & AE_LOG_PARAM)) return;
    ae_prefixed_log_line_buffer* line = &ae_prefixed_log_line;
    // The name is repeated before each key, so a name of "a" gives
    // "a_exp_cnt:2,a_full_rto:4000,a_EXP0:...". Every piece ends in a comma and no newline is
    // added, which lets further fields follow.
    append_prefixed_log_line(line, "%s_exp_cnt:%d,%s_full_rto:%d,", name, info->exp_cnt, name, ratio->full_rto);
    for (int i = 0; i < AE_EXP_ENTRY_MAX; ++i) {
        const ae_exp_entry& e = info->entry[i].exp;
        if (e.valid != 1) continue;
        append_prefixed_log_line(line, "%s_EXP%d:%d/%" PRId64 "/%d/%d/%d/%d/%d/%d,", name, i, e.ev, static_cast<int64_t>(e.exp),
                                 e.afe, e.isp, e.iso, e.iso_base, e.iris, ratio->entry[i].ratio);
    }
}
