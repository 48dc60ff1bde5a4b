// The tuning sources of the v7 core: the working tuning filled from the parameter database or
// from the host's NVRAM blocks, and the commands that load, reopen and read back parameter sets.
#ifndef AWB_TUNING_H
#define AWB_TUNING_H

#include <cstdint>

#include "core/awb_core_data.h"
#include "tindle.h"

// Fills the working tuning from the loaded parameter set (no input) or from the init input's
// NVRAM blocks, with the sensor and statistic set-up the input carries; 0 or AWB_E_BAD_ARGUMENT.
int32_t set_awb_param(awb_core_data* core, const awb_init_input_t* in);
// The three raw pregains from the module's calibration (high, middle, low colour temperature).
void calc_raw_pregain(awb_core_data* core);
// True when a parameter set of the database is loaded.
bool awb_is_db_param_ready(const awb_core_data* core);
// AWB_ALGO_CTRL_SET_TUNE_PARAM with the 40-byte set of five NVRAM block pointers.
int32_t awb_ctrl_set_tune_param(awb_core_data* core, const void* set);
// Reopens the database with two paths; 0, AWB_E_BAD_ARGUMENT or AWB_E_NO_FUNCTION.
int32_t set_db_path(int32_t sensor, const char* map_path, const char* param_path);
// AWB_ALGO_CTRL_SET_PARAM_MAP_KEY_ORG with the 52-byte host key (zero-padded), and
// AWB_ALGO_CTRL_SET_PARAM_ID with its 8-byte input; out (may be null) gets the load result. The
// key's command returns 0 whatever the load gave; the id's command returns the load's code.
int32_t awb_ctrl_set_param_map_key(awb_core_data* core, const void* key, void* out, uint32_t out_size);
int32_t awb_ctrl_set_param_id(awb_core_data* core, const void* in, void* out, uint32_t out_size);
// AWB_ALGO_CTRL_GET_PARAM with its 24-byte request; 0 or AWB_E_BAD_ARGUMENT.
int32_t awb_ctrl_get_param(awb_core_data* core, void* request);

// The five NVRAM blocks of AWB_ALGO_CTRL_SET_TUNE_PARAM (each may be null).
struct awb_nvram_set {
    const void* awb;     // 14,416 bytes
    const void* cs;      // 22,344 bytes
    const void* hwstat;  // 88 bytes
    const void* ma;      // 4,336 bytes
    const void* sa;      // 8,008 bytes
};
static_assert(sizeof(void*) != 8 || sizeof(awb_nvram_set) == 40, "the NVRAM set is 40 bytes");

// Takes over the NVRAM blocks after the AWB block's validity check; 0, or AWB_E_BAD_ARGUMENT
// with nothing copied.
int32_t set_tune_param(int32_t sensor, const awb_nvram_set* set, int32_t nvram_given);
// Loads a parameter set by scenario key (sensor id 0 or more) or by parameter-set id and applies
// it when it changed or when forced; result (may be null) reports the change. The accessor's code
// when it refused the load; AWB_E_NO_FUNCTION, with the working tuning as it was, when a group of
// the set could not be read. A key that selects no set (id 0) is a change that copies nothing.
int32_t awb_load_db_data(int32_t sensor, const config::awb_ParamMap* key, awb_load_result* result, int32_t update,
                         int32_t force);
// The packed face records of the NVRAM layout into the three face records, and back.
int32_t awb_tuning_from_nvram(const awb_nvram_layout* nvram, awb_facecmn_Param* cmn, awb_facepref_Param* pref,
                              awb_faceast_Param* ast);
int32_t awb_tuning_to_nvram(const awb_facecmn_Param* cmn, const awb_facepref_Param* pref, const awb_faceast_Param* ast,
                            awb_nvram_layout* nvram);
// Counts the out-of-range values of the working NVRAM layout for the auto-test tool.
void awb_nvram_check(awb_core_data* core);
// The debug gain override: while the debug gain option has `bit`, the gain properties (or the
// camera-debug items) replace *gain.
void debug_set_awbgain(int32_t sensor, uint32_t bit, awb_gain_triple* gain);
// The debug gain option in force: "vendor.debug.awb.option" when set, else the camera-debug item.
uint32_t awb_dbg_gain_option(const awb_core_data* core);

#endif  // AWB_TUNING_H
