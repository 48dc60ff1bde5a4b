// A camera as the auto-exposure library sees it from a host: a sensor that turns scene
// brightness, exposure and gain into AAO statistics, and the per-frame calls a host makes around
// it (VSYNC information, the main call with the statistics, the exposure it then applies). Shared
// by the demo host, the frame loop tests and the frame benchmark; it is a stand-in for the camera
// stack, not part of any library.
#pragma once

#include <stdint.h>
#include <string.h>

#include <vector>

#include "ae_algo_interface.h"
#include "ae_init_items.h"
#include "ae_pline_types.h"
#include "ae_stat_layout.h"
#include "merrow.h"

namespace cam3a_camera {

// The entry points a host calls; filled from dlsym or from a linked library.
struct AeEntryPoints {
    decltype(&ae_algo_init) init = nullptr;
    decltype(&ae_algo_main) main = nullptr;
    decltype(&ae_algo_ctrl) ctrl = nullptr;
};

// Brightness model: a block's luminance is scene x exposure (ms) x total gain, saturating at 4095.
// A scene of 100 at 10 ms and 1x gives 1,000.
struct Sensor {
    uint32_t aao_w = 120;
    uint32_t aao_h = 90;
    double scene = 100.0;
    uint64_t exp_ns = 10000000;  // 10 ms
    uint32_t afe = 1024;         // 1024 = 1x
    uint32_t isp = 4096;         // 4096 = 1x
    std::vector<uint8_t> stat = std::vector<uint8_t>(AE_STAT_BUFFER_SIZE);
    // Also fill the luminance and colour-mix histograms of the long exposure from the blocks
    // (bin = luminance / 4; off: every bin stays 0 and only the counts are set).
    bool histograms = false;
    std::vector<uint32_t> bins;
    // The centre's luminance over the rest (1.0: a flat scene).
    double centre_gain = 1.25;

    // A textured scene instead of the flat one (see expose()); frame_seed varies its noise.
    bool texture = false;
    uint32_t frame_seed = 1;

    Sensor() { set_grid(aao_w, aao_h); }

    // The AAO grid (1..128 blocks per side) and the histogram counts that go with it.
    void set_grid(uint32_t w, uint32_t h) {
        aao_w = w;
        aao_h = h;
        uint8_t* aao = stat.data() + AE_STAT_AAO_OFFSET;
        aao[AE_AAO_GRID_W] = static_cast<uint8_t>(aao_w);
        aao[AE_AAO_GRID_H] = static_cast<uint8_t>(aao_h);
        // Every histogram counts pixels, so the statistics pass the library's histogram check.
        uint8_t* hist = stat.data() + AE_STAT_HIST_OFFSET;
        for (uint32_t i = 0; i < AE_HIST_COUNT; ++i) put(hist + AE_HIST_COUNTS + 4 * i, aao_w * aao_h);
    }

    static void put(uint8_t* at, uint32_t v) { memcpy(at, &v, sizeof v); }

    uint32_t luminance() const {
        const double gain = static_cast<double>(afe) / 1024.0 * static_cast<double>(isp) / 4096.0;
        const double y = scene * (static_cast<double>(exp_ns) / 1e6) * gain;
        return y >= 4095.0 ? 4095u : y <= 0.0 ? 0u : static_cast<uint32_t>(y);
    }

    uint32_t centre_luminance(uint32_t base) const {
        const double y = static_cast<double>(base) * centre_gain;
        return y >= 4095.0 ? 4095u : static_cast<uint32_t>(y);
    }

    // The statistics of one frame at the current exposure: a flat grey scene with a brighter
    // centre, the same in every colour plane; with texture, a scene of sky, ground and subject
    // with a few highlights beyond the sensor's range (see textured()).
    void expose() {
        const uint32_t base = luminance();
        if (texture) {
            expose_textured(base);
            return;
        }
        expose_blocks([&](uint32_t x, uint32_t y) {
            const bool centre = x >= aao_w / 3 && x < 2 * aao_w / 3 && y >= aao_h / 3 && y < 2 * aao_h / 3;
            return centre ? centre_luminance(base) : base;
        });
    }

    // A scene with texture and noise around base: a brighter sky over the upper third, ground of
    // blocks between 0.35 and 1.25 times base, the brighter centre, a few highlights at eight
    // times base, and per-block noise of up to +-4 % that changes with frame_seed.
    void expose_textured(uint32_t base) {
        const uint32_t seed = frame_seed++;
        expose_blocks([&](uint32_t x, uint32_t y) {
            const uint32_t cell = hash(x * 131u + y * 8191u);
            double f;
            if (y < aao_h / 3) {
                f = 1.6 + 0.4 * static_cast<double>(x) / static_cast<double>(aao_w);
            } else {
                f = 0.35 + 0.9 * static_cast<double>(cell % 1000u) / 1000.0;
            }
            const bool centre = x >= aao_w / 3 && x < 2 * aao_w / 3 && y >= aao_h / 3 && y < 2 * aao_h / 3;
            if (centre) f *= centre_gain;
            if (cell % 97u == 0) f = 8.0;
            const double noise = 1.0 + 0.04 * (static_cast<double>(hash(cell ^ seed * 2654435761u) % 2001u) - 1000.0) / 1000.0;
            const double v = static_cast<double>(base) * f * noise;
            return v >= 65535.0 * 16.0 ? 65535u * 16u : static_cast<uint32_t>(v);
        });
    }

    static uint32_t hash(uint32_t v) {
        v ^= v >> 16;
        v *= 0x7feb352du;
        v ^= v >> 15;
        v *= 0x846ca68bu;
        v ^= v >> 16;
        return v;
    }

    // The statistics of one frame from each block's luminance, luma(x, y): Y and the colour planes
    // saturate at 4095; L holds the luminance / 16 (at most 65,535), which keeps its range beyond
    // the saturation of Y.
    template <typename Luma>
    void expose_blocks(Luma luma) {
        uint8_t* aao = stat.data() + AE_STAT_AAO_OFFSET;
        if (histograms) bins.assign(AE_HIST_BINS, 0);
        for (uint32_t y = 0; y < aao_h; ++y) {
            for (uint32_t x = 0; x < aao_w; ++x) {
                const uint32_t ext = luma(x, y);
                const uint32_t v = ext > 4095 ? 4095 : ext;
                if (histograms) ++bins[v / 4];
                const uint32_t i = y * aao_w + x;
                put(aao + AE_AAO_PLANE_R + 4 * i, v);
                put(aao + AE_AAO_PLANE_G + 4 * i, v);
                put(aao + AE_AAO_PLANE_B + 4 * i, v);
                put(aao + AE_AAO_PLANE_Y + 4 * i, v);
                put(aao + AE_AAO_PLANE_L + 4 * i, ext / 16 > 65535 ? 65535 : ext / 16);
            }
        }
        if (histograms) {
            // Histograms 3 (mix) and 4 (luminance) of the blocks.
            uint8_t* hist = stat.data() + AE_STAT_HIST_OFFSET;
            for (uint32_t k : {3u, 4u}) memcpy(hist + 4 * AE_HIST_BINS * k, bins.data(), 4 * AE_HIST_BINS);
        }
    }

    ae_stat_desc desc() {
        ae_stat_desc d;
        memset(&d, 0, sizeof d);
        d.size = AE_STAT_BUFFER_SIZE;
        d.data = stat.data();
        return d;
    }
};

// The device record and gain table a host hands over once (they stay the host's).
struct Device {
    ae_device_info info = {{0, 0}, 200, 1024, 16384, 100, 100, 64, 10000, 0, 10, 1024, 0, 0};
    uint32_t table[3] = {2, 1024, 16384};
    void* ptrs[2] = {&info, table};
};

// The VSYNC information item 1: state, cycle, EV compensation, lock, calibration, AF doing,
// AF EV budget, sub value, stat word.
struct VsyncState {
    int32_t state = 1;  // preview
    int32_t cycle = 1;
    int32_t ev_comp = 0;
    int32_t lock = 0;
    int32_t cal = 0;
    int32_t af_doing = 0;
    int32_t af_evd = 0;
    int32_t sub = 0;
    int32_t stat = 0;
};
static_assert(sizeof(VsyncState) == 36, "VSYNC item 1 is 36 bytes");

// The exposures a sensor has been given and not yet applied, oldest first: a fixed ring, so that a
// frame of the loop allocates nothing on the host's side either.
class ExposureQueue {
public:
    static constexpr int kCapacity = 8;  // the longest sensor delay
    bool empty() const { return count_ == 0; }
    int size() const { return count_; }
    ae_exp_setting_info& front() { return slot_[head_]; }
    ae_exp_setting_info& back() { return slot_[(head_ + count_ - 1) % kCapacity]; }
    // A full queue drops its oldest exposure (never the case while the delay is at most kCapacity).
    void push_back(const ae_exp_setting_info& e) {
        if (count_ == kCapacity) pop_front();
        slot_[(head_ + count_) % kCapacity] = e;
        ++count_;
    }
    void pop_front() {
        if (count_ == 0) return;
        head_ = (head_ + 1) % kCapacity;
        --count_;
    }

private:
    ae_exp_setting_info slot_[kCapacity] = {};
    int head_ = 0;
    int count_ = 0;
};

// A host driving one sensor id through the frame loop.
struct Host {
    AeEntryPoints ae;
    uint32_t sensor = 0;
    uint32_t master = 0;
    Sensor sensor_model;
    Device device;
    VsyncState vsync;
    int32_t aao_win[8] = {0, 119, 0, 89, 0, 0, 4000, 3000};  // AAO window, then zoom x, y, w, h
    // Colour information: AWB gains R, G, B (512 = 1x), colour temperature, an identity matrix.
    int32_t color[13] = {1024, 512, 800, 5000, 512, 0, 0, 0, 512, 0, 0, 0, 512};
    ae_exp_setting_info result = {};
    // VSYNC item 3: the EV compensation and EV index the frame's statistics were taken at, and
    // that exposure (the last one the sensor applied).
    struct StatExposure {
        int32_t ev_comp = 0;
        int32_t ev_idx = 0;
        ae_exp_setting_info exp = {};
    } stat_exp;
    static_assert(sizeof(StatExposure) == 1344, "VSYNC item 3 is 1,344 bytes");
    uint32_t iris[2] = {};
    int32_t frame = 0;
    // Further VSYNC items a test sends with every frame (their data stays the test's).
    static constexpr uint32_t kExtraVsyncMax = 4;
    ae_algo_item extra_vsync[kExtraVsyncMax] = {};
    uint32_t extra_count = 0;
    // Further main items (face, AI-scene and AI-face statistics) sent with every frame.
    static constexpr uint32_t kExtraMainMax = 3;
    ae_algo_item extra_main[kExtraMainMax] = {};
    uint32_t extra_main_count = 0;
    // Init item 1: the EV index and the exposure the sensor starts with (zero: none given).
    ae_init_exp_info start = {};
    // Frames from the frame an exposure is decided for to the first frame whose statistics it
    // exposes: real sensors take 2 (the exposure decided on frame k exposes frame k + 2); 1 takes
    // it at the next frame.
    int delay = 2;
    int32_t flicker_hz = 50;  // the mains frequency the host reports (the exposure table's flicker)
    ExposureQueue pending;

    // Init with the scenario key's database paths (null: the library's defaults).
    int init(const char* map_path, const char* param_path) {
        ae_init_stat_info stat = {1, sensor_model.aao_w, sensor_model.aao_h};
        ae_init_exp_info exp = start;
        // Until the library's first exposure reaches the sensor, statistics are taken at the
        // starting one.
        stat_exp.ev_comp = start.ev_comp;
        stat_exp.ev_idx = start.ev_ext;
        stat_exp.exp = start.exp;
        ae_scenario_key key;
        memset(&key, 0, sizeof key);
        key.sensor = key.app = key.action = key.flash = key.project = key.feature = key.sensor_feature = 1;
        key.custom_feature = key.custom = key.sensor_mode = key.fps = key.camera_module = key.custom_feature2 = 1;
        key.map_path = map_path;
        key.param_path = param_path;
        ae_algo_item items[] = {{AE_INIT_ITEM_STAT, sizeof stat, &stat},
                                {AE_INIT_ITEM_EXP, sizeof exp, &exp},
                                {AE_INIT_ITEM_KEY, sizeof key, &key}};
        ae_algo_item_group group = {3, items};
        if (ae.init(sensor, &group, sizeof group) != 1) return 0;
        // The scenario: preview modes, the mains flicker, 30 fps, and the device record.
        int32_t modes[8] = {0, 0, 0, 0, 0, flicker_hz, 4000, 3000};
        int32_t rates[4] = {0, 30, 0, 0};
        ae_algo_item on[] = {{0, sizeof modes, modes}, {1, sizeof rates, rates}, {2, sizeof device.ptrs, device.ptrs}};
        ae_algo_item_group change = {3, on};
        return ae.ctrl(AE_ALGO_CTRL_SET_RUN_TIME_INFO, sensor, &change, sizeof change, nullptr, 0);
    }

    // One frame: the VSYNC information, the statistics of the exposure now applied, the main
    // call; the exposure the library returned reaches the sensor `delay` frames on. Returns
    // ae_algo_main's value.
    int run_frame() {
        begin_frame();
        return finish_frame();
    }

    // The VSYNC information and the statistics of the frame (a caller may alter them before
    // finishing the frame). Item 0 names the frame the exposure decided now is for (this frame
    // plus the delay) and the frame of these statistics; item 3 the exposure they were taken at.
    void begin_frame() {
        ++frame;
        int32_t req[2] = {frame + delay, frame};
        ae_algo_item vs[5 + kExtraVsyncMax] = {{0, sizeof req, req},
                                               {1, sizeof vsync, &vsync},
                                               {3, sizeof stat_exp, &stat_exp},
                                               {4, sizeof aao_win, aao_win},
                                               {14, sizeof color, color}};
        uint32_t n = 5;
        for (uint32_t i = 0; i < extra_count && i < kExtraVsyncMax; ++i) vs[n++] = extra_vsync[i];
        ae_algo_item_group vgroup = {n, vs};
        ae.ctrl(AE_ALGO_CTRL_SET_VSYNC_INFO, sensor, &vgroup, sizeof vgroup, nullptr, 0);
        sensor_model.expose();
    }

    int finish_frame() {
        ae_stat_desc desc = sensor_model.desc();
        uint32_t ids[2] = {sensor, master};
        ae_algo_item in[2 + kExtraMainMax] = {{0, sizeof ids, ids}, {1, sizeof desc, &desc}};
        uint32_t n = 2;
        for (uint32_t i = 0; i < extra_main_count && i < kExtraMainMax; ++i) in[n++] = extra_main[i];
        ae_algo_item out[] = {{2, sizeof result, &result}, {3, sizeof iris, iris}};
        ae_algo_item_group in_group = {n, in};
        ae_algo_item_group out_group = {2, out};
        const int done = ae.main(sensor, &in_group, sizeof in_group, &out_group, sizeof out_group);
        pending.push_back(result);
        while (!pending.empty() && pending.size() >= delay) {
            apply(pending.front());
            pending.pop_front();
        }
        return done;
    }

    // The sensor runs a returned single exposure when the library gave one.
    void apply(const ae_exp_setting_info& setting) {
        const ae_exp_entry& e = setting.entry[AE_EXP_IDX_NE].exp;
        if (e.exp == 0 || e.afe == 0) return;
        stat_exp.ev_idx = e.ev;
        stat_exp.exp = setting;
        sensor_model.exp_ns = e.exp;
        sensor_model.afe = e.afe;
        sensor_model.isp = e.isp ? e.isp : 4096;
    }
};

}  // namespace cam3a_camera
