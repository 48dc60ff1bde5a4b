// What the state machine's zoom-tracking and filter choices read of the module.
#include "af_scene.h"

uint32_t Scene_GetStatusBits(const af_Scene_Data* d) { return d ? static_cast<uint32_t>(d->output.sceneStableWord) : 0; }

// The scene keeps no request for the low-light statistics filter of its own.
int32_t Scene_GetFilterFlag(const af_Scene_Data*) { return 0; }
