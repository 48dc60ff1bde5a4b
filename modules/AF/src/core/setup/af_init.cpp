// initAF and the routines it shares with the parameter reload and the statistics set-up.
#include "af_init.h"
#include "af_device.h"

#include <string.h>

#include "af_aiseg.h"
#include "af_debug_callbacks.h"
#include "af_debug_info.h"
#include "af_fdaf.h"
#include "af_frame_steps.h"
#include "af_hybrid.h"
#include "af_lens_writes.h"
#include "af_log.h"
#include "af_log_module.h"
#include "af_ltc.h"
#include "af_main.h"
#include "af_depthmap.h"
#include "af_mf.h"
#include "af_param_source.h"
#include "af_pointlight.h"
#include "af_property.h"
#include "af_scene.h"
#include "af_state_history.h"
#include "af_stats.h"
#include "af_syncaf.h"
#include "af_table.h"
#include "af_zoomeffect.h"
#include "share_default_func.h"

namespace {

// The largest DAC the init record may give, and what any other value reads as.
constexpr int32_t kMaxDacLow = 15;
constexpr int32_t kMaxDacHigh = 65535;
constexpr int32_t kDefaultMaxDac = 1023;

// AF modes (af_AlgoModeEnum) a reset device starts in.
constexpr int32_t kInitialAfMode = 1;
// ROI select of a reset device: the centre.
constexpr int32_t kRoiCentre = 4;
// Tuning-word overrides: value / 100,000,000 is the type, (value / 100,000) mod 1,000 the word,
// value mod 100,000 the word's value.
constexpr int32_t kOverrideMin = 99999999;
constexpr int32_t kPlOverrideIndexMax = 127;
// The hybrid set-up's fixed limits.
constexpr int32_t kHybridLimitA = 9999;
constexpr int32_t kHybridLimitB = 120;
// The infinity-scene summary words when their collection is on: all 9999 but the fifth.
constexpr int32_t kIsdStart = 9999;
constexpr int32_t kIsdFifthStart = 65535;

// Process-wide: -1 until "ro.build.type" is first read.
int32_t g_build_type = -1;

// The version numbers of the library's parts, in the order of the version lines.
constexpr int32_t kVersions[11] = {6,        kAfRevision, 2022040210, 20210303,  8042003,  2021111701,
                                   2022092702, 202206011, 202004301,  202003092, 202106081};

// The focus sub-blocks of the parameter source the Table module reads.
af_Table_Tuning table_tuning(const af_TuningPtrs& t) { return {t.calitable, t.hbtable, t.opticalzoom}; }

// The Main state of a device about to be initialised.
void reset_main(af_Main_Data& main, const af_InitInput& in, const af_HwConfig* hw, int32_t max_dac) {
    // This runs after UpdateAFParamPtr and leaves main.tuning alone, so the tuning pointers found
    // there stay valid for the rest of initAF. Everything that initAF stores in the flow has to
    // come later, because the whole flow is rebuilt below.
    main.tuning_words.max_dac = max_dac;
    main.mode.mode = kInitialAfMode;
    main.mode.prev_mode = kInitialAfMode;
    af_MainInitWords& w = main.locks.init;
    w.focus_lock = -1;
    w.zoom_lock = -1;
    w.camera_id = in.camera_id;
    w.stats_value = in.stats_value;
    w.stats_value_valid = 1;
    main.zoom.crop = in.zoom_crop;
    main.zoom.crop_value = in.zoom_crop_value;
    w.roi_select = kRoiCentre;
    // The frame's bookkeeping starts from nothing; the search type is left to the next set-up
    // step, which logs the change.
    const int32_t search_type = main.flow.search_type;
    // Assigning a fresh af_MainFlow wipes the records left by the last run, so the zoom target,
    // ISO and lens position have to be filled in after it, not before.
    main.flow = af_MainFlow{};
    main.flow.search_type = search_type;
    main.flow.zoom_target = in.zoom_pos;
    main.flow.iso = in.iso;
    main.flow.lens_pos = in.lens_pos;
    main.focus.requested_pos = 0;
    main.focus.range_max = in.lens_max;
    main.focus.range_min = in.lens_min;
    main.results.output = af_HandleOutput{};
    // With a null hw the hardware configuration from before stays in place, and Stats_Init and
    // Stats_UpdateHwConfig then work on that one.
    if (hw) main.results.hw_config = *hw;
}

// One word of the point-light block from "vendor.debug.af.plnvram".
void apply_pl_override(const af_Device& dev, af_Main_Data& main) {
    // Cleared before the property is judged, so a value that is too small leaves 0 here and not
    // the override of an earlier initialisation.
    main.locks.init.pl_override = 0;
    const int32_t value = af_GetProperty(dev.id, AF_PROP_PLNVRAM, 0);
    if (value <= kOverrideMin) return;
    main.locks.init.pl_override = value;
    // For example, 100500042 is type 1, word 5, value 42: 100500042 / 100000 is 1005, whose
    // remainder by 1000 is 5, and the last five digits give 42. The index can come out as high as
    // 999, so it is clamped to 127 before it is used. The type takes no part in the write here and
    // is just logged.
    int32_t index = (value / 100000) % 1000;
    if (index > kPlOverrideIndexMax) index = kPlOverrideIndexMax;
    const int32_t word = value % 100000;
    // The word is changed in the block that main.tuning.pl refers to, so this has to happen before
    // initAF passes that same block to PointLight_Init.
    af_tuning_set_word(main.tuning.pl, kAfTuningWords512, static_cast<uint32_t>(index), word);
    AF_LOG("*[PLAFParam] |==================================================\n");
    AF_LOG("*[PLAFParam] | manual adb %d = set %d coef[%d] = %d             \n", value, value / 100000000, index, word);
    AF_LOG("*[PLAFParam] |==================================================\n");
}

// The OTP positions the SyncAF module maps with.
void set_sync_positions(af_SyncAF_Data* sync, int32_t camera_id, int32_t inf, int32_t macro, const int32_t boundary[2],
                        int32_t otp_mid) {
    if (!sync) return;
    af_SyncAF_ManualOtp manual = {};
    SyncAF_GetManualOtp(sync, &manual);
    // The manual record steps in when no infinity position came from the OTP or the focus table
    // and at least one manual position is positive. It then replaces all three positions together,
    // so a record with just a middle position also brings its own infinity and macro values, even
    // if they are 0.
    if (inf == 0 && (manual.inf > 0 || manual.macro > 0 || manual.mid > 0)) {
        inf = manual.inf;
        macro = manual.macro;
        otp_mid = manual.mid;
        AF_LOG("[GetSync(%d)]ManualOTP(%d %d %d)\n", camera_id, manual.inf, manual.macro, manual.mid);
    }
    SyncAF_SetOtp(sync, inf, macro, boundary[0], boundary[1]);
    // A second manual source for the middle position alone. When positive it wins over both the
    // caller's value and the manual record above, whatever the infinity position is.
    const int32_t manual_mid = SyncAF_GetManualOtpMid(sync);
    if (manual_mid > 0) {
        otp_mid = manual_mid;
        AF_LOG("[GetSync(%d)]Manual OTP mid %d\n", camera_id, manual_mid);
    }
    SyncAF_SetOtpMid(sync, otp_mid);
    AF_LOG("[GetSync(%d)] set OTPMid %d\n", camera_id, otp_mid);
}

// A cleared search handle, the device's channel and the interface with its 35 pairs.
void install_search(const af_Device& dev, af_Main_Data& main) {
    af_MainSearch& s = main.search;
    // The handle is cleared first, so that the log function set on it next is not wiped again.
    memset(&s.handle, 0, sizeof s.handle);
    if (g_af_log.level != 0) af_search_setLogFunction(&s.handle, g_af_log.active);
    const cam_debug_init_info info = {g_ext_func_common.get_prop, g_ext_func_common.set_prop, cam_debug_module_af,
                                      static_cast<int32_t>(dev.id)};
    cam_debug_init(&s.channel, &info);
    af_search_Interface iface = {};
    // The interface carries addresses from inside the Main buffer: the channel, the handle and, as
    // context of the callbacks, the buffer itself. The channel is therefore initialised before its
    // address is handed over, and AFSearch_Init comes last, once all fields and callback pairs are
    // filled.
    iface.tuning = main.tuning.search;
    iface.channel = &s.channel;
    iface.handle = &s.handle;
    iface.mode = 0;
    iface.hostVersion = kAfRevision;
    afc_fillSearchCallbacks(iface.callbacks, &main);
    AFSearch_Init(&s.adapter, &iface);
}

// The slots initialisation sets apart from the modules' start values.
void reset_slots(af_Main_Data& main) {
    // initAF calls this at its very end, after the property read in initAF_hybrid, so these values
    // replace whatever that read put into the same slots. The collection switch inf_scn_data_en is
    // just tested, not reset, and while it is 0 the summary words keep their old contents.
    af_TuningSlots& slots = main.slots;
    slots.zoom_track_info[1] = 0;
    slots.zoom_track_mode = -1;
    slots.pl_scene_check[0] = -1;
    slots.pl_scene_check[2] = -1;
    if (slots.inf_scn_data_en != 0) {
        for (int32_t& word : main.control.isd) word = kIsdStart;
        main.control.isd[4] = kIsdFifthStart;
    }
}

// The start values Stats_Init, LTC_Init and SyncAF_Init give the slots they read.
void start_stats_slots(af_TuningSlots& slots) {
    const af_Stats_SlotValues& v = kAfStatsSlotStart;
    for (int32_t i = 0; i < 3; ++i) slots.hw_cali_param[i] = v.hw_cali_param[i];
    slots.hw_cali_trigger = v.hw_cali_trigger;
    slots.hw_set_filter = v.hw_set_filter;
    slots.hw_set_min_thr = v.hw_set_min_thr;
    slots.hw_set_sgg = v.hw_set_sgg;
}
void start_ltc_slots(af_TuningSlots& slots) {
    slots.ltc_set_dist_info = kAfLtcSlotStart.set_dist_info;
    slots.ltc_tuning[0] = kAfLtcSlotStart.tuning[0];
    slots.ltc_tuning[1] = kAfLtcSlotStart.tuning[1];
}
void start_sync_slots(af_TuningSlots& slots) {
    slots.sync_param[0] = -1;
    slots.sync_param[1] = -1;
}

// Half of a difference, as the window offsets take it: a negative difference whole.
int32_t half_of(int64_t difference) { return static_cast<int32_t>(difference < 0 ? difference : difference / 2); }

// Computes size * part / whole, rounded down. The product is formed in 64 bits, since two sizes of
// 70000 would already overflow 32 bits. The caller must pass a positive whole and a part that is
// not negative: the crop test and the ratio checks in afc_statWindowOf see to that.
uint32_t scaled(uint32_t size, int32_t part, int32_t whole) {
    return static_cast<uint32_t>(static_cast<uint64_t>(size) * static_cast<uint64_t>(part) / static_cast<uint64_t>(whole));
}

}  // namespace

// Both limits are themselves accepted: 15 and 65535 pass unchanged, while 14, 0, a negative value
// or 65536 gives 1023.
int32_t initAF_maxDac(int32_t value) { return value < kMaxDacLow || value > kMaxDacHigh ? kDefaultMaxDac : value; }

// Returns 1 for eng, 2 for userdebug, 3 for user and 0 for any other text, including the empty
// text left when there is no property getter. The result 0 is cached as well, since the test is
// for 0 or more, so the property is read once per process and not again for each device.
int32_t initAF_buildType() {
    if (g_build_type >= 0) return g_build_type;
    char text[92] = {};
    if (g_ext_func_common.get_prop) g_ext_func_common.get_prop("ro.build.type", text);
    // The last byte is forced to zero so that the comparisons and the log stop inside the buffer,
    // however the getter filled it.
    text[sizeof text - 1] = '\0';
    g_build_type = strcmp(text, "eng") == 0 ? 1 : strcmp(text, "userdebug") == 0 ? 2 : strcmp(text, "user") == 0 ? 3 : 0;
    AF_LOG("[initAF]Build type %s\n", text);
    return g_build_type;
}

// Gathers the dual-camera tuning into a local parameter record and hands it to the SyncAF module;
// without that module or the tuning block nothing happens. Main serves just for the camera id in
// the log and may be null. initAF calls this after SyncAF_Init and before set_sync_positions,
// which asks the module for its manual positions.
void GetSync_Param(const af_Device& dev, const af_dual_View* dual) {
    af_SyncAF_Data* sync = dev.sync;
    const af_Main_Data* main = dev.main;
    if (!sync || !dual) return;
    af_SyncAF_Param param = {};
    for (int32_t i = 0; i < kAfSyncParamWords; ++i) param.words[i] = dual->sync_words[i];
    param.version = dual->version;
    for (int32_t i = 0; i < 4; ++i) param.manual_otp[i] = dual->manual_otp[i];
    SyncAF_SetParam(sync, &param);
    AF_LOG("[GetSync(%d)] SyncAF Param ver:%d\n", main ? main->locks.init.camera_id : 0, dual->version);
}

// Builds the object-tracking configuration from three tuning blocks and passes it to the context
// kept in Main. If one of the blocks is missing it returns early and the context keeps its
// previous configuration. The two arguments override the tuned change counts, and 0 leaves the
// tuned ones in force.
void afc_setOtConfig(const af_Device& dev, int32_t change_count, int32_t change_count_fd) {
    af_Main_Data* main = dev.main;
    if (!main || !main->tuning.revs || !main->tuning.coefs || !main->tuning.scene2) return;
    const af_revs_View& r = *main->tuning.revs;
    af_md_OtConfig c = {};
    c.otCnt = r.ot_cnt;
    c.otSkipFaceEn = r.ot_skip_face_en;
    c.mdIsoThr = r.md_iso_thr;
    c.mdLvThr = r.md_lv_thr;
    c.stbThd = r.stb_thd;
    c.mdCurPosDiff = r.md_cur_pos_diff;
    c.word6 = r.ot_word_168;
    c.mdMode = r.md_mode;
    c.demoEn = r.demo_en;
    c.fdDist = r.fd_dist;
    c.otOverlapThr = r.ot_overlap_thr;
    c.faceDepthRange = r.face_depth_range;
    c.mdOutMode = r.md_out_mode;
    c.mdChgCntIn = r.md_chg_cnt[0];
    c.mdChgCntOut = r.md_chg_cnt[1];
    c.mdChgCntInFD = r.md_chg_cnt[2];
    c.mdChgCntOutFD = r.md_chg_cnt[3];
    c.sky = main->tuning.coefs->ai_sky_enable;
    // Just the lower three decimal digits are the ratio threshold: a word of 2045 gives 45.
    c.skyRatioThr = main->tuning.scene2->ai_sky_roi % 1000;
    c.word19 = r.ot_word_196;
    if (change_count > 0) {
        // The count for entering sits in the lower three digits and the count for leaving in the
        // next three, so 5003 means 3 in and 5 out. The face-detection argument below is packed
        // the same way.
        c.mdChgCntIn = change_count % 1000;
        c.mdChgCntOut = (change_count / 1000) % 1000;
    }
    if (change_count_fd != 0) {
        c.mdChgCntInFD = change_count_fd % 1000;
        c.mdChgCntOutFD = (change_count_fd / 1000) % 1000;
    }
    af_md_setOtConfig(&main->control.md_context, &c);
}

// Collects the set-up of the hybrid module from tuning, slots, table and properties, then starts
// the module. initAF calls it once Hybrid_SetParam has been applied and the module's record says
// it is enabled. It needs a table that is already initialised, because the boundary and the hybrid
// table's offset, count and position are read from it.
void initAF_hybrid(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    af_Hybrid_Data* hybrid = dev.hybrid;
    const af_Table_Data* table = dev.table;
    if (!main || !hybrid || !table) return;
    af_Hybrid_Setup setup = {};
    setup.tuning = {main->tuning.hb, main->tuning.pd, main->tuning.ld};
    // The slots are refreshed from the properties first, because the full-scan mode and parameters
    // copied next come from those slots.
    afc_readDebugProperties(dev);
    setup.local_fs_mode = main->slots.full_scan_mode;
    setup.local_fs_param[0] = main->slots.full_scan_param[1];
    setup.local_fs_param[1] = main->slots.full_scan_param[2];
    Table_GetTableBoundary(table, &setup.table_first, &setup.table_last, 0);
    setup.table_span = setup.table_last - setup.table_first;
    setup.limit_a = kHybridLimitA;
    setup.limit_b = kHybridLimitB;
    setup.assist_roi = af_GetProperty(dev.id, AF_PROP_ASSIST_ROI, 0);
    setup.scalable_pd = af_GetProperty(dev.id, AF_PROP_SCALABLE_PD, 0);
    setup.nxn_roi = af_GetProperty(dev.id, AF_PROP_NXN_ROI, 0);
    // Here the default is -1 and not 0 as for the properties above, so a property that is not set
    // can be told from one set to 0.
    setup.md3x3 = af_GetProperty(dev.id, AF_PROP_MD3X3, -1);
    setup.hb_table_offset = table->hb.offset;
    setup.hb_table_count = table->hb.norm_num;
    setup.hb_table_pos = table->hb.pos;
    // Without the threshold block both ISO limits stay at the 0 they got when the set-up was
    // cleared.
    if (main->tuning.hwthres) {
        setup.iso_first = main->tuning.hwthres->iso[0];
        setup.iso_last = main->tuning.hwthres->iso[7];
    }
    Hybrid_Setup(hybrid, &setup);
    Hybrid_ResetHistory(hybrid);
    InitHB(hybrid);
    // The initialisation may switch PD and laser off: the frames read what it left.
    Hybrid_GetRecord(hybrid, &main->flow.hybrid_record);
}

// Brings one device from its input record to a state in which the per-frame steps can run. The
// order matters: tuning pointers first, then the DAC limit and the Main reset, then the modules,
// whose results feed later ones, and last the slots that must hold fixed start values. A missing
// module is skipped, though its slots still get their start values. The result is 0 on every path,
// even when Main or the input is null, and in that case the output is not written.
int32_t initAF(const af_Device& dev, const af_InitInput* in, const af_HwConfig* hw, const af_NvramData* nvram,
               af_InitOutput* out) {
    af_Main_Data* main = dev.main;
    if (!main || !in) return 0;
    const int32_t d = static_cast<int32_t>(dev.id);

    // The debug settings, and the version line every initialisation prints.
    af_log_refresh(dev.id);
    main->tuning_words.verify_flow = af_GetProperty(dev.id, AF_PROP_VERIFY_FLOW_ENABLE, 0);
    af_log_print("[initAF][%d] ver. %d(main) %d(build) %d(base) %d(header) %d(exif) %d(hb) %d(pl) %d(scene) "
                 "%d(adaptor) %d(sync) %d(mf)\n",
                 d, kVersions[0], kVersions[1], kVersions[2], kVersions[3], kVersions[4], kVersions[5], kVersions[6],
                 kVersions[7], kVersions[8], kVersions[9], kVersions[10]);
    AF_LOG_CAT("[CAT][AF]main_ver:%d build_ver:%d base_ver:%d header_ver:%d exif_ver:%d hybrid_ver:%d pl_ver:%d "
               "scene_ver:%d adaptor_ver:%d sync_ver:%d mf_ver:%d\n",
               kVersions[0], kVersions[1], kVersions[2], kVersions[3], kVersions[4], kVersions[5], kVersions[6],
               kVersions[7], kVersions[8], kVersions[9], kVersions[10]);

    // The parameter source.
    UpdateAFParamPtr(dev, nvram);
    const af_TuningPtrs& t = main->tuning;

    // The device's log switched off by property.
    const int32_t off_dev = af_GetProperty(dev.id, AF_PROP_LOG_OFF_DEV, 0);
    // The property is a bit mask compared with the camera id, and one shared bit is enough: a
    // property of 6 switches the log off for camera id 2 or 4. The default 0 matches nothing.
    if ((off_dev & in->camera_id) != 0) {
        AF_LOG("[initAF] manual disable cam %d(%d) log. property %d\n", d, in->camera_id, off_dev);
        af_Log_SetDisabled(dev.id, 1);
    }
    const int32_t off_cam = af_GetProperty(dev.id, AF_PROP_LOG_OFF_CAM, -1);
    // This mask is indexed by device id instead: 5, binary 101, silences devices 0 and 2. An unset
    // property reads as -1 and is skipped. As negative values are refused, bit 31 can't be set, so
    // ids from 31 up are left out, which also keeps the shift in range.
    if (off_cam >= 0 && dev.id < 31 && ((off_cam >> dev.id) & 1) != 0) {
        AF_LOG("[initAF] manual disable sensor ID %d log. property %d\n", d, off_cam);
        af_Log_SetDisabled(dev.id, 1);
    }

    // The largest DAC to every module that bounds lens positions, then the Main state.
    const int32_t max_dac = initAF_maxDac(in->max_dac);
    af_PointLight_Data* pl = dev.pointlight;
    af_MF_Data* mf = dev.mf;
    af_Table_Data* table = dev.table;
    af_SyncAF_Data* sync = dev.sync;
    af_LTC_Data* ltc = dev.ltc;
    // The modules learn the limit before their own initialisation further down. SyncAF is not in
    // this list because SyncAF_Init takes the limit as an argument.
    if (pl) PointLight_SetMaxDac(pl, max_dac);
    if (mf) MF_SetMaxDac(mf, max_dac);
    if (table) Table_SetMaxDac(table, max_dac);
    if (ltc) LTC_SetMaxDac(ltc, max_dac);
    AF_LOG("[initAF] max dac %d\n", max_dac);
    reset_main(*main, *in, hw, max_dac);

    // No search kept from before, an empty state history.
    main->flow.keep_lv_diff = 0;
    AF_SetSearchType(dev, 0);
    main->history = af_MainStateHistory{};
    AF_LOG("[AF_status] history - init.\n");

    // 8, 9
    afc_applyCommonParam(dev, t.common, t.coefs);
    main->locks.build_type = initAF_buildType();

    // Statistics.
    af_Stats_Data* stats = dev.stats;
    if (stats) {
        Stats_Init(stats, in, &main->results.hw_config, t.hwthres);
        Stats_SetDumpInterval(stats, af_GetProperty(dev.id, AF_PROP_LOGSTAT, 0));
    }
    // Done even without a Stats module, because the slots belong to the Main buffer. It has to
    // precede initAF_hybrid, whose property read may put other values into the slots.
    start_stats_slots(main->slots);

    // The focus table, and the large-aperture frame interval its calibration packs.
    const af_Table_Tuning focus_tuning = table_tuning(t);
    if (table) Table_Init(table, in, &focus_tuning);
    // Otherwise the frame interval's defaults (0 reads as 2 frames and 90 %) stand.
    if (t.calitable && t.calitable->large_aperture > 100) {
        // The word packs frames, percentage and two more digits: 39050 gives 39050 / 10000 = 3
        // frames and 390 mod 100 = 90 %. The last two digits are not used here.
        main->control.large_ap_frames = t.calitable->large_aperture / 10000;
        main->control.large_ap_ratio = (t.calitable->large_aperture / 100) % 100;
    }

    // OTP or optical-zoom positions, the table boundary and the initial position.
    int32_t inf = in->otp_inf_pos;
    int32_t macro = in->otp_macro_pos;
    if (t.opticalzoom && t.opticalzoom->enable == 1) {
        if (in->ozoom_otp_count > 1) {
            // A count beyond the record's 30 entries is refused whole by the Table module.
            if (table) ozoom_loadOTP(table, in);
        } else {
            AF_LOG("[ozoom_loadOTP]No OTP data, skip Ozoom table OTP calib\n");
        }
        // With optical zoom on, the table's positions replace the OTP ones of the input, whether
        // or not calibration data was loaded. Without a table both become 0, and
        // set_sync_positions then looks for manual positions.
        inf = table ? Table_GetInfPos(table) : 0;
        macro = table ? Table_GetMacroPos(table) : 0;
    }
    int32_t boundary[2] = {0, 0};
    // Infinity and macro go in by address and may come back changed, so the output record and
    // set_sync_positions must use the values after this call.
    if (table) updateAFtableBoundary(table, &inf, &macro, &boundary[0], &boundary[1]);
    // The start position is corrected for the posture and stored back, so the output record and
    // AF_SetFocusPos below see the corrected value. MF_InitState, by contrast, is given the
    // uncorrected position of the input.
    int32_t lens_pos = main->flow.lens_pos;
    if (table) Table_ApplyPostCompOffset(table, &lens_pos, in->posture);
    main->flow.lens_pos = lens_pos;
    if (out) *out = {lens_pos, {boundary[0], boundary[1]}, inf, macro};

    // Zoom effect, face, manual focus, lens temperature, scene and AI segmentation.
    if (af_ZoomEffect_Data* ze = dev.zoom_effect) ZoomEffect_Init(ze, t.ze);
    afc_setManualCoef(dev, af_GetProperty(dev.id, AF_PROP_FDNVRAM, 0));
    if (af_FDAF_Data* fd = dev.fdaf) {
        FDAF_Init(fd);
        FDAF_SetParam(fd, t.face, t.easytuning ? t.easytuning->min_face_pct : 0);
        // afc_calcStatWindow later takes its window ratios from this record in Main, not from the
        // FDAF module.
        FDAF_GetFrameOut(fd, &main->flow.fdaf_record);
    }
    if (mf) {
        MF_SetDebugHook(mf, afc_addDebugInfoHook, dev.id);
        MF_InitState(mf, in->lens_pos);
    }
    if (ltc) {
        LTC_SetDebugHook(ltc, afc_addDebugInfoHook, dev.id);
        LTC_Init(ltc, in, t.temperr);
        LTC_InitCurve(ltc, in->ltc_curve_value);
    }
    start_ltc_slots(main->slots);
    if (af_Scene_Data* scene = dev.scene) Scene_Init(scene);
    if (af_AISEG_Data* aiseg = dev.aiseg) {
        AISEG_Reset(aiseg);
        AISEG_GetFrameOut(aiseg, &main->flow.aiseg_record);
    }

    // Point light; the statistics hardware takes its saturation threshold.
    apply_pl_override(dev, *main);
    if (pl) {
        PointLight_SetDebugHook(pl, afc_addDebugInfoHook, dev.id);
        PointLight_Init(pl, t.pl);
        // Has to be stored before Stats_UpdateHwConfig and Stats_OutputHwConfig work on the
        // configuration below.
        main->results.hw_config.sat_threshold = PointLight_GetSatHwTh(pl);
    }

    // Synchronisation.
    if (sync) {
        SyncAF_SetDebugHook(sync, afc_addDebugInfoHook);
        SyncAF_Init(sync, in, max_dac);
    } else {
        AF_LOG("[SyncAF] vData_syncData_NULL error!!, dev=%d", static_cast<int>(dev.id));
    }
    start_sync_slots(main->slots);
    GetSync_Param(dev, t.dual);
    set_sync_positions(sync, in->camera_id, inf, macro, boundary, in->otp_middle_pos);

    // Hybrid AF.
    main->locks.init.pd_sub_index = af_GetProperty(dev.id, AF_PROP_PDSUBIDX, -1);
    main->locks.init.hybrid_mode = af_GetProperty(dev.id, AF_PROP_HYBRID_MODE, 0);
    // Both manual coefficient properties are handled before Hybrid_SetParam reads the PD and laser
    // switches from the tuning.
    afc_setManualCoef(dev, af_GetProperty(dev.id, AF_PROP_HBNVRAM, 0));
    afc_setManualCoef(dev, af_GetProperty(dev.id, AF_PROP_HBNVRAM2, 0));
    af_Hybrid_Data* hybrid = dev.hybrid;
    // Reset first, so that a device without a hybrid module doesn't go on with the record of an
    // earlier run when the enabled flag is tested below.
    main->flow.hybrid_record = af_Hybrid_Record{};
    if (hybrid) {
        Hybrid_SetParam(hybrid, t.pd ? t.pd->pd_enable : 0, t.ld ? t.ld->ld_enable : 0);
        Hybrid_GetRecord(hybrid, &main->flow.hybrid_record);
    }
    if (main->flow.hybrid_record.enabled) {
        initAF_hybrid(dev);
    } else {
        AF_LOG("Hybrid AF disable\n");
    }

    // The contrast search.
    AF_LOG("[af_search][Version][%d] AF %d Max %d corvin %d\n", d, static_cast<int>(af_search_getVersion()),
           AFSearch_GetVersion(), kAfRevision);
    install_search(dev, *main);

    // Timing properties, the focus area and the lens limits.
    af_MainInitWords& w = main->locks.init;
    w.fsc_frame_delay = af_GetProperty(dev.id, AF_PROP_FSC_FRM_DELAY, 0);
    w.lens_move_time_prop = af_GetProperty(dev.id, AF_PROP_LENS_MOVE_TIME, 0);
    // A value of 0, which is also what an unset property reads as, leaves the lens moving time as
    // it stands.
    if (w.lens_move_time_prop != 0) main->tuning_words.lens_moving_time_us = w.lens_move_time_prop;
    w.dump_data = af_GetProperty(dev.id, AF_PROP_DUMPDATA, 0);
    SetFocusAreas(dev, &in->focus_area, in->focus_area_type);
    AF_SetFocusPos(dev, main->flow.lens_pos);
    if (t.opticalzoom) {
        AF_SetFocusSpeed(dev, t.opticalzoom->focus_speed_max);
        AF_SetZoomPos(dev, t.opticalzoom->zoom_pos_min);
        AF_SetZoomSpeed(dev, t.opticalzoom->zoom_speed_max);
    }

    // The first hardware configuration.
    if (stats) {
        Stats_UpdateHwConfig(stats, in->iso, &in->focus_area, main->slots.hw_set_sgg, &main->results.hw_config, nullptr);
        Stats_OutputHwConfig(stats, &main->results.hw_config);
        // Read after the update and written to all three filter fields, so that they agree with
        // each other.
        const int32_t filter = Stats_GetFilterType(stats);
        main->results.hw_config.filter_type[0] = filter;
        main->results.hw_config.filter_type[1] = filter;
        main->results.hw_config.filter_type_328 = filter;
    }

    // Scene change, AI segmentation and object tracking, from the statistics as they are.
    AF_TakeStatsRecord(dev);
    // The table words and the statistics record are brought up to date before AF_FillScdInput
    // prepares the scene input, and the scene module gets its tuning before its reference is
    // reset.
    if (const af_Table_Data* table = dev.table) Table_GetFrameWords(table, &main->flow.table_record);
    AF_FillScdInput(dev, nullptr);
    if (af_Scene_Data* scene = dev.scene) {
        const af_Scene_Tuning scene_tuning = {t.scene0, t.scene1, t.scene2, t.face, t.revs, dev.id};
        Scene_SetParam(scene, &scene_tuning);
        scd_resetSceneRef(scene);
        AF_ServeSceneHistRequest(dev);
    }
    if (af_AISEG_Data* aiseg = dev.aiseg) AISEG_SetParam(aiseg, t.coefs);
    afc_setOtConfig(dev, af_GetProperty(dev.id, AF_PROP_MDCHGCNT, 0), af_GetProperty(dev.id, AF_PROP_MDCHGCNTFD, 0));

    // 31, 32
    reset_slots(*main);
    af_log_print("[initAF] param ver %d\n", t.revs ? t.revs->version : 0);
    return 0;
}

int32_t afc_initV2(const af_Device& dev, const af_InitInput* in, const af_HwConfig* hw, const af_NvramData* nvram,
                   af_InitOutput* out) {
    return initAF(dev, in, hw, nvram, out);
}

// Computes the statistics window from its input alone, without touching device state. In mode 3
// the window shrinks by the ratios and its place depends on the rotation; in any other mode it is
// the whole area or a centred crop.
af_StatWindow afc_statWindowOf(const af_StatWindowIn& in) {
    af_StatWindow win = {in.width, in.height, 0, 0};
    const int64_t w = in.width;
    const int64_t h = in.height;
    if (in.mode != 3) {
        // A crop is active only while it is a real part of the full frame.
        const bool crop = (in.mode == 0 || in.mode == 4) && in.crop.w > 0 && in.crop.h > 0 && in.crop.w < in.full_w &&
                          in.crop.h < in.full_h;
        if (crop) {
            // The size is rounded down to an even number. A width of 1000 with a crop of 667 out
            // of 2000 gives 333, hence 332, and the offset becomes (1000 - 332) / 2 = 334.
            win.w = scaled(in.width, in.crop.w, in.full_w) & ~1u;
            win.h = scaled(in.height, in.crop.h, in.full_h) & ~1u;
        }
        win.x = half_of(w - win.w);
        win.y = half_of(h - win.h);
        return win;
    }
    // For any rotation other than 0 and -180 the two ratios change places, since width and height
    // are swapped relative to the picture.
    const bool upright = in.rotation == 0 || in.rotation == -180;
    const int32_t ratio_w = upright ? in.ratio_a : in.ratio_b;
    const int32_t ratio_h = upright ? in.ratio_b : in.ratio_a;
    // The ratios are percentages to divide by: a width of 1000 with a ratio of 125 gives 800. A
    // ratio of 0 or less gives a size of 0, which also avoids a division by zero.
    win.w = ratio_w > 0 ? scaled(in.width, 100, ratio_w) : 0;
    win.h = ratio_h > 0 ? scaled(in.height, 100, ratio_h) : 0;
    if (upright) {
        win.x = half_of(w - win.w);
        // One axis is centred and the other is pushed to an edge. With a height of 800 and a
        // window height of 400, y is 0 at rotation 0 and 400 at -180. When turned, y is centred
        // and x is 0 at -90, otherwise the full remaining width.
        win.y = in.rotation == -180 ? static_cast<int32_t>(h - win.h) : 0;
    } else {
        win.y = half_of(h - win.h);
        win.x = in.rotation == -90 ? 0 : static_cast<int32_t>(w - win.w);
    }
    return win;
}

// Gathers the crop, frame size and ratios from Main and leaves the arithmetic to afc_statWindowOf.
// A null output pointer is answered with 2 before anything is written. Without Main the frame size
// stays 0, so no crop can be active and the whole area is returned, while mode 3 gives an empty
// window because its ratios are 0.
int32_t afc_calcStatWindow(const af_Device& dev, uint32_t width, uint32_t height, uint32_t* win_w, uint32_t* win_h,
                           int32_t* off_x, int32_t* off_y, int32_t rotation, int32_t mode) {
    if (!win_w || !win_h || !off_x || !off_y) return 2;
    af_StatWindowIn in = {};
    in.width = width;
    in.height = height;
    in.rotation = rotation;
    in.mode = mode;
    if (const af_Main_Data* main = dev.main) {
        in.crop = main->zoom.crop;
        in.full_w = main->tuning_words.full_frame_w;
        in.full_h = main->tuning_words.full_frame_h;
    }
    // The ratios are stored in Main but count just when the device has an FDAF module; otherwise
    // they stay 0.
    if (dev.fdaf && dev.main) {
        in.ratio_a = dev.main->flow.fdaf_record.stat_ratio[0];
        in.ratio_b = dev.main->flow.fdaf_record.stat_ratio[1];
    }
    const af_StatWindow win = afc_statWindowOf(in);
    *win_w = win.w;
    *win_h = win.h;
    *off_x = win.x;
    *off_y = win.y;
    return 0;
}
