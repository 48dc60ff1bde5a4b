/*
 * Allocates, frees and test-reads the buffers that hang off the core. The opt buffer and the
 * short-exposure buffers are freed here directly, while the statistic buffers, the face buffers
 * and the adaptor's local buffer go through their own modules. Freeing leaves each directly held
 * pointer null, which is what lets a later allocate command create the opt buffer again.
 */
#include "v7_0/awb_working_buf.h"

#include <cstdlib>
#include <cstring>

#include "assists/face/face.h"
#include "core/awb_core_services.h"
#include "core/awb_stat_bufmgr.h"
#include "core/awb_submodule_calls.h"
#include "hw_adapt/awb_hw_adapt.h"
#include "v7_0/awb_api_dump.h"
#include "v7_0/awb_stat_config.h"
#include "v7_0/awb_v7_0.h"

namespace {

// 131,072 bytes, used both for the opt allocation and as the size given for the test command's
// output.
constexpr int32_t kOptDefaultSize = 0x20000;

// Keeps the low 32 bits so that an address fits the logs' %x: 0x7f12345678 prints as 0x12345678.
unsigned ptr_bits(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

// Can be called repeatedly or with nothing allocated: std::free accepts null, and the pointers are
// cleared after each free.
void awb_free_working_buffers(awb_core_data* core) {
    awb_stat_setup& stat = core->stat;
    std::free(stat.opt_buf);
    stat.opt_buf = nullptr;
    stat.opt_size = 0;
    // The short-exposure statistic may have been replaced by the estimation; its backup names
    // the buffer that was allocated.
    stat.se_stat = stat.se_stat_bak;
    std::free(stat.se_stat);
    stat.se_stat = nullptr;
    stat.se_stat_bak = nullptr;
    std::free(stat.se_cb_stat);
    stat.se_cb_stat = nullptr;
    stat.se_cb_size = 0;
    bufmgr_free_bufs(core->sensor);
    face_free_aifa(&core->sub.face);
    hw_adapt_free_local_buf(&core->sub.hw_adapt);
}

int32_t awb_ctrl_allocate_working_buf(awb_core_data* core) {
    awb_stat_setup& stat = core->stat;
    int32_t result = AWB_OK;
    // An opt buffer that already exists is kept with its size and contents.
    if (stat.opt_buf == nullptr) {
        stat.opt_buf = std::calloc(1, kOptDefaultSize);
        if (stat.opt_buf != nullptr) {
            stat.opt_size = kOptDefaultSize;
            core->log(core->log_enable, "[%d][CtrlMalloc] opt(0x%x) size(%d) \n", core->log_sensor,
                      ptr_bits(stat.opt_buf), kOptDefaultSize);
        } else {
            core->err_log("[%d][CtrlMalloc] opt(0x%x) size(%d) incorrect\n", core->log_sensor, 0u, kOptDefaultSize);
            // The failure is only remembered: the statistic buffers, properties and dump set-up
            // below still run.
            result = AWB_E_NO_CONTEXT;
        }
    }
    bufmgr_alloc_bufs(core->sensor);
    // Must come before the dump set-up, which takes the log functions and the dumpif property that
    // this call refreshes.
    awb_update_property(core);
    const awb_api_dump_print print = {core->log, core->err_log};
    awb_api_dump_set_ext_func(core->api_dump, &print, static_cast<int32_t>(sizeof(print)));
    awb_api_dump_set_enable(core->api_dump, core->props.dumpif);
    return result;
}

int32_t awb_ctrl_free_working_buf(awb_core_data* core) {
    awb_stat_setup& stat = core->stat;
    awb_assist_info& assist = core->assist_info;
    // Logged before the release, while the pointers and update flags still hold their values.
    core->log(core->log_enable,
              "[%d][CtrlFree] UpdateFlag SA(%d) MA(%d) FA(%d) Opt(0x%x) seStat(0x%x) seStatBak(0x%x) seCBStat(0x%x)",
              core->log_sensor, assist.sa.update, assist.ma.update, assist.aifa_update, ptr_bits(stat.opt_buf),
              ptr_bits(stat.se_stat), ptr_bits(stat.se_stat_bak), ptr_bits(stat.se_cb_stat));
    awb_free_working_buffers(core);
    assist.sa.update = 0;
    assist.ma.update = 0;
    assist.aifa_update = 0;
    core->sub.core.core_state = AWB_CORE_STEP_INPUT;
    if (stat.cache_enable != 0) std::memset(stat.result_cache[0], 0, sizeof(stat.result_cache[0]));
    // Comes last, after the flags, state and cache have been reset.
    awb_submodule_update_shared_info(core);
    return AWB_OK;
}

int32_t awb_ctrl_test_hls_convert(awb_core_data* core, const void* in, void* out) {
    // The vgamma pair of the conversion, as the test tool places it.
    constexpr size_t kVgammaTp = 24;
    constexpr size_t kVgammaCt = 32;
    awb_stat_buf_desc desc = {};
    if (bufmgr_get_latest_buf(core->sensor, &desc) != 0) {
        core->err_log("[%s()] Err: %5d:, %s\n", "awb_algo_ctrl_v7_0", 938, "E_LIBTINDLE_STATISTIC_ERROR");
    } else {
        int32_t tp = 0;
        int32_t ct = 0;
        std::memcpy(&tp, static_cast<const uint8_t*>(in) + kVgammaTp, sizeof(tp));
        std::memcpy(&ct, static_cast<const uint8_t*>(in) + kVgammaCt, sizeof(ct));
        const awb_stat_buffer_ref buffer = {desc.data, {desc.capacity, desc.capacity}, desc.magic};
        awb_stat_convert_dump(core, &buffer, tp, ct);
        // The descriptor is given back only on this path, where it was obtained, and after the
        // conversion has used its data.
        bufmgr_release_buf(core->sensor, &desc);
    }
    // Runs even when no statistic was available, and the command still returns AWB_OK.
    get_cb_stat(core->sensor, out, kOptDefaultSize);
    return AWB_OK;
}
