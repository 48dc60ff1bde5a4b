// The rows of an exposure table as both its builders (ae_pline.h) and its lookups
// (ae_exp_setting.h) read them.
#pragma once

#include <stdint.h>

#include "ae_pline_types.h"

// Rows of a table that may be read: its count, at most 30.
uint32_t ae_pline_row_count(const ae_pline_info* pline);

// Logs the rows under log-mask bit 0x8.
void print_pline_info_v7_0(const char* tag, const ae_pline_info* pline);
