// The face AF module's double for the core tests: it stands in for the calls that hand the
// module something inside a frame (the face FVs, the restart of its counters) and records them.
// The core reads the module's frame record from af_MainFlow, so a test sets what the module
// answered there (main->flow.fdaf_record).
#pragma once

#include <stdint.h>

namespace af_fdaf_double {

struct Face {
    int64_t face_fv = -1;        // the FV chosen, as last handed over
    int32_t force_lm_ext = -1;   // the force flag, as last handed over
    int64_t fvs[4] = {};
    int32_t resets = 0;          // counter restarts
};
Face& face();

}  // namespace af_fdaf_double
