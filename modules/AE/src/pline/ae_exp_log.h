// Log lines that print a multi-exposure result or a target-probability record, through the log
// line buffers.
#pragma once

#include <stdint.h>

#include "ae_pline_types.h"
#include "ae_target_prob.h"

// One line with the 30 probabilities, under log-mask bit 0x4.
void print_target_prob(const char* tag, const ae_target_prob_info* prob);

// The result on the long log line, under log-mask bit 0x4, then flushed: a head (with prefix and
// index unless the index is -1; with full_rto when a ratio block is given) and one field per valid
// entry (with its ratio when a ratio block is given). Nothing without a result.
void print_exp_cnt_info(const char* prefix, int32_t index, const ae_exp_setting_info* info,
                        const ae_exp_ratio_info* ratio);

// The result as name-prefixed fields appended to the prefixed log line, under log-mask bit 0x1;
// nothing unless both records are given. The caller flushes the line.
void print_exp_cnt_info_line(const char* name, const ae_exp_setting_info* info, const ae_exp_ratio_info* ratio);
