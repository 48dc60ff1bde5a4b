// The sub-module registry: the six entries with the wrappers that adapt each assist to the common
// operations, the configuration and parameter records they pack from the core context, and the
// loops over them.
#include <cstring>

#include "assists/aimap/aimap.h"
#include "assists/colorsensor/colorsensor.h"
#include "assists/face/face.h"
#include "assists/paneldamping/paneldamping.h"
#include "assists/pwb/pwb.h"
#include "assists/sunsky/sunsky.h"
#include "base/awb_slot.h"
#include "core/awb_core_data.h"
#include "core/awb_submodule_calls.h"
#include "hw_adapt/awb_hw_adapt.h"
#include "tuning/awb_tuning_view.h"

namespace {

// The constant groups every configuration record carries; their meaning is the sub-modules'.
constexpr int32_t kConstants[10] = {0, 100, 10, 4, 0, 18, 19, 22, 23, 10};

// Registry identifiers, in entry order.
constexpr uint8_t kIds[AWB_SUBMODULE_COUNT] = {2, 3, 4, 6, 1, 5};

// 512 stands for a gain of 1.0.
constexpr awb_gain_triple kUnitGain = {512, 512, 512};

// Used only in the log line of the colour-sensor parameters.
constexpr int32_t kCsNvramSize = static_cast<int32_t>(sizeof(awb_cs_nvram_block));

// The AI-map parameters handed with its NVRAM block.

// The wrappers that only pass the sub-module's context on: an operation of the context (the
// sensor index reached it with its configuration) and a notify of (context, event).
template <typename Ctx, Ctx awb_submodule_area::*Member, int32_t (*Op)(Ctx*)>
int32_t context_op(awb_core_data* core) {
    // The member and the operation are template arguments, so each use yields a plain function of
    // the core that fits a slot of kOps. The core must not be null; the public loops check that
    // first.
    return Op(&(core->sub.*Member));
}

template <typename Ctx, Ctx awb_submodule_area::*Member, int32_t (*Notify)(Ctx*, int32_t)>
int32_t context_notify(awb_core_data* core, int32_t event) {
    // The same adaptation for notify, whose slot also takes the event number.
    return Notify(&(core->sub.*Member), event);
}

// ---- face ----

int32_t awb_face_constr(awb_core_data* core) {
    // Starts zeroed, so a field not assigned below reaches the module as 0.
    face_ast_config config = {};
    config.log = core->log;
    config.log2 = core->err_log;
    config.log_enable = core->log_enable;
    std::memcpy(config.constant, kConstants, sizeof(config.constant));
    // The number of statistic blocks in one PB cell, for instance 4 x 4 = 16. It is taken from the
    // grid as set up at construction, so the sensor setup has to be filled before this runs.
    config.filter_blocks = core->sensor_setup.pb.filter_width * core->sensor_setup.pb.filter_height;
    config.test_mode = core->props.test_mode;
    config.sensor = core->sensor;
    return face_constr(&core->sub.face, config);
}

int32_t awb_face_init(awb_core_data* core) {
    face_init(&core->sub.face);
    // Clearing the record also clears the detected flag of the stored prediction, so
    // awb_face_entry_source returns false until a face is predicted.
    core->face_pref = awb_face_pref_result{};
    // The cleared record would leave a face gain of 0; unit gain is the neutral start until
    // face_awb_apply_prefer_color computes one.
    core->face_pref.face_gain = kUnitGain;
    return 0;
}

int32_t awb_face_set_param(awb_core_data* core) {
    const awb_working_tuning& t = core->sub.tuning;
    awb_face_param param = {};
    // Each copy is sized by its destination field, so the three parts of the parameter record and
    // the working tuning's records must keep the same layout.
    std::memcpy(&param.cmn, &t.facecmn, sizeof(param.cmn));
    std::memcpy(&param.pref, &t.facepref, sizeof(param.pref));
    std::memcpy(&param.ast, &t.faceast, sizeof(param.ast));
    return face_set_param(&core->sub.face, param);
}

// ---- sun assist ----

int32_t awb_sa_constr(awb_core_data* core) {
    sunast_config config = {};
    config.log = core->log;
    config.log2 = core->err_log;
    config.get_prop = core->get_prop;
    config.set_prop = core->set_prop;
    // Narrowed to a signed byte, so only the low eight bits of the tag survive.
    config.trace_tag = static_cast<int8_t>(core->props.systrace_tag);
    std::memcpy(config.constant, kConstants, sizeof(config.constant));
    config.test_mode = core->props.test_mode;
    config.sensor = core->sensor;
    return sa_constr(&core->sub.sunast, config);
}

int32_t awb_sa_init(awb_core_data* core) {
    const int32_t result = sa_init(&core->sub.sunast);
    // Cleared whatever sa_init returned, so no probability from an earlier run is left for the
    // face assist to read.
    std::memset(core->assist_info.sa_scene_prob, 0, sizeof(core->assist_info.sa_scene_prob));
    return result;
}

int32_t awb_sa_uninit(awb_core_data* core) {
    const int32_t result = sa_uninit(&core->sub.sunast);
    // The core keeps these values outside the assist's own context, so tearing the assist down has
    // to clear them here.
    std::memset(core->assist_info.sa_scene_prob, 0, sizeof(core->assist_info.sa_scene_prob));
    return result;
}

int32_t awb_sa_set_param(awb_core_data* core) {
    return sa_set_param(&core->sub.sunast, core->sub.tuning.aisanvram);
}

// ---- AI-map assist ----

int32_t awb_ma_constr(awb_core_data* core) {
    // This record carries neither the constant groups nor the test mode that the face and sun/sky
    // records have.
    moonast_config config = {};
    config.sensor = core->sensor;
    config.log = core->log;
    config.log2 = core->err_log;
    config.get_prop = core->get_prop;
    config.set_prop = core->set_prop;
    return moonast_constr(&core->sub.moonast, &config);
}

int32_t awb_ma_init(awb_core_data* core) { return moonast_init(&core->sub.moonast); }

int32_t awb_ma_set_param(awb_core_data* core) {
    const awb_working_tuning& t = core->sub.tuning;
    moonast_tuning param;
    // Covers padding too, so the record holds no leftover stack bytes.
    std::memset(&param, 0, sizeof(param));
    // Supplies the lower and upper bounds of the chip normalisation as one pair from the same
    // tuning record.
    const awb_chip_norm chip = awb_chip_norm_of(t.nvram.chip);
    param.norm_min = chip.min;
    param.norm_bound = chip.max;
    param.unused = awb_view_of<awb_chip_View>(t.nvram.chip).rotation_unit;
    param.debug_gain = core->post_gain[0];
    // The rotation comes from the statistic configuration and the regions below from the
    // estimation core's state, both as they stand now. If either changes, the parameters have to
    // be set again for the AI map to get the new values.
    param.rot[0] = core->stat.conf.rotation[0];
    param.rot[1] = core->stat.conf.rotation[1];
    param.boxes = awb_view_of<awb_box_set>(t.nvram.awbarea);
    param.regions = core->sub.core.regions;
    return moonast_set_nvram(&core->sub.moonast, param, t.aimanvram);
}

// ---- panel damping ----

int32_t awb_pdamp_constr(awb_core_data* core) {
    awb_pdamp_config config = {};
    config.log = core->log;
    config.err_log = core->err_log;
    std::memcpy(config.constant, kConstants, sizeof(config.constant));
    config.sensor = core->sensor;
    return pdamp_constr(&core->sub.pdamp, config);
}

int32_t awb_pdamp_set_param(awb_core_data* core) {
    const awb_nvram_layout& nvram = core->sub.tuning.nvram;
    awb_pdamp_param param = {};
    static_assert(sizeof(nvram.paneldamping) == offsetof(awb_pdamp_param, cal_x), "the record is the damping tuning");
    // The tuning record fills the front of the parameter record exactly up to cal_x, as the
    // assertion above guarantees. The three fields after it come from other tuning records and are
    // set one by one.
    std::memcpy(&param, nvram.paneldamping.raw, sizeof(nvram.paneldamping));
    const awb_calibrate_View calibrate = awb_view_of<awb_calibrate_View>(nvram.calibrate);
    param.cal_x = calibrate.cal_x;
    param.cal_y = calibrate.cal_y;
    // The same tuning speed that awb_pdamp_process falls back to when damping is not applied.
    param.default_speed = awb_view_of<awb_convergency_View>(nvram.convergency).speed;
    return pdamp_set_param(&core->sub.pdamp, &param, static_cast<int32_t>(sizeof(param)));
}

// ---- preference white balance ----

int32_t awb_pwb_constr(awb_core_data* core) {
    const awb_pwb_config config = {core->log, core->err_log, core->sensor};
    return pwb_constr(&core->sub.pwb, config);
}

// The automatic mode has no use for the preference white balance.
int32_t awb_pwb_init(awb_core_data* core) {
    // Reported as success. The uninit and notify entries have no such test, so in mode 1 they run
    // on a context that was constructed but not initialised.
    if (core->awb_mode == 1) return 0;
    // Every failure of the sub-module is reduced to one code.
    return pwb_init(&core->sub.pwb) == 0 ? 0 : AWB_E_BAD_ARGUMENT;
}

int32_t awb_pwb_set_param(awb_core_data* core) {
    int32_t value[2];
    // Only the first two words of the record are used.
    std::memcpy(value, core->sub.tuning.nvram.mwb.raw, sizeof(value));
    return pwb_set_param(&core->sub.pwb, value);
}

// ---- colour sensor ----

int32_t awb_cs_constr(awb_core_data* core) {
    // These two records belong to the core, not to the sub-module's context, so they are cleared
    // here before the sub-module is constructed.
    std::memset(core->assist_info.cs, 0, sizeof(core->assist_info.cs));
    std::memset(core->assist_info.cs_update, 0, sizeof(core->assist_info.cs_update));
    cs_ast_config config = {};
    config.log = core->log;
    config.log2 = core->err_log;
    config.get_prop = core->get_prop;
    config.set_prop = core->set_prop;
    config.trace_tag = static_cast<int8_t>(core->props.systrace_tag);
    std::memcpy(config.constant, kConstants, sizeof(config.constant));
    config.sensor = core->sensor;
    return cs_constr(&core->sub.cs, config);
}

// A database load keeps the colour-sensor record, read in place; else the NVRAM block, which
// opens with its revision and enable words.
int32_t awb_cs_set_param(awb_core_data* core) {
    const awb_working_tuning& t = core->sub.tuning;
    // A local handed over by address, so the pointer is good only for the length of the
    // cs_set_param call.
    cs_light_geometry geometry = {};
    geometry.rotation[0] = core->stat.conf.rotation[0];
    geometry.rotation[1] = core->stat.conf.rotation[1];
    geometry.boxes = awb_view_of<awb_box_set>(t.nvram.awbarea);
    // A non-null database record takes precedence and the NVRAM block is then not looked at. The
    // type of the second argument selects the cs_set_param overload for each source.
    if (t.db_colorsensor != nullptr) {
        core->log(core->log_enable, "[AWBCS] dbver=>  enable:%d \n", awb_head_of<awb_enable_Head>(*t.db_colorsensor).enable);
        return cs_set_param(&core->sub.cs, *t.db_colorsensor, &geometry);
    }
    const int32_t enable = t.cs_block.record.enable;
    core->log(core->log_enable, "[AWBCS] enable: %d revision:%d \n", enable, t.cs_block.revision);
    core->log(core->log_enable, "[AWBCS] enable: %d revision:%d size:%d\n", enable, t.cs_block.revision, kCsNvramSize);
    return cs_set_param(&core->sub.cs, t.cs_block, &geometry);
}

using A = awb_submodule_area;
// Each row lists constr, init, uninit, set_param and notify, and the rows must keep the order of
// kIds. A null slot is allowed: the loops log it and go on. The AI map has no uninit or notify,
// and the colour sensor no uninit.
const awb_submodule_ops kOps[AWB_SUBMODULE_COUNT] = {
    {awb_face_constr, awb_face_init, context_op<face_ast_data, &A::face, face_uninit>, awb_face_set_param,
     context_notify<face_ast_data, &A::face, face_notify>},
    {awb_sa_constr, awb_sa_init, awb_sa_uninit, awb_sa_set_param, context_notify<sunast_data, &A::sunast, sa_notify>},
    {awb_ma_constr, awb_ma_init, nullptr, awb_ma_set_param, nullptr},
    {awb_pdamp_constr, context_op<awb_pdamp_ctx, &A::pdamp, pdamp_init>,
     context_op<awb_pdamp_ctx, &A::pdamp, pdamp_uninit>, awb_pdamp_set_param,
     context_notify<awb_pdamp_ctx, &A::pdamp, pdamp_notify>},
    {awb_pwb_constr, awb_pwb_init, context_op<awb_pwb_ctx, &A::pwb, pwb_uninit>, awb_pwb_set_param,
     context_notify<awb_pwb_ctx, &A::pwb, pwb_notify>},
    {awb_cs_constr, context_op<cs_ast_data, &A::cs, cs_init>, nullptr, awb_cs_set_param,
     context_notify<cs_ast_data, &A::cs, cs_notify>},
};

// The statistic adaptor's configuration (68 bytes), in the order it reads them.
awb_stat_config stat_config(const awb_core_data* core) {
    // Zeroed first, so bytes beyond the last field packed below stay 0.
    uint8_t bytes[sizeof(awb_stat_config)] = {};
    uint8_t* at = bytes;
    // Appends a field and moves on by its size, with no padding between fields. There is no bounds
    // check: the sizes put here must not add up to more than the record, and a reordered call
    // shifts every field after it.
    auto put = [&at](const void* data, size_t size) {
        std::memcpy(at, data, size);
        at += size;
    };
    const int32_t zero = 0;
    const int32_t hdr_switch = awb_view_of<awb_misc_View>(core->sub.tuning.misc).hdr_wb;
    put(&hdr_switch, sizeof(hdr_switch));
    const awb_linearaao_View count_thr = awb_view_of<awb_linearaao_View>(core->sub.tuning.nvram.linearaao);
    put(&count_thr.count_thr_enable, sizeof(count_thr.count_thr_enable));
    put(&count_thr.count_thr_fraction, sizeof(count_thr.count_thr_fraction));
    // The zero words hold the places of fields that get no value here; dropping one would move the
    // OTP word and the gains to wrong offsets.
    put(&zero, sizeof(zero));
    put(&core->sensor_setup.otp[0], sizeof(int32_t));
    put(&zero, sizeof(zero));
    put(core->post_gain, sizeof(core->post_gain));
    put(core->post_gain_mask, sizeof(core->post_gain_mask));
    awb_stat_config config;
    // Copying the packed bytes over the structure fills it by offset and not by field name.
    std::memcpy(&config, bytes, sizeof(config));
    return config;
}

// Runs one step of every registered assist in registration order; an assist without the step is
// reported with the step's own line, on the error log or the level-gated log.
void run_step(awb_core_data* core, int32_t (*awb_submodule_ops::*step)(awb_core_data*), bool on_error_log,
              const char* missing_line) {
    // Both the entry count and the operations come from the core's registry, so
    // awb_submodule_constr has to have filled it.
    const awb_submodule_registry& registry = core->registry;
    for (int32_t i = 0; i < registry.count; ++i) {
        // The member pointer picks the column of the table, which lets one loop serve four of the
        // five operations.
        int32_t (*const call)(awb_core_data*) = registry.ops[i].*step;
        // The message must take exactly two integers, the sensor and the entry's index. The index
        // is the position and not the registry identifier: the AI map's missing uninit is reported
        // as 2, though its identifier is 4.
        if (call == nullptr) {
            if (on_error_log) core->err_log(missing_line, core->log_sensor, i);
            else core->log(core->log_enable, missing_line, core->log_sensor, i);
            continue;
        }
        // The result is dropped, so a failing assist does not keep the later ones from running.
        call(core);
    }
}

}  // namespace

int32_t awb_submodule_constr(awb_core_data* core) {
    if (core == nullptr) return 0;
    awb_submodule_registry& registry = core->registry;
    // The registry is filled before run_step because the loop reads it. Every other loop in this
    // module relies on the same contents, so construction has to come first.
    registry.count = AWB_SUBMODULE_COUNT;
    std::memcpy(registry.id, kIds, sizeof(registry.id));
    std::memcpy(registry.ops, kOps, sizeof(registry.ops));
    run_step(core, &awb_submodule_ops::constr, true, "[%d]Invalid sub-module function call - constr (%d)");
    // Gives the statistic adaptor the platform, the sensor and both log functions, ahead of its
    // own init in awb_submodule_init.
    const awb_hw_adapt_print print = {core->stat.platform, core->sensor, core->log, core->err_log};
    hw_adapt_set_print_func(&core->sub.hw_adapt, print);
    return 0;
}

int32_t awb_submodule_init(awb_core_data* core) {
    if (core == nullptr) return 0;
    run_step(core, &awb_submodule_ops::init, true, "[%d]Invalid sub-module function call (%d)");
    hw_adapt_init(&core->sub.hw_adapt);
    return 0;
}

// Tears the assists down in the same order as they were built, not in reverse. The registry keeps
// its entries, and the adaptor gets no call here.
int32_t awb_submodule_uninit(awb_core_data* core) {
    if (core == nullptr) return 0;
    run_step(core, &awb_submodule_ops::uninit, false, "[%d]Invalid sub-module function call - uninit(%d)");
    return 0;
}

int32_t awb_submodule_set_param(awb_core_data* core) {
    if (core == nullptr) return 0;
    run_step(core, &awb_submodule_ops::set_param, false, "[%d] Invalid sub-module function call (%d)");
    // Built from the working tuning and the core's gains at this moment, so both must be up to
    // date before the parameters are set.
    const awb_stat_config config = stat_config(core);
    hw_adapt_set_stat_config(&core->sub.hw_adapt, config);
    return 0;
}

int32_t awb_submodule_notify(awb_core_data* core, int32_t event) {
    if (core == nullptr) return 0;
    const awb_submodule_registry& registry = core->registry;
    // A loop of its own, since notify takes the event as a second argument and its log line
    // carries a third number, which run_step cannot pass.
    for (int32_t i = 0; i < registry.count; ++i) {
        if (registry.ops[i].notify == nullptr) {
            core->log(core->log_enable, "[%d] Invalid sub-module function call - notify (%d) Evt:%d", core->log_sensor,
                      i, event);
            continue;
        }
        registry.ops[i].notify(core, event);
    }
    // The adaptor hears of the event last, after every assist has reacted to it.
    hw_adapt_notify(&core->sub.hw_adapt, event);
    return 0;
}

int32_t awb_submodule_update_shared_info(awb_core_data* core) {
    if (core == nullptr) return AWB_E_NO_CONTEXT;
    // These are copies and not references, so the call has to be repeated after the LV, the colour
    // temperature or the reference points change.
    awb_submodule_shared_info& info = core->shared_info;
    info.lv = core->scene_lv[0];
    info.lv2 = core->scene_lv[1];
    info.cct = core->cct[3];
    info.asd_d65 = core->common.asd_d65;
    info.asd_cwf = core->common.asd_cwf;
    info.default_white = core->ref_xy[2];
    return 0;
}

int32_t awb_submodule_set_pb_config(awb_core_data* core) {
    if (core == nullptr) return AWB_E_NO_CONTEXT;
    const awb_pb_config& pb = core->sensor_setup.pb;
    // Both assists get the same four numbers in differently shaped records: here the filter size
    // is a nested pair, while the AI map takes it flat after a word set to 0.
    const sunast_pb_config sa = {pb.pb_width, pb.pb_height, {pb.filter_width, pb.filter_height}};
    // awb_moonast_grid_weights passes the core's current pb_width to this assist, so a grid change
    // not announced here would leave its stored grid at odds with that width.
    sa_set_pb_config(&core->sub.sunast, sa);
    const moonast_pb_config ma = {pb.pb_width, pb.pb_height, 0, pb.filter_width, pb.filter_height};
    moonast_set_pb_config(&core->sub.moonast, &ma);
    return 0;
}
