// The Scene module as the AF core's in-process tests see it: a double linked in place of the
// module's state-machine queries (scene/af_scene_refs.cpp and the files beside it). Its monitor
// step answers what the test told it, so the tests drive the state machine without a scene.
#pragma once

#include <stdint.h>

#include "af_scene.h"

namespace af_core_doubles {

struct SceneDouble {
    // What the next monitor step reports. A raise lasts one monitor step unless `hold` is set.
    af_Scene_MonitorOut next{};
    bool hold = false;
    int32_t monitor_steps = 0;
    int32_t anti_hunting_updates = 0;
    int32_t monitor_ref_saves = 0;
    int32_t scene_ref_resets = 0;

    // A scene change confirmed: focus again with a contrast search (`retrigger`: a running search
    // starts over from Monitor).
    void raiseChange(bool retrigger = false) {
        next.monitor_change = 1;
        next.retrigger = retrigger ? 1 : 0;
    }
    // A hybrid refocus is due.
    void raiseHybrid(bool retrigger = false) {
        next.monitor_hybrid = 1;
        next.retrigger = retrigger ? 1 : 0;
    }
};
SceneDouble& scene();

}  // namespace af_core_doubles
