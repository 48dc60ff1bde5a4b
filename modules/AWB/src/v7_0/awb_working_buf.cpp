#include "v7_0/awb_working_buf.h"

#include <cstdlib>

#include "base/awb_stat_bufmgr.h"
#include "hw_adapt/awb_hw_adapt.h"
#include "submodules/awb_assist_services.h"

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
    bufmgr_free_bufs(core->sensor);
    face_ctrl(&core->sub.face, FACE_CTRL_FREE_AIFA, nullptr, 0, nullptr, 0);
    hw_adapt_ctrl(&core->sub.hw_adapt, HW_ADAPT_CTRL_FREE_LOCAL_BUF, nullptr, 0, nullptr, 0);
}
