// The Scene double: every query the state machine makes of the Scene module.
#include "af_scene_double.h"

#include "af_core_doubles.h"

namespace af_core_doubles {

SceneDouble& scene() {
    static SceneDouble d;
    return d;
}

}  // namespace af_core_doubles

using af_core_doubles::modules;
using af_core_doubles::scene;

int32_t scd_monitorMain(af_Scene_Data*, af_Scene_MonitorOut* out) {
    ++scene().monitor_steps;
    *out = scene().next;
    if (!scene().hold) scene().next = af_Scene_MonitorOut{};
    return 0;
}

void scd_updateAntiHuntingRef(af_Scene_Data*) { ++scene().anti_hunting_updates; }

void Scene_SaveMonitorRef(af_Scene_Data*) { ++scene().monitor_ref_saves; }

void scd_resetSceneRef(af_Scene_Data*) { ++scene().scene_ref_resets; }

int32_t Scene_GetFilterFlag(const af_Scene_Data*) { return modules().scene_filter; }

void Scene_ClearMTrig(af_Scene_Data*) { ++modules().clear_mtrig_calls; }

uint32_t Scene_GetStatusBits(const af_Scene_Data*) { return modules().scene_bits; }

void scd_updateFocusingSceneRef(af_Scene_Data*) { ++modules().focusing_ref_updates; }
