// The point-light module's request when a point-light run ends: the statistics go back to their
// plain configuration.
#include "af_stats.h"

namespace {
constexpr int32_t kFilterPointLight = 0;
constexpr int32_t kFilterPreview = 1;
}  // namespace

// The point-light filter (its tables and thresholds tuned for lamps) was chosen for the run that
// ends; the next configuration takes the preview filter, the plain one, whatever the run left. A
// face or low-contrast filter is the host's or the scene's choice and stays.
void Stats_RequestConfigUpdate(af_Stats_Data* s) {
    if (s && s->hw.filter_type == kFilterPointLight) s->hw.filter_type = kFilterPreview;
}
