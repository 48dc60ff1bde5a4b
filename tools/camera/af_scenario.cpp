// The scenario runner's frames, measures and library driving (af_scenario.h), compiled at the
// build's optimisation: rendering and blurring are most of a scenario's time.
#include "af_scenario.h"

#include "af_tuning_edit.h"

namespace cam3a_camera {
namespace af_scenario {

Plane plane_of(const Image& img, double scale) {
    Plane p;
    p.w = img.width;
    p.h = img.height;
    p.v.resize(img.pixels.size());
    for (size_t k = 0; k < p.v.size(); ++k) p.v[k] = img.pixels[k] * scale;
    return p;
}

Plane blur(const Plane& in, double sigma) {
    const int32_t r = sigma < 0.05 ? 0 : static_cast<int32_t>(std::ceil(3.0 * sigma));
    if (r == 0) return in;
    std::vector<double> k(static_cast<size_t>(2 * r + 1));
    double total = 0.0;
    for (int32_t i = -r; i <= r; ++i) total += k[static_cast<size_t>(i + r)] = std::exp(-0.5 * i * i / (sigma * sigma));
    for (double& x : k) x /= total;
    const size_t w = static_cast<size_t>(in.w), h = static_cast<size_t>(in.h);
    std::vector<double> tmp(w * h, 0.0);
    for (size_t y = 0; y < h; ++y) {
        const double* src = in.v.data() + y * w;
        double* dst = tmp.data() + y * w;
        for (int32_t x = 0; x < in.w; ++x) {
            double s = 0.0;
            for (int32_t i = -r; i <= r; ++i) s += k[static_cast<size_t>(i + r)] * src[std::clamp(x + i, 0, in.w - 1)];
            dst[x] = s;
        }
    }
    Plane out = in;
    std::fill(out.v.begin(), out.v.end(), 0.0);
    for (int32_t y = 0; y < in.h; ++y) {
        double* dst = out.v.data() + static_cast<size_t>(y) * w;
        for (int32_t i = -r; i <= r; ++i) {
            const double* src = tmp.data() + static_cast<size_t>(std::clamp(y + i, 0, in.h - 1)) * w;
            const double c = k[static_cast<size_t>(i + r)];
            for (size_t x = 0; x < w; ++x) dst[x] += c * src[x];
        }
    }
    return out;
}

Plane night_plane(const Image& photo, int32_t count, double lamp) {
    Plane p = plane_of(photo, 0.1);
    // Where the lamps are, in pixels of the statistics (the focus window spans 48..79 x 32..63).
    static const int32_t spots[8][2] = {{52, 28}, {74, 34}, {60, 54}, {40, 44}, {84, 56}, {66, 20}, {30, 24}, {96, 40}};
    for (int32_t i = 0; i < std::clamp(count, 0, 8); ++i) {
        for (int32_t dy = 0; dy < 2; ++dy)
            for (int32_t dx = 0; dx < 2; ++dx)
                p.v[static_cast<size_t>(spots[i][1] + kCropY + dy) * static_cast<size_t>(p.w) + static_cast<size_t>(spots[i][0] + dx)] =
                    lamp * 255.0;
    }
    return p;
}

double shot_noise_sd(double v, double lux) {
    return lux > 0.0 && v > 0.0 ? std::sqrt(v * 255.0 / (kElectronsPerLux * lux)) : 0.0;
}

double next_normal(uint64_t* state) {
    const double u1 = (static_cast<double>(af_lens::next_random(state) >> 11) + 1.0) * 0x1.0p-53;
    const double u2 = af_lens::next_uniform(state);
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
}

double layer_value(Layer& layer, int32_t sharpest, int32_t dac, int32_t x, int32_t y) {
    const int32_t d = std::abs(std::clamp(dac, af_lens::kDacMin, af_lens::kDacMax) - sharpest);
    const int32_t j = std::min(d / af_lens::kGridStep, af_lens::kGridCount - 2);
    const double t = static_cast<double>(d - j * af_lens::kGridStep) / af_lens::kGridStep;
    const double a = layer.at_grid(j).at(x, y), b = layer.at_grid(j + 1).at(x, y);
    return a + (b - a) * t;
}

bool in_rect(const af_Rect& r, int32_t sx, int32_t sy) { return sx >= r.x && sx < r.x + r.w && sy >= r.y && sy < r.y + r.h; }

Frame render(const std::vector<Layer*>& layers, int32_t background, const FrameScene& fs, int32_t dac, uint64_t* noise) {
    constexpr int32_t W = kBlocksX * kBlockPx, H = kBlocksY * kBlockPx;
    Frame f;
    f.px.resize(static_cast<size_t>(W) * H);
    for (int32_t y = 0; y < H; ++y) {
        for (int32_t x = 0; x < W; ++x) {
            const int32_t sx = static_cast<int32_t>((x + 0.5) * kSensorPerPixel), sy = static_cast<int32_t>((y + 0.5) * kSensorPerPixel);
            const bool in_patch = fs.patch.layer >= 0 && in_rect(fs.patch.rect, sx, sy);
            Layer& l = *layers[static_cast<size_t>(in_patch ? fs.patch.layer : background)];
            double v = layer_value(l, in_patch ? fs.patch.sharpest : fs.background_sharpest, dac, x, y + kCropY) * fs.gain;
            if (fs.lux > 0.0) v += shot_noise_sd(std::min(v, 255.0), fs.lux) * next_normal(noise);
            f.px[static_cast<size_t>(y) * W + static_cast<size_t>(x)] = std::clamp(v, 0.0, 255.0);
        }
    }
    return f;
}

std::vector<af_lens::AfoValues> afo_of(const Frame& f) {
    af_lens::AfoLayout lay;
    lay.blk_num_x = lay.stride = kBlocksX;
    lay.blk_num_y = kBlocksY;
    lay.blk_sz_x = lay.blk_sz_y = kBlockPx;
    lay.sat_level = 250;
    return af_lens::afo_values_of(f.px, int64_t{kBlocksX} * kBlockPx, int64_t{kBlocksY} * kBlockPx, lay);
}

void blocks_of(const af_Rect& r, int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1) {
    const double bs = kBlockPx * kSensorPerPixel;
    *x0 = std::clamp(static_cast<int32_t>(r.x / bs), 0, kBlocksX - 1);
    *y0 = std::clamp(static_cast<int32_t>(r.y / bs), 0, kBlocksY - 1);
    *x1 = std::clamp(static_cast<int32_t>(std::ceil((r.x + r.w) / bs)), *x0 + 1, kBlocksX);
    *y1 = std::clamp(static_cast<int32_t>(std::ceil((r.y + r.h) / bs)), *y0 + 1, kBlocksY);
}

double contrast_sum(const std::vector<af_lens::AfoValues>& blocks, const af_Rect& r) {
    int32_t x0, y0, x1, y1;
    blocks_of(r, &x0, &y0, &x1, &y1);
    double s = 0.0;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) s += blocks[static_cast<size_t>(y) * kBlocksX + static_cast<size_t>(x)].h0;
    return s;
}

SharpnessTable sharpness_table(Layer& layer, const af_Rect& r) {
    Layer ref;
    if (!layer.reference.v.empty()) {
        ref.sharp = layer.reference;
        ref.optics = layer.optics;
    }
    std::vector<Layer*> one(1, layer.reference.v.empty() ? &layer : &ref);
    SharpnessTable t;
    FrameScene fs;
    fs.background_sharpest = 0;
    // Up to kSharpnessReach DAC: beyond it no scene keeps a useful sharpness, and the blur of
    // far distances is most of the table's cost.
    for (int32_t j = 0; j * af_lens::kGridStep <= kSharpnessReach; ++j) {
        const Frame f = render(one, 0, fs, j * af_lens::kGridStep, nullptr);
        t.fv.push_back(contrast_sum(afo_of(f), r));
    }
    return t;
}

int watch_log(const char* format, ...) {
    char line[2048];
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    LogWatch& w = log_watch();
    static const char kState[] = "[AF_state] set new state ";
    if (const char* s = strstr(line, kState)) {
        if (!strstr(line, "skip")) w.state = atoi(s + sizeof kState - 1);
    }
    if (strstr(line, "[FAIL_POS] posture")) ++w.fail_positions;
    if (strncmp(line, "PD[1/", 5) == 0) w.pd_change = 1;  // the PD detector's part of the scene-change line
    if (w.forward) w.forward(line);
    return n;
}

int watch_prop(const char* name, char* value) {
    value[0] = '\0';
    if (strcmp(name, "vendor.debug.af.log.enable") == 0) strcpy(value, "1");
    return static_cast<int>(strlen(value));
}

void scenario_tuning(const Setup& s, af_NvramData* block) {
    af_lens::focus_tuning(block);
    af_lens::module_table_tuning(block);
    af_lens::loop_search_tuning(block);
    // The change test compares the reference r with the current FV c: a drop when r exceeds
    // drop % of c, a rise when r is below rise % of c. Falling or rising by 30 %: c below 0.7 r
    // (r above 143 % of c) or c above 1.3 r (r below 77 % of c).
    edit_block<af_scene1_View>(block->scene1, [&](af_scene1_View& v) {
        v.fv_chg_drop = s.fv_chg_drop > 0 ? s.fv_chg_drop : 143;
        v.fv_chg_rise = 77;
        v.fv_chg_num = 3;
        v.fv_stb_thr = 10;
        v.fv_stb_num = 3;
    });
    if (s.pd) {
        af_lens::pd_hybrid_tuning(block);
        // The PD scene-change detector: a PD target half a hybrid table step off the lens for
        // 2 frames at a confidence above 50 is a change; its targets are sane while the newest
        // 4 confident ones lie within 5 % of the lens range (30 DAC here, against the lists'
        // 8 DAC of jitter).
        edit_block<af_scene0_View>(block->scene0, [](af_scene0_View& v) {
            v.pd_num = 2;
            v.pd_chg_thr = 50050;  // 50 % of the step at both table ends
            v.pd_conf = 50;
            v.variance_num = 4;
            v.variance_thr = 5;
        });
        // PD judges the scene in focus within 10 % of the hybrid table step (10 DAC), and a
        // scene change waits up to 3 frames for PD to settle it before a contrast search.
        edit_block<af_scene1_View>(block->scene1, [](af_scene1_View& v) { v.hb_priority_cnt = 3; });
        edit_block<af_pd_View>(block->pd, [](af_pd_View& v) {
            v.trigger_thr_inf = 10;
            v.trigger_thr_mac = 10;
            // A PD target between the weak and strong thresholds moves the lens too: half the
            // way a frame (move mode 1 at speed 50, both directions), until the lens is within
            // 20 % of the hybrid table step of it (20 DAC), where the fine search takes over. The
            // record's zeros would leave such a target with speed 0 and a convergence threshold
            // of 0: the lens would wait at the start for good.
            v.mode_inf = 1;
            v.mode_mac = 1;
            v.mov_speed_inf = 50;
            v.mov_speed_mac = 50;
            v.conv_thr_inf = 20;
            v.conv_thr_mac = 20;
        });
        edit_block<af_hb_View>(block->hb, [&](af_hb_View& v) {
            // A move that has arrived waits a few frames for a noisy target to settle before it
            // ends there (the default, 1, ends a slow lens's move short of a weak target).
            v.mov_stable_timeout = s.stable_wait;
            // The scene detectors that must read stable before a move on the centre window's PD
            // ends or hands over to its fine search: FV, G sum, histogram, accelerometer, gyro,
            // laser and AE, every detector the default (0) asks for but PD. The PD detector reads
            // the scene stable only on results above its stable confidence (the change confidence
            // above, 50, plus 10): with PD in the mask a move on results of 30 to 60 waited out
            // its time-out and stopped where it stood, up to the convergence threshold (20 DAC)
            // short of the target, without the fine search that checks the target by contrast.
            v.fs_stb_mask[0] = 0x15F;
        });
        // The fine search that confirms such a target by contrast: the contrast search's speed
        // and FV ratios, from the lens past the target by 5 % of the lens range (30 DAC, beyond
        // the lists' 20 DAC of jitter at that confidence). The record's zeros give it speed 0:
        // a step of 1 DAC.
        edit_block<af_search_View>(block->search, [](af_search_View& v) {
            v.PDFVRatioFlat = 99;
            v.PDFVRatioSharp = 97;
            v.PDFVRatioSub = 98;
            v.PDSearchSpeed = 100;
            v.PDSearchRange = 5;
            v.PDSearchSpeedLowLight = 100;
        });
    }
    if (s.spread > 0) edit_block<af_hb_View>(block->hb, [&](af_hb_View& v) { v.frame_ctrl_mov = s.spread; });
    if (s.face) {
        // The face judges: a face counts as changed when it appears or its size changes (mode 0:
        // a face that only moves across the frame keeps its distance), overlap under 70 % of
        // either area on 2 of the newest 2 frames; it is stable when 2 of the newest 3 frames
        // overlap the newest by 80 % (a face 600 wide moving 40 a frame overlaps 87 % two frames
        // on). The judges' own defaults (0) never count a change.
        edit_block<af_face_View>(block->face, [](af_face_View& v) {
            v.fd_enable = 1;
            v.fd_af_chg_mode = 0;
            v.fd_af_chg_thr = 70;
            v.fd_af_chg_range = 2;
            v.fd_af_chg_num = 2;
            v.fd_af_stb = 80080;
            v.fd_af_stb_range = 3;
            v.fd_af_stb_num = 2;
        });
    }
    if (s.night) {
        edit_block<af_pl_View>(block->pl, [](af_pl_View& v) {
            v.pl_fs = 1;  // point-light AF on
            // Sr: a weighted lamp area that doubles over the scan marks a point light (the
            // default 300 asks for three times; these 2 x 2 lamps are blurred into the block grid).
            v.sr = 200;
            // The control word's default with its scene-check parameters on (bit 22), so that the
            // point-light scene ISO below serves continuous AF too (its default, 10000, is a
            // video's).
            v.ctrl_bit = 212018 | 1 << 22;
            v.scene_iso = 1200;
            // Continuous AF's point-light window: half the CAF ROI each way (the middle half of
            // the frame), the window its lamps are judged in.
            v.caf_roi_pct[0] = 9;
            v.caf_roi_pct[1] = 12;
            // SCntMin, the clipped pixels a point light needs: these statistics see the frame as
            // 128 x 96 pixels, where the six lamps in focus clip about 144 (the default, 200,
            // is set for statistics of far more pixels: here it drops every lamp in focus).
            v.scnt_min = 50;
            // The lens's own steps change the lamps' clipped areas by up to about 42 % of the
            // scan's largest (a contrast-search step, 48 codes) and 69 % near focus (a table
            // step, 67 codes); the default (30 %) takes such steps for a scene change and
            // restarts the scan's extremes, losing the minimum the walk looks for.
            v.abnormal_warea_th = 800;
            v.abnormal_tarea_th = 800;
        });
    }
}

af_Rect face_rect(int32_t n) {
    const int32_t x = std::clamp(700 + 40 * n, 400, kSensorW - 1000);
    return af_Rect{x, 1200, 600, 600};
}

af_WinStatBuf pd_list_for(const af_PdBlockAnswer& answer, const FrameScene& fs, int32_t confidence, double noise_dac,
                          int32_t lens_pos, uint64_t* rng) {
    af_WinStatBuf l{};
    l.valid = 1;
    l.source_id = 256;
    l.count = static_cast<int32_t>(std::min<uint32_t>(answer.count, AF_PD_WINDOW_MAX));
    for (int32_t i = 0; i < l.count; ++i) {
        const af_PdWindow& w = answer.windows[i];
        const int32_t cx = w.x + w.width / 2, cy = w.y + w.height / 2;
        const int32_t depth = fs.patch.layer >= 0 && in_rect(fs.patch.rect, cx, cy) ? fs.patch.sharpest : fs.background_sharpest;
        l.windows[i] = af_WinStatWindow{w.x, w.y, w.width, w.height, i};
        l.kind[i] = w.type;
        l.confidence[i] = static_cast<uint16_t>(std::clamp(confidence, 0, 100));
        // Without confidence the window measured nothing: no target, no phase difference.
        if (confidence <= 0) continue;
        const double jitter = noise_dac > 0.0 ? (2.0 * af_lens::next_uniform(rng) - 1.0) * noise_dac : 0.0;
        const int32_t dac = std::clamp(static_cast<int32_t>(std::lround(depth + jitter)), af_lens::kDacMin, af_lens::kDacMax);
        l.target_dac[i] = static_cast<uint16_t>(dac);
        l.pd_value[i] = (dac - std::clamp(lens_pos, af_lens::kDacMin, af_lens::kDacMax)) * 64 / 1000;
    }
    return l;
}

namespace {

// The AF mode of AF_SET_MODE for a run's mode: single AF (touch AF is single AF on a touch area),
// continuous AF (video), the full scan.
uint32_t mode_word(Mode m) { return m == Mode::Continuous ? 2 : (m == Mode::FullScan ? 8 : 1); }

// The library's device as a run starts it: its databases, the init record and the scenario's
// tuning block.
void init_device(Library& lib, const Setup& s) {
    uint32_t out_size = 0;
    af_CreateInfo create = {lib.db_map.empty() ? nullptr : lib.db_map.c_str(),
                            lib.db_param.empty() ? nullptr : lib.db_param.c_str(), 0, 0};
    af_ProcessItem create_item = {0, 0, &create, sizeof create, 0};
    af_ProcessParam create_param = {1, 0, &create_item};
    lib.init(kDevice, lib.db_map.empty() && lib.db_param.empty() ? nullptr : &create_param, sizeof create_param, nullptr,
             &out_size);
    af_InitInput record = af_lens::focus_init_record();
    record.focus_area = kFocusArea;
    record.lens_min = s.lens_min;
    record.lens_max = s.lens_max;
    af_NvramData block = {};
    scenario_tuning(s, &block);
    if (s.tune) s.tune(&block);
    af_lens::init_focus(lib.process, kDevice, record, block);
}

}  // namespace

bool lens_travel(Library& lib, const Setup& s, int32_t* lo, int32_t* hi) {
    // The library's lines of this frame are not the run's.
    LogWatch& watch = log_watch();
    const LogWatch kept = watch;
    watch.forward = nullptr;
    init_device(lib, s);
    af_lens::AfoLayout lay;
    af_lens::AfoCamera geometry;
    af_lens::AfoHostFrame host(lib.process, kDevice, geometry.config());
    host.in.focus_area = kFocusArea;
    host.in.lens_min = s.lens_min;
    host.in.lens_max = s.lens_max;
    host.set_mode(mode_word(s.mode));
    const std::vector<af_lens::AfoValues> dark(static_cast<size_t>(lay.blk_num_x) * static_cast<size_t>(lay.blk_num_y));
    std::vector<uint8_t> afo = af_lens::pack_afo(dark, lay);
    host.frame(s.start, afo);
    *lo = host.out.search_min;
    *hi = host.out.search_max;
    lib.finalize(kDevice, nullptr, 0, nullptr, nullptr);
    watch = kept;
    return *lo < *hi;
}

ScenarioRun run_scenario(Library& lib, const Photos& photos, LayerCache& cache, const Setup& s,
               const std::function<void(const FrameRecord&)>& on_frame) {
    ScenarioRun out;
    out.setup = s;
    const Image& photo = photos.images[static_cast<size_t>(std::clamp(s.photo, 0, kPhotoCount - 1))];
    const std::string pname = photo_name(s.photo);
    // Layer 0 the background; layer 1 the near object and the face: the camera photograph's
    // texture (its portrait).
    const std::string key = s.flat ? "flat" : (s.night ? "night:" + pname : pname);
    cache.get(key, [&] { return s.flat ? plane_of(af_lens::uniform_image(128)) : (s.night ? night_plane(photo) : plane_of(photo)); },
              s.night ? std::function<Plane()>([&] { return plane_of(photo, 0.1); }) : nullptr);
    cache.get("camera", [&] { return plane_of(photos.images[0]); }, nullptr);
    const SharpnessTable& bg_sharp = cache.sharpness(key);
    // The face is judged by the camera photograph's sharpness over the focus window: the same
    // texture seen through the same lens, wherever the face is.
    const SharpnessTable& near_sharp = cache.sharpness("camera");
    // The layers the run renders are the cache's, which blurs a plane when the lens first
    // reaches its distance.
    std::vector<Layer*> layer_refs = {&cache.layers.at(key), &cache.layers.at("camera")};

    LogWatch& watch = log_watch();
    watch = LogWatch{0, 0, 0, watch.forward};
    init_device(lib, s);

    af_lens::AfoLayout lay;
    af_lens::AfoCamera geometry;
    af_lens::AfoHostFrame host(lib.process, kDevice, geometry.config());
    host.in.focus_area = kFocusArea;
    // The host asks for phase detection as the hybrid's source (mode bit 1) when it has PD, and
    // for the face statistics (set-up mode 3) when it reports faces.
    host.setup.setup_mode = s.pd ? 2 : (s.face ? 3 : 0);
    host.in.lens_min = s.lens_min;
    host.in.lens_max = s.lens_max;
    host.in.full_scan_step = s.scan_step;
    host.set_mode(mode_word(s.mode));
    af_lens::Lens lens;
    lens.lag = s.lag;
    lens.max_speed = s.speed;
    lens.place(s.start);
    uint64_t noise = s.seed * 0x9e3779b97f4a7c15ull + 17, pd_rng = s.seed + 99;
    FrameScene fs;
    fs.background_sharpest = s.sharpest;
    fs.lux = s.lux;
    int64_t clock_us = 1000000;
    af_PdBlockAnswer answer = {};

    // The frame n (negative before the trigger) as the host runs it.
    auto frame = [&](int32_t n) -> FrameRecord {
        clock_us += 33333;
        host.in.ts_sec = static_cast<int32_t>(clock_us / 1000000);
        host.in.ts_usec = static_cast<int32_t>(clock_us % 1000000);
        fs.background_sharpest = s.step_frame >= 0 && n >= s.step_frame ? s.step_to : s.sharpest;
        fs.patch = Patch{};
        int32_t truth = fs.background_sharpest;
        const SharpnessTable* judge = &bg_sharp;
        if (s.pass_frame >= 0 && n >= s.pass_frame && n < s.pass_frame + s.pass_frames) {
            // A near object covers the focus window and some more.
            fs.patch = Patch{1, af_Rect{1200, 700, 1600, 1600}, s.pass_sharpest};
        }
        af_Rect face{};
        if (s.face) {
            face = face_rect(std::max(n, -10));
            fs.patch = Patch{1, face, s.face_sharpest};
            truth = s.face_sharpest;
            judge = &near_sharp;
            af_FaceDetectInfo& fd = host.setup.fd_block;
            fd = af_FaceDetectInfo{};
            fd.valid = 1;
            fd.count = 1;
            const int32_t rect[4] = {face.x, face.y, face.w, face.h};
            memcpy(fd.rect, rect, sizeof rect);
            const int32_t lm[12] = {face.x + face.w / 4, face.y + face.h / 3, face.x + face.w / 4 + 20, face.y + face.h / 3,
                                    face.x + 3 * face.w / 4, face.y + face.h / 3, face.x + 3 * face.w / 4 + 20, face.y + face.h / 3,
                                    face.x + face.w / 3, face.y + 3 * face.h / 4, face.x + 2 * face.w / 3, face.y + 3 * face.h / 4};
            memcpy(fd.landmarks, lm, sizeof lm);
            fd.cv = 80;
        }
        const bool bright = s.exposure_frame >= 0 && n >= s.exposure_frame;
        fs.gain = bright ? 2.0 : 1.0;
        host.in.lv = bright ? 90 : 80;
        host.in.ae_stable = s.exposure_frame >= 0 && n >= s.exposure_frame && n < s.exposure_frame + 3 ? 0 : 1;
        // The camera raises its ISO below 50 lux of scene light; the night scene is the
        // photograph at a tenth of its level, so it has a tenth of the light.
        const double light = s.night ? s.lux * 0.1 : s.lux;
        host.in.iso = light > 0.0 && light < 50.0 ? 3200 : 100;
        const int32_t at = lens.position();
        const Frame f = render(layer_refs, 0, fs, at, &noise);
        std::vector<uint8_t> afo = af_lens::pack_afo(afo_of(f), lay);
        // A stream that starts before its statistics: the first frame's AFO holds nothing yet.
        if (s.stats_late && n == -3) std::fill(afo.begin(), afo.end(), uint8_t{0});
        // The PD lists for the windows the library asked for at the last request.
        host.list_a = s.pd ? pd_list_for(answer, fs, s.pd_conf, s.pd_noise, at, &pd_rng) : af_WinStatBuf{};
        for (int32_t i = 0; s.pd_conf_ap2 >= 0 && i < host.list_a.count; ++i) {
            if (host.list_a.kind[i] != 7) continue;
            host.list_a.confidence[i] = static_cast<uint16_t>(std::clamp(s.pd_conf_ap2, 0, 100));
        }
        watch.pd_change = 0;
        // The lens is not ready while it has not reached the last command: the library keeps
        // its focus output and takes no search step on such a frame.
        host.in.focus_not_ready = lens.on_its_way() ? 1 : 0;
        host.frame(at, afo);
        lens.command(host.out.focus_pos);
        lens.step();
        if (s.pd) {
            // The windows for the next frame's PD measurement: the touch window (touch AF) and
            // the centre grid.
            af_PdBlockRequest request = {};
            if (s.mode == Mode::Touch) request.windows[request.count++] = af_PdWindow{1, kFocusArea.x, kFocusArea.y, kFocusArea.w, kFocusArea.h, 0};
            request.windows[request.count++] = af_PdWindow{4, 1000, 750, 2000, 1500, 0};
            answer = af_PdBlockAnswer{};
            af_ProcessItem pitems[2] = {{0, 0, &request, sizeof request, 0}, {1, 0, &answer, sizeof answer, 0}};
            af_ProcessParam pparam = {2, 0, pitems};
            lib.process(kDevice, AF_GET_PD_BLOCKS_V2, &pparam, sizeof pparam);
        }
        FrameRecord r{n, at, host.out.focus_pos, host.out.best_pos, host.out.fv, watch.state, host.out.is_af_search, host.out.is_search_done, host.out.roi_sel, host.out.face_count, truth,
                      judge->at(at - truth)};
        r.pd_change = watch.pd_change;
        return r;
    };

    // Before the trigger: single and touch AF idle a few frames; continuous AF runs from the
    // start (its first convergence is part of the run).
    for (int32_t n = -3; n < 0; ++n) frame(n);
    if (s.mode != Mode::Continuous) {
        host.in.state_word = s.mode == Mode::Touch ? 1 : 0;
        host.command(AF_TRIGGER);
    }
    for (int32_t n = 0; n < s.frames; ++n) {
        out.frames.push_back(frame(n));
        if (on_frame) on_frame(out.frames.back());
    }
    out.m.hyperfocal = host.out.hyperfocal_pos;
    bool done = false;
    for (const FrameRecord& r : out.frames) done = done || r.done;
    out.m.success = done && watch.fail_positions == 0;
    lib.finalize(kDevice, nullptr, 0, nullptr, nullptr);
    return out;
}

int32_t frames_to_end(const std::vector<FrameRecord>& f, int32_t from, int32_t to) {
    int32_t last = from;
    for (int32_t n = from + 1; n < to && n < static_cast<int32_t>(f.size()); ++n) {
        if (f[static_cast<size_t>(n)].lens != f[static_cast<size_t>(n) - 1].lens) last = n;
    }
    return last - from;
}

int32_t reversals(const std::vector<FrameRecord>& f, int32_t from, int32_t to) {
    int32_t count = 0, dir = 0;
    for (int32_t n = from + 1; n < to && n < static_cast<int32_t>(f.size()); ++n) {
        const int32_t d = f[static_cast<size_t>(n)].lens - f[static_cast<size_t>(n) - 1].lens;
        const int32_t k = d > 0 ? 1 : (d < 0 ? -1 : 0);
        if (k != 0 && dir != 0 && k != dir) ++count;
        if (k != 0) dir = k;
    }
    return count;
}

int32_t travel(const std::vector<FrameRecord>& f, int32_t from, int32_t to) {
    int32_t t = 0;
    for (int32_t n = from + 1; n < to && n < static_cast<int32_t>(f.size()); ++n) t += std::abs(f[static_cast<size_t>(n)].lens - f[static_cast<size_t>(n) - 1].lens);
    return t;
}

int32_t searches_started(const std::vector<FrameRecord>& f, int32_t from, int32_t to) {
    int32_t c = 0;
    for (int32_t n = std::max(from, 1); n < to && n < static_cast<int32_t>(f.size()); ++n) {
        if (f[static_cast<size_t>(n)].search != 0 && f[static_cast<size_t>(n) - 1].search == 0) ++c;
    }
    return c;
}

void measure(ScenarioRun& r) {
    const Setup& s = r.setup;
    const std::vector<FrameRecord>& f = r.frames;
    const int32_t n = static_cast<int32_t>(f.size());
    Measures& m = r.m;
    m.final_pos = f.empty() ? 0 : f.back().lens;
    m.sharpness = f.empty() ? 0.0 : f.back().sharpness;
    const int32_t from = s.step_frame >= 0 ? s.step_frame : (s.pass_frame >= 0 ? s.pass_frame + s.pass_frames : 0);
    m.frames_to_end = frames_to_end(f, from, n);
    m.reversals = reversals(f, from, n);
    m.lens_frames = (std::abs(s.sharpest - s.start) + s.speed - 1) / std::max(s.speed, 1) + s.lag;
    // The first convergence: the first frame the library reports its search done.
    int32_t converged = -1;
    for (int32_t k = 0; k < n && converged < 0; ++k) {
        if (f[static_cast<size_t>(k)].done) converged = k;
    }
    if (s.family == Family::CafStill || s.family == Family::CafWeakPd) {
        // The still scene: kStillFrames frames from the first convergence.
        const int32_t end = converged < 0 ? n : std::min(n, converged + kStillFrames);
        m.frames_to_end = converged;
        m.researches = converged < 0 ? 0 : searches_started(f, converged + 1, end);
        // A frame's command shows in the lens position of the frame `lag` + 1 frames later: what
        // the lens does in the first frames after convergence are the search's commands, still
        // on their way.
        const int32_t settled = converged + s.lag + 1;
        m.travel = converged < 0 ? 0 : travel(f, settled, end);
        m.reversals = converged < 0 ? 0 : reversals(f, settled, end);
        // On weak PD the first convergence is a search of its own (a move toward the PD target,
        // then a fine search past it and back): its turns count from the stream's start.
        if (s.family == Family::CafWeakPd) m.reversals = reversals(f, 0, end);
    }
    // Continuous AF at the ends of the travel: frames to the first convergence.
    if (s.family == Family::Ends && s.mode == Mode::Continuous) m.frames_to_end = converged;
    if (s.family == Family::DepthStep) {
        // Refocused: the first frame after the step with the search done and the scene at 98 %.
        m.frames_to_end = -1;
        for (int32_t k = from; k < n && m.frames_to_end < 0; ++k) {
            if (f[static_cast<size_t>(k)].done && f[static_cast<size_t>(k)].sharpness >= 98.0) m.frames_to_end = k - from;
        }
    }
    if (s.family == Family::Passing) {
        // Frames after the object left until the lens is back on the scene (98 %).
        int32_t back = -1;
        for (int32_t k = from; k < n && back < 0; ++k) {
            if (f[static_cast<size_t>(k)].sharpness >= 98.0) back = k - from;
        }
        m.away_after = back < 0 ? n - from : back;
    }
    if (s.family == Family::Face) {
        int32_t first = -1;
        for (int32_t k = 0; k < n && first < 0; ++k) {
            if (f[static_cast<size_t>(k)].sharpness >= 95.0) first = k;
        }
        int32_t ok = 0, all = 0;
        for (int32_t k = std::max(first, 0); first >= 0 && k < n; ++k, ++all) ok += f[static_cast<size_t>(k)].sharpness >= 95.0 ? 1 : 0;
        m.face_ok = all > 0 ? 100.0 * ok / all : 0.0;
    }
}

}  // namespace af_scenario
}  // namespace cam3a_camera
