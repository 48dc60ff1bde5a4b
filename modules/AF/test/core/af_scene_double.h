// The Scene module as the AF core's tests see it: a double of its frame interface
// (scene/af_scene_frame.cpp: the frame's start, the scene-change step and the reference
// renewals), linked in place of that file. Each call answers the record the test set, the
// scene-change step reports the monitor result the test raised, and the renewals asked are
// counted, so the tests drive the frame steps and the state machine without a scene. The rest of
// the module (init, tuning, the commands' resets) is the real one.
#pragma once

#include <stdint.h>

#include "af_scene.h"

namespace af_scene_double {

struct SceneDouble {
    // What every call answers: the frame words, debug words, stable bits and flags the core keeps.
    af_Scene_FrameOut frame{};
    // The FV-history requests every frame's start hands out.
    af_Scene_FvRequests fv{};
    // What the next scene-change step reports. A raise lasts one step unless `hold` is set.
    af_Scene_MonitorOut next{};
    bool hold = false;
    int32_t frame_starts = 0;
    int32_t monitor_steps = 0;
    // How often each renewal was asked.
    af_Scene_RefIn renewed{};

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
// The one double of the test program; a test that wants a fresh one assigns SceneDouble{}.
SceneDouble& scene();

}  // namespace af_scene_double
