// The Scene double: the module's frame interface.
#include "af_scene_double.h"

namespace af_scene_double {

SceneDouble& scene() {
    static SceneDouble d;
    return d;
}

}  // namespace af_scene_double

using af_scene_double::scene;

int32_t Scene_StartFrame(af_Scene_Data*, af_Scene_FvRequests* requests, af_Scene_FrameOut* out) {
    ++scene().frame_starts;
    *requests = scene().fv;
    *out = scene().frame;
    return 0;
}

int32_t Scene_RunFrame(af_Scene_Data*, af_Scene_MonitorOut* monitor, af_Scene_FrameOut* out) {
    ++scene().monitor_steps;
    *monitor = scene().next;
    // Clearing comes after the copy to `monitor`, so a raise is reported once and the next step
    // sees an empty record; with `hold` set the same record is reported again on every step.
    if (!scene().hold) scene().next = af_Scene_MonitorOut{};
    *out = scene().frame;
    return 0;
}

void Scene_RenewRefs(af_Scene_Data*, const af_Scene_RefIn* in, af_Scene_RefOut* out) {
    af_Scene_RefIn& n = scene().renewed;
    // The flags are summed into a record of the same type, so each field is a true count only
    // while callers pass 0 or 1.
    n.reset_scene += in->reset_scene;
    n.reset_face += in->reset_face;
    n.set_mtrig += in->set_mtrig;
    n.focusing += in->focusing;
    n.anti_hunting += in->anti_hunting;
    n.save_monitor += in->save_monitor;
    n.clear_mtrig += in->clear_mtrig;
    n.save_af_mode += in->save_af_mode;
    out->hist_request = kScdHistNone;
    out->frame = scene().frame;
}
