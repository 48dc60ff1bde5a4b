// What the v7 core derives from the tuning and the sensor set-up between a change and the next
// frame: the sensor information the host sent, the statistic filter and PB grid, the calibration
// gains, the reference XY points, the light-area and weight tables, the CDet settings; then the
// sub-modules get the PB grid and their parameters.
#ifndef AWB_COMMON_VAR_H
#define AWB_COMMON_VAR_H

#include <cstdint>

// Refreshes the derived values while the sensor-information-changed flag is set, and clears it;
// does nothing otherwise. 0.
int32_t update_common_var(int32_t sensor);

#endif  // AWB_COMMON_VAR_H
