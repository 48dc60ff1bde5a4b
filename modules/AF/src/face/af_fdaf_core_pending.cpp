// Stands in for the face module's queries of the state machine until its own code comes: face
// AF off. Nothing may rely on these values; the module's issue replaces this file.
#include "af_fdaf.h"

int32_t FDAF_GetFaceOption0(const af_FDAF_Data*) { return 0; }

int32_t FDAF_IsInputValid(const af_FDAF_Data*) { return 0; }

int32_t FDAF_GetFaceOption1(const af_FDAF_Data*) { return 0; }

void FDAF_ResetCounters(af_FDAF_Data*) {}
