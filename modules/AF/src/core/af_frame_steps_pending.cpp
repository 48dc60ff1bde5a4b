// Stands in for the per-frame input and output steps until their own code comes: nothing done.
// Nothing may rely on these bodies; the steps' issue replaces this file.
#include "af_frame_steps.h"

void afc_applyCommonParam(uint32_t, const af_common_View*, const af_coefs_View*) {}

void SetFocusAreas(uint32_t, const af_Rect*, int32_t) {}

int32_t AF_FillScdInput(uint32_t, const af_HandleInput*) { return 0; }

void AFOneShot(uint32_t) {}
