// Stands in for the Hybrid module's queries of the state machine until its own code comes:
// hybrid AF off. Nothing may rely on these values; the module's issue replaces this file.
#include "af_hybrid.h"

int32_t Hybrid_IsEnabled(const af_Hybrid_Data*) { return 0; }
