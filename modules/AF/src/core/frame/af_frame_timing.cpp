// The frame-time estimate, the one-shot bookkeeping after a capture request and the scene
// statistics step of a frame.
#include <stdint.h>
#include "af_device.h"

#include "af_frame_steps.h"
#include "af_log.h"
#include "af_main.h"
#include "af_numeric.h"
#include "af_scene.h"
#include "af_state_history.h"
#include "af_stats.h"

namespace {

// A frame longer than this is a stall or a clock jump, not a frame time.
constexpr int64_t kMaxFrameTimeMs = 600;
// The estimate before the ring holds anything.
constexpr int32_t kFallbackFrameTimeMs = 33;
// Frames the one-shot flags last after a capture request.
constexpr int32_t kOneShotFrames = 10;

int32_t ring_index(int32_t n) {
    const int32_t i = n % kAfFrameTimeRing;
    return i < 0 ? i + kAfFrameTimeRing : i;
}

}  // namespace

int32_t CalFrameTime(const af_Device& dev, int32_t seconds, int32_t microseconds) {
    af_Main_Data* main = dev.main;
    if (!main) return kFallbackFrameTimeMs;
    af_MainFrameControl& fc = main->control;
    // 64-bit: a gap of more than 35 minutes does not fit 32-bit microseconds.
    int64_t d = main->tuning_words.default_frame_time;
    if (fc.prev_ts_valid) {
        d = ((static_cast<int64_t>(seconds) - fc.prev_ts_sec) * 1000000 + microseconds - fc.prev_ts_usec) / 1000;
    }
    fc.prev_ts_valid = 1;
    fc.prev_ts_sec = seconds;
    fc.prev_ts_usec = microseconds;
    const int32_t n = main->flow.frame_number;
    int32_t* ring = fc.frame_times;
    // A timestamp that went backwards gives no frame time either: it takes the previous one.
    if (d > kMaxFrameTimeMs || d < 0) {
        const int32_t prev = n == 0 ? 0 : ring_index(n + kAfFrameTimeRing - 1);
        ring[ring_index(n)] = ring[prev];
        AF_LOG("[CalFrameTime] abnormal ftime %d, use previous ftime %d\n",
               af_SatI32(d), ring[prev]);
    } else {
        ring[ring_index(n)] = static_cast<int32_t>(d);
    }
    int64_t sum = 0;
    for (int32_t i = 0; i < kAfFrameTimeRing; ++i) sum += ring[i];
    if (sum < kAfFrameTimeRing) return kFallbackFrameTimeMs;
    return static_cast<int32_t>(sum >> 4);
}

void AFOneShot(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    af_MainFrameControl& fc = main->control;
    if (fc.capture_intent == 1) {
        fc.one_shot_flag = 1;
        fc.one_shot_count = kOneShotFrames;
        fc.no_need_fs = 1;
        fc.no_need_fs_count = kOneShotFrames;
        AF_LOG("AFOneShot: Get CaptureIntent\n");
    } else {
        const int32_t state = AF_GetCurState(dev);
        if ((state == AF_STATE_MONITOR || state == AF_STATE_IDLE) && fc.one_shot_flag != 0) {
            --fc.one_shot_count;
            AF_LOG("AFOneShot: not in search cnt %d\n", fc.one_shot_count);
            if (fc.one_shot_count < 0) {
                fc.one_shot_flag = 0;
                fc.one_shot_count = 0;
                AF_LOG("AFOneShot: ShotFlag Reset \n");
            }
        }
        if (fc.no_need_fs != 0) {
            const int32_t before = fc.no_need_fs_count;
            --fc.no_need_fs_count;
            if (before <= 0) {
                fc.no_need_fs = 0;
                fc.no_need_fs_count = 0;
                AF_LOG("AFOneShot:  NoNeedFsFlag Reset \n");
            }
        }
    }
    AF_LOG("AFOneShot: OneShotFlag %d NoNeedFs %d cnt %d \n", fc.one_shot_flag, fc.no_need_fs, fc.no_need_fs_count);
}

void AF_SceneStatStep(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    af_Stats_Data* stats = dev.stats;
    if (!main) return;
    af_Scene_FvRequests requests{};
    if (af_Scene_Data* scene = dev.scene) Scene_StartFrame(scene, &requests, &main->flow.scene_record);
    if (!stats) return;
    const af_Stats_HistoryRequests history{requests.reset, requests.clear};
    Stats_RunHistogramStep(stats, &history, main->control.histogram);
}
