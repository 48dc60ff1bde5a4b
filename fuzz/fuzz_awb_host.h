// What the libtindle fuzz targets share: the host's log callbacks, the fixed tuning in the
// library's default place under a scratch install root, the scene model's statistics, and the
// emptying of a scratch folder between inputs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "awb_db_fixture.h"
#include "fuzz_awb_exports_program.h"
#include "fuzz_input.h"
#include "tindle.h"

namespace fuzz_awb {

// Formats every line (a format that does not match its arguments is caught) and drops it;
// CAM3A_FUZZ_ECHO in the environment prints it, for reading a reproducer.
int host_log(int, const char* format, ...);
int host_err_log(const char* format, ...);

// The host's five callbacks, each present or null by a mask byte of the input.
awb_ext_func pick_functions(FuzzInput& in);

// The fixed tuning: the library's default databases under a scratch install root (set 1 the
// neutral tuning, set 2 for the sensor-id 20 key arbitrary bytes), the scenes' statistics (AAO
// blocks, 32 bytes each, on the scene grid), and the scratch folder as the working folder.
// Built once per process; the small scenes are on the small grid.
struct Setup {
    awb_db_test::InstallRoot root;
    std::string missing;
    std::array<std::vector<uint8_t>, kAwbScenes> scenes;
    std::array<std::vector<uint8_t>, kAwbScenes> small_scenes;
    Setup();
};
Setup& setup();

// Writes the bytes to a new or emptied file (never through a link); false when it cannot.
bool write_file(const std::string& path, const std::string& bytes);

// Removes every file of the folder (not its sub-folders).
void empty_folder(const std::string& folder);

}  // namespace fuzz_awb
