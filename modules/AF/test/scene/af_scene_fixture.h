// A Scene buffer of its own for each test with its four tuning records, its log lines captured,
// and the detectors' flags the tests set directly (af_scene_detector_double.cpp).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "af_log.h"
#include "af_scene.h"
#include "log_capture.h"

namespace af_scene_test {

// What every detector reports on the next monitor steps, by scene-word bit, in the test programs
// that link the detector double; all quiet and stable until a test says otherwise.
struct DetectorFlags {
    int32_t chg[kScdBits] = {};
    int32_t stb[kScdBits] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1};
    int32_t target_fixed = 0;
    void set(uint32_t change_word, uint32_t stable_word) {
        for (int32_t bit = 0; bit < kScdBits; ++bit) {
            chg[bit] = (change_word >> bit) & 1u;
            stb[bit] = (stable_word >> bit) & 1u;
        }
    }
};
DetectorFlags& detectors();

struct Rig {
    std::unique_ptr<af_Scene_Data> data{new af_Scene_Data()};
    af_scene0_View s0{};
    af_scene1_View s1{};
    af_scene2_View s2{};
    af_face_View face{};

    Rig() {
        g_af_log.active = cam3a_test::LoggerCapture::log;
        g_af_log.level = 1;
        Scene_Init(d());
        load();
        // A continuous-AF frame in Monitor on the centre region.
        d()->input.afState = 7;
        d()->input.afMode = 2;
        d()->input.roiType = 4;
        d()->input.frameTime = 33;
        d()->input.baseFrameTime = 33;
        cam3a_test::LoggerCapture::clear();
    }
    af_Scene_Data* d() { return data.get(); }
    int32_t load() {
        const af_Scene_Tuning t = {&s0, &s1, &s2, &face, nullptr, 0};
        return Scene_SetParam(d(), &t);
    }
    // One monitor step with the detector double reporting these words.
    af_Scene_MonitorOut step(uint32_t change_word, uint32_t stable_word) {
        detectors().set(change_word, stable_word);
        af_Scene_MonitorOut out{};
        scd_monitorMain(d(), &out);
        return out;
    }
};

inline bool logged(const char* text) { return cam3a_test::LoggerCapture::joined().find(text) != std::string::npos; }

}  // namespace af_scene_test
