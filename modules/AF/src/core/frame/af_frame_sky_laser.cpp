// The flat-sky test the hybrid and tracking inputs use, and the debug laser input.
#include <stdint.h>
#include "af_device.h"

#include "af_frame_steps.h"
#include "af_log.h"
#include "af_main.h"
#include "af_numeric.h"
#include "af_scene.h"
#include "af_table.h"

namespace {

// The last published-table entry the flat-sky test may read.
constexpr int32_t kFlatSkyMaxIndex = 29;
// The scene ROI word of a flat sky.
constexpr int32_t kFlatSkyRoi = 16;
// The phase-detection lists hold 36 windows whatever count the host writes.
constexpr int32_t kPdWindows = 36;


// The reading made up for frame f: a reference moved by +(f mod 40) and +(f mod 10) on even
// frames, by their negatives on odd ones, so that the laser input visibly changes every frame.
void debug_laser(int32_t frame, uint16_t ref_dist, uint16_t ref_conf, int32_t lens_max, int32_t* dist,
                 int32_t* conf, int32_t* status, int32_t index) {
    const bool even = frame % 2 == 0;
    const int32_t off40 = even ? frame % 40 : -(frame % 40);
    const int32_t off10 = even ? frame % 10 : -(frame % 10);
    *dist = af_ClampI32(ref_dist + off40, 0, lens_max < 0 ? 0 : lens_max);
    *conf = af_ClampI32(ref_conf + off10, 0, 100);
    *status = 0;
    AF_LOG("[AF_IF] debug laser input (%d, %d) ref idx %d\n", *dist, *conf, index);
}

// Half the claimed window count, the count first limited to the list.
int32_t reference_index(int32_t count) { return af_ClampI32(count, 0, kPdWindows) / 2; }

}  // namespace

int32_t flatSky(const af_Device& dev) {
    const af_Main_Data* main = dev.main;
    if (!main) return 0;
    const af_coefs_View k = main->tuning.coefs ? *main->tuning.coefs : af_coefs_View{};
    const af_Scene_FrameWords& w = main->flow.scene_record.words;
    const int32_t lv = main->control.lv;
    const bool sky = k.sky_scene_lv >= 1 && k.sky_scene_lv <= lv - 1 && w.sky != 0;
    const bool night = k.night_scene_lv != 0 && lv < k.night_scene_lv && w.night != 0;
    af_Table_Show show{};
    if (const af_Table_Data* table = dev.table) Table_GetShowTable(table, &show);
    const int32_t i = af_ClampI32(main->tuning_words.flat_fv_active_idx, 0, kFlatSkyMaxIndex);
    const bool position = show.pos[i] >= main->flow.lens_pos;
    const int32_t angle_word = main->control.tilt;
    const bool angle = k.sky_scene_angle < angle_word;
    const int32_t res = (position && angle && (sky || night)) || w.roi_word == kFlatSkyRoi ? 1 : 0;
    AF_LOG("[flatSky] pos %d(%d), angle %d(%d), ", show.pos[i], main->flow.lens_pos, angle_word, k.sky_scene_angle);
    AF_LOG("LV %d flat sky %d(%d),", lv, sky ? 1 : 0, k.sky_scene_lv);
    AF_LOG(" night %d(%d), ROI %d res %d\n", night ? 1 : 0, k.night_scene_lv, w.roi_word, res);
    return res;
}

void AF_DebugLaserInput(af_HandleInput* in, const af_WinStatBuf* list) {
    if (!in || !list) return;
    const int32_t i = reference_index(list->count);
    debug_laser(in->frame_number, list->target_dac[i], list->confidence[i], in->lens_max, &in->laser_dist,
                &in->laser_conf, &in->laser_status, i);
}

void AF_DebugLaserInputV1(af_V1FrameInput* in) {
    if (!in) return;
    const int32_t i = reference_index(in->pd_win_count);
    debug_laser(in->frame_number, in->pd_windows[i].ref_dist, in->pd_windows[i].ref_conf, in->lens_max,
                &in->laser_dist, &in->laser_conf, &in->laser_status, i);
}
