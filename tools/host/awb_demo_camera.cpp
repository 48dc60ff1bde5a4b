/*
 * Runs the white-balance library over a simulated camera and measures how near its estimate comes
 * to the true light. The library is loaded at run time, created, given its tuning, and then fed
 * one statistics frame at a time. The scene's colours are shot once for each of the two lights,
 * and each frame takes its statistics from the shot of its light. The gains that come back are
 * inverted into an estimate, compared with the sensor's white under that light, and kept as rows
 * for the screen, the CSV and the closing summary. A refused call ends the run with a non-zero
 * result.
 */
#include "awb_demo_camera.h"

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "awb_calibration.h"
#include "awb_demo.h"
#include "awb_photo_frames.h"
#include "library_output.h"
#include "one_line.h"

namespace cam3a_demo {

namespace {

using namespace cam3a_camera::awb_color;

constexpr int32_t kSensor = 0;
// The photograph that lends the demo's drawn scenes their colours (a tabby cat: warm, textured,
// the harder case for a white balance than a grey world).
constexpr const char* kColourPhoto = "awb_photo_chelsea_120x90.ppm";
// The AAO statistic rows: 120 blocks of 32 bytes (the default platform's single-exposure format).
constexpr int32_t kRowBytes = kGridX * 32;
// The scenario key the tuning's map database answers with its one parameter set.
struct ScenarioKey {
    int8_t update;
    int32_t ids[12];
};
constexpr ScenarioKey kKey = {1, {1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1}};

// The pointer types are taken from the library's own declarations, so a changed signature shows up
// when the host is compiled. The pointers are usable only after open_tindle returned true.
struct Tindle {
    decltype(&awb_algo_create) create = nullptr;
    decltype(&awb_algo_destroy) destroy = nullptr;
    decltype(&awb_algo_init) init = nullptr;
    decltype(&awb_algo_ctrl) ctrl = nullptr;
    decltype(&awb_algo_main) main = nullptr;
};

bool open_tindle(const std::string& path, Tindle* t) {
    // RTLD_NOW resolves the library's functions at load, so an unresolved one is reported here
    // through dlerror and not in the middle of a run. The handle is not kept: the library stays
    // loaded and the pointers stay valid.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        cam3a_output::say("cam3a_host", "cannot load %s: %s", path.c_str(), dlerror());
        return false;
    }
    t->create = reinterpret_cast<decltype(t->create)>(dlsym(handle, "awb_algo_create"));
    t->destroy = reinterpret_cast<decltype(t->destroy)>(dlsym(handle, "awb_algo_destroy"));
    t->init = reinterpret_cast<decltype(t->init)>(dlsym(handle, "awb_algo_init"));
    t->ctrl = reinterpret_cast<decltype(t->ctrl)>(dlsym(handle, "awb_algo_ctrl"));
    t->main = reinterpret_cast<decltype(t->main)>(dlsym(handle, "awb_algo_main"));
    // All five are required, because run_awb calls them without testing them again.
    if (!t->create || !t->destroy || !t->init || !t->ctrl || !t->main) {
        cam3a_output::say("cam3a_host", "%s lacks a white-balance entry point", path.c_str());
        return false;
    }
    return true;
}

// The LV of a frame: the light's typical LV, moved by the scene's brightness steps and ramps.
int32_t frame_lv(const Scene& scene, const SceneLight& light, int frame) {
    // One EV is a doubling and LV counts tenths of it: a light of LV 100 gives 110 when the
    // scene's level doubles and 90 when it halves. Both levels must be above zero for the
    // logarithm.
    const double ev = std::log2(scene.level(frame) / scene.light);
    return light.lv + static_cast<int32_t>(std::lround(10.0 * ev));
}

// The library's manual white-balance mode: the gain of a colour temperature.
constexpr int32_t kManualMode = 10;

// Sends a control through the library's own command before the frame; false when it refused.
bool send_control(const Tindle& lib, const FrameControl& c) {
    // Both names use the same command and differ in its first field: 1 turns the override on for a
    // lock, 0 turns it off again.
    if (c.name == "awb-lock" || c.name == "awb-unlock") {
        // The smoothing speed override: speed 0 keeps the previous gain.
        awb_speed_ctrl_t speed = {c.name == "awb-lock" ? 1 : 0, 0};
        return lib.ctrl(kSensor, AWB_ALGO_CTRL_SET_SPEED_CTRL, &speed, sizeof speed, nullptr, 0) == AWB_OK;
    }
    if (c.name == "mwb") {
        int32_t mode = kManualMode;
        int32_t kelvin = c.value;
        int32_t area[4] = {};
        // The mode goes first, and a refused mode means the temperature is not sent. No control
        // here sets another mode, so the manual one is not undone by a later control.
        return lib.ctrl(kSensor, AWB_ALGO_CTRL_SET_MODE, &mode, sizeof mode, nullptr, 0) == AWB_OK &&
               lib.ctrl(kSensor, AWB_ALGO_CTRL_GET_MWB_LIGHT_AREA, &kelvin, sizeof kelvin, area, sizeof area) == AWB_OK;
    }
    // A name not handled above counts as refused, which ends the run.
    return false;
}

}  // namespace

bool holds_awb_tuning(const std::string& root) {
    // This tests only that both files can be read; whether they hold a usable parameter set shows
    // when run_awb loads them.
    return access((root + "/DataSet/Vaultrix/db/ParameterDB.db").c_str(), R_OK) == 0 &&
           access((root + "/DataSet/Vaultrix/db/awb/ParameterDB_awb.db").c_str(), R_OK) == 0;
}

std::vector<Rgb> scene_colors(const Scene& scene, const std::string& photo_folder, std::string* why) {
    const size_t n = static_cast<size_t>(scene.w) * scene.h;
    if (scene.color.size() == n) {
        // A picture's channel means are sRGB-encoded (128 = 1.0); the camera takes linear
        // reflectances.
        std::vector<Rgb> out(n);
        for (size_t i = 0; i < n; ++i) {
            for (size_t ch = 0; ch < 3; ++ch) {
                // A mean of 1.0 becomes 128 / 255 = 0.502, which the sRGB curve below turns into a
                // linear 0.216. Means above about 1.99 would pass full scale and are held at 1.0.
                const double s = std::min(scene.color[i][ch] * 128.0 / 255.0, 1.0);
                out[i][ch] = s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
            }
        }
        return out;
    }
    const Photo photo = read_ppm(photo_folder + "/" + kColourPhoto, "chelsea", why);
    // An empty result is how the caller learns of a failure.
    if (photo.pixels.empty()) return {};
    std::vector<Rgb> out(n);
    for (uint32_t y = 0; y < scene.h; ++y) {
        for (uint32_t x = 0; x < scene.w; ++x) {
            // Nearest-pixel scaling in integers: with a photograph 120 wide and a scene 240 wide,
            // x = 101 reads column 50. Multiplying before dividing matters, as x / scene.w alone
            // would be 0 for the whole row.
            const size_t px = static_cast<size_t>(y * photo.height / scene.h) * photo.width + x * photo.width / scene.w;
            const double r = scene.reflectance[y * scene.w + x];
            // One factor for all three channels changes the brightness and leaves the hue of the
            // photograph's pixel.
            out[y * scene.w + x] = {photo.pixels[px][0] * r, photo.pixels[px][1] * r, photo.pixels[px][2] * r};
        }
    }
    return out;
}

int run_awb(const AwbRunConfig& c) {
    Tindle lib;
    if (!open_tindle(c.library, &lib)) return 1;
    std::string why;
    const std::vector<Rgb> colors = scene_colors(*c.scene, c.photo_folder, &why);
    if (colors.empty()) {
        cam3a_output::say("cam3a_host", "cannot read the photograph %s/%s: %s", c.photo_folder.c_str(), kColourPhoto,
                          why.c_str());
        return 1;
    }
    Photo photo;
    photo.name = c.scene->text;
    photo.width = static_cast<int32_t>(c.scene->w);
    photo.height = static_cast<int32_t>(c.scene->h);
    photo.pixels = colors;
    const ColorSensor sensor;
    // The scene holds still under each light; the auto exposure of the colour camera settles on
    // one exposure per light (18 % mean green, highlights allowed to clip).
    const Shot shots[2] = {awb_photo::shoot(sensor, c.light.first.spectrum, photo),
                           awb_photo::shoot(sensor, c.light.step_frame > 0 ? c.light.second.spectrum
                                                                           : c.light.first.spectrum,
                                            photo)};
    // The true light as this sensor sees it, the reference for error_deg. As with the shots, the
    // second entry repeats the first when the light has no step, so both arrays can be indexed
    // alike.
    const Rgb whites[2] = {sensor.white(c.light.first.spectrum),
                           sensor.white(c.light.step_frame > 0 ? c.light.second.spectrum : c.light.first.spectrum)};

    // The tuning's databases are found under the install root the library reads.
    setenv("ZOV_INSTALL_SLASH", c.install_root.c_str(), 1);
    auto init_in = std::make_unique<awb_init_input_t>();
    awb_calibration::camera_init(init_in.get());
    init_in->awb_mode = 1;
    auto out = std::make_unique<awb_output_t>();
    std::memset(out.get(), 0, sizeof *out);
    awb_gain_t post[3] = {};
    // These are pointers to locals of this function, which live until after the destroy call at
    // its end.
    awb_init_output_t init_out = {out.get(), {&post[0], &post[1], &post[2]}};
    int32_t loaded[3] = {};
    ScenarioKey key = kKey;
    // Once this has succeeded there is no early return: later failures are counted in failures, so
    // that control reaches the destroy call.
    if (lib.create(kSensor) != AWB_OK) {
        cam3a_output::say("cam3a_host", "libtindle refused to create sensor %d", kSensor);
        return 1;
    }
    int failures = 0;
    awb_ext_func log = c.log;
    // The accessor prints its errors on standard output itself, from the init (which opens the
    // databases) on: the host reports them in one line of its own, and a tuning it could not read
    // stops the run.
    LibraryOutput accessor;
    const bool held = accessor.held();
    // The chain stops at the first refusal, so the order counts: the log function is in place
    // before the init, and the working buffer is asked for after it.
    const bool started =
        held && lib.ctrl(kSensor, AWB_ALGO_CTRL_SET_EXTERNAL_FUNCTION, &log, sizeof log, nullptr, 0) == AWB_OK &&
        lib.init(kSensor, init_in.get(), &init_out) == AWB_OK &&
        lib.ctrl(kSensor, AWB_ALGO_CTRL_ALLOCATE_WORKING_BUF, nullptr, 0, nullptr, 0) == AWB_OK;
    // When the start failed, result stays AWB_OK and the key is not sent; the tests below then
    // report the failed init and not a missing tuning.
    const int32_t result =
        started ? lib.ctrl(kSensor, AWB_ALGO_CTRL_SET_PARAM_MAP_KEY_ORG, &key, sizeof key, loaded, sizeof loaded) : AWB_OK;
    const int errors = accessor.finish_quiet(c.verbose);
    if (!held) {
        ++failures;
    } else if (!started) {
        cam3a_output::say("cam3a_host", "libtindle refused its init");
        ++failures;
    } else if (errors > 0 || result != AWB_OK || loaded[2] != 1) {
        // Errors the accessor printed take precedence in the message, as they name the cause more
        // closely than the missing parameter set.
        const std::string why = errors > 0 ? accessor.summary() : "the databases hold no parameter set for the key";
        cam3a_output::say("cam3a_host", "libtindle loaded no white-balance tuning from %s/DataSet/Vaultrix/db: %s",
                          c.install_root.c_str(), why.c_str());
        ++failures;
    }
    if (failures == 0) {
        printf("\nauto white balance: scene %s, light %s, %d frames, streaming; sensor: 3x3 spectral response, "
               "black level %.0f, saturation %.0f (12-bit)\n",
               cam3a_output::one_line(c.scene->text).c_str(), c.light.text.c_str(), c.frames, sensor.black,
               sensor.saturation);
        printf("tuning: %s\n", cam3a_output::one_line(c.tuning_label).c_str());
        printf("gains: 1.000 = 512 (Q9); error: degrees between the estimate and the true light; P: the final light "
               "probabilities (%%)\n");
        print_awb_row_header(stdout);
        if (c.csv) write_awb_csv_header(c.csv);
    }
    std::vector<AwbRow> rows;
    AwbRow last_printed;
    awb_photo::StatFrame stat;
    for (int f = 1; f <= c.frames && failures == 0; ++f) {
        for (const FrameControl& control : c.controls) {
            if (control.frame != f) continue;
            // For a text such as "30:awb-lock" this prints "awb-lock". Without a colon, find
            // returns npos, adding 1 wraps it to 0, and the whole text is printed.
            printf("control at frame %d: %s\n", f, control.text.substr(control.text.find(':') + 1).c_str());
            if (!send_control(lib, control)) {
                cam3a_output::say("cam3a_host", "frame %d: libtindle refused %s", f, control.name.c_str());
                ++failures;
            }
        }
        // All controls of the frame have been tried by now; after a refusal the frame itself is
        // not run.
        if (failures) break;
        // Picks both the shot and the white. With a step at frame 31, frames 1 to 30 use entry 0
        // and frame 31 is the first to use entry 1. It has to agree with the light that at(f)
        // returns, or the error would be measured against the wrong white.
        const int which = c.light.step_frame > 0 && f >= c.light.step_frame ? 1 : 0;
        const SceneLight& light = c.light.at(f);
        awb_photo::expose_aao(sensor, shots[which], static_cast<uint64_t>(f), &stat);
        AwbRow row;
        row.frame = f;
        row.light = light.name;
        row.lv = frame_lv(*c.scene, light, f);
        // The statistics are described twice, here and in the main input; buffer, row size and
        // frame number must be the same in both.
        awb_stat_info_t info = {};
        info.magic = f;
        info.data = stat.aao.data();
        info.row_bytes = kRowBytes;
        info.hdr_ratio = 100;
        info.mode_bits = 8;
        awb_input_t in = {};
        in.stat = stat.aao.data();
        in.stat_line_size = kRowBytes;
        in.streaming = 1;
        // 33333 us is one frame time at 30 fps (30000 / 1000). It stays fixed: a brightness step
        // in the scene reaches the library through lv alone, since the shots depend only on the
        // light.
        in.exposure_us = 33333;
        in.max_fps_x1000 = 30000;
        in.lv = row.lv;
        in.magic = f;
        in.dynamic_cycle_enable = 1;
        in.dynamic_cycle = 1;
        int32_t prob[7][kAwbLights] = {};
        // The frame's statistics must be set before main runs, and the probabilities are read
        // after it so that they belong to this frame.
        if (lib.ctrl(kSensor, AWB_ALGO_CTRL_SET_STAT_INFO, &info, sizeof info, nullptr, 0) != AWB_OK ||
            lib.main(kSensor, &in, out.get()) != AWB_OK ||
            lib.ctrl(kSensor, AWB_ALGO_CTRL_GET_LIGHT_PROB, nullptr, 0, prob, sizeof prob) != AWB_OK) {
            cam3a_output::say("cam3a_host", "frame %d: libtindle refused the frame", f);
            ++failures;
            break;
        }
        const awb_gain_t& g = out->pv_awb_gain;
        row.gain[0] = g.r;
        row.gain[1] = g.g;
        row.gain[2] = g.b;
        row.cct = out->awb_info.cct;
        row.stable = out->awb_info.stable;
        // Row 5 of the library's probability table is the final one.
        for (int i = 0; i < kAwbLights; ++i) row.prob[i] = prob[5][i];
        // A gain cancels the light's tint, so its inverse is the light's colour: gains of 1024,
        // 512, 768 mean a light in the ratio 0.5 : 1 : 0.67. Only the direction is compared, so
        // the Q9 scale can stay in. A gain of 0 or less gives 0 and avoids the division.
        for (int i = 0; i < 3; ++i) row.estimate[i] = row.gain[i] > 0 ? 1.0 / row.gain[i] : 0.0;
        row.error_deg = angle_between(row.estimate, whites[which].data());
        if (c.csv) write_awb_csv_row(c.csv, row);
        if (f == 1 || f == c.frames || f % 30 == 0 || awb_changed(row, last_printed)) {
            print_awb_row(stdout, row);
            // Updated only on printing, so a slow drift adds up against the last row shown until
            // it passes the tolerance.
            last_printed = row;
        }
        // Every completed frame is kept, printed or not, which makes rows[i] frame i + 1 as
        // summarize_awb requires.
        rows.push_back(row);
    }
    if (failures == 0) {
        const std::vector<SceneEvent> events =
            with_controls(awb_events(c.scene->events(c.frames), c.light.step_frame, c.frames), c.controls);
        print_awb_summary(stdout, summarize_awb(rows, events));
        std::vector<int32_t> lv;
        for (const AwbRow& r : rows) lv.push_back(r.lv);
        for (const std::string& line : outside_calibration(c.light, lv)) printf("%s\n", line.c_str());
    }
    lib.destroy(kSensor);
    return failures;
}

}  // namespace cam3a_demo
