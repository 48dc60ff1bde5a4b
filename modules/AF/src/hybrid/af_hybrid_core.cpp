// Whether hybrid AF runs: PD or laser enabled.
#include "af_hybrid.h"

int32_t Hybrid_IsEnabled(const af_Hybrid_Data* data) {
    return data && (data->pd_enabled != 0 || data->ld_enabled != 0) ? 1 : 0;
}
