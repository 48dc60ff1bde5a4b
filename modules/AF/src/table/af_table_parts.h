// What the Table module's files share and no caller needs: the optical-zoom set-up and limits, and
// the saturating arithmetic that keeps hostile tuning words from overflowing.
#pragma once

#include <stdint.h>

#include "af_numeric.h"
#include "af_table.h"

// The default largest DAC, for a device whose largest DAC reads 14 or less.

// The sum or difference of two words, saturated to 32 bits.
inline int32_t table_add(int64_t a, int64_t b) { return af_SatI32(a + b); }

// The largest DAC in use, stored back when it read 14 or less.
int32_t table_max_dac(af_Table_Data* data);

// The optical-zoom tables of the block the buffer points at (or the built-in ones): run at the end
// of setAFParam.
void ozoom_table_init(af_Table_Data* data);
// The optical-zoom focus limits at the frame's zoom position.
void ozoom_update_limits(af_Table_Data* data);
