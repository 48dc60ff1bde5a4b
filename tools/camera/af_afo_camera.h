// A focusing camera as libcorvin's host drives it frame by frame: the AFO statistics of the
// scene seen at the lens's position (af_lens.h renders them), handed over with AF_SETUP_AFO_V2,
// then AF_HANDLE_V2 with the lens position of the frame; the host commands output word 0 to the
// lens. Shared by the closed-loop test and the demo host's AF run; a stand-in for a camera, not
// part of any library.
#pragma once

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "af_frame_items.h"
#include "af_hw_items.h"
#include "af_init_items.h"
#include "af_lens.h"
#include "corvin.h"

namespace cam3a_camera {
namespace af_lens {

// The statistics of a scene: 16 x 12 blocks of 8 x 8 pixels in the 48-byte format, rendered once
// per grid position of the FV curve and interpolated between, the FV words scaled by the seeded
// frame noise (1 %).
struct AfoCamera {
    FocusScene scene;
    AfoLayout lay;
    FvNoise noise{11};
    std::map<int32_t, std::vector<AfoValues>> grid;

    const std::vector<AfoValues>& at_grid(int32_t i) {
        auto it = grid.find(i);
        if (it == grid.end()) it = grid.emplace(i, afo_values(scene, grid_dac(i), lay)).first;
        return it->second;
    }
    // The blocks of the frame taken at lens position dac.
    std::vector<AfoValues> values(int32_t dac) {
        const int32_t p = std::clamp(dac, kDacMin, kDacMax);
        const int32_t i = std::min(p / kGridStep, kGridCount - 2);
        const double t = static_cast<double>(p - grid_dac(i)) / kGridStep;
        const std::vector<AfoValues> a = at_grid(i), b = at_grid(i + 1);
        std::vector<AfoValues> v = a;
        const double k = noise.factor();
        auto mix = [&](uint32_t x, uint32_t y) { return static_cast<uint32_t>(std::lround((x + (static_cast<double>(y) - x) * t) * k)); };
        for (size_t j = 0; j < v.size(); ++j) {
            v[j].v = mix(a[j].v, b[j].v);
            v[j].h0 = mix(a[j].h0, b[j].h0);
            v[j].h1 = mix(a[j].h1, b[j].h1);
            v[j].h2 = mix(a[j].h2, b[j].h2);
        }
        return v;
    }
    std::vector<uint8_t> frame(int32_t dac) { return pack_afo(values(dac), lay); }
    // The statistics geometry the buffers are cut in, as the set-up item carries it.
    af_AfoConfig config() const {
        af_AfoConfig c{};
        c.blk_num_x = lay.blk_num_x;
        c.blk_num_y = lay.blk_num_y;
        c.afo_stride = lay.stride;
        c.blk_sz_x = lay.blk_sz_x;
        c.blk_sz_y = lay.blk_sz_y;
        c.af_mode = 1;
        c.afo_blk_sz_byte = 48;
        c.config_number = 1;
        return c;
    }
};

// The camera module's lens as calibrated: its infinity and macro positions (the module's OTP).
constexpr int32_t kOtpInfinity = 200;
constexpr int32_t kOtpMacro = 800;

// An init record: OTP infinity 200, macro 800, middle 500, lens at 300 in the range 0..1023,
// ISO 100, a centred focus area on a 4000 x 3000 frame, camera id 0, largest DAC 1023, no posture
// and no optical-zoom OTP.
inline af_InitInput focus_init_record() {
    af_InitInput in = {};
    in.otp_inf_pos = kOtpInfinity;
    in.otp_macro_pos = kOtpMacro;
    in.otp_middle_pos = 500;
    in.iso = 100;
    in.focus_area = {1600, 1200, 800, 600};
    in.lens_pos = 300;
    in.lens_max = 1023;
    in.lens_min = 0;
    in.max_dac = 1023;
    return in;
}

// AF_INIT_V2 as a host starts a device: `record`, a zeroed hardware configuration and `block`.
inline void init_focus(decltype(&af_Process) process, uint32_t device, af_InitInput record, af_NvramData block) {
    af_HwConfig hw = {};
    af_InitOutput out = {};
    af_ProcessItem items[4] = {{0, 0, &record, sizeof record, 0},
                               {1, 0, &hw, sizeof hw, 0},
                               {2, 0, &block, sizeof block, 0},
                               {3, 0, &out, sizeof out, 0}};
    af_ProcessParam param = {4, 0, items};
    process(device, AF_INIT_V2, &param, sizeof param);
}

// Writes a word at a byte offset of a tuning block (within the block), for a test that sets a
// word no named helper covers.
inline void put_word(af_NvramData* block, size_t offset, int32_t value) {
    if (offset + sizeof value <= sizeof *block) memcpy(reinterpret_cast<uint8_t*>(block) + offset, &value, sizeof value);
}

// The tuning helpers write by the named views' fields (af_lens_tuning.cpp, linked through
// cam3a_camera_af_lens).
// The words of a tuning block with which a device focuses: a focus table of 10 positions every
// 80 DAC from 100, the statistics gain 1, a 33 ms frame, a 4000 x 3000 full frame, the contrast
// search on (steps of 80 DAC to start, 40 while searching, flat and sharp FV ratios 995 and 970),
// parameter version 1, optical zoom off.
void focus_tuning(af_NvramData* block);
// The focus table of the camera module the demo host and the scenario runner play, which
// replaces focus_tuning's: 12 positions, the calibrated infinity at entry 1 and macro at entry 10
// (InfIdxOfst and McIdxOfst 1), so that the library's re-fit to the OTP places entry 0 and entry
// 11 beyond them: 156, 200, 267, ..., 736, 800, 867. The search's boundary zones (24 DAC with
// the loop search's steps; a peak in the one at infinity fails the search, one at macro is
// accepted) then lie beyond the calibrated ends, 156..180 and 843..867, and a subject anywhere
// from infinity to macro, the ends included, is one the search ends on. Beyond infinity the
// margin is 44 DAC, short of a search step (48), so that a search from the middle reaches the
// table's end in as many steps as it reached the calibrated end, and 20 DAC wider than the zone
// (about twice the error of the search's fitted peak); beyond macro a table step (67 DAC), so that a search starting at macro
// goes down first, as it did from the table's end. The hyperfocal position, where a failed search
// leaves the lens, is entry 1, the calibrated infinity. The entries beyond reach only as far as
// the init record's lens limits let them (know_the_lens).
constexpr int32_t kModuleTableLength = 12;
void module_table_tuning(af_NvramData* block);
// The search of the single-AF loops, as a tuning engineer sets it for this lens: steps of 8 % of
// the search range (48 DAC of 200..800; the local fit spans three steps, narrow enough to follow
// the photograph's sharp FV peak), the FV ratios in percent (flat 99, sharp 97, sub-peak 98), the
// contrast search speed 100 and the mode word of the adapter's defaults (0xA80: a peak in the zone
// next to the macro end is accepted). With the builders' 16 % steps the fit window reaches 288
// DAC, a peak at 760 is fitted onto the table end 800, and without mode bit 0x80 that peak fails
// the search to hyperfocal.
void loop_search_tuning(af_NvramData* block);
// Hybrid AF with phase detection as the through-export tests tune it: PD on, CAF and touch weak
// and strong confidence thresholds 30 and 80, a hybrid table of 11 positions 100 DAC apart, the
// tracking converged within 10 % of the table step, a 2 x 2 centre grid of PD windows.
void pd_hybrid_tuning(af_NvramData* block);
// The phase-detection assisted search of the adapter: its FV ratios in percent (flat 99, sharp
// 97, sub-peak 98), its speed and range 100.
void pd_fine_search_tuning(af_NvramData* block);
// The hybrid's move toward a PD target: below the tracking confidence the lens goes the whole way
// at full speed (mode 1) and counts as converged within 20 % of the table step.
void pd_move_tuning(af_NvramData* block);
// The GYRO scene detector: a change after two frames 100 off the reference, stable within 100
// over two frames (without a stable threshold a valid gyro never reads stable, and a hybrid move
// never sees a steady scene).
void gyro_scene_tuning(af_NvramData* block);

// A still frame's input: the lens at 300 in 0..1023, ISO 100, LV 80, AE stable, a centred
// 400 x 400 focus area on the 4000 x 3000 sensor.
inline af_HandleInput still_frame_input() {
    af_HandleInput in = {};
    in.sensor_width = 4000;
    in.sensor_height = 3000;
    in.cur_pos = 300;
    in.lens_max = 1023;
    in.lens_min = 0;
    in.iso = 100;
    in.lv = 80;
    in.focus_area = {1800, 1300, 400, 400};
    in.ae_stable = 1;
    return in;
}

// The full scan's step a camera team sends for this lens (AF_HANDLE_V2 input word 104), DAC: a
// step that divides the focus range the host sends (the actuator's travel, 0..1023: 33 steps),
// so that the scan samples both ends of it (a step that does not divide the range never samples
// its end), and small enough that the three samples the peak is fitted through lie on the top
// of the FV curve (within two thirds of the 47 DAC depth of focus each side).
constexpr int32_t kFullScanStep = 31;

// The lens words of a host that knows its lens: the actuator's travel (kDacMin..kDacMax) as the
// focus range of the init record and of every frame (the range a full scan covers and outside
// which the library refuses a target), so that the module's focus table reaches its entries
// beyond the calibrated infinity and macro (module_table_tuning; the library's re-fit clamps
// them to the init record's limits); every frame carries the full-scan step.
inline void know_the_lens(af_InitInput* record, af_HandleInput* frame) {
    record->lens_min = frame->lens_min = kDacMin;
    record->lens_max = frame->lens_max = kDacMax;
    frame->full_scan_step = kFullScanStep;
}

// One device's records of a host's frame: AF_SETUP_AFO_V2 with the set-up, the AFO buffer, the
// two PD lists and the depth-map record; AF_HANDLE_V2 with the frame input, the output and the
// hardware configuration the library returns.
struct AfoHostFrame {
    decltype(&af_Process) process = nullptr;
    uint32_t device = 0;
    af_AfoSetupInfo setup = {};
    af_WinStatBuf list_a = {};
    af_WinStatBuf list_b = {};
    af_AfoFrameRecord record = {};
    af_HandleInput in = {};
    af_HandleOutput out = {};
    af_HwConfig hw = {};

    AfoHostFrame(decltype(&af_Process) p, uint32_t dev, const af_AfoConfig& config)
        : process(p), device(dev), in(still_frame_input()) {
        setup.config = config;
    }
    void command(uint32_t cmd) { process(device, cmd, nullptr, 0); }
    // A touch's PD window request (AF_GET_PD_BLOCKS_V2), as a host sends it after the trigger and
    // before its PD library measures: the touch area and the centre half of the image.
    void request_touch_pd_windows(const af_PdWindow& touch) {
        af_PdBlockRequest request = {};
        request.windows[request.count++] = touch;
        request.windows[request.count++] = af_PdWindow{4, 1000, 750, 2000, 1500, 0};
        af_PdBlockAnswer answer = {};
        af_ProcessItem items[2] = {{0, 0, &request, sizeof request, 0}, {1, 0, &answer, sizeof answer, 0}};
        af_ProcessParam param = {2, 0, items};
        process(device, AF_GET_PD_BLOCKS_V2, &param, sizeof param);
    }
    void set_mode(uint32_t mode) {
        af_ProcessItem item = {0, 0, &mode, sizeof mode, 0};
        af_ProcessParam param = {1, 0, &item};
        process(device, AF_SET_MODE, &param, sizeof param);
    }
    // One frame exposed at lens_pos whose statistics are `afo`.
    void frame(int32_t lens_pos, std::vector<uint8_t>& afo) {
        ++setup.frame_number;
        af_ProcessItem s_items[5] = {{0, 0, &setup, sizeof setup, 0},
                                     {1, 0, afo.data(), static_cast<int32_t>(afo.size()), 0},
                                     {2, 0, &list_a, sizeof list_a, 0},
                                     {3, 0, &list_b, sizeof list_b, 0},
                                     {4, 0, &record, sizeof record, 0}};
        af_ProcessParam s_param = {5, 0, s_items};
        process(device, AF_SETUP_AFO_V2, &s_param, sizeof s_param);
        ++in.frame_number;
        in.cur_pos = lens_pos;
        af_ProcessItem items[3] = {{0, 0, &in, sizeof in, 0}, {1, 0, &out, sizeof out, 0}, {2, 0, &hw, sizeof hw, 0}};
        af_ProcessParam param = {3, 0, items};
        process(device, AF_HANDLE_V2, &param, sizeof param);
    }
};

}  // namespace af_lens
}  // namespace cam3a_camera
