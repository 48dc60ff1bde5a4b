// The face AF module's double (see af_fdaf_double.h); linked before the module's library, it
// replaces the module's source that holds these two calls.
#include "af_fdaf_double.h"

#include "af_fdaf.h"

namespace af_fdaf_double {

Face& face() {
    static Face f;
    return f;
}

}  // namespace af_fdaf_double

using af_fdaf_double::face;

// The module answers its face-FV words after the update; only the force flag changes with it.
void FDAF_TakeFaceFvs(af_FDAF_Data*, const af_FDAF_FaceFvs* in, af_FDAF_FvWords* words) {
    for (int32_t k = 0; k < 4; ++k) face().fvs[k] = in->fvs[k];
    face().face_fv = in->fv;
    face().force_lm_ext = in->force_lm_ext;
    if (words) words->force_lm_ext = in->force_lm_ext;
}

void FDAF_ResetCounters(af_FDAF_Data*) { ++face().resets; }
