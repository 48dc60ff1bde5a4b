// Create, init and destroy of the v7 core, with the two steps init is made of (AWB_ALGO_CTRL_INIT
// and AWB_ALGO_CTRL_INIT_DONE).
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "awb_db_DBHandle.h"
#include "base/awb_default_func.h"
#include "core/awb_core_services.h"
#include "core/awb_stat_bufmgr.h"
#include "core/awb_submodule_calls.h"
#include "v7_0/awb_api_dump.h"
#include "v7_0/awb_common_var.h"
#include "v7_0/awb_debug_control.h"
#include "v7_0/awb_tuning.h"
#include "v7_0/awb_v7_0.h"
#include "v7_0/awb_working_buf.h"
#include "tuning/awb_tuning_view.h"

namespace {

// Versions the banner and the debug information carry.
constexpr int32_t kBuildVer = 5863;
constexpr int32_t kAlgVer = 201126001;
constexpr int32_t kAlgIfVer = 9025001;
constexpr int32_t kExifVer = 37377;
constexpr int32_t kParamVer = 9181001;
constexpr int32_t kNvramVer = 9181001;
constexpr int32_t kFlashWbAlgVer = 7521001;
constexpr int32_t kFaceVer = 2011261500;
constexpr int32_t kSaVer = 2011061100;
constexpr int32_t kMaVer = 2011061100;
constexpr int32_t kPwbVer = 2011061100;
// Beyond the int32 range: printed unsigned.
constexpr uint32_t kHwAdaptVer = 2204261500u;

// 512 is 1.0 in these gains, so this triple is the neutral starting value for the pregains, the
// post gains and the current gains.
constexpr awb_gain_triple kUnitGain = {512, 512, 512};
constexpr int32_t kDefaultStatPlatform = 5;
constexpr int32_t kFirstHostBufferPlatform = 6;  // statistic formats that arrive in host buffers
constexpr int32_t kFlashWbStateInit = 100;
constexpr int32_t kOptBytesPerWindow = 8;
// 131072 bytes, the size asked for when the statistic window is below the minimum in either
// direction.
constexpr int32_t kOptDefaultSize = 0x20000;
constexpr int32_t kOptMinWinX = 32;
constexpr int32_t kOptMinWinY = 24;

// awb_chip_Param: the smallest-channel value and the upper clamp of the gain normalisation.

unsigned ptr_bits(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

awb_gain_t to_host(const awb_gain_triple& g) { return {g.r, g.g, g.b}; }

// Head and callback block kept, everything else zero, then the defaults of a new core.
void reset_core(awb_core_data* core, int32_t sensor) {
    // The callbacks live inside the structure that the memset below clears, so they are carried
    // across by hand; a callback added to the core needs the same treatment. Pointers to owned
    // resources are not carried across, which is why awb_algo_create_v7_0 releases them before it
    // calls this on an existing core.
    const awb_log_flag_func log = core->log;
    const awb_log_func err_log = core->err_log;
    const awb_get_prop_func get_prop = core->get_prop;
    const awb_set_prop_func set_prop = core->set_prop;
    const awb_log_flag_func host_log = core->host_log;
    const awb_log_flag_func host_logi = core->host_logi;
    std::memset(static_cast<void*>(core), 0, sizeof(*core));
    core->sensor = sensor;
    core->log = log;
    core->err_log = err_log;
    core->get_prop = get_prop;
    core->set_prop = set_prop;
    core->host_log = host_log;
    core->host_logi = host_logi;

    core->sensor_setup.changed = 1;
    core->awb_mode = 1;
    core->hdr_mode = 0;
    core->stat.platform = kDefaultStatPlatform;
    core->log_sensor = sensor;
    core->scene_lv[0] = 80;
    core->scene_lv[1] = 120;
    core->cust_lv[0] = 80;
    core->cust_lv[1] = 80;
    // Entries 0 and 3 are the ones awb_calc_cct writes on later frames. Entry 3 also goes into the
    // first output record, so 5000 K is the starting value there.
    const int32_t cct[4] = {5000, 100, 100, 5000};
    std::memcpy(core->cct, cct, sizeof(cct));
    for (awb_gain_triple& g : core->post_gain) g = kUnitGain;
    core->cur_gain = kUnitGain;
    core->out_gain = kUnitGain;
    core->unit_gain = kUnitGain;
    for (awb_gain_triple& g : core->raw_pregain) g = kUnitGain;
    core->sub.pwb.temperature_gain = kUnitGain;
    core->sub.pwb.default_gain = kUnitGain;
    core->sensor_setup.pb = {32, 24, 5, 5};
    core->rgbw_ratio = 1024;
    // By bit number, the ISP modules behind the first, second and third post gain.
    const uint16_t masks[3] = {0x00E0, 0x0018, 0x0006};
    // 0x00E0 is bits 5 to 7, 0x0018 bits 3 and 4, and 0x0006 bits 1 and 2, so no module is counted
    // behind two post gains.
    std::memcpy(core->post_gain_mask, masks, sizeof(masks));
    core->main_words[0] = 2;
    core->main_words[1] = 2;
    // Zero would read as a real value after the memset, so these words are marked with -1 instead.
    for (int32_t& w : core->unset_words) w = -1;
    for (auto& table : core->weight_tables) {
        for (int16_t& e : table) e = 128;
    }
}

// 1 when the loaded weight-control tuning asks the estimation to leave HDR white balance alone.
int32_t hdr_bypass(const awb_core_data* core) {
    const awb_working_tuning& t = core->sub.tuning;
    if (t.db_weightcontrol == nullptr) return 0;
    const awb_weightcontrol_View wc = awb_view_of<awb_weightcontrol_View>(*t.db_weightcontrol);
    // Any one of the three requests is enough, but the HDR configuration must also carry its
    // bypass word. With roi_enable = 1 and bypass = 0 the result is still 0. awb_hdr_se_output
    // later reads the stored result and skips both of its short-exposure paths when it is 1.
    const bool asked = wc.preset_enable != 0 || wc.roi_enable != 0 ||
                       awb_view_of<awb_info_View>(t.nvram.info).zoom_word != 0;
    return asked && awb_view_field(t.hdr.hdrconfig, &awb_hdrconfig_View::bypass) != 0 ? 1 : 0;
}

// The opt buffer follows the statistic window: 8 bytes per window, at least a 32 x 24 window.
void resize_opt_buffer(awb_core_data* core) {
    static const char kFn[] = "awb_initialize_done";
    awb_stat_setup& stat = core->stat;
    const int32_t w = stat.conf.win_num[0];
    const int32_t h = stat.conf.win_num[1];
    int64_t wanted = kOptDefaultSize;
    // Both sides have to reach the minimum. A 32 x 24 window gives 768 windows and 6144 bytes,
    // while 31 x 100 is reported as invalid and falls back to the default size.
    if (w >= kOptMinWinX && h >= kOptMinWinY) {
        // Any window count beyond 32 bits is beyond every buffer; below it the bytes fit 64 bits.
        const int64_t windows = static_cast<int64_t>(w) * h;
        // Two int32 sides can multiply to nearly 2^62, and eight times that would overflow, so an
        // oversized count is passed on unscaled just to fail the check below. A 20000 x 20000
        // window has 400000000 windows, is scaled to 3200000000 bytes and is refused there too.
        wanted = windows > INT32_MAX ? windows : windows * kOptBytesPerWindow;
    } else {
        core->err_log("[%d][%s] Invalid Statistic Window WxH %d x %d\n", core->log_sensor, kFn, w, h);
    }
    if (wanted > INT32_MAX) {
        // No allocation can be that large: the window is not a real one.
        std::free(stat.opt_buf);
        // The pointer is cleared along with the size so that nobody uses or frees the old block
        // again.
        stat.opt_buf = nullptr;
        stat.opt_size = 0;
        core->err_log("[%d][%s] opt buffer(%x) size(%d) incorrect\n", core->log_sensor, kFn, 0u, -1);
        return;
    }
    const int32_t size = static_cast<int32_t>(wanted);
    // This only replaces a buffer that already exists with another size. A null pointer or an
    // equal size goes to the keep branch, and nothing is allocated there.
    if (stat.opt_buf != nullptr && stat.opt_size != size) {
        std::free(stat.opt_buf);
        // The new block starts zeroed and the old contents are not copied, so nothing may rely on
        // data surviving a change of window size.
        stat.opt_buf = size > 0 ? std::calloc(1, static_cast<size_t>(size)) : nullptr;
        stat.opt_size = size;
        if (stat.opt_buf == nullptr) {
            core->err_log("[%d][%s] opt buffer(%x) size(%d) incorrect\n", core->log_sensor, kFn,
                          ptr_bits(stat.opt_buf), size);
        }
        core->log(core->log_enable, "[%d][%s] Reallocate opt buffer(%x) size(%d)\n", core->log_sensor, kFn,
                  ptr_bits(stat.opt_buf), size);
    } else {
        core->log(core->log_enable, "[%d][%s] Keep opt buffer(%x) size(%d)\n", core->log_sensor, kFn,
                  ptr_bits(stat.opt_buf), size);
    }
}

}  // namespace

// Gives the version banner in awb_ctrl_init its own switch: it is requested when logging is on or
// when the autotest property is set, even with log_enable at 0.
int32_t awb_cat_level(const awb_core_data* core) { return core->log_enable != 0 || core->props.autotest != 0 ? 1 : 0; }

// Releases what the core owns but not the core itself, so both a repeated create and destroy can
// use it. The order matters: the dump is closed before it is destroyed, and the debug control
// loses its database handle before that handle is deallocated, so it is not left holding a dead
// one.
void awb_release_core_resources(awb_core_data* core) {
    awb_api_dump_close(core->api_dump);
    awb_api_dump_destroy(&core->api_dump);
    awb_debug_control_set_db_handle(core->sensor, nullptr);
    if (core->db.handle != nullptr) awb_db_deallocateDBHandle(&core->db.handle);
    // cur_key was obtained from the handle just released, so the whole database state is reset and
    // not only the handle.
    core->db = awb_db_state{};
    awb_free_working_buffers(core);
}

int32_t awb_algo_create_v7_0(awb_algo_slot* slot, const void*, uint32_t) {
    const int32_t sensor = slot->sensor;
    // The unsigned comparison covers both ends of the range at once: the -1 that destroy leaves in
    // the slot becomes 4294967295 and is refused. The caller therefore has to set slot->sensor
    // before creating again.
    if (static_cast<uint32_t>(sensor) >= static_cast<uint32_t>(AWB_SLOT_COUNT)) return AWB_E_BAD_SENSOR;
    awb_core_data* core = slot->core;
    if (core == nullptr) {
        core = static_cast<awb_core_data*>(std::calloc(1, sizeof(awb_core_data)));
        if (core == nullptr) return AWB_E_BAD_SENSOR;
        slot->core = core;
        slot->state = AWB_SLOT_CREATED;
    } else {
        // A second create starts the sensor afresh: what the old state owns goes first.
        awb_release_core_resources(core);
    }
    core->sensor = sensor;
    // This must come before reset_core, which saves the callback block and puts it back after
    // clearing the rest.
    awb_core_default_callbacks(core);
    reset_core(core, sensor);

    bufmgr_reset(sensor);
    awb_clear_tuning_copy(sensor);
    awb_clear_light_area(&core->sub);
    awb_clear_setup_blocks(&core->sub);
    awb_reset_gain_info(&core->sub.core.gain_info);
    awb_submodule_update_shared_info(core);
    // The dump is created after reset_core, because the memset there would otherwise wipe the only
    // pointer to it.
    awb_api_dump_create(&core->api_dump, sensor);
    return AWB_OK;
}

int32_t awb_algo_init_v7_0(awb_algo_slot* slot, const void* in_bytes, uint32_t, void* out_bytes, uint32_t) {
    const int32_t sensor = slot->sensor;
    const auto* in = static_cast<const awb_init_input_t*>(in_bytes);
    const auto* out = static_cast<const awb_init_output_t*>(out_bytes);
    awb_dump_init(sensor, in, out, AWB_DUMP_BEFORE);
    awb_core_data* core = slot->core;
    // Init needs an earlier create: it never allocates the core itself.
    if (slot->state == AWB_SLOT_EMPTY || core == nullptr) return AWB_E_BAD_SENSOR;
    if (in == nullptr) return AWB_E_BAD_ARGUMENT;

    // Each host callback is optional, and a null one leaves the core's present pointer in place.
    // core->log is then taken from host_log, whichever of the two it holds.
    if (in->host_log != nullptr) core->host_log = in->host_log;
    if (in->host_err_log != nullptr) core->err_log = in->host_err_log;
    core->log = core->host_log;
    awb_core_default_callbacks(core);

    // Only three fields are filled in, so the two database paths stay null and the init words zero
    // on this route. A caller that sends AWB_ALGO_CTRL_INIT itself supplies its own record.
    awb_ctrl_init_record record = {};
    record.awb_mode = in->awb_mode;
    record.log_level = in->log_level;
    record.stat_platform = in->stat_platform;
    awb_ctrl_init(sensor, &record);
    // Init goes on with the tuning it has when the NVRAM check refuses the host's block.
    set_awb_param(core, in);
    update_common_var(sensor);
    // This step comes last because it computes the first gain from the tuning, pregains and window
    // settings that the steps before it work on.
    awb_initialize_done(sensor, out);

    const awb_api_dump_print print = {in->host_log, in->host_err_log};
    awb_api_dump_set_ext_func(core->api_dump, &print, static_cast<int32_t>(sizeof(print)));
    awb_dump_init(sensor, in, out, AWB_DUMP_AFTER);
    return AWB_OK;
}

int32_t awb_ctrl_init(int32_t sensor, const awb_ctrl_init_record* record) {
    awb_core_data* core = awb_get_core_data(sensor);
    if (core == nullptr || record == nullptr) return AWB_E_BAD_SENSOR;
    // Properties are refreshed first because the trace check and the banner's awb_cat_level below
    // both read them.
    awb_update_property(core);
    // A level of 0 or less keeps the present setting, so the record can turn logging on or change
    // its level but cannot turn it off.
    if (record->log_level >= 1) core->log_enable = record->log_level;
    // The trace state goes from 0 to 1 here and back to 0 in awb_algo_destroy_v7_0, and the state
    // check keeps a repeated init from starting it twice.
    if (core->props.systrace_tag != 0 && core->props.trace_state == 0) core->props.trace_state = 1;

    core->log(awb_cat_level(core),
              "[CAT][AWB] sensor_index:%d BuildVer:%d AlgVer:%d AlgIFVer:%d ExifVer:%d ParamVer:%d NvramVer:%d "
              "FlashWBAlgVer:%d FaceVer:%d SAVer:%d MAVer:%d PWBVer:%d HWAdapVer:%u \n",
              core->log_sensor, kBuildVer, kAlgVer, kAlgIfVer, kExifVer, kParamVer, kNvramVer, kFlashWbAlgVer,
              kFaceVer, kSaVer, kMaVer, kPwbVer, kHwAdaptVer);

    // Without a database the core runs on the NVRAM tuning; the failure is not reported.
    const dbHandleConfig config = {record->map_path, record->param_path, 0};
    // Zero means success. The core then owns the handle until awb_release_core_resources, while
    // the debug control only borrows it.
    if (awb_db_allocateDBHandleFromConfig(&core->db.handle, &config) == 0) {
        core->db.cur_key = awb_db_getParamMapOrgPtr(core->db.handle);
        awb_debug_control_set_db_handle(sensor, core->db.handle);
    }

    core->awb_mode = record->awb_mode;
    // Makes awb_smooth_gain take the target outright on a first one-shot frame instead of blending
    // it with the previous gain; that function clears the flag again.
    core->mode_changed = 1;
    core->log(core->log_enable, "[%d] AWB Mode = %d \n", core->log_sensor, core->awb_mode);
    // Zero means no choice, so the platform already set stays, which is 5 after a create.
    if (record->stat_platform != 0) core->stat.platform = record->stat_platform;
    core->flash.state = kFlashWbStateInit;

    awb_debug_control_setup(sensor);
    awb_debug_control_init(sensor);
    awb_submodule_constr(core);
    awb_submodule_init(core);

    core->hdr_bypass = hdr_bypass(core);
    awb_reset_gain_info(&core->sub.core.gain_info);
    std::memcpy(core->init_words, record->words, sizeof(core->init_words));

    awb_dbg_version& version = core->dbg_info.version;
    version.build_ver = kBuildVer;
    version.alg_if_ver = kAlgIfVer;
    version.exif_ver = kExifVer;
    version.param_ver = kParamVer;
    version.nvram_ver = kNvramVer;
    // Read after the record's override above, so the debug information shows the platform actually
    // in use.
    version.stat_platform = core->stat.platform;
    version.rgbw_ratio = core->rgbw_ratio;
    return AWB_OK;
}

int32_t awb_initialize_done(int32_t sensor, const awb_init_output_t* out) {
    awb_algo_slot* slot = awb_get_slot(sensor);
    awb_core_data* core = awb_get_core_data(sensor);
    // A null output record also ends the step with AWB_OK, but then nothing has happened: the slot
    // is not marked initialised and the opt buffer is not resized.
    if (out == nullptr || slot == nullptr || core == nullptr) return AWB_OK;
    const awb_working_tuning& tuning = core->sub.tuning;

    awb_gain_triple gain;
    // Mode 1 derives the gain from a reference chromaticity, using the window's rotation terms.
    // Every other mode takes a ready gain from the tuning.
    if (core->awb_mode == 1) {
        awb_xy_to_gain(core->ref_xy[2], &gain, core->stat.conf.rotation[0], core->stat.conf.rotation[1]);
    } else {
        gain = awb_view_of<awb_spatgain_View>(tuning.nvram.spatgain).ref_gain[2];
    }
    core->cur_gain = gain;
    core->out_gain = gain;
    // Smoothing starts from the initial gain in every frame mode that has not put one out yet.
    for (auto& mode : core->main.mode_gain) {
        // A green of 0 marks an unused entry, since reset_core zeroes the table. A later init
        // therefore keeps gains that frames have already smoothed. Entry 0 is the history of the
        // main gain and entry 1 that of the gain without preference.
        if (mode[0].g == 0) mode[0] = mode[1] = gain;
    }

    awb_gain_triple raw = gain;
    // The raw pregain is applied in mode 1 only. The raw value is kept apart from final_gain
    // because the host gets it without the post gain and without the normalisation.
    if (core->awb_mode == 1) awb_gain_multiply(&raw, gain, core->raw_pregain[0]);
    awb_gain_triple final_gain;
    awb_gain_multiply(&final_gain, raw, core->post_gain[0]);
    const awb_chip_norm chip = awb_chip_norm_of(tuning.nvram.chip);
    awb_gain_normalize_to_min(&final_gain, chip.min, chip.max);

    if (out->output != nullptr) {
        awb_output_t* o = out->output;
        // No frame has been estimated yet, so preview and capture, cropped and full, all start
        // from the same gain.
        o->pv_awb_gain = o->pv_full_wb_gain = o->cp_awb_gain = o->cp_full_wb_gain = to_host(final_gain);
        o->pv_raw_pregain2 = to_host(raw);
        o->awb_info.awb_gain = to_host(final_gain);
        o->awb_info.raw_pregain2 = to_host(raw);
        o->awb_info.cct = core->cct[3];
        o->awb_info.lv = core->scene_lv[0];
        o->awb_info.mode = core->awb_mode;
    }
    for (int i = 0; i < 3; ++i) {
        // The host may leave any of the three pointers null and receives only the post gains it
        // asked for.
        if (out->post_gain[i] != nullptr) *out->post_gain[i] = to_host(core->post_gain[i]);
    }

    slot->state = AWB_SLOT_INITIALISED;
    core->sub.core.core_state = AWB_CORE_STEP_INPUT;
    // These formats are read from the host's own buffers.
    if (core->stat.platform >= kFirstHostBufferPlatform) bufmgr_free_bufs(sensor);
    resize_opt_buffer(core);
    return AWB_OK;
}

int32_t awb_algo_destroy_v7_0(awb_algo_slot* slot, const void*, uint32_t) {
    awb_core_data* core = slot->core;
    // Destroy sets the sensor to -1 and the core to null at its end, so a second destroy stops
    // here instead of freeing twice.
    if (slot->sensor == -1 || core == nullptr) return AWB_E_BAD_SENSOR;
    awb_release_core_resources(core);
    // The properties are part of the core, so the trace state has to be settled before the free.
    if (core->props.systrace_tag != 0 && core->props.trace_state == 1) core->props.trace_state = 0;
    std::free(core);
    slot->core = nullptr;
    slot->sensor = -1;
    slot->state = AWB_SLOT_EMPTY;
    return AWB_OK;
}

const awb_platform_func_table* awb_v7_0_functions() {
    // The entries are positional, and create and destroy have the same signature, so swapping them
    // would still compile. The table is static, so the returned pointer stays valid after the
    // call.
    static const awb_platform_func_table kTable = {awb_algo_create_v7_0, awb_algo_destroy_v7_0, awb_algo_init_v7_0,
                                                   awb_algo_main_v7_0, awb_algo_ctrl_v7_0};
    return &kTable;
}
