// The control switch of the v7 core: one row per command says which sizes and pointers the
// command needs, the message a refused call logs and what runs for an accepted one.
#include <cstdint>
#include <cstring>

#include "assists/colorsensor/colorsensor.h"
#include "assists/sunsky/sunsky.h"
#include "base/awb_default_func.h"
#include "core/awb_core_services.h"
#include "core/awb_submodule_calls.h"
#include "hw_adapt/awb_hw_adapt.h"
#include "v7_0/awb_api_dump.h"
#include "v7_0/awb_common_var.h"
#include "v7_0/awb_gain_query.h"
#include "v7_0/awb_stat_config.h"
#include "v7_0/awb_tuning.h"
#include "v7_0/awb_v7_0.h"
#include "v7_0/awb_working_buf.h"

namespace {

// Indexed by the command value itself, so the order must follow the command numbers, as kRows
// does. The last entry also answers for values beyond the table, through the limit in
// awb_algo_ctrl_name.
const char* const kCtrlNames[AWB_ALGO_CTRL_MAX_NUM + 1] = {
    "AWB_ALGO_CTRL_UNKNOWN", "AWB_ALGO_CTRL_SET_MODE", "AWB_ALGO_CTRL_SET_STAT_CONF",
    "AWB_ALGO_CTRL_SET_HDR_MODE", "AWB_ALGO_CTRL_SET_FD_AREA", "AWB_ALGO_CTRL_SET_DISABLE_MULTIFRM_UPDATE",
    "AWB_ALGO_CTRL_SET_PARAM", "AWB_ALGO_CTRL_GET_CCT", "AWB_ALGO_CTRL_GET_SCENE_LV", "AWB_ALGO_CTRL_GET_ASD_INFO",
    "AWB_ALGO_CTRL_GET_PB_STAT", "AWB_ALGO_CTRL_GET_MWB_LIGHT_AREA", "AWB_ALGO_CTRL_GET_LIGHT_PROB",
    "AWB_ALGO_CTRL_GET_DBG_INFO", "AWB_ALGO_CTRL_GET_RTDBG_INFO", "AWB_ALGO_CTRL_GET_AWB_STATE",
    "AWB_ALGO_CTRL_GET_VERSION", "AWB_ALGO_CTRL_CAL_FWB_GAIN", "AWB_ALGO_CTRL_SET_SA_ENABLE",
    "AWB_ALGO_CTRL_SET_SA_INFO", "AWB_ALGO_CTRL_SET_MA_ENABLE", "AWB_ALGO_CTRL_SET_MA_INFO",
    "AWB_ALGO_CTRL_GET_MA_CONFIG", "AWB_ALGO_CTRL_GET_AWB_STAT", "AWB_ALGO_CTRL_INV_COMP_GAIN",
    "AWB_ALGO_CTRL_GET_AWB_INFO", "AWB_ALGO_CTRL_GET_AWB_OUT_INFO", "AWB_ALGO_CTRL_GET_AWB_FRM_INFO",
    "AWB_ALGO_CTRL_UPDATE_CUST_GAIN", "AWB_ALGO_CTRL_ALLOCATE_WORKING_BUF", "AWB_ALGO_CTRL_FREE_WORKING_BUF",
    "AWB_ALGO_CTRL_TEST_HLS_CONVERT", "AWB_ALGO_CTRL_SET_EXTERNAL_FUNCTION", "AWB_ALGO_CTRL_SET_STAT_INFO",
    "AWB_ALGO_CTRL_SET_SPEED_CTRL", "AWB_ALGO_CTRL_SET_INCLUSIVE_ROI", "AWB_ALGO_CTRL_SET_EXCLUSIVE_ROI",
    "AWB_ALGO_CTRL_SET_CS_ENABLE", "AWB_ALGO_CTRL_SET_CS_INFO", "AWB_ALGO_CTRL_INIT",
    "AWB_ALGO_CTRL_SET_SENSOR_INFO", "AWB_ALGO_CTRL_SET_PIPELINE_INFO", "AWB_ALGO_CTRL_SET_OTP_GAIN",
    "AWB_ALGO_CTRL_SET_TUNE_PARAM", "AWB_ALGO_CTRL_SET_DB_PATH", "AWB_ALGO_CTRL_SET_PARAM_MAP_KEY_ORG",
    "AWB_ALGO_CTRL_SET_PB_CONFIG", "AWB_ALGO_CTRL_GET_POST_GAIN", "AWB_ALGO_CTRL_INIT_DONE",
    "AWB_ALGO_CTRL_GET_PARAM", "AWB_ALGO_CTRL_GET_STAT_CONF", "AWB_ALGO_CTRL_GET_STAT_BLK_CONF",
    "AWB_ALGO_CTRL_GET_CB_STAT", "AWB_ALGO_CTRL_GET_HDR_WB_METHOD", "AWB_ALGO_CTRL_SET_HLS_BUF",
    "AWB_ALGO_CTRL_SET_LTM_INFO", "AWB_ALGO_CTRL_GET_DEFAULT_SETTING", "AWB_ALGO_CTRL_SET_PARAM_ID",
    "AWB_ALGO_CTRL_GET_HDR_CB_STAT", "AWB_ALGO_CTRL_GET_HDR_MODE", "AWB_ALGO_CTRL_GET_HDR_EXT_Y_WIN",
    "AWB_ALGO_CTRL_GET_HDR_RATIO", "AWB_ALGO_CTRL_SET_RGBW_INFO", "AWB_ALGO_CTRL_RES02",
    "AWB_ALGO_CTRL_SET_AIFA_INFO", "AWB_ALGO_CTRL_CAL_AWB_INFO", "AWB_ALGO_CTRL_SET_TEST_MODE",
    "AWB_ALGO_CTRL_SET_DUMP_START_POINT", "AWB_ALGO_CTRL_SET_AIFA_ENABLE", "AWB_ALGO_CTRL_RES03",
    "AWB_ALGO_CTRL_RES04", "AWB_ALGO_CTRL_DO_INFO_CONVERT", "AWB_ALGO_CTRL_CREATE_INST",
    "AWB_ALGO_CTRL_DESTROY_INST", "AWB_ALGO_CTRL_ALGO_MAIN", "AWB_ALGO_CTRL_GET_SE_HDR_ENABLE",
    "AWB_ALGO_CTRL_AI_REMAP_HDRWB_OUTPUT", "AWB_ALGO_CTRL_GET_SE_HDR_EN_CONFIG", "AWB_ALGO_CTRL_MAX_NUM",
};

// One call as the switch hands it to a command: the input is the host's, or its copy padded into
// a zeroed record when the row asks for one.
struct Call {
    awb_core_data* core;
    uint32_t command;
    // For a padded row this is the local record in run, which is gone once the handler returns, so
    // a handler must copy what it wants to keep. For the other rows it is the host's own buffer,
    // and a write to it reaches the host.
    void* in;
    // For a padded row, the bytes really taken from the host and not the length of the zeroed
    // record. The SA and MA handlers use it to tell given fields from filled ones.
    uint32_t in_size;
    void* out;
    uint32_t out_size;
};

using Handler = int32_t (*)(Call& c);

enum class Side : uint8_t { In, Out };
// None: no rule. Eq, Le, Ge: the size against the limit. Set: only that the pointer is set.
enum class Rule : uint8_t { None, Eq, Le, Ge, Set };

// A checked side. Whatever a command reads or writes must be there: a side with a rule whose
// size is not 0 needs its pointer too, and `set` needs it whatever the size.
struct Check {
    Side side;
    Rule rule;
    // In bytes. A Set or None check carries 0, which limit_of takes as "no limit of its own" when
    // it fills in a message.
    uint32_t limit;
    bool set;
};

// The arguments a refusal message prints.
enum class Msg : uint8_t {
    Sensor,          // (sensor)
    Plain,           // none
    SensorInLimit,   // (sensor, in size, in limit)
    SensorOutLimit,  // (sensor, out size, out limit)
    InOutLimits,     // (sensor, in size, in limit, out size, out limit)
    OutLimit,        // (out size, out limit)
    SensorOut,       // (sensor, out size)
    SensorInOut,     // (sensor, in size, out size)
    SensorPtrIn,     // (sensor, input address, in size)
};

// A row is the whole contract of a command: run tries both checks in order, then pads the input if
// asked, then calls the handler. Handlers copy fixed sizes without testing them again, so a change
// to a record's size must be made in the row and in its handler together.
struct Row {
    Check check[2];
    // Used as a format string by refuse, so its conversions must agree with form in number and
    // order. It is null only in rows without checks, which can't be refused for their sizes.
    const char* message;
    Msg form;
    // Must not exceed kPadMax, the length of the local record. Row 41 demands 12 bytes yet pads to
    // 16, because its handler copies a whole struct holding an address and a word, and that struct
    // ends in alignment bytes.
    uint32_t pad;        // the input is read through a zeroed record of this many bytes (0: as given)
    // 0x1F marks five addresses, at bytes 0, 8, 16, 24 and 32; bits 0 and 2 mark bytes 0 and 16.
    // It has an effect only together with a pad.
    uint32_t pointers;   // bit k: the padded record holds a host address at byte 8k
    Handler handler;     // null: refused as not supported
};

int32_t word_in(const Call& c) {
    int32_t v = 0;
    // Copied instead of read through a cast, since the host's buffer need not be aligned for an
    // int32. Four bytes are read whatever in_size says, so the row must either demand 4 bytes or
    // pad to 4.
    std::memcpy(&v, c.in, sizeof(v));
    return v;
}

// Writes exactly sizeof(T) bytes, so the type of the field passed in decides the output size the
// row has to demand. The value is taken by reference, so an array such as post_gain is copied with
// its elements and does not decay to a pointer.
template <typename T>
int32_t put(const Call& c, const T& value) {
    std::memcpy(c.out, &value, sizeof(value));
    return AWB_OK;
}

// ---- small commands ----

int32_t set_mode(Call& c) {
    awb_core_data* core = c.core;
    core->awb_mode = word_in(c);
    // Raised without a comparison with the former mode, so setting the same mode again raises it
    // too.
    core->mode_changed = 1;
    core->log(core->log_enable, "[%d] AWB Mode = %d \n", core->log_sensor, core->awb_mode);
    return AWB_OK;
}

int32_t set_stat_conf(Call& c) {
    struct Record {
        const awb_stat_conf_t* conf;
        int32_t width;
        int32_t height;
    } record;
    std::memcpy(&record, c.in, sizeof(record));
    // The row checks the outer record of 16 bytes, one address and two words, but knows nothing of
    // the address inside it. That one is tested here, and a null is refused with the message also
    // used for a wrong size.
    if (record.conf == nullptr) {
        c.core->log(c.core->log_enable, "[%d][AWB_ALGO_CTRL_SET_STAT_CONF] input size incorrect\n", c.core->log_sensor);
        return AWB_E_BAD_ARGUMENT;
    }
    set_awb_stat_config(c.core, record.conf, record.width, record.height);
    return AWB_OK;
}

int32_t set_hdr_mode(Call& c) {
    awb_core_data* core = c.core;
    core->hdr_mode = word_in(c);
    core->mode_changed = 1;
    core->log(core->log_enable, "[%d] AWB HDR Mode = %d \n", core->log_sensor, core->hdr_mode);
    return AWB_OK;
}

int32_t set_fd_area_cmd(Call& c) {
    // The input was read through a zeroed record of the whole size.
    face_fd_info fd;
    std::memcpy(&fd, c.in, sizeof fd);
    const int32_t result = set_fd_area(c.core, fd);
    // With no face in the new area, AIFA information still waiting from SET_AIFA_INFO is
    // withdrawn. Only the flag is cleared, the record stays, and this happens whatever set_fd_area
    // returned.
    if (fd.count == 0 && c.core->assist_info.aifa_update == 1) c.core->assist_info.aifa_update = 0;
    return result;
}

int32_t set_multifrm_disable(Call& c) {
    c.core->props.multifrm_disable = word_in(c);
    return AWB_OK;
}

int32_t set_param(Call& c) {
    const int32_t result = set_awb_param(c.core, static_cast<const awb_init_input_t*>(c.in));
    // Called after the parameters are stored, so that the refresh sees the new tuning. It runs
    // even if set_awb_param reported an error, does nothing unless the changed flag is up, and its
    // own result is not passed on; the host gets that of set_awb_param.
    update_common_var(c.core->sensor);
    return result;
}

int32_t get_cct(Call& c) { return put(c, c.core->cct[3]); }
int32_t get_scene_lv(Call& c) { return put(c, c.core->scene_lv[0]); }

int32_t get_asd(Call& c) {
    get_asd_info(c.core, c.out);
    return AWB_OK;
}

int32_t get_pb(Call& c) {
    struct Record {
        void* dst;
        int32_t* per_row;
        int32_t* rows;
    } record;
    // The output buffer serves as an input here: its 24 bytes hold three host addresses, which are
    // handed on as the places for the statistic and its two counts. The record itself is not
    // written.
    std::memcpy(&record, c.out, sizeof(record));
    return get_pb_stat(c.core->sensor, record.dst, record.per_row, record.rows);
}

// The manual light area needs the manual mode before any size is looked at.
int32_t mwb_mode_check(Call& c) {
    if (c.core->awb_mode == 10) return AWB_OK;
    c.core->log(c.core->log_enable, "[%d][MWB] Not MWB Mode, Cur Mode %d\n", c.core->log_sensor, c.core->awb_mode);
    return AWB_E_BAD_ARGUMENT;
}

int32_t get_mwb_light_area(Call& c) {
    // Has to come before the copy, because the answer is taken from pwb.manual_area and not from a
    // return value.
    mwb_get_light_area(c.core->sensor, &c.core->sub.pwb, word_in(c));
    return put(c, c.core->sub.pwb.manual_area);
}

int32_t get_light(Call& c) {
    get_light_prob(c.core, c.out);
    return AWB_OK;
}
int32_t get_dbg(Call& c) {
    get_dbg_info(c.core, c.out);
    return AWB_OK;
}
int32_t get_rtdbg(Call& c) {
    get_rtdbg_info(c.core, c.out);
    return AWB_OK;
}
// The state belongs to the slot, not to the core, so it is looked up by sensor.
int32_t get_state(Call& c) { return put(c, awb_get_slot(c.core->sensor)->state); }
int32_t get_version(Call& c) { return get_version_info(c.core, c.out, c.out_size); }
int32_t cal_fwb_gain(Call& c) {
    fwb_cal_result_gain(c.core, c.in, c.out);
    return AWB_OK;
}

int32_t set_sa_enable(Call& c) {
    awb_core_data* core = c.core;
    // The assist is asked before and after the change, so what counts is its actual state and not
    // the host's word.
    const int32_t before = sa_is_enabled(&core->sub.sunast);
    // Any word other than 0 means on. An input with a pointer but a size of 0 reaches this line as
    // the zeroed 4-byte record and so means off.
    sa_set_enable(&core->sub.sunast, word_in(c) != 0 ? 1 : 0);
    const int32_t after = sa_is_enabled(&core->sub.sunast);
    // Only a change from on to off drops SA information that still waits to be used; switching off
    // an assist that was off already leaves the flag alone.
    if (before != 0 && after == 0) core->assist_info.sa.update = 0;
    core->log(core->log_enable, "[%d][SA_ENABLE] OrigSupCode:%d SupCode:%d bUpdate:%d \n", core->log_sensor, before,
              after, core->assist_info.sa.update);
    return AWB_OK;
}

int32_t set_sa_info(Call& c) {
    awb_core_data* core = c.core;
    awb_sa_info& info = core->assist_info.sa;
    // A short record replaces only the words it covers; a map address it does not cover whole
    // reads as absent.
    const size_t n = c.in_size < sizeof(info) ? c.in_size : sizeof(info);
    // With 8 bytes given, only the first 8 bytes of the stored record change and the later fields
    // keep the values of the former call. Copying the whole padded record instead would set them
    // to zero.
    std::memcpy(&info, c.in, n);
    if (n < offsetof(awb_sa_info, map) + sizeof(info.map)) info.map = nullptr;
    // Set after the copy because the flag is part of the record, where the host's bytes could
    // otherwise overwrite it.
    info.update = 1;
    core->log(awb_cat_level(core),
              "[CAT][AWB] sensor_index:%d MagicNum:%d Orientation:%d ZoomOfsX:%d ZoomOfsY:%d ZoomWidth:%d "
              "ZoomHeight:%d MapVer:%d SetSAInfo:Stamp",
              core->log_sensor, info.magic, info.orientation, info.zoom_ofs_x, info.zoom_ofs_y, info.zoom_width,
              info.zoom_height, info.map_ver);
    return AWB_OK;
}

int32_t set_ma_enable(Call& c) {
    awb_moonast_set_enable(c.core, word_in(c));
    return AWB_OK;
}

int32_t set_ma_info(Call& c) {
    awb_core_data* core = c.core;
    awb_ma_info& info = core->assist_info.ma;
    // A short record replaces only the words it covers; a map address it does not cover whole
    // reads as absent.
    const size_t n = c.in_size < sizeof(info) ? c.in_size : sizeof(info);
    std::memcpy(&info, c.in, n);
    // Row 21 marks the address at byte 8. If 12 bytes were given, the stored address would be half
    // new and half left from the former call, so anything short of 16 bytes gives null.
    if (n < offsetof(awb_ma_info, map) + sizeof(info.map)) info.map = nullptr;
    // As with the SA information, this follows the copy because the flag lies inside the record
    // being copied.
    info.update = 1;
    core->log(awb_cat_level(core), "[CAT][AWB] sensor_index:%d MAMagicNum:%d SceneLV:%d SetMAInfo:Stamp", core->log_sensor,
              info.magic, info.lv);
    return AWB_OK;
}

int32_t get_ma_config(Call& c) {
    // Starts at zero so that a field awb_moonast_get_config does not fill reaches the host as 0
    // and not as leftover stack contents.
    moonast_nvram_config config = {};
    awb_moonast_get_config(c.core, config);
    std::memcpy(c.out, &config, sizeof config);
    return AWB_OK;
}

int32_t get_awb_stat(Call& c) {
    // The call is still checked for its sizes, 16 bytes in and 24 out, and then answered with OK
    // while the output stays as the host left it.
    c.core->err_log("[%d][%s][DeprecatedAPI] Do nothing!!\n", c.core->log_sensor, "get_awb_stat");
    return AWB_OK;
}

int32_t inv_comp(Call& c) {
    // Row 24 has a rule for the output alone, so the input may have any size here and may even be
    // null; its size goes along with it.
    inv_comp_gain(c.core, c.in, c.in_size, c.out);
    return AWB_OK;
}
int32_t get_info(Call& c) {
    get_awb_info(c.core, c.out);
    return AWB_OK;
}
int32_t get_out_info(Call& c) { return put(c, c.core->last_out); }
int32_t get_frm_info(Call& c) {
    get_awb_frm_info(c.core, c.out);
    return AWB_OK;
}
int32_t cust_gain(Call& c) {
    update_cust_gain(c.core, c.in, static_cast<awb_output_t*>(c.out));
    return AWB_OK;
}
int32_t allocate_working_buf(Call& c) { return awb_ctrl_allocate_working_buf(c.core); }
int32_t free_working_buf(Call& c) { return awb_ctrl_free_working_buf(c.core); }
int32_t test_hls_convert(Call& c) { return awb_ctrl_test_hls_convert(c.core, c.in, c.out); }
int32_t set_ext_func(Call& c) { return awb_ctrl_set_ext_func(c.core, c.in, c.in_size); }
int32_t set_stat_info(Call& c) { return set_statistic_info(c.core, c.in); }
int32_t set_speed_ctrl(Call& c) {
    set_speed_ctrl_info(c.core, c.in, c.in_size);
    return AWB_OK;
}
// Serves the inclusive and exclusive ROI commands, rows 35 and 36: the host gets OK whatever it
// passes, and no state changes.
int32_t accept(Call&) { return AWB_OK; }

// The host's word does not decide: the assist takes its enable from the tuning and its mode.
int32_t set_cs_enable(Call& c) {
    cs_set_enable(&c.core->sub.cs);
    return AWB_OK;
}

// The size line comes before the check.
int32_t cs_info_size_line(Call& c) {
    // Uses only the size and not the input itself, so it also works for a null input or one that
    // the check then refuses.
    c.core->log(c.core->props.autotest, "in_sz:%d sizeof(awb_cs_info_t):%d\n", static_cast<int32_t>(c.in_size),
                static_cast<int32_t>(sizeof(awb_cs_info_t)));
    return AWB_OK;
}

int32_t set_cs_info(Call& c) {
    awb_core_data* core = c.core;
    awb_cs_info_t info;
    // The row pads the input, so the whole record can be copied even from a short call. An empty
    // call, which row 38 accepts with a null pointer too, arrives as zeros and is therefore stored
    // for direction 0.
    std::memcpy(&info, c.in, sizeof(info));
    const int32_t direction = info.direction;
    // Only the main and the inverse sensor have a slot.
    if (direction != 0 && direction != 1) return AWB_OK;
    // Set on the local copy after the host's bytes are in, so the value the host sent in this
    // field does not count.
    info.valid = 1;
    core->assist_info.cs[direction] = info;
    // Each direction has its own flag, so information for one sensor does not mark the other's
    // slot as new.
    core->assist_info.cs_update[direction] = 1;
    if (direction == 0) {
        core->log(core->props.autotest, "[%d][AWB_ALGO_CTRL_SET_CS_INFO] [direction:%d] %f %f %f %f %f %d\n",
                  core->log_sensor, direction, info.cct, info.x, info.r, info.ir, info.lux, info.lv);
    } else {
        core->log(core->props.autotest, "[%d][AWB_ALGO_CTRL_SET_CS_INFO] [direction:%d]%f %f %f %f %f %d\n",
                  core->log_sensor, direction, info.cct, info.x, info.r, info.ir, info.lux, info.lv);
    }
    return AWB_OK;
}

int32_t init(Call& c) {
    awb_ctrl_init_record record = {};
    // The smaller of the two sizes: a short input leaves the rest of the record at zero, and bytes
    // beyond the record are ignored. The row asks only for a pointer and has no pad, so this
    // handler does the filling itself.
    const uint32_t n = c.in_size < sizeof(record) ? c.in_size : static_cast<uint32_t>(sizeof(record));
    std::memcpy(&record, c.in, n);
    // A path the input does not hold whole is no path.
    if (n < offsetof(awb_ctrl_init_record, map_path) + sizeof(record.map_path)) record.map_path = nullptr;
    if (n < offsetof(awb_ctrl_init_record, param_path) + sizeof(record.param_path)) record.param_path = nullptr;
    return awb_ctrl_init(c.core->sensor, &record);
}

int32_t set_sensor_info(Call& c) {
    std::memcpy(c.core->sensor_setup.info, c.in, sizeof(c.core->sensor_setup.info));
    // The copy alone has no effect on the derived values. update_common_var acts only while this
    // flag is up, and clears it; the pipeline and OTP commands rely on the same flag.
    c.core->sensor_setup.changed = 1;
    return AWB_OK;
}

int32_t set_pipeline_info(Call& c) {
    awb_pipeline_info info;
    // Copies the full struct, alignment bytes at its end included, which is why row 41 pads the 12
    // bytes it demands to 16.
    std::memcpy(&info, c.in, sizeof(info));
    // Keeps the address the host gave, not a copy of what it points to.
    c.core->sensor_setup.pipeline = info.data;
    c.core->sensor_setup.pipeline_value = info.value;
    c.core->sensor_setup.changed = 1;
    return AWB_OK;
}

int32_t set_otp_gain(Call& c) {
    // Replaces the whole OTP record. The row pads the input to 76 bytes, so a short one sets the
    // words it does not cover to 0, unlike the SA and MA information, where they keep their former
    // values.
    std::memcpy(c.core->sensor_setup.otp, c.in, sizeof(c.core->sensor_setup.otp));
    c.core->sensor_setup.changed = 1;
    return AWB_OK;
}

int32_t set_tune_param(Call& c) {
    awb_core_data* core = c.core;
    // Database tuning wins over NVRAM blocks.
    if (awb_is_db_param_ready(core)) {
        core->log(core->log_enable,
                  "[%d][AWB_ALGO_CTRL_SET_TUNE_PARAM] DB is ready, do not update parameter from NVRAM, "
                  "awb_ParamID(%d)\n",
                  core->log_sensor, core->db.param_id);
        // Answers OK although nothing was stored, so the host learns only from the log that its
        // blocks were passed over.
        return AWB_OK;
    }
    awb_ctrl_set_tune_param(core, c.in);
    return AWB_OK;
}

int32_t set_db_path_cmd(Call& c) {
    struct Record {
        const char* map;
        const char* param;
    } record;
    std::memcpy(&record, c.in, sizeof(record));
    const int32_t result = set_db_path(c.core->sensor, record.map, record.param);
    if (result != 0) {
        c.core->err_log("[%d][AWB_ALGO_CTRL_SET_DB_PATH] Reload DB fail (0x%X)\n", c.core->log_sensor,
                        static_cast<unsigned>(result));
    }
    return result;
}

int32_t set_param_map_key(Call& c) { return awb_ctrl_set_param_map_key(c.core, c.in, c.out, c.out_size); }

int32_t set_pb_config(Call& c) {
    // Row 46 limits in_size to the size of the record, so the copy stays inside it, and a shorter
    // input changes only the leading fields. The changed flag is not touched here; choose_pb_grid
    // works with the new filter sizes at the next refresh.
    std::memcpy(&c.core->sensor_setup.pb, c.in, c.in_size);
    return AWB_OK;
}

int32_t get_post_gain(Call& c) { return put(c, c.core->post_gain); }

int32_t init_done(Call& c) {
    // Comes first, so that awb_initialize_done finds the values derived from whatever the host has
    // set up since the last refresh.
    update_common_var(c.core->sensor);
    // A short output is read as a zeroed record: the pointers it does not hold whole are null.
    awb_init_output_t record = {};
    // Rounds down to whole addresses: with 20 bytes only 16 are read, and the address at byte 16
    // stays null instead of being half filled.
    const size_t whole = c.out_size / sizeof(void*) * sizeof(void*);
    std::memcpy(&record, c.out, whole);
    const int32_t result = awb_initialize_done(c.core->sensor, &record);
    // Hands back as many bytes as the host gave. Row 48 keeps out_size within the record, so this
    // can't read past its end.
    std::memcpy(c.out, &record, c.out_size);
    return result;
}

int32_t get_param(Call& c) { return awb_ctrl_get_param(c.core, c.out); }
int32_t get_stat_conf(Call& c) { return put(c, c.core->stat.conf); }

int32_t get_stat_blk_conf(Call& c) {
    const awb_core_data* core = c.core;
    struct Record {
        int32_t win_w;
        int32_t win_h;
        int32_t pb_w;
        int32_t pb_h;
        // Four words and these two bytes make 18 bytes, while the struct takes 20 because of its
        // alignment. The copy ends after filter_h, as the two bytes behind it have no defined
        // contents.
        uint8_t filter_w;
        uint8_t filter_h;
    } record = {core->stat.conf.win_num[0],
                core->stat.conf.win_num[1],
                core->sensor_setup.pb.pb_width,
                core->sensor_setup.pb.pb_height,
                core->sensor_setup.pb.filter_width,
                core->sensor_setup.pb.filter_height};
    // The last two bytes of the host's record are left as they are.
    std::memcpy(c.out, &record, offsetof(Record, filter_h) + sizeof(record.filter_h));
    return AWB_OK;
}

int32_t get_cb(Call& c) {
    struct Record {
        void* dst;
        int32_t capacity;
        int32_t win_w;
        int32_t win_h;
    } record;
    // The host's record is both input and output: dst and capacity are read from it, and the
    // window counts are then filled in beside them. Writing it back without reading it first would
    // lose the host's address.
    std::memcpy(&record, c.out, sizeof(record));
    record.win_w = c.core->stat.conf.win_num[0];
    record.win_h = c.core->stat.conf.win_num[1];
    std::memcpy(c.out, &record, sizeof(record));
    // The statistic goes to the host's dst and not into the output record. The window counts are
    // already written by then, so the host has them whatever this call does.
    get_cb_stat(c.core->sensor, record.dst, record.capacity);
    return AWB_OK;
}

int32_t get_hdr_wb_method(Call& c) {
    hdr_wb_allocate_working_buf(c.core->sensor);
    return put(c, c.core->stat.hdr_wb_method);
}

int32_t set_hls_buf(Call& c) { return set_hls_buffer(c.core, c.in); }

int32_t set_ltm_info(Call& c) {
    const auto* in = static_cast<const uint8_t*>(c.in);
    uint32_t words[3];
    // The words lie at bytes 16 to 27, within the 32 bytes the row demands. They are taken out
    // only for the log line; Set_ltm_info gets the input as it came.
    std::memcpy(words, in + 16, sizeof(words));
    c.core->log(c.core->log_enable,
                "[%s][%d]SET_LTM_INFO input data:glb_curve_enable(%u), bin_num(%d), clip(%u), turning(%u)\n",
                "awb_algo_ctrl_v7_0", 1429, static_cast<unsigned>(in[0]), static_cast<int32_t>(words[0]), words[1],
                words[2]);
    return Set_ltm_info(c.core->sensor, c.in);
}

int32_t get_default(Call& c) {
    get_default_setting(c.core, c.out);
    return AWB_OK;
}

int32_t set_param_id(Call& c) {
    int32_t id = 0;
    // The id is the second word of the 8-byte input, bytes 4 to 7.
    std::memcpy(&id, static_cast<const uint8_t*>(c.in) + 4, sizeof(id));
    // Ids count from 1, so 0 and negative values are refused here, before awb_ctrl_set_param_id
    // sees them.
    if (id < 1) {
        c.core->log(c.core->log_enable, "[%d][AWB_ALGO_CTRL_SET_PARAM_MAP_KEY_ORG] input param-id(%d) incorrect\n",
                    c.core->log_sensor, id);
        return AWB_E_BAD_ARGUMENT;
    }
    return awb_ctrl_set_param_id(c.core, c.in, c.out, c.out_size);
}

int32_t get_hdr_cb(Call& c) {
    void* dst = nullptr;
    // As in get_pb, the output buffer holds a host address, here the single destination of the
    // statistic, and is itself left unchanged.
    std::memcpy(&dst, c.out, sizeof(dst));
    get_hdr_cb_stat(c.core->sensor, dst);
    return AWB_OK;
}

int32_t get_hdr_mode(Call& c) { return put(c, c.core->stat.stat_hdr_mode); }
int32_t get_hdr_ext_y_win(Call& c) { return put(c, c.core->sub.tuning.hdr.hdrextendywin); }
int32_t get_hdr_ratio(Call& c) { return put(c, c.core->stat.stat_hdr_ratio); }

// The host gives the RGBW ratio in thousandths; the core keeps it with 1024 = 1.0 and tells the
// host the value it keeps, over the bytes the host gave.
int32_t set_rgbw_info(Call& c) {
    // The row lets 0 to 4 bytes through. Bytes not given stay 0 in ratio, and the same count
    // limits the answer written back, so the host's buffer is not overrun.
    const size_t given = c.in_size < sizeof(int32_t) ? c.in_size : sizeof(int32_t);
    int32_t ratio = 0;
    std::memcpy(&ratio, c.in, given);
    // Multiplied in 64 bits, as an int32 times 1024 can exceed 32 bits. A given 1000 becomes 1024,
    // and 1500 becomes 1536.
    const int64_t v = awb_div_round_long(static_cast<int64_t>(ratio) * 1024, 1000);
    // The result is 2.4 percent larger than the input, so an input close to the int32 limits would
    // no longer fit; it is held at the limit instead.
    const int32_t kept = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
    // Writes into the host's input buffer. That works because row 62 has no pad; with one, the
    // answer would go into run's local record and be lost.
    std::memcpy(c.in, &kept, given);
    // A result of 0 or less is still reported to the host, but the core keeps its former ratio.
    if (kept > 0) c.core->rgbw_ratio = kept;
    return AWB_OK;
}

int32_t set_aifa_info(Call& c) {
    awb_core_data* core = c.core;
    awb_aifa_info& info = core->assist_info.aifa;
    // The padded input is copied whole, so a short record clears the fields it does not cover
    // instead of keeping those of the former call.
    std::memcpy(&info, c.in, sizeof(info));
    // Marks the record as waiting. set_fd_area_cmd takes the mark back when a face area without
    // faces arrives.
    core->assist_info.aifa_update = 1;
    core->log(awb_cat_level(core),
              "[CAT][AWB] sensor_index:%d FAMagicNum:%d Orientation:%d FACount:%d FAInfCount:%d FAStatMagic:%d "
              "SetFAInfo:Stamp",
              core->log_sensor, info.magic, info.orientation, info.face_count, info.info_count, info.stat_magic);
    return AWB_OK;
}

int32_t cal_info(Call& c) {
    cal_awb_info(c.core, c.in, c.out);
    return AWB_OK;
}
int32_t set_test_mode(Call& c) { return awb_ctrl_set_test_mode(c.core, c.in, c.in_size, c.out_size); }
int32_t set_dump_start_point(Call& c) { return awb_ctrl_set_dump_start_point(c.core); }

int32_t set_aifa_enable(Call& c) {
    return awb_face_set_aifa_enable(c.core, word_in(c));
}

int32_t info_convert(Call& c) { return do_info_convert(c.core, c.in, c.out, c.out_size); }
int32_t get_se_hdr_enable(Call& c) { return put(c, c.core->stat.se_hdr_enable); }

// The third word of the debug record the remap input names marks the remap.
constexpr int32_t kRemapDone = 101;

int32_t remap_hdrwb_output(Call& c) {
    awb_hdr_wb_remap_input in;
    std::memcpy(&in, c.in, sizeof in);
    // A word the platform leaves keeps the host's.
    awb_hdr_wb_record out;
    // The host's output is loaded before the remap so that the whole record can be copied back
    // afterwards without damage to words the remap did not set.
    std::memcpy(&out, c.out, sizeof out);
    hw_adapt_remap_hdr_wb_output(&c.core->sub.hw_adapt, in, out);
    std::memcpy(c.out, &out, sizeof out);
    int32_t* record = in.debug_record;
    // The remapped output is already with the host at this point; a missing debug record costs
    // only the marker, and the command still returns OK.
    if (record == nullptr) {
        c.core->log(c.core->log_enable, "[AWB_ALGO_CTRL_AI_REMAP_HDRWB_OUTPUT] exif buffer is NULL !!\n");
    } else {
        // The third word lies at bytes 8 to 11, so the host's debug record must hold at least
        // three words.
        record[2] = kRemapDone;
    }
    return AWB_OK;
}

int32_t get_se_hdr_config(Call& c) {
    hdr_wb_allocate_working_buf(c.core->sensor);
    return put(c, c.core->stat.se_hdr_config);
}

// ---- the table ----

constexpr Check kNo = {Side::In, Rule::None, 0, false};
constexpr Check in_eq(uint32_t n) { return {Side::In, Rule::Eq, n, true}; }
// The set argument decides about null. With true, a null input is refused even at size 0; with
// false, a null input of size 0 passes, and a padded row then reads it as zeros.
constexpr Check in_le(uint32_t n, bool set) { return {Side::In, Rule::Le, n, set}; }
constexpr Check in_ge(uint32_t n) { return {Side::In, Rule::Ge, n, true}; }
// Accepts any size, 0 included, as long as there is a pointer. The rows that use it either pad the
// input or, as init does, fill a zeroed record themselves.
constexpr Check in_set() { return {Side::In, Rule::Set, 0, true}; }
constexpr Check out_eq(uint32_t n) { return {Side::Out, Rule::Eq, n, true}; }
constexpr Check out_le(uint32_t n) { return {Side::Out, Rule::Le, n, true}; }
constexpr Check out_ge(uint32_t n) { return {Side::Out, Rule::Ge, n, true}; }

constexpr char kNotSupported[] = "[%d]Not supported ctrl enum (%d)\n";
// The null handler is what matters here. run sees it before it looks at the checks and logs the
// message itself, because the text prints the command number, which none of the Msg forms
// supplies.
constexpr Row kRefused = {{kNo, kNo}, kNotSupported, Msg::Sensor, 0, 0, nullptr};

// Rows in command order; a size message says "input" for an output where the command's own
// message always did.
const Row kRows[AWB_ALGO_CTRL_MAX_NUM + 1] = {
    /* 0 UNKNOWN */ kRefused,
    /* 1 */ {{in_eq(4), kNo}, "[%d][AWB_ALGO_CTRL_SET_MODE] input size incorrect\n", Msg::Sensor, 0, 0, set_mode},
    /* 2 */ {{in_eq(16), kNo}, "[%d][AWB_ALGO_CTRL_SET_STAT_CONF] input size incorrect\n", Msg::Sensor, 0, 0, set_stat_conf},
    /* 3 */ {{in_eq(4), kNo}, "[%d][AWB_ALGO_CTRL_SET_HDR_MODE] input size incorrect\n", Msg::Sensor, 0, 0, set_hdr_mode},
    /* 4 */ {{in_le(sizeof(face_fd_info), true), kNo}, "[%d][AWB_ALGO_CTRL_SET_FD_AREA] input size incorrect\n", Msg::Sensor,
             sizeof(face_fd_info), 0,
             set_fd_area_cmd},
    /* 5 */ {{in_eq(4), kNo}, "[%d][AWB_ALGO_CTRL_SET_DISABLE_MULTIFRM_UPDATE] input size incorrect\n", Msg::Sensor, 0, 0,
             set_multifrm_disable},
    /* 6 */ {{in_eq(sizeof(awb_init_input_t)), kNo}, "[%d][AWB_ALGO_CTRL_SET_PARAM] input size incorrect. %d, %d\n",
             Msg::SensorInLimit, 0, 0, set_param},
    /* 7 */ {{out_eq(4), kNo}, "[%d][AWB_ALGO_CTRL_GET_CCT] input size incorrect\n", Msg::Sensor, 0, 0, get_cct},
    /* 8 */ {{out_eq(4), kNo}, "[%d][AWB_ALGO_CTRL_GET_SCENE_LV] input size incorrect\n", Msg::Sensor, 0, 0, get_scene_lv},
    /* 9 */ {{out_eq(28), kNo}, "[%d][AWB_ALGO_CTRL_GET_ASD_INFO] input size incorrect\n", Msg::Sensor, 0, 0, get_asd},
    /* 10 */ {{out_eq(24), kNo}, "[%d][AWB_ALGO_CTRL_GET_PB_STAT] output size incorrect. %d, %d\n", Msg::SensorOutLimit,
              0, 0, get_pb},
    /* 11 */ {{in_eq(4), out_eq(16)}, "[%d][AWB_ALGO_CTRL_GET_MWB_LIGHT_AREA] input size incorrect\n", Msg::Sensor, 0, 0,
              get_mwb_light_area},
    /* 12 */ {{out_eq(224), kNo}, "[%d][AWB_ALGO_CTRL_GET_LIGHT_PROB] input size incorrect\n", Msg::Sensor, 0, 0, get_light},
    /* 13 */ {{out_eq(16), kNo}, "[%d][AWB_ALGO_CTRL_GET_DBG_INFO] input size incorrect\n", Msg::Sensor, 0, 0, get_dbg},
    /* 14 */ {{out_eq(220), kNo}, "[%d][AWB_ALGO_CTRL_GET_RTDBG_INFO] input size incorrect\n", Msg::Sensor, 0, 0, get_rtdbg},
    /* 15 */ {{out_eq(4), kNo}, "[%d][AWB_ALGO_CTRL_GET_AWB_STATE] output size incorrect. %d, %d\n", Msg::SensorOutLimit,
              0, 0, get_state},
    /* 16 */ {{out_ge(21), kNo}, "[%d][AWB_ALGO_CTRL_GET_VERSION] input size incorrect\n", Msg::Sensor, 0, 0, get_version},
    /* 17 */ {{in_eq(256), out_eq(12)}, "[%d][AWB_ALGO_CTRL_CAL_FWB_GAIN] input size incorrect. IN(%d, %d), OUT(%d, %d)\n",
              Msg::InOutLimits, 0, 0, cal_fwb_gain},
    /* 18 */ {{in_set(), kNo}, "[%d][SA_ENABLE] input incorrect\n", Msg::Sensor, 4, 0, set_sa_enable},
    /* 19 */ {{in_set(), kNo}, "[%d][AWB_ALGO_CTRL_SET_SA_INFO] input size incorrect. %d, %d\n", Msg::SensorInLimit,
              sizeof(awb_sa_info), 0, set_sa_info},
    /* 20 */ {{in_eq(4), kNo}, "[%d][AWB_ALGO_CTRL_SET_MA_ENABLE] input size incorrect\n", Msg::Sensor, 0, 0, set_ma_enable},
    /* 21 */ {{in_le(sizeof(awb_ma_info), true), kNo}, "[%d][AWB_ALGO_CTRL_SET_MA_INFO] input size incorrect\n",
              Msg::Sensor, sizeof(awb_ma_info), 1u << 1, set_ma_info},
    /* 22 */ {{out_eq(sizeof(moonast_nvram_config)), kNo}, "[%d][AWB_ALGO_CTRL_GET_MA_CONFIG] output size incorrect\n", Msg::Sensor, 0, 0,
              get_ma_config},
    /* 23 */ {{in_eq(16), out_eq(24)}, "[%d][AWB_ALGO_CTRL_GET_AWB_STAT] input size incorrect\n", Msg::Sensor, 0, 0,
              get_awb_stat},
    /* 24 */ {{out_eq(28), kNo}, "[%d][AWB_ALGO_CTRL_INV_COMP_GAIN] input size incorrect\n", Msg::Sensor, 0, 0, inv_comp},
    /* 25 */ {{out_eq(516), kNo}, "[%d][AWB_ALGO_CTRL_GET_AWB_INFO] input size incorrect\n", Msg::Sensor, 0, 0, get_info},
    /* 26 */ {{out_eq(24), kNo}, "[%d][AWB_ALGO_CTRL_GET_AWB_OUT_INFO] input size incorrect\n", Msg::Sensor, 0, 0,
              get_out_info},
    /* 27 */ {{out_eq(28), kNo}, "[%d][AWB_ALGO_CTRL_GET_AWB_FRM_INFO] input size incorrect\n", Msg::Sensor, 0, 0,
              get_frm_info},
    /* 28 */ {{in_eq(12), out_eq(sizeof(awb_output_t))}, "[%d][AWB_ALGO_CTRL_UPDATE_CUST_GAIN] input size incorrect\n",
              Msg::Sensor, 0, 0, cust_gain},
    /* 29 */ {{kNo, kNo}, nullptr, Msg::Plain, 0, 0, allocate_working_buf},
    /* 30 */ {{kNo, kNo}, nullptr, Msg::Plain, 0, 0, free_working_buf},
    /* 31 */ {{in_eq(48), out_eq(0x20000)}, "[AWB_ALGO_CTRL_TEST_AAO_CONVERT] input size incorrect", Msg::Plain, 0, 0,
              test_hls_convert},
    // The core checks its own input: it logs without the sensor index.
    /* 32 */ {{kNo, kNo}, nullptr, Msg::Plain, 0, 0, set_ext_func},
    /* 33 */ {{in_ge(48), kNo}, "[AWB_ALGO_CTRL_SET_STATISTIC] input size incorrect\n", Msg::Plain, 0, 0, set_stat_info},
    /* 34 */ {{in_ge(8), kNo}, "[%d][AWB_ALGO_CTRL_SET_SPEED_CTRL] input size incorrect\n", Msg::Sensor, 0, 0,
              set_speed_ctrl},
    /* 35 */ {{kNo, kNo}, nullptr, Msg::Plain, 0, 0, accept},
    /* 36 */ {{kNo, kNo}, nullptr, Msg::Plain, 0, 0, accept},
    /* 37 */ {{in_set(), kNo}, "[%d][AWB_ALGO_CTRL_SET_CS_ENABLE] input incorrect\n", Msg::Sensor, 4, 0, set_cs_enable},
    /* 38 */ {{in_le(sizeof(awb_cs_info_t), false), kNo}, "[%d][AWB_ALGO_CTRL_SET_CS_INFO] input size incorrect. %d, %d",
              Msg::SensorInLimit, sizeof(awb_cs_info_t), 0, set_cs_info},
    /* 39 */ {{in_set(), kNo}, "[%d][AWB_ALGO_CTRL_INIT] input size incorrect or nullptr\n", Msg::Sensor, 0, 0, init},
    /* 40 */ {{in_eq(28), kNo}, "[%d][AWB_ALGO_CTRL_SET_SENSOR_INFO] input size incorrect or nullptr", Msg::Sensor, 0, 0,
              set_sensor_info},
    /* 41 */ {{in_eq(12), kNo}, "[%d][AWB_ALGO_CTRL_SET_PIPELINE_INFO] input size incorrect or nullptr\n", Msg::Sensor,
              16, 1u << 0, set_pipeline_info},
    /* 42 */ {{in_le(76, true), kNo}, "[%d][AWB_ALGO_CTRL_SET_OTP_GAIN] input size incorrect or nullptr\n", Msg::Sensor,
              76, 0, set_otp_gain},
    /* 43 */ {{in_le(40, true), kNo}, "[%d][AWB_ALGO_CTRL_SET_TUNE_PARAM] input size incorrect or nullptr\n", Msg::Sensor,
              40, 0x1F, set_tune_param},
    // Two paths are read: the input must hold both.
    /* 44 */ {{in_ge(16), kNo}, "[%d][AWB_ALGO_CTRL_SET_DB_PATH] input size incorrect\n", Msg::Sensor, 0, 0,
              set_db_path_cmd},
    /* 45 */ {{in_le(52, true), kNo}, "[%d][AWB_ALGO_CTRL_SET_PARAM_MAP_KEY_ORG] input size incorrect\n", Msg::Sensor, 52,
              0, set_param_map_key},
    /* 46 */ {{in_le(sizeof(awb_pb_config), true), kNo}, "[%d][AWB_ALGO_CTRL_SET_PB_CONFIG] input size incorrect or nullptr\n",
              Msg::Sensor, 0, 0, set_pb_config},
    /* 47 */ {{out_eq(36), kNo}, "[%d][AWB_ALGO_CTRL_GET_POST_GAIN] input size incorrect\n", Msg::Sensor, 0, 0,
              get_post_gain},
    /* 48 */ {{out_le(sizeof(awb_init_output_t)), kNo}, "[%d][AWB_ALGO_CTRL_INIT_DONE] input size incorrect\n",
              Msg::Sensor, 0, 0, init_done},
    // The request is read whole.
    /* 49 */ {{out_ge(24), kNo}, "[%d][AWB_ALGO_CTRL_GET_PARAM] input size incorrect\n", Msg::Sensor, 0, 0, get_param},
    /* 50 */ {{out_eq(sizeof(awb_stat_conf_t)), kNo}, "[%d][AWB_ALGO_CTRL_GET_STAT_CONF] input size incorrect\n",
              Msg::Sensor, 0, 0, get_stat_conf},
    /* 51 */ {{out_eq(20), kNo}, "[%d][AWB_ALGO_CTRL_GET_STAT_BLK_CONF] input size incorrect\n", Msg::Sensor, 0, 0,
              get_stat_blk_conf},
    /* 52 */ {{out_eq(24), kNo}, "[%d][AWB_ALGO_CTRL_GET_CB_STAT] input size incorrect\n", Msg::Sensor, 0, 0, get_cb},
    /* 53 */ {{out_eq(4), kNo}, "[AWB_ALGO_CTRL_GET_HDR_WB_METHOD] input size incorrect\n", Msg::Plain, 0, 0,
              get_hdr_wb_method},
    /* 54 */ {{in_le(72, false), kNo}, "[AWB_ALGO_CTRL_SET_HLS_BUF] input size incorrect\n", Msg::Plain, 72,
              (1u << 0) | (1u << 2), set_hls_buf},
    /* 55 */ {{in_ge(32), kNo}, "[AWB_ALGO_CTRL_GET_LTM_REMAP_INFO] input size incorrect\n", Msg::Plain, 0, 0, set_ltm_info},
    /* 56 */ {{out_eq(184), kNo}, "[AWB_ALGO_CTRL_GET_DEFAULT_SETTING] size incorrect (%d, %d)\n", Msg::OutLimit, 0, 0,
              get_default},
    /* 57 */ {{in_eq(8), kNo}, "[%d][AWB_ALGO_CTRL_SET_PARAM_MAP_KEY_ORG] input size incorrect\n", Msg::Sensor, 0, 0,
              set_param_id},
    /* 58 */ {{out_eq(8), kNo}, "[%d][AWB_ALGO_CTRL_GET_HDR_CB_STAT] output size incorrect. %d, %d\n", Msg::SensorOutLimit,
              0, 0, get_hdr_cb},
    /* 59 */ {{out_eq(4), kNo}, "[%d][AWB_ALGO_CTRL_GET_HDR_MODE] output size incorrect %d\n", Msg::SensorOut, 0, 0,
              get_hdr_mode},
    /* 60 */ {{out_eq(16), kNo}, "[%d][AWB_ALGO_CTRL_GET_HDR_EXT_Y_WIN] output size incorrect %d\n", Msg::SensorOut, 0, 0,
              get_hdr_ext_y_win},
    /* 61 */ {{out_eq(4), kNo}, "[%d][AWB_ALGO_CTRL_GET_HDR_RATIO] output size incorrect %d\n", Msg::SensorOut, 0, 0,
              get_hdr_ratio},
    // The word is read through a zeroed record and written back over the bytes given.
    /* 62 */ {{in_le(4, true), kNo}, "[%d][AWB_ALGO_CTRL_SET_RGBW_INFO] input null pointer(0x%x) or wrong input size(%d)\n",
              Msg::SensorPtrIn, 0, 0, set_rgbw_info},
    /* 63 RES02 */ kRefused,
    /* 64 */ {{in_le(sizeof(awb_aifa_info), true), kNo}, "[%d][AWB_ALGO_CTRL_SET_AIFA_INFO] input size incorrect. %d, %d\n",
              Msg::SensorInLimit, sizeof(awb_aifa_info), 0, set_aifa_info},
    /* 65 */ {{in_eq(12), out_eq(1048)}, "[%d][AWB_ALGO_CTRL_CAL_AWB_INFO] input or output size incorrect. IN:%d, OUT:%d\n",
              Msg::SensorInOut, 0, 0, cal_info},
    // The core checks its own input.
    /* 66 */ {{kNo, kNo}, nullptr, Msg::Plain, 0, 0, set_test_mode},
    /* 67 */ {{kNo, kNo}, nullptr, Msg::Plain, 0, 0, set_dump_start_point},
    /* 68 */ {{in_le(4, true), kNo}, "[%d][AWB_ALGO_CTRL_SET_AIFA_ENABLE] input incorrect\n", Msg::Sensor, 4, 0,
              set_aifa_enable},
    /* 69 RES03 */ kRefused,
    /* 70 RES04 */ kRefused,
    /* 71 */ {{in_eq(8), out_eq(12)}, "[%d][AWB_ALGO_CTRL_DO_INFO_CONVERT] input size incorrect %d\n", Msg::SensorOut, 0, 0,
              info_convert},
    /* 72 CREATE_INST */ kRefused,
    /* 73 DESTROY_INST */ kRefused,
    /* 74 ALGO_MAIN */ kRefused,
    /* 75 */ {{out_eq(4), kNo}, "[%d][AWB_ALGO_CTRL_GET_SE_HDR_ENABLE] output size incorrect %d\n", Msg::SensorOut, 0, 0,
              get_se_hdr_enable},
    /* 76 */ {{in_eq(sizeof(awb_hdr_wb_remap_input)), out_eq(sizeof(awb_hdr_wb_record))}, "[%d][AWB_ALGO_CTRL_REMAP_HDRWB_OUTPUT] input size incorrect %d\n",
              Msg::SensorOut, 0, 0, remap_hdrwb_output},
    /* 77 */ {{out_eq(4), kNo}, "[AWB_ALGO_CTRL_GET_SE_HDR_EN_CONFIG] input size incorrect\n", Msg::Plain, 0, 0,
              get_se_hdr_config},
    /* 78 MAX_NUM */ kRefused,
};

bool passes(const Check& check, const Call& c) {
    // A side without a rule is not looked at, so a pointer or size the command does not use can't
    // cause a refusal.
    if (check.rule == Rule::None) return true;
    const bool in = check.side == Side::In;
    const void* ptr = in ? c.in : c.out;
    const uint32_t size = in ? c.in_size : c.out_size;
    // A right size with a null pointer must fail here, or the handler would copy from or to null.
    // A null of size 0 gets past this line only if set is false, and then still has to satisfy the
    // rule: Le accepts 0, Ge with a limit above 0 does not.
    if (ptr == nullptr && (check.set || size != 0)) return false;
    switch (check.rule) {
        case Rule::Eq:
            return size == check.limit;
        case Rule::Le:
            return size <= check.limit;
        case Rule::Ge:
            return size >= check.limit;
        // Reached by Set, whose whole demand, the pointer, was met above; None has already
        // returned.
        default:
            return true;
    }
}

// The limit a message prints for a side: the row's own for that side, else the size of the record
// the input is read into.
uint32_t limit_of(const Row& row, Side side) {
    for (const Check& check : row.check) {
        // Row 19 shows why a limit of 0 is skipped: its check is Set, so the message prints the
        // pad, the size of awb_sa_info, instead of 0.
        if (check.rule != Rule::None && check.side == side && check.limit != 0) return check.limit;
    }
    // Outputs are never padded, so for them there is no second choice and 0 is printed.
    return side == Side::In ? row.pad : 0;
}

void refuse(const Row& row, const Call& c) {
    awb_core_data* core = c.core;
    const int32_t level = core->log_enable;
    const int32_t s = core->log_sensor;
    // Sizes are cast to int32 because the messages print them with %d.
    const auto in = static_cast<int32_t>(c.in_size);
    const auto out = static_cast<int32_t>(c.out_size);
    const auto in_limit = static_cast<int32_t>(limit_of(row, Side::In));
    const auto out_limit = static_cast<int32_t>(limit_of(row, Side::Out));
    // Each case passes exactly the arguments its form names. The formats come from the table at
    // run time, so the compiler can't match them against these calls; a new message needs a form
    // that fits it.
    switch (row.form) {
        case Msg::Sensor:
            core->log(level, row.message, s);
            break;
        case Msg::Plain:
            // Plain texts have no conversions and go through %s, so they are not read as a format.
            core->log(level, "%s", row.message);
            break;
        case Msg::SensorInLimit:
            core->log(level, row.message, s, in, in_limit);
            break;
        case Msg::SensorOutLimit:
            core->log(level, row.message, s, out, out_limit);
            break;
        case Msg::InOutLimits:
            core->log(level, row.message, s, in, in_limit, out, out_limit);
            break;
        case Msg::OutLimit:
            core->log(level, row.message, out, out_limit);
            break;
        case Msg::SensorOut:
            core->log(level, row.message, s, out);
            break;
        case Msg::SensorInOut:
            core->log(level, row.message, s, in, out);
            break;
        case Msg::SensorPtrIn:
            // The message prints the address with %x, which takes an unsigned int, so only its low
            // 32 bits are shown where addresses are longer.
            core->log(level, row.message, s, static_cast<unsigned>(reinterpret_cast<uintptr_t>(c.in)), in);
            break;
    }
}

// The largest record an input is padded into (the AIFA information).
constexpr uint32_t kPadMax = sizeof(awb_aifa_info);

int32_t run(uint32_t command, Call& c) {
    // Values past the table share its last row, which is refused: command 500 uses row 78. The log
    // line below still prints the number that was given.
    const uint32_t index = command > AWB_ALGO_CTRL_MAX_NUM ? static_cast<uint32_t>(AWB_ALGO_CTRL_MAX_NUM) : command;
    const Row& row = kRows[index];
    // Tested before anything else in the row, as a refused row has neither checks to try nor a
    // function to call.
    if (row.handler == nullptr) {
        c.core->log(c.core->log_enable, kNotSupported, c.core->log_sensor, static_cast<int32_t>(command));
        return AWB_E_BAD_ARGUMENT;
    }
    // Stands ahead of the size checks on purpose: outside the manual mode the host gets the mode
    // message, even if its sizes are wrong as well.
    if (command == AWB_ALGO_CTRL_GET_MWB_LIGHT_AREA && mwb_mode_check(c) != AWB_OK) return AWB_E_BAD_ARGUMENT;
    if (command == AWB_ALGO_CTRL_SET_CS_INFO) cs_info_size_line(c);
    // Both sides must pass before the handler runs, so a refused call changes nothing through its
    // handler. The first failing check ends the loop, which gives one message for each refusal.
    for (const Check& check : row.check) {
        if (!passes(check, c)) {
            refuse(row, c);
            return AWB_E_BAD_ARGUMENT;
        }
    }
    // Without a pad the handler works on the host's own input buffer.
    if (row.pad == 0) return row.handler(c);

    // A shorter input is read as a zeroed record; a host address it does not hold whole is none.
    alignas(8) uint8_t record[kPadMax] = {};
    static_assert(sizeof(awb_aifa_info) >= 3292, "the largest padded record");
    // Never more than row.pad, so the record can hold it as long as the row's pad stays within
    // kPadMax. Input beyond the pad is ignored.
    const uint32_t n = c.in_size < row.pad ? c.in_size : row.pad;
    // A null input gets this far only in rows that accept an empty one, such as 38 and 54. The
    // record then stays zero, and memcpy is not called with a null source, which it does not allow
    // even for 0 bytes.
    if (c.in != nullptr) std::memcpy(record, c.in, n);
    for (uint32_t k = 0; k < 32; ++k) {
        // An address counts only if its 8 bytes were given in full. In row 54 the second address
        // starts at byte 16: with 20 bytes given its first half was copied and is wiped here, with
        // 24 bytes it is kept.
        if ((row.pointers & (1u << k)) != 0 && n < 8 * k + sizeof(void*)) std::memset(record + 8 * k, 0, sizeof(void*));
    }
    // Changes a copy of the call, so only the input is redirected. The output pointer is still the
    // host's, and the handler writes its answer there directly.
    Call padded = c;
    padded.in = record;
    // Passes the number of bytes given, not row.pad, since some handlers treat a short record
    // differently from a full one.
    padded.in_size = n;
    return row.handler(padded);
}

}  // namespace

const char* awb_algo_ctrl_name(uint32_t command) {
    // Gives a name for any value; those beyond the table get the name of the last entry, so the
    // caller needs no range check.
    return kCtrlNames[command > AWB_ALGO_CTRL_MAX_NUM ? static_cast<uint32_t>(AWB_ALGO_CTRL_MAX_NUM) : command];
}

int32_t awb_algo_ctrl_v7_0(awb_algo_slot* slot, uint32_t command, void* in, uint32_t in_size, void* out,
                           uint32_t out_size) {
    // The slot is read before any test, so the caller must pass a valid one; an empty slot is
    // fine, a null pointer is not.
    const int32_t sensor = slot->sensor;
    // Recorded before the slot is examined, so a call to an empty slot gets a record from before
    // the call but none from after it.
    awb_dump_ctrl(sensor, command, in, in_size, out, out_size, AWB_DUMP_BEFORE);
    awb_core_data* core = slot->core;
    // Tests both the slot's state and its core, because run and the handlers use the core without
    // a null check.
    if (slot->state == AWB_SLOT_EMPTY || core == nullptr) return AWB_E_BAD_SENSOR;
    Call call = {core, command, in, in_size, out, out_size};
    const int32_t result = run(command, call);
    // Also reached when run refused the command, since the result is not looked at. It gets the
    // host's original arguments, not the padded record, so an input rewritten in place, as
    // SET_RGBW_INFO does, is recorded with its new value.
    awb_dump_ctrl(sensor, command, in, in_size, out, out_size, AWB_DUMP_AFTER);
    return result;
}
