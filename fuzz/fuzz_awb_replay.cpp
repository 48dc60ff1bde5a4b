// Fuzz target over the API replay harness's reading of its outside input: the input is split into
// a csv list and a few data files (fuzz_awb_replay_program.h), written into scratch folders; then
// a harness context is opened on them, given database paths, run and closed through
// awb_algo_api_test_ctrl. File names, sizes, offsets and line lengths are the fuzzer's. The
// harness creates and drives libtindle instances as the records say; they are destroyed after
// each input, and both folders (the working one holds the harness's logs) are emptied.
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "fuzz_ae_host.h"
#include "fuzz_awb_host.h"
#include "fuzz_awb_replay_program.h"
#include "fuzz_input.h"
#include "fuzz_targets.h"
#include "tindle.h"

namespace fuzz_awb {
namespace {

// The working folder (the harness's logs and the list) and the data folder, beside the tuning.
struct ReplayFolders {
    std::string work = setup().root.dir.file("run");
    std::string data = setup().root.dir.file("data");
    ReplayFolders() {
        if ((mkdir(work.c_str(), 0700) != 0 && errno != EEXIST) || (mkdir(data.c_str(), 0700) != 0 && errno != EEXIST) ||
            chdir(work.c_str()) != 0) {
            abort();
        }
    }
};

const ReplayFolders& folders() {
    static const ReplayFolders f;
    return f;
}

std::string sized_bytes(FuzzInput& in) {
    const uint32_t size = in.u32() % (kReplayMaxBytes + 1);
    std::string bytes(size, '\0');
    in.bytes(&bytes[0], size);
    return bytes;
}

// A file name the host could have written: a plain name inside the data folder. The harness
// refuses any other name itself; the fuzzer's own writes stay in the folder.
bool plain(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

void copy_path(char (&to)[1024], const std::string& from) { snprintf(to, sizeof to, "%s", from.c_str()); }

}  // namespace
}  // namespace fuzz_awb

int cam3a_fuzz_awb_replay(const uint8_t* data, size_t size) {
    using namespace fuzz_awb;
    const Setup& s = setup();
    const ReplayFolders& f = folders();
    fuzz_ae::properties().clear();
    FuzzInput in(data, size);
    const std::string csv = sized_bytes(in);
    const std::string list = f.work + "/" + in.pick(kReplayListNames);
    const uint32_t db = in.below(kReplayDbChoices);
    const uint8_t mask = in.byte();
    const uint32_t files = in.below(kReplayMaxFiles + 1);
    bool written = write_file(list, csv);
    for (uint32_t i = 0; i < files; ++i) {
        std::string name = in.text(kReplayNameMax);
        name.resize(strnlen(name.c_str(), name.size()));
        const std::string bytes = sized_bytes(in);
        if (plain(name)) written = write_file(f.data + "/" + name, bytes) && written;
    }
    if (!written) abort();  // the scratch folders must take the input, or nothing is tested

    auto open = std::make_unique<awb_api_test_open_arg>();
    open->log = (mask & 1) ? host_log : nullptr;
    open->err_log = (mask & 2) ? host_err_log : nullptr;
    open->get_prop = (mask & 4) ? fuzz_ae::kHostFunctions.get_prop : nullptr;
    open->set_prop = (mask & 4) ? fuzz_ae::kHostFunctions.set_prop : nullptr;
    copy_path(open->csv_path, list);
    copy_path(open->data_folder, f.data);
    auto paths = std::make_unique<awb_api_test_db_arg>();
    switch (db) {
        case kReplayDbTuning: copy_path(paths->map_path, s.root.map()); copy_path(paths->param_path, s.root.param()); break;
        case kReplayDbMissing: copy_path(paths->map_path, s.missing); copy_path(paths->param_path, s.missing); break;
        case kReplayDbMapOnly: copy_path(paths->map_path, s.root.map()); break;
        default: break;
    }
    awb_algo_api_test_create(0);
    awb_algo_api_test_ctrl(0, AWB_API_TEST_CTRL_OPEN, open.get(), sizeof *open);
    if (db != kReplayDbNone) awb_algo_api_test_ctrl(0, AWB_API_TEST_CTRL_SET_DB_PATH, paths.get(), sizeof *paths);
    awb_algo_api_test_ctrl(0, AWB_API_TEST_CTRL_RUN, nullptr, 0);
    awb_algo_api_test_ctrl(0, AWB_API_TEST_CTRL_CLOSE, nullptr, 0);
    awb_algo_api_test_destroy(0);

    // The records may name any sensor index: each input starts without instances.
    for (int32_t sensor = 0; sensor < 20; ++sensor) awb_algo_destroy(sensor);
    fuzz_ae::properties().clear();
    empty_folder(f.work);
    empty_folder(f.data);
    return 0;
}
