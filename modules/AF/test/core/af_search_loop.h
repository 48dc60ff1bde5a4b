// The camera host of the search loops: initialises device 0 through af_Process with a tuning
// block, sets single AF, and runs a frame (AF_SETUP_AFO_V2, then AF_HANDLE_V2 at the lens
// position) with the Stats double reporting the given focus value.
#pragma once

#include <stdint.h>

#include "af_afo_camera.h"
#include "af_front.h"
#include "af_lens.h"
#include "af_stats_double.h"
#include "af_test_host.h"
#include "af_tuning.h"

namespace af_search_loop {

constexpr uint32_t kDev = 0;

struct Loop {
    af_AfoSetupInfo setup = {};
    af_WinStatBuf list_a = {};
    af_WinStatBuf list_b = {};
    af_AfoFrameRecord record = {};
    af_HandleInput in = af_tuning::frameInput();
    af_HandleOutput out = {};
    af_HwConfig hw = {};

    explicit Loop(af_tuning::NvramBlock& block) {
        af_test::props()["vendor.debug.af.log.enable"] = "1";
        af_test::install(1);
        af_front_init(kDev, nullptr, 0, nullptr, nullptr);
        af_InitInput record_in = af_tuning::initInput();
        af_InitOutput init_out = {};
        af_HwConfig init_hw = {};
        af_ProcessItem items[4] = {{0, 0, &record_in, sizeof record_in, 0},
                                   {1, 0, &init_hw, sizeof init_hw, 0},
                                   {2, 0, block.get(), 6408, 0},
                                   {3, 0, &init_out, sizeof init_out, 0}};
        af_ProcessParam param = {4, 0, items};
        af_front_process(kDev, AF_INIT_V2, &param, sizeof param);
        uint32_t mode = 1;
        af_ProcessItem mode_item = {0, 0, &mode, sizeof mode, 0};
        af_ProcessParam mode_param = {1, 0, &mode_item};
        af_front_process(kDev, AF_SET_MODE, &mode_param, sizeof mode_param);
    }
    ~Loop() { af_front_finalize(kDev, nullptr, 0, nullptr, nullptr); }

    void command(uint32_t cmd) { af_front_process(kDev, cmd, nullptr, 0); }
    void frame(int32_t lens_pos, int64_t fv) {
        af_stats_double::SetSpotFv(fv);
        af_ProcessItem s_items[5] = {{0, 0, &setup, sizeof setup, 0},
                                     {1, 0, nullptr, 0, 0},
                                     {2, 0, &list_a, sizeof list_a, 0},
                                     {3, 0, &list_b, sizeof list_b, 0},
                                     {4, 0, &record, sizeof record, 0}};
        af_ProcessParam s_param = {5, 0, s_items};
        af_front_process(kDev, AF_SETUP_AFO_V2, &s_param, sizeof s_param);
        ++in.frame_number;
        in.cur_pos = lens_pos;
        af_ProcessItem items[3] = {{0, 0, &in, sizeof in, 0}, {1, 0, &out, sizeof out, 0}, {2, 0, &hw, sizeof hw, 0}};
        af_ProcessParam param = {3, 0, items};
        af_front_process(kDev, AF_HANDLE_V2, &param, sizeof param);
    }
};

// The builders' block with the search of the single-AF loops.
inline af_tuning::NvramBlock searchBlock() {
    af_tuning::NvramBlock block;
    cam3a_camera::af_lens::loop_search_tuning(block.get());
    return block;
}

// The textured scene of the loops: the camera photo.
inline cam3a_camera::af_lens::FocusScene photoScene() {
    cam3a_camera::af_lens::FocusScene s;
    s.image = cam3a_camera::af_lens::camera_photo();
    return s;
}

// The turns of a lens: each move against the last move's direction.
struct Turns {
    int32_t last_dir = 0, prev = 0, count = 0;
    explicit Turns(int32_t start) : prev(start) {}
    void after(int32_t position) {
        const int32_t d = position - prev;
        if (d != 0) {
            const int32_t dir = d > 0 ? 1 : -1;
            if (last_dir != 0 && dir != last_dir) ++count;
            last_dir = dir;
        }
        prev = position;
    }
};

}  // namespace af_search_loop
