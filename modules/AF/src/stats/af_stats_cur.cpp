// The focus value with the filter in force, and the configure number of the statistics in use.
#include "af_stats_config.h"
#include "af_stats_getters.h"

int64_t Stats_GetCurValue(const af_Stats_Data* s, int32_t type, int32_t index) {
    return s ? Stats_GetValue(s, type, Stats_GetFilterType(s), s->stat_gain, index) : 0;
}

int32_t Stats_GetConfigNumber(const af_Stats_Data* s) { return s ? s->geo.config.config_number : 0; }
