// Stands in for the Scene module's queries of the state machine until its own code comes: no
// scene seen but the trigger request. Nothing may rely on these values; the module's issue replaces this file.
#include "af_scene.h"

int32_t Scene_GetFilterFlag(const af_Scene_Data*) { return 0; }

void Scene_ClearMTrig(af_Scene_Data*) {}

uint32_t Scene_GetStatusBits(const af_Scene_Data*) { return 0; }

void Scene_UpdateFocusingRef(af_Scene_Data*) {}

// The single-AF path of the monitor: a frame whose input carries the trigger request refocuses
// with a contrast search, so that a trigger starts a focus run before the module comes.
int32_t scd_monitorMain(af_Scene_Data* data, af_Scene_MonitorOut* out) {
    if (!out) return 1;
    *out = af_Scene_MonitorOut{};
    if (!data) return 1;
    out->monitor_change = data->input.apSel != 0 ? 1 : 0;
    return 0;
}

void scd_updateAntiHuntingRef(af_Scene_Data*) {}

void Scene_SaveMonitorRef(af_Scene_Data*) {}

void scd_resetSceneRef(af_Scene_Data*) {}
