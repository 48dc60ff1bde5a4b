// The host and the fixed tuning the libtindle fuzz targets share (fuzz_awb_host.h).
#include "fuzz_awb_host.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "awb_aao_packer.h"
#include "awb_neutral_tuning.h"
#include "awb_scene.h"
#include "awb_tuning.h"
#include "fuzz_ae_host.h"

namespace fuzz_awb {
namespace {

// Gives the white-balance fuzz targets one prepared environment and the helpers to feed it. The
// first call of setup() builds databases and packed statistics and moves the process into the
// scratch folder; later calls return the same object, so inputs share its state. Both log
// callbacks funnel into vlog, and pick_functions spends one input byte on which callbacks exist.
// The replay target calls write_file before a run and empty_folder after it, so files do not carry
// over.
int vlog(const char* format, va_list args) {
    char text[2048];
    // The result is the untruncated length, so it can exceed the 2047 characters that text holds.
    const int n = vsnprintf(text, sizeof text, format, args);
    if (getenv("CAM3A_FUZZ_ECHO")) fputs(text, stderr);
    return n;
}

}  // namespace

int host_log(int, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = vlog(format, args);
    va_end(args);
    return n;
}

int host_err_log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = vlog(format, args);
    va_end(args);
    return n;
}

awb_ext_func pick_functions(FuzzInput& in) {
    const uint8_t mask = in.byte();
    // Mask 0x05, for example, gives the log and get_prop and leaves the other three null.
    return {(mask & 1) ? host_log : nullptr, (mask & 2) ? host_err_log : nullptr,
            (mask & 4) ? fuzz_ae::kHostFunctions.get_prop : nullptr,
            (mask & 8) ? fuzz_ae::kHostFunctions.set_prop : nullptr, (mask & 16) ? host_log : nullptr};
}

Setup::Setup() {
    missing = root.dir.file("missing.db");
    std::vector<int32_t> sensor2(11, 10);
    sensor2[2] = 20;
    // The sets must exist before storeNormalGroup fills set 1; && keeps that order and stops at
    // the first failure.
    const bool made = root.create({{std::vector<int32_t>(11, 10), 1, 1}, {sensor2, 2, 2}}, {1, 2}) &&
                      awb_tuning::storeNormalGroup(root.param(), 1, awb_tuning::neutral_nvram());
    if (!made || chdir(root.dir.path().c_str()) != 0) abort();
    using namespace cam3a_camera::awb_scene;
    const Spectrum lights[kAwbScenes] = {daylight_6500k(), tungsten(), fluorescent()};
    const Sensor sensor;
    for (uint32_t k = 0; k < kAwbScenes; ++k) {
        Scene scene;
        scene.light = lights[k];
        scene.patches = {{2, 2, 2, 2, green_patch()}, {18, 3, 2, 2, blue_patch()}, {4, 13, 2, 2, skin_patch()},
                         {19, 14, 2, 2, foliage_patch()}, {11, 8, 2, 1, red_patch()}};
        std::vector<awb_aao::Block> blocks, small;
        int32_t at = 0;
        for (const auto& v : scene.render(sensor)) {
            blocks.push_back({{v[0], v[1], v[2]}, {v[0] * 16, v[1] * 16, v[2] * 16}, {16, 16, 16}, 15, 0});
            // Blocks arrive row by row, so the quotient is the row and the remainder the column:
            // the small grid is the scene's top-left corner, not a scaled copy.
            if (at / kAwbSceneGridX < kAwbSmallGridY && at % kAwbSceneGridX < kAwbSmallGridX) small.push_back(blocks.back());
            ++at;
        }
        scenes[k] = awb_aao::pack_v7_0_single(blocks);
        small_scenes[k] = awb_aao::pack_v7_0_single(small);
    }
}

Setup& setup() {
    static Setup s;
    return s;
}

bool write_file(const std::string& path, const std::string& bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the bytes, so the next one resumes at done.
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    close(fd);
    return done == bytes.size();
}

void empty_folder(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = readdir(dir)) {
        const std::string path = folder + "/" + entry->d_name;
        struct stat st;
        // lstat judges a link itself, so unlink removes the link and leaves its target; "." and
        // ".." are skipped as directories.
        if (lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) unlink(path.c_str());
    }
    closedir(dir);
}

}  // namespace fuzz_awb
