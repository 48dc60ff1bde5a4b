// Result codes of the white-balance library: 0 is success, failures are 0x8000030x.
#ifndef AWB_RESULT_H
#define AWB_RESULT_H

#include <cstdint>

constexpr int32_t AWB_OK = 0;
constexpr int32_t E_LIBTINDLE_DISABLE = static_cast<int32_t>(0x80000301u);            // mode word 0
constexpr int32_t E_LIBTINDLE_STATISTIC_ERROR = static_cast<int32_t>(0x80000302u);    // no usable statistic
constexpr int32_t AWB_E_NOT_SUPPORTED = static_cast<int32_t>(0x80000303u);
constexpr int32_t AWB_E_BAD_ARGUMENT = static_cast<int32_t>(0x80000305u);             // null pointer or wrong size
constexpr int32_t AWB_E_NO_CONTEXT = static_cast<int32_t>(0x80000306u);
constexpr int32_t E_LIBTINDLE_STATEMACHINE_ERROR = static_cast<int32_t>(0x8000030au);  // slot in the wrong state
constexpr int32_t AWB_E_BAD_SENSOR = static_cast<int32_t>(0x8000030bu);
constexpr int32_t AWB_E_NO_FUNCTION = static_cast<int32_t>(0x8000030cu);

#endif  // AWB_RESULT_H
