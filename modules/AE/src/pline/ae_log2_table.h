// The library's one conversion between linear values (luminances, gains, ratios) and EV in
// thousandths of a stop.
#pragma once

#include <stdint.h>

#define AE_LOG2_TABLE_SIZE 65536

// Entry i is round(1000 x log2 i) for i >= 1; entry 0 is 0 (log2 0 has no value, and 0 keeps a
// zero luminance from turning into an enormous EV difference). Entry 1,024 is 10,000 and entry
// 65,535 is 16,000. Constant data: loading the library runs no code to build it. Use its address
// (instances keep a pointer to it); read entries only through ae_log2_at.
extern const int32_t (&ae_log2_table)[AE_LOG2_TABLE_SIZE];

// round(1000 x log2 i) through a log2 table: entry i for 0..65,535 (a negative i reads entry 0);
// above the table the value is computed, as a longer table would hold it, so a luminance sum or a
// ratio that overshoots neither reads memory past the table nor stops at 16,000. A null table
// reads ae_log2_table.
int32_t ae_log2_at(const int32_t* table, int64_t i);

// round(1000 x log2 v) through ae_log2_table: the one conversion of a luminance, gain or ratio to
// EV x1000 the metering, target and smoothing steps share (a negative v reads 0).
int32_t ae_log2_of(int64_t v);

// The address of ae_log2_table, for the instances' pointer.
const int32_t* ae_get_log2_table(void);
