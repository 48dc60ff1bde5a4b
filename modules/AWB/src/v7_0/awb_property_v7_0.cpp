// The v7 core's debug properties and host callbacks: the property refresh, the logger choice and
// the controls that install callbacks and switch the API dump.
#include <cstring>

#include "assists/sunsky/sunsky.h"
#include "base/awb_default_func.h"
#include "core/awb_core_services.h"
#include "v7_0/awb_api_dump.h"
#include "v7_0/awb_v7_0.h"

namespace {

// Keeps the core's debug settings and host callbacks up to date. Property values are read through
// the core's own get_prop, so callbacks have to be installed before anything is read. The host's
// log functions are stored apart from core->log, the one in use, which is chosen again from the
// log type after a refresh or an installation. Missing callbacks are filled with defaults, and the
// dump control passes the chosen loggers on to the API dump.
constexpr char kLogType[] = "vendor.debug.awb.log.type";
constexpr char kLogEnable[] = "vendor.debug.awb.enable";
constexpr char kDumpIf[] = "vendor.debug.awb.dumpif";

int32_t prop(const awb_core_data* core, const char* name) { return awb_read_int_property(core->get_prop, name); }

// Log type 1 logs through the host's logi function, any other through its log function.
void choose_log(awb_core_data* core) {
    awb_log_flag_func chosen = core->props.log_type == 1 ? core->host_logi : core->host_log;
    // A host that lacks the chosen function gets the default printer, so core->log is not null
    // afterwards.
    core->log = chosen != nullptr ? chosen : awb_default_print_flag;
}

}  // namespace

// Rereads the properties into core->props and passes some of them on to the API dump and the sun
// assist. It can run on every frame, and it overwrites log_enable, so a caller with its own level
// must set it afterwards.
void awb_update_property(awb_core_data* core) {
    if (core == nullptr) return;
    cal_illum_update_property(core);
    awb_debug_props& p = core->props;
    p.systrace_tag = prop(core, "vendor.debug.awb.systracetag");
    core->log_enable = prop(core, kLogEnable);
    p.autotest = prop(core, "vendor.autotesttool.enable");
    p.multifrm_disable = prop(core, "vendor.debug.awb.multiFrmUpdate.disable");
    p.fpsctrl_disable = prop(core, "vendor.debug.awb.fpsctrl.mgr.disable");
    p.alg_log_level = prop(core, "vendor.debug.awb_alg.log.level");
    awb_api_dump_set_enable(core->api_dump, prop(core, kDumpIf));
    p.vgamma_enable = prop(core, "vendor.debug.awb.vgamma.en");
    // The two values are read only while the switch is 1; otherwise they keep what was read
    // before.
    if (p.vgamma_enable == 1) {
        p.vgamma_ct = prop(core, "vendor.debug.awb.vgamma.ct");
        p.vgamma_tp = prop(core, "vendor.debug.awb.vgamma.tp");
    }
    p.rwb = prop(core, "vendor.debug.awb.rwb");
    p.cache_disable = prop(core, "vendor.debug.awb.cache.disable");
    p.cache_log_level = prop(core, "vendor.debug.awb.cache.log.level");
    p.hdrwb_disable = prop(core, "vendor.awb.debug.hdrwb.disable");
    p.ut_verify = prop(core, "vendor.awb.debug.ut.verify");
    p.ut_dump = prop(core, "vendor.awb.debug.ut.dump");
    p.log_type = prop(core, kLogType);
    p.dump_enable = prop(core, "vendor.awb.debug.dump.enable");
    p.option = prop(core, "vendor.debug.awb.option");
    // The sun assist takes its three log words only from properties that are set.
    const char* const sa_names[3] = {"vendor.debug.awb.sa.log.enable", "vendor.debug.awb.sa.log.level",
                                     "vendor.debug.awb.sa.mode"};
    for (int i = 0; i < 3; ++i) {
        int length = 0;
        const int32_t value = awb_read_int_property(core->get_prop, sa_names[i], &length);
        // The length tells an unset property from one that was set; a length of 0 gives 0 whatever
        // the read returned.
        p.sa_log[i] = length != 0 ? value : 0;
    }
    sa_set_log(&core->sub.sunast, p.sa_log[0], p.sa_log[1], p.sa_log[2]);
    p.dumpif = prop(core, kDumpIf);
    // Has to follow the read of log_type above, which decides between the two host loggers.
    choose_log(core);
}

// A null entry keeps the callback already installed, so a host may replace just some of them. The
// log entry goes to host_log; core->log itself changes only when the logger is chosen or is still
// null.
void awb_core_set_ext_func(awb_core_data* core, const awb_ext_func* table) {
    if (table->log != nullptr) core->host_log = table->log;
    if (table->log2 != nullptr) core->err_log = table->log2;
    if (table->get_prop != nullptr) core->get_prop = table->get_prop;
    if (table->set_prop != nullptr) core->set_prop = table->set_prop;
    if (table->logi != nullptr) core->host_logi = table->logi;
    awb_core_default_callbacks(core);
}

// Fills only the null callbacks, so it can be called again without losing the host's. The two
// global loggers are then set from this core, replacing those of an earlier caller.
void awb_core_default_callbacks(awb_core_data* core) {
    if (core->log == nullptr) core->log = awb_default_print_flag;
    if (core->host_log == nullptr) core->host_log = awb_default_print_flag;
    if (core->host_logi == nullptr) core->host_logi = awb_default_print_flag;
    if (core->err_log == nullptr) core->err_log = awb_default_print;
    if (core->get_prop == nullptr) core->get_prop = awb_default_property_get;
    if (core->set_prop == nullptr) core->set_prop = awb_default_property_set;
    awb_global_err_log = core->err_log;
    awb_global_log = core->log;
}

int32_t awb_ctrl_set_ext_func(awb_core_data* core, const void* in, uint32_t in_size) {
    if (in == nullptr || in_size == 0) {
        core->log(core->log_enable, "[AWB_ALGO_CTRL_SET_EXTERNAL_FUNCTION] input size incorrect\n");
        return AWB_E_BAD_ARGUMENT;
    }
    // Starts zeroed, so entries the copy does not fill stay null and leave the current callbacks
    // alone.
    awb_ext_func table = {};
    awb_copy_ext_func(&table, in, in_size);
    awb_core_set_ext_func(core, &table);
    // Read after the installation so that the value comes through the host's new property
    // function.
    core->props.log_type = prop(core, kLogType);
    choose_log(core);
    // A level the host or the init set stays; only an unset one is taken from the property.
    if (core->log_enable <= 0) core->log_enable = prop(core, kLogEnable);
    core->log(core->log_enable, "[AWB_ALGO_CTRL_SET_EXTERNAL_FUNCTION] print function success\n");
    return AWB_OK;
}

// Accepts exactly one 32-bit word; the output size is only logged. A nonzero mode makes the dump
// start control leave the dump settings alone.
int32_t awb_ctrl_set_test_mode(awb_core_data* core, const void* in, uint32_t in_size, uint32_t out_size) {
    if (in == nullptr || in_size != sizeof(int32_t)) {
        core->log(core->log_enable, "[%d][AWB_ALGO_CTRL_SET_TEST_MODE] input or output size incorrect. IN:%d, OUT:%d\n",
                  core->log_sensor, static_cast<int32_t>(in_size), static_cast<int32_t>(out_size));
        return AWB_E_BAD_ARGUMENT;
    }
    std::memcpy(&core->props.test_mode, in, sizeof(int32_t));
    return AWB_OK;
}

int32_t awb_ctrl_set_dump_start_point(awb_core_data* core) {
    if (core->get_prop == nullptr) {
        core->log(core->log_enable, "[%d][AWB_ALGO_CTRL_SET_DUMP_START_POINT] prop_get is null\n", core->log_sensor);
        return AWB_E_BAD_ARGUMENT;
    }
    // A test run keeps the dump as the test set it.
    if (core->props.test_mode != 0) return AWB_OK;
    // The dump gets the loggers chosen at this moment, before it is switched on or off by the
    // property.
    const awb_api_dump_print print = {core->log, core->err_log};
    awb_api_dump_set_ext_func(core->api_dump, &print, static_cast<int32_t>(sizeof(print)));
    awb_api_dump_set_enable(core->api_dump, prop(core, kDumpIf));
    return AWB_OK;
}
