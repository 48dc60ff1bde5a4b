// Stands in for the per-frame steps until their own code comes: each does nothing. Nothing may
// rely on these bodies; the per-frame steps replace this file.
#include "af_frame_steps.h"

void afc_applyCommonParam(uint32_t, const af_common_View*, const af_coefs_View*) {}

void SetFocusAreas(uint32_t, const af_Rect*, int32_t) {}

int32_t AF_FillScdInput(uint32_t, const af_HandleInput*) { return 0; }

void AFOneShot(uint32_t) {}
