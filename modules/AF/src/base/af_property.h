// The AF debug properties: the cached reader over the 79-name table and the uncached reader by
// name, both through the host's get_prop. A value is the property's text read as a base-10
// integer; an unset (empty) property gives the caller's default. The cache is process-wide: a
// value once read (or defaulted) stays until af_ResetPropertyCache, whatever the device asks;
// only the three properties whose default comes from a device's own tuning are cached per
// device, so that two cameras each get their own tuning's default.
#pragma once

#include <stdint.h>

// Indexes of the property table (af_property.cpp holds the names). Indexes 41, 43 and 56..78
// have names but no reader.
enum af_PropIndex : uint32_t {
    AF_PROP_AUTOTESTTOOL_ENABLE = 0,
    AF_PROP_FSC_FRM_DELAY = 1,
    AF_PROP_LTC_BIAS = 2,
    AF_PROP_LTC_CALI_TIME = 3,
    AF_PROP_LTC_LOG = 4,
    AF_PROP_LTC_MODE = 5,
    AF_PROP_LTC_OFF = 6,
    AF_PROP_LTC_RESET = 7,
    AF_PROP_ASSIST_ROI = 8,
    AF_PROP_CUS_ALGO = 9,
    AF_PROP_CUST_END = 10,
    AF_PROP_CUST_NUM = 11,
    AF_PROP_CUST_START = 12,
    AF_PROP_DISABLE_MODULE = 13,
    AF_PROP_DUMPDATA = 14,
    AF_PROP_DUMPIF = 15,
    AF_PROP_DUMPIF_DEV = 16,
    AF_PROP_DYN_HISTORY_ENABLE = 17,
    AF_PROP_DEBUG_ENABLE = 18,
    AF_PROP_FDNVRAM = 19,
    AF_PROP_FV_OPT = 20,
    AF_PROP_HBNVRAM = 21,
    AF_PROP_HBNVRAM2 = 22,
    AF_PROP_LASER_INPUT = 23,
    AF_PROP_LENS_MOVE_TIME = 24,
    AF_PROP_LOCK_EV_RNG = 25,
    AF_PROP_LOG_ENABLE = 26,
    AF_PROP_LOG_TYPE = 27,
    AF_PROP_LOG_OFF_CAM = 28,
    AF_PROP_LOG_OFF_DEV = 29,
    AF_PROP_LOGSTAT = 30,
    AF_PROP_MD3X3 = 31,
    AF_PROP_MDCHGCNT = 32,
    AF_PROP_MDCHGCNTFD = 33,
    AF_PROP_NXN_ROI = 34,
    AF_PROP_ONESHOT_ACCE = 35,
    AF_PROP_ONESHOT_EN = 36,
    AF_PROP_ONESHOT_GYRO = 37,
    AF_PROP_ONESHOT_NUM = 38,
    AF_PROP_ONESHOT_OVERLAP = 39,
    AF_PROP_PDSUBIDX = 40,
    AF_PROP_PLNVRAM = 42,
    AF_PROP_SCALABLE_PD = 44,
    AF_PROP_SOFT_EV_DIFF_THR = 45,
    AF_PROP_STAT_AREA = 46,
    AF_PROP_SYSTRACE = 47,
    AF_PROP_ALG_LOG_LEVEL = 48,
    AF_PROP_MOTOR_DISABLE = 49,
    AF_PROP_HYBRID_MODE = 50,
    AF_PROP_VERIFY_FLOW_DIV = 51,
    AF_PROP_VERIFY_FLOW_ENABLE = 52,
    AF_PROP_VERIFY_FLOW_FACE = 53,
    AF_PROP_VERIFY_FLOW_FRM = 54,
    AF_PROP_PDOFFSET_ENABLE = 55,
    AF_PROP_COUNT = 79,
};

// The cached value of property `index`; an index beyond the table gives the default.
int32_t af_GetProperty(uint32_t device, uint32_t index, int32_t default_value);

// The value of the named property, read now (not cached).
int32_t af_GetPropertyByName(uint32_t device, const char* name, int32_t default_value);

// Forgets every cached value.
void af_ResetPropertyCache();

// The name of property `index`, or null beyond the table.
const char* af_PropertyName(uint32_t index);

// Called after every read that found a value: (device, name, value). Null: none.
typedef void (*af_PropertyHook)(uint32_t device, const char* name, int32_t value);
void af_SetPropertyHook(af_PropertyHook hook);
