// Interim common variables until they are built: nothing is derived; the reference points stay
// at the origin and the PB grid at create's 32 x 24.
#include "v7_0/awb_common_var.h"

int32_t update_common_var(int32_t) { return 0; }
