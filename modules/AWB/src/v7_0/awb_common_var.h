// What the v7 core derives from the tuning and the sensor set-up: the reference gains and points,
// the statistic filter and PB grid, and the preparation of the estimation's tables.
#ifndef AWB_COMMON_VAR_H
#define AWB_COMMON_VAR_H

#include <cstdint>

// Refreshes the derived values after a tuning or sensor change; 0.
int32_t update_common_var(int32_t sensor);

#endif  // AWB_COMMON_VAR_H
