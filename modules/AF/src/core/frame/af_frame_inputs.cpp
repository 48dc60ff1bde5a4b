// The frame's inputs: the common tuning applied, the focus area kept, the frame interval, the AE
// inputs with the soft-AE-stable rule, the zoom change check and the lens and zoom travel words.
#include <stdint.h>
#include "af_device.h"

#include "af_frame_steps.h"
#include "af_log.h"
#include "af_ltc.h"
#include "af_main.h"
#include "af_numeric.h"
#include "af_mf.h"
#include "af_property.h"
#include "af_stats.h"
#include "af_table.h"
#include "af_zoomeffect.h"

namespace {


// The zoom-ROI check's ISO limit when the d-zoom check word gives none.
constexpr int32_t kZoomRoiIsoLimit = 256000;

// Copies the common tuning view into main->tuning_words and passes single words on to the
// statistics, table, MF and LTC modules. Each of those modules is optional, so a null pointer
// skips only its own call. A tuned 0 means "unset" for the spot ROI and the two EV words, which
// then take a built-in default.
void apply_common(const af_Device& dev, af_Main_Data* main, const af_common_View& c) {
    af_MainTuningWords& t = main->tuning_words;
    if (af_Stats_Data* stats = dev.stats) Stats_SetStatGain(stats, c.stat_gain);
    af_Table_Data* table = dev.table;
    if (table) Table_SetCommonWords(table, c.inf_pos, c.posture_comp);
    // Two delays share one word: the low byte is the AF-done delay and the next byte the FSC
    // delay, so 0x0302 gives 2 and 3. Higher bits are ignored.
    t.af_done_delay = c.frame_delays & 0xFF;
    t.fsc_frame_delay = (c.frame_delays >> 8) & 0xFF;
    t.default_frame_time = c.frame_time;
    t.hw_config_latency = c.hw_config_latency;
    // Group 0 is fixed at 0, the four MF steps follow and lens_group_20 closes the list. The MF
    // module gets the same array as the tuning words, so the two stay equal.
    const int32_t group[6] = {0, c.mf_step[0], c.mf_step[1], c.mf_step[2], c.mf_step[3], c.lens_group_20};
    for (int32_t i = 0; i < 6; ++i) t.lens_group[i] = group[i];
    if (af_MF_Data* mf = dev.mf) MF_SetLensGroup(mf, group, c.mf_step[3]);
    t.fv_opt = af_GetProperty(dev.id, AF_PROP_FV_OPT, c.fv_opt);
    t.common_word_44 = c.main_word_44;
    // These defaults must be settled before apply_coefs runs, which falls back on them for the CAF
    // extension window.
    t.spot_roi_w = c.spot_roi_w != 0 ? c.spot_roi_w : 18;
    t.spot_roi_h = c.spot_roi_h != 0 ? c.spot_roi_h : 24;
    t.user_load_opt = c.user_load_opt;
    if (af_LTC_Data* ltc = dev.ltc) LTC_SetTempError(ltc, c.temp_error);
    t.adp_comp_enable = c.adp_comp_enable;
    t.lens_moving_time_us = c.lens_moving_time_us;
    // The default of 10 matters beyond the AE threshold: AF_UpdateCafEvOutputs raises
    // soft_stable_search only from 11 upwards, so an unset word keeps that flag at 0.
    t.soft_ev_diff_thr = af_GetProperty(dev.id, AF_PROP_SOFT_EV_DIFF_THR, c.soft_ev_diff_thr != 0 ? c.soft_ev_diff_thr : 10);
    t.lock_ev_range = af_GetProperty(dev.id, AF_PROP_LOCK_EV_RNG, c.lock_ev_range != 0 ? c.lock_ev_range : 100);
    // A non-zero property replaces both width and height with the same number; 0 leaves the tuned
    // pair in force.
    const int32_t area = af_GetProperty(dev.id, AF_PROP_STAT_AREA, 0);
    t.full_frame_w = area != 0 ? area : c.full_frame_w;
    t.full_frame_h = area != 0 ? area : c.full_frame_h;
    // The product is taken in 64 bits so that large sizes can't overflow. A 1x1 setting gives mode
    // 0, while 1x2 already gives mode 3.
    t.full_frame_mode = static_cast<int64_t>(t.full_frame_w) * t.full_frame_h >= 2 ? 3 : 0;
    t.dzoom_check = c.dzoom_check;
    t.dzoom_ratio = c.dzoom_ratio;
}

// Takes over the coefficient view, with limits and fallbacks applied. It reads spot_roi_w and
// spot_roi_h from the tuning words, so with both extension sizes unset and the spot ROI at its
// defaults the window becomes 18 by 24.
void apply_coefs(af_Main_Data* main, const af_coefs_View& k) {
    af_MainTuningWords& t = main->tuning_words;
    t.flat_fv_active_idx = af_ClampI32(k.flat_fv_active_idx, 0, 30);
    main->flow.caf_ext_iso = k.caf_win_fv_ext_iso;
    main->flow.caf_ext_pct[0] = k.caf_win_fv_ext_w != 0 ? k.caf_win_fv_ext_w : t.spot_roi_w;
    main->flow.caf_ext_pct[1] = k.caf_win_fv_ext_h != 0 ? k.caf_win_fv_ext_h : t.spot_roi_h;
    // Negative values count as unset too: anything below 1 becomes 30.
    t.coefs_word_72 = k.main_word_72 < 1 ? 30 : k.main_word_72;
}

// Stands in for the frame time in milliseconds while the flow has none (0), so the per-frame
// travel isn't computed as 0.
constexpr int32_t kDefaultFrameMs = 33;

// Gives the optical-zoom tuning only when it is present and enabled. Callers treat null as "no
// motor limits" and answer 0.
const af_opticalzoom_View* motor_limits(const af_Main_Data& main) {
    const af_opticalzoom_View* oz = main.tuning.opticalzoom;
    return oz && oz->enable != 0 ? oz : nullptr;
}

}  // namespace

// Either view may be null, and its words in main then keep their earlier values. `common` is not
// const because an unset word_176 is written back into it.
void afc_applyCommonParam(const af_Device& dev, af_common_View* common, const af_coefs_View* coefs) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    if (common) apply_common(dev, main, *common);
    // Written back into the device's working copy: the word the scene tuning reads as 12 when unset.
    if (common && common->word_176 == 0) common->word_176 = 12;
    // Has to follow apply_common, whose spot ROI it may fall back on.
    if (coefs) apply_coefs(main, *coefs);
    if (g_af_log.level <= 0) return;
    const af_MainTuningWords& t = main->tuning_words;
    const af_common_View c = common ? *common : af_common_View{};
    const af_coefs_View k = coefs ? *coefs : af_coefs_View{};
    const af_calitable_View cali = main->tuning.calitable ? *main->tuning.calitable : af_calitable_View{};
    const af_MainZoomConfig& z = main->zoom;
    af_log_print("[Zoom] Config Zoom [w]%d[h]%d[x]%d[y]%d skipInsensorZoomFD %d\n", z.crop.w, z.crop.h, z.crop.x, z.crop.y,
                 c.skip_insensor_zoom_fd);
    af_log_print("[AFParam][NVRAM][param] spot_roi(%d,%d) normal_num(%d) macro_num(%d) fail_pos(%d) i4StatGain(%d) "
                 "m_i4HWConfigLatency(%d) ",
                 t.spot_roi_w, t.spot_roi_h, cali.norm_num, cali.macro_num, cali.fail_pos, c.stat_gain, t.hw_config_latency);
    af_log_print("i4InfPos(%d) frameT(%d) i4AfDoneDelay(%d) i4FSCFrameDelay(%d) UserLoadOpt(%d) i4PostureComp(%d) "
                 "PostureCompMode(%d) ",
                 c.inf_pos, t.default_frame_time, t.af_done_delay, t.fsc_frame_delay, t.user_load_opt, c.posture_comp,
                 c.posture_comp_mode);
    af_log_print(" flatFVActiveIdx(%d) CAFWinFvExtISO(%d) CAFWinFvExtW(%d) CAFWinFvExtH(%d) SkySceneAngle(%d) ",
                 t.flat_fv_active_idx, main->flow.caf_ext_iso, main->flow.caf_ext_pct[0], main->flow.caf_ext_pct[1], k.sky_scene_angle);
    af_log_print("SkySceneLV(%d) NightSceneLV(%d) SkyTouchMode(%d) CenAllSkyMode(%d) TempError(%d) softEvDiffThr(%d) \n",
                 k.sky_scene_lv, k.night_scene_lv, k.sky_touch_mode, k.cen_all_sky_mode, c.temp_error, t.soft_ev_diff_thr);
    af_log_print("[AFParam] d-zoom check %d ratio %d\n", t.dzoom_check, t.dzoom_ratio);
    af_log_print("[AFParam][Full frame AF][Param]Width %d Height %d \n", t.full_frame_w, t.full_frame_h);
}

// Keeps a new focus area and its type for the flow. The type is stored only together with a
// changed rectangle; an identical rectangle returns before anything is logged or written.
void SetFocusAreas(const af_Device& dev, const af_Rect* area, int32_t type) {
    af_Main_Data* main = dev.main;
    if (!main || !area) return;
    af_Rect& kept = main->flow.af_area;
    if (area->x == kept.x && area->y == kept.y && area->w == kept.w && area->h == kept.h) return;
    AF_LOG("SetFocusAreas in %d %d %d %d\n", area->x, area->y, area->w, area->h);
    // The image size serves the log line only and prints as 0 by 0 without a zoom-effect module.
    int32_t image_w = 0, image_h = 0;
    if (const af_ZoomEffect_Data* ze = dev.zoom_effect) ZoomEffect_GetImageSize(ze, &image_w, &image_h);
    AF_LOG_CAT("[CAT][AF]sensor_index:%d image_width:%d image_height:%d ROI_x_start:%d ROI_y_start:%d ROI_width:%d "
               "ROI_height:%d\n",
               static_cast<int>(dev.id), image_w, image_h, area->x, area->y, area->w, area->h);
    kept = *area;
    main->flow.af_area_type = type;
}

// Picks the frame interval by priority: the explicit slot, then the fixed 10, then the large-area
// rule of mode 1, else 0. AF_ApplyModeForcing later derives the full scan's settle count from it,
// as interval minus 1.
void AF_UpdateFrameInterval(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    af_MainFrameControl& fc = main->control;
    const af_TuningSlots& s = main->slots;
    if (s.interval_n >= 1) {
        fc.frame_interval = s.interval_n;
    } else if (s.interval10 >= 1) {
        fc.frame_interval = 10;
    } else {
        fc.frame_interval = 0;
        const int32_t w = main->flow.image_w;
        if (main->mode.mode == 1 && w >= 1) {
            const int32_t ratio = fc.large_ap_ratio != 0 ? fc.large_ap_ratio : 90;
            const int32_t frames = fc.large_ap_frames != 0 ? fc.large_ap_frames : 2;
            const int64_t area_w = static_cast<int64_t>(main->flow.af_area.w) * 100;
            // Compares by cross-multiplication, which avoids rounding a percentage. With an image
            // 4000 wide and a ratio of 90 the bound is 360000, so an area 3600 wide stays at
            // interval 0 and one of 3601 gets `frames`.
            if (static_cast<int64_t>(w) * ratio < area_w) {
                AF_LOG("LargeApArea r=%d(thr=%d), f=%d\n", af_SatI32(area_w / w), ratio, frames);
                fc.frame_interval = frames;
            }
        }
    }
}

// Derives the AE difference threshold first, because the later choice of words and the soft-stable
// decision both depend on it. The raw bv_base is kept apart in bv_base_in for
// AF_UpdateCafEvOutputs, which needs it unclamped.
void AF_UpdateAeInputs(const af_Device& dev, const af_HandleInput* in) {
    af_Main_Data* main = dev.main;
    if (!main || !in) return;
    af_MainAeInputs& ae = main->control.ae;
    const int32_t thr = main->tuning_words.soft_ev_diff_thr;
    int32_t t;
    if (in->ae_alt_source != 0) {
        t = af_SatI32(static_cast<int64_t>(thr) * 10);
    } else {
        // The product is taken in 32 bits, unsigned, as the AE hands it over; t is never negative.
        const uint32_t product = static_cast<uint32_t>(thr) * static_cast<uint32_t>(in->bv_base) * 8u;
        // With a threshold word of 10 and a base of 50 this gives 10 * 50 * 8 / 10 = 400. Dividing
        // while still unsigned keeps the result at 429496729 or less, so the cast to int32_t fits.
        t = static_cast<int32_t>(product / 10u);
    }
    ae.threshold = t;
    ae.bv_base_in = in->bv_base;
    ae.ae_stable = in->ae_stable;
    ae.lv_diff_large = in->lv_diff_large;
    // Reached only through the alternative source with a negative threshold word. No tolerance is
    // applied then: the soft flag simply follows the AE's own, and AF_UpdateCafEvOutputs asks for
    // its widest EV difference.
    if (t < 0) {
        ae.target_diff = in->ae_target_diff;
        ae.bv_base = in->bv_base;
        ae.ae_flag = in->ae_flag;
        ae.bv = af_ClampI32(in->bv_cur, 0, 10000);
        ae.soft_ae_stable = in->ae_stable;
        return;
    }
    if (in->ae_alt_source != 0) {
        // The alternative source carries no base, so -1 marks it, and its value is taken over
        // without the 0 to 10000 clamp.
        ae.bv_base = -1;
        ae.bv = in->ae_alt_source;
        ae.target_diff = in->ae_target_diff_alt;
    } else {
        ae.bv_base = af_ClampI32(in->bv_base, 1, 100);
        ae.bv = af_ClampI32(in->bv_cur, 0, 10000);
        ae.target_diff = in->ae_target_diff;
    }
    ae.need_conv = in->ae_need_conv;
    ae.ae_flag = af_ClampI32(in->ae_flag, 0, 1);
    // Widened to 64 bits so that negating the smallest int32_t is defined.
    const int64_t diff = ae.target_diff;
    // The order of the tests is the rule: a pending convergence overrules everything, then a small
    // difference counts as stable even if the AE says otherwise. With t = 400 a difference of -400
    // gives 1, while 401 falls back to ae_stable.
    if (ae.need_conv != 0) {
        ae.soft_ae_stable = 0;
    } else if ((diff < 0 ? -diff : diff) <= t) {
        ae.soft_ae_stable = 1;
    } else {
        ae.soft_ae_stable = ae.ae_stable;
    }
}

// Acts only when the crop's size changes; a crop that merely moves keeps the stored rectangle and
// ratio. roi_check also keeps its last value whenever the function returns before the end.
void AF_CheckZoomChange(const af_Device& dev, const af_HandleInput* in, int32_t iso) {
    af_Main_Data* main = dev.main;
    if (!main || !in) return;
    af_MainZoomConfig& z = main->zoom;
    const af_Rect& crop = in->zoom_crop;
    if (crop.w == 0 || crop.h == 0 || (crop.w == z.crop.w && crop.h == z.crop.h)) return;
    z.crop = crop;
    z.crop_value = in->zoom_crop_value;
    const int32_t sw = main->flow.image_w;
    // The ratio is in percent of the image width: 4000 against a crop of 2000 gives 200. The zero
    // test above protects this division.
    z.ratio = sw == crop.w ? 100 : af_SatI32(static_cast<int64_t>(sw) * 100 / crop.w);
    AF_LOG("[Zoom] Zoom change (x,y,w,h)(%d,%d,%d,%d) ratio %d ", crop.x, crop.y, crop.w, crop.h, z.ratio);
    const af_MainTuningWords& t = main->tuning_words;
    const int32_t roi_sel = main->results.output.roi_sel;
    if (t.dzoom_check <= 0 || (roi_sel != 0 && roi_sel != 4)) return;
    int32_t r = t.dzoom_ratio;
    // Without a tuned ratio the bound comes from the focus area: an image 4000 wide and an area of
    // 1000 give 400, so the zoom must exceed 4x. An empty area gives 0.
    if (r == 0) {
        const int32_t area_w = main->flow.af_area.w;
        r = area_w == 0 ? 0 : af_SatI32(static_cast<int64_t>(sw) * 100 / area_w);
    }
    // The check word has two uses: 1 to 15 just switch the check on with the default limit, and
    // from 16 up the word itself is the ISO limit.
    const int32_t limit = t.dzoom_check < 16 ? kZoomRoiIsoLimit : t.dzoom_check;
    z.roi_check = (r < z.ratio && iso < limit) ? 1 : 0;
    AF_LOG("check iso(%d,%d), ratio %d, roi check %d", iso, limit, r, z.roi_check);
    AF_LOG("\n");
}

// Publishes the zoom state in flow.zoom_words. It reads the ratio AF_CheckZoomChange stored, so it
// has to run after that check to show a crop change in the same frame.
void AF_UpdateZoomWords(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    int32_t* w = main->flow.zoom_words;
    const bool optical = main->tuning.opticalzoom && main->tuning.opticalzoom->enable != 0;
    // The digital ratio is the zoom change check's, kept until the crop changes again.
    const int32_t ratio = main->zoom.ratio;
    const bool digital = ratio > 100;
    // Zoom active: 0 no zoom, 1 the optical zoom alone, 2 a digital zoom in effect (whatever the
    // optical zoom does); the windows shrink by the digital ratio only at 2.
    w[0] = digital ? 2 : (optical ? 1 : 0);
    w[1] = optical ? 1 : 0;
    w[2] = ratio;
    w[3] = AF_GetZoomTravel(dev);
}

// Turns the motor's top speed per second into travel per frame: 3000 at 33 ms gives 99, with the
// fraction cut off.
int32_t AF_GetLensTravelPerFrame(const af_Device& dev) {
    const af_Main_Data* main = dev.main;
    if (!main) return 0;
    const af_opticalzoom_View* oz = motor_limits(*main);
    if (!oz) return 0;
    const int64_t ms = main->flow.frame_time != 0 ? main->flow.frame_time : kDefaultFrameMs;
    return af_SatI32(int64_t{oz->focus_speed_max} * ms / 1000);
}

int32_t AF_GetZoomTravel(const af_Device& dev) {
    const af_Main_Data* main = dev.main;
    const af_opticalzoom_View* oz = main ? motor_limits(*main) : nullptr;
    return oz ? oz->zoom_travel : 0;
}

int32_t AF_GetZoomFactor100(const af_Device& dev) {
    const af_Main_Data* main = dev.main;
    const af_Table_Data* table = dev.table;
    if (!main || !table) return 100;
    const float z = (Table_GetZoomFactor(table, main->flow.zoom_pos) + 0.005f) * 100.0f;
    // Converting a float outside the int32_t range is undefined, so it saturates first. 2147483520
    // is the largest float below 2^31.
    return z >= 2147483520.0f ? INT32_MAX : (z <= -2147483520.0f ? INT32_MIN : static_cast<int32_t>(z));
}
