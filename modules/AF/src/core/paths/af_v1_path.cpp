// The first-generation commands AF_INIT and AF_HANDLE: their records converted into the
// second-generation ones, initAF and handleAF run on those, and the results converted back.
#include <string.h>
#include "af_device.h"

#include "af_core.h"
#include "af_init.h"
#include "af_main.h"
#include "af_scene.h"
#include "af_stats.h"

namespace {

// Every bit of this mask set in the hybrid stable word marks the scene as stable.
constexpr uint32_t kHybridStableMask = 0xb1f;
// With seven decimal digits here and the stable digit appended, the largest packed value is
// 11,111,111, which still fits an int32.
constexpr int32_t kSceneFlagBits = 7;

// Copies member by member because the two records lay the same values out in different places.
// Array copies take their length from the destination, so a resized array in either record needs
// its counterpart checked.
void fill_init_input(const af_V1InitInput& v, af_InitInput* in) {
    in->otp_inf_pos = v.otp_inf_pos;
    in->otp_macro_pos = v.otp_macro_pos;
    in->otp_middle_pos = v.otp_middle_pos;
    memcpy(in->posture, v.posture, sizeof in->posture);
    in->reserved_28 = v.word_28;
    in->iso = v.iso;
    in->reserved_36 = v.word_36;
    in->stats_value = v.stats_value;
    in->stats_word = v.stats_word;
    in->focus_area = v.focus_area;
    in->focus_area_type = v.focus_area_type;
    in->zoom_crop = v.zoom_crop;
    in->zoom_crop_value = v.zoom_crop_value;
    in->lens_pos = v.lens_pos;
    in->lens_max = v.lens_max;
    in->lens_min = v.lens_min;
    in->camera_id = v.camera_id;
    in->ltc_curve_value = v.ltc_curve_value;
    in->zoom_pos = v.zoom_pos;
    // The check is on the sum of the two parts, which the two copies below move one after the
    // other with the destination's sizes. A change to either record that alters the total stops
    // the build here.
    static_assert(sizeof in->ozoom_otp + sizeof in->reserved_368 == sizeof v.ozoom_otp + sizeof v.reserved_8480,
                  "the optical-zoom part of both records");
    memcpy(in->ozoom_otp, v.ozoom_otp, sizeof in->ozoom_otp);
    memcpy(in->reserved_368, v.reserved_8480, sizeof in->reserved_368);
    in->ozoom_otp_count = v.ozoom_otp_count;
}

// One result set of the first-generation input into a window-statistics record; the window ids
// and the per-window words the record carries for the depth map are not in the input.
void fill_win_stats(const af_V1WinStatSet& set, af_WinStatBuf* out) {
    // The count is handed on as it came and does not bound the loop: all 36 windows are copied
    // whatever it says, so entries past the count hold the input's words and not zeros. Members
    // not assigned here keep what the adaptor's buffer held before.
    out->valid = set.valid;
    out->reserved_4 = set.reserved_4;
    out->count = set.count;
    out->source_id = set.source_id;
    for (int32_t i = 0; i < 36; ++i) {
        const af_V1WinStat& w = set.windows[i];
        out->windows[i] = w.window;
        out->kind[i] = w.kind;
        out->target_dac[i] = w.target_dac;
        out->confidence[i] = w.confidence;
        out->ext_curve_range[i] = w.ext_curve_range;
        out->pd_value[i] = w.pd_value;
        out->saturation[i] = w.saturation;
    }
}

// Fills the second-generation input from the first-generation one. The window statistics and curve
// ranges are not part of this record; afc_handleV1 puts them in the adaptor's two statistics
// buffers.
void fill_handle_input(const af_V1HandleInput& v, af_HandleInput* in) {
    in->ts_afo_done = v.ts_afo_done;
    in->ts_lens_move = v.ts_lens_move;
    in->pixel_in_line = v.pixel_in_line;
    in->pixel_clk = v.pixel_clk;
    in->sensor_width = v.sensor_width;
    in->sensor_height = v.sensor_height;
    in->stat_width = v.stat_width;
    in->stat_height = v.stat_height;
    memcpy(in->face_ai_input, v.face_ai_input, sizeof in->face_ai_input);
    // The eight bytes passed through are the input's word at 3,480 and the tracking-valid word.
    static_assert(sizeof in->pass_72 == sizeof v.word_3480 + sizeof v.ot_valid, "pass_72");
    // The destination is a plain byte block, so the two words are placed by offset: word_3480
    // first, ot_valid directly behind it. The same ot_valid is also copied to its own member
    // further down, and the two copies must stay equal.
    memcpy(in->pass_72, &v.word_3480, sizeof v.word_3480);
    memcpy(in->pass_72 + sizeof v.word_3480, &v.ot_valid, sizeof v.ot_valid);
    memcpy(in->pl_input, v.pl_input, sizeof in->pl_input);
    in->frame_number = v.frame_number;
    in->enter_cam = v.enter_cam;
    in->flash_frame = v.flash_frame;
    in->full_scan_step = v.full_scan_step;
    in->lens_temp = v.lens_temp;
    in->ts_sec = v.ts_sec;
    in->ts_usec = v.ts_usec;
    in->pass_120 = v.pass_3528;
    in->focus_area = v.focus_area;
    in->focus_area_type = v.focus_area_type;
    in->cur_pos = v.cur_pos;
    in->lens_max = v.lens_max;
    in->lens_min = v.lens_min;
    in->main_word_156 = v.main_word;
    in->iso = v.iso;
    in->lv = v.lv;
    in->exposure = v.exposure;
    in->ae_stable = v.ae_stable;
    in->lv_diff_large = v.lv_diff_large;
    in->ae_target_diff = v.ae_target_diff;
    in->ae_need_conv = v.ae_need_conv;
    in->ae_flag = v.ae_flag;
    in->bv_base = v.bv_base;
    in->bv_cur = v.bv_cur;
    in->ae_target_diff_alt = v.ae_target_diff_alt;
    in->ae_alt_source = v.ae_alt_source;
    memcpy(in->gravity, v.gravity, sizeof in->gravity);
    memcpy(in->gyro, v.gyro, sizeof in->gyro);
    in->gyro_valid = v.gyro_valid;
    memcpy(in->gmv, v.gmv, sizeof in->gmv);
    in->gmv_max = v.gmv_max;
    in->pass_260 = v.word_32;
    in->laser_dist = v.laser_dist;
    in->laser_conf = v.laser_conf;
    in->laser_status = v.laser_status;
    memcpy(in->ai_words, v.ai_words, sizeof in->ai_words);
    // The source member has another name here, as have the pass and word members of this function,
    // so a match by name alone is not enough when the records change.
    in->ai_map_size = v.stats_size;
    in->zoom_crop = v.zoom_crop;
    in->zoom_crop_value = v.zoom_crop_value;
    in->zoom_factor = v.zoom_factor;
    in->zoom_word = v.zoom_word;
    in->zoom_pos = v.zoom_pos;
    in->zoom_not_ready = v.zoom_not_ready;
    in->focus_not_ready = v.focus_not_ready;
    in->ot_valid = v.ot_valid;
    in->ot_rect = v.ot_rect;
    memcpy(in->ot_words, v.ot_words, sizeof in->ot_words);
    in->ext_track_source = v.ext_track_source;
    memcpy(in->ext_track_words, v.ext_track_words, sizeof in->ext_track_words);
    in->ext_track_valid = v.ext_track_valid;
    in->pass_392 = v.pass_3620;
    // One block of the input feeds two members: its first bytes go to re_config and the rest to
    // sensor_zoom. The equal total makes sure that the second copy ends exactly at the end of the
    // block.
    static_assert(sizeof v.pass_3768 == sizeof in->re_config + sizeof in->sensor_zoom, "pass_3768");
    memcpy(&in->re_config, v.pass_3768, sizeof in->re_config);
    memcpy(&in->sensor_zoom, v.pass_3768 + sizeof in->re_config, sizeof in->sensor_zoom);
}

// Writes the frame's results into the host's record. The filter type comes as an argument because
// it is held in the hardware record and not in af_HandleOutput. The members hw_config and
// scene_flags are left to afc_handleV1, which knows them only after the conversion that follows.
void fill_handle_output(const af_HandleOutput& ao, int32_t filter_type, af_V1FrameOutput* out) {
    out->fv = ao.fv;
    out->is_af_search = ao.is_af_search;
    out->roi_sel = ao.roi_sel;
    out->is_sel_roi = ao.is_sel_roi;
    out->best_pos = ao.best_pos;
    out->focus_pos = ao.focus_pos;
    out->fd_status = ao.fd_status;
    out->pd_win = ao.pd_win;
    out->pd_win_type = ao.pd_win_type;
    out->hybrid_trigger_conf = ao.hybrid_trigger_conf;
    // The six face words have a fixed order: the count, then x, y, w and h of the rectangle, then
    // the extra face word.
    out->face_words[0] = ao.face_count;
    out->face_words[1] = ao.face_rect.x;
    out->face_words[2] = ao.face_rect.y;
    out->face_words[3] = ao.face_rect.w;
    out->face_words[4] = ao.face_rect.h;
    out->face_words[5] = ao.face_word;
    out->scene_change = ao.scene_change;
    out->scene_stable = ao.scene_stable;
    out->word_1784 = 0;
    out->caf_searching = ao.caf_searching;
    out->caf_ev_diff_req = ao.caf_ev_diff_req;
    out->thermal_pos = ao.thermal_pos;
    out->posture_dac = ao.posture_dac;
    out->zec_active = ao.zec_active;
    out->from_hybrid = ao.from_hybrid;
    out->cleared_1832 = ao.cleared_140;
    memcpy(out->state_results, ao.state_results, sizeof out->state_results);
    out->search_min = ao.search_min;
    out->search_max = ao.search_max;
    out->zoom_pos = ao.zoom_pos;
    out->focus_motor_speed = ao.focus_motor_speed;
    out->zoom_motor_speed = ao.zoom_motor_speed;
    memcpy(out->ozoom_range, ao.ozoom_range, sizeof out->ozoom_range);
    out->reserved_52 = ao.reserved_52;
    out->updating_lens = ao.updating_lens;
    out->zoom_update = ao.zoom_update;
    out->focus_update = ao.focus_update;
    out->filter_type = filter_type;
    out->caf_evdiff_x1000 = ao.caf_evdiff_x1000;
    out->hyperfocal_pos = ao.hyperfocal_pos;
    out->macro_pos = ao.macro_pos;
    out->search_word = ao.search_word;
}

// Both commands demand the complete set, so an adaptor with only the init buffers is refused by
// afc_initV1 too. The buffers belong to the caller, and nothing here allocates or frees them.
bool adaptor_whole(const afc_V1Adaptor* a) {
    return a && a->init_in && a->init_out && a->init_hw && a->handle_in && a->win_stats[0] && a->win_stats[1] &&
           a->handle_out && a->handle_hw && a->config;
}

}  // namespace

// Packs the flags so that they read as decimal digits: bit b of the change word becomes the digit
// worth 10^(b+1), and the units digit is the stable flag. A change word of 0x5 gives 1 + 100 =
// 101, which becomes 1011 when the scene is stable and 1010 when it is not.
int32_t afc_v1SceneFlags(int32_t hb_change_word, int32_t hb_stable_word) {
    int32_t digits = 0;
    int32_t place = 1;
    for (int32_t b = 0; b < kSceneFlagBits; ++b) {
        if (static_cast<uint32_t>(hb_change_word) & (1u << b)) digits += place;
        place *= 10;
    }
    // A single missing mask bit makes the scene unstable: 0xb1e yields 0, while 0xfff yields 1
    // because bits outside the mask do not matter.
    const bool stable = (static_cast<uint32_t>(hb_stable_word) & kHybridStableMask) == kHybridStableMask;
    return digits * 10 + (stable ? 1 : 0);
}

// Returns 0 in every case. With a null argument or an incomplete adaptor nothing is run and the
// output is left as it was, so the result does not tell the caller whether the init took place.
int32_t afc_initV1(const af_Device& dev, const af_V1InitInput* in, af_V1InitOutput* out, const afc_V1Adaptor* a) {
    if (!in || !out || !adaptor_whole(a)) return 0;
    fill_init_input(*in, a->init_in);
    // The host's configuration has to be in the adaptor before the conversion, which makes from it
    // the hardware record that initAF receives.
    a->config->body = in->hw_config;
    Stats_ConvertV1InitConfig(a->config, a->init_hw);
    initAF(dev, a->init_in, a->init_hw, &in->nvram, a->init_out);
    out->lens_pos = a->init_out->lens_pos;
    out->boundary[0] = a->init_out->boundary[0];
    out->boundary[1] = a->init_out->boundary[1];
    out->inf_pos = a->init_out->inf_pos;
    out->macro_pos = a->init_out->macro_pos;

    // Starts again from the host's configuration, so that nothing the first use left in the body
    // reaches the record applied below.
    a->config->body = in->hw_config;
    af_V1HwRequest& q = a->config->body.request;
    // q refers to the adaptor's copy, so the host's input stays unchanged; both words take the
    // saturation threshold.
    q.word_468 = q.sat_threshold;
    q.word_472 = q.sat_threshold;
    // Without Main data this step is skipped, and the record applied is the host's body with just
    // the two words set above.
    if (const af_Main_Data* main = dev.main) Stats_ConvertV1AfoConfig(&main->results.hw_config, a->config);
    Stats_ApplyHwConfig(dev.stats, a->config);
    return 0;
}

// Converts the input, runs handleAF on the adaptor's buffers and converts the results back. As in
// afc_initV1, the return value is 0 even when the arguments are refused, and the output is then
// untouched.
int32_t afc_handleV1(const af_Device& dev, const af_V1HandleInput* in, af_V1FrameOutput* out, const afc_V1Adaptor* a) {
    if (!in || !out || !adaptor_whole(a)) return 0;
    fill_handle_input(*in, a->handle_in);
    fill_win_stats(in->win_stats[0], a->win_stats[0]);
    fill_win_stats(in->win_stats[1], a->win_stats[1]);
    // Only the first result set carries the curve ranges.
    memcpy(a->win_stats[0]->curve_range, in->curve_range, sizeof in->curve_range);

    // Zeroed first, so that members not assigned below reach handleAF as null or zero. The record
    // only points at the adaptor's buffers.
    afc_HandleItems items = {};
    items.in = a->handle_in;
    items.out = a->handle_out;
    items.hw = a->handle_hw;
    items.list_a = a->win_stats[0];
    items.list_b = a->win_stats[1];
    handleAF(dev, &items);

    fill_handle_output(*a->handle_out, a->handle_hw->filter_type_328, out);
    // The body is not reloaded from the input here as it is in afc_initV1: whatever the conversion
    // does not write carries over from the previous use of the same adaptor.
    Stats_ConvertV1AfoConfig(a->handle_hw, a->config);
    Stats_ApplyHwConfig(dev.stats, a->config);
    // Copied after the apply step, so the host receives the record as both calls left it.
    out->hw_config = a->config->body;
    // The zeroed words stand when the device has no Scene data, and the flags then come out as 0.
    af_Scene_DebugWords scene = {};
    if (const af_Scene_Data* s = dev.scene) Scene_GetDebugWords(s, &scene);
    out->scene_flags = afc_v1SceneFlags(scene.hb_change_word, scene.hb_stable_word);
    return 0;
}
