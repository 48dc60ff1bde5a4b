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
    return 0;
}
