// The build's calibration step: writes the white-balance tuning databases calibrated on the
// colour camera model under the install root given as the argument.
#include <cstdio>

#include "awb_calibration.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: awb_calibrate INSTALL_ROOT\n");
        return 2;
    }
    const std::string failed = awb_calibration::write_databases(argv[1]);
    if (!failed.empty()) {
        std::fprintf(stderr, "awb_calibrate: %s\n", failed.c_str());
        return 1;
    }
    const awb_calibration::Calibration& c = awb_calibration::calibration();
    std::printf("awb_calibrate: rotation %d %d, smoothing speed %d, settled within %d\n", c.rot_a, c.rot_b,
                c.smooth_speed, c.stable_threshold);
    for (const awb_calibration::LightPoint& p : c.lights) {
        const awb_xy_box& b = c.boxes.box[p.library_light];
        std::printf("awb_calibrate: %-4s XY %5d %5d  gains %4d %4d %4d  light %d box X %d..%d Y %d..%d\n", p.light.name,
                    p.xy.x, p.xy.y, p.gain.r, p.gain.g, p.gain.b, p.library_light, b.x_lower, b.x_upper, b.y_lower,
                    b.y_upper);
    }
    return 0;
}
