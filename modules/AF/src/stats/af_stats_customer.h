// The customer algorithm's statistics and hardware configuration.
#pragma once

#include <stdint.h>

#include "af_customer_items.h"
#include "af_stats_data.h"
#include "af_v1_items.h"

// AF_CUSTOMER_PARSE_HW_STATS: the AFO buffer of `in` unpacked block by block into `out` (at most
// AF_CUSTOMER_MAX_BLOCKS records). `afo_size` is the buffer's size: banks not wholly inside it are
// skipped with a line; below 1 the parse is refused with a line and leaves module and output as
// they were.
void ParseCustomerAFO(af_Stats_Data* data, const af_CusStatsInput* in, af_CusStatsOutput* out, int64_t afo_size);
// After Stats_InitHwConfig for the customer init: the built-in threshold record, the region
// scaling from the record and the filter tables from its request tables.
void Stats_InitCustomerHwConfig(af_Stats_Data* data, const af_V1HwConfigIn* in, const af_V1HwConfigOut* rec);
// Stats_UpdateHwConfig on the first-generation record's request for `region` (x, y, w, h, fifth
// word) with the AFHwSetSgg slot's value; for the face filter the 20 region bytes also go to
// `region_copy` when given.
void updateHwConfig_Customer(af_Stats_Data* data, int32_t iso, const int32_t region[5], int32_t sgg_slot,
                             af_V1HwConfigOut* rec, int32_t region_copy[5]);
// The customer's thresholds, saturation thresholds and configuration frame into the record; 0, or
// 7 when `request` or `rec` is missing.
int32_t updateCustomerHwConfig(af_Stats_Data* data, const af_CusHwConfig* request, af_V1HwConfigOut* rec);
// The hardware threshold of `kind` (4 horizontal, 5 vertical, ...) at `iso` (getHW_TH).
int32_t Stats_GetHwThreshold(af_Stats_Data* data, int32_t iso, int32_t kind);
