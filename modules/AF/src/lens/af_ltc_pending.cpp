// Stands in for the LTC module until its own code comes, reporting it off.
// Nothing may rely on these values; the module's issue replaces this file.
#include "af_ltc.h"

void LTC_RunFrame(af_LTC_Data*, const af_LTC_FrameIn*, af_LTC_FrameOut* out) {
    if (!out) return;
    out->enabled = 0;
    out->offset_dac = 0;
}

void LTC_GetTempError(const af_LTC_Data*, int32_t* temp_error, int32_t* enabled) {
    if (temp_error) *temp_error = 0;
    if (enabled) *enabled = 0;
}
void LTC_SetTempError(af_LTC_Data*, int32_t) {}

int64_t LTC_GetStartTime(const af_LTC_Data*) { return 0; }

void AFTempCali_Result(af_LTC_Data*, const af_LTC_CaliEntry*, int32_t) {}
