// Replays a white-balance API csv list through libtindle's replay harness:
//   awb_replay -log <log switch> -f <data folder> -d <csv list> [-db <database folder>]
// Writes the harness's test and main logs into the current folder; the summary line also goes to
// standard output. An input it cannot read stops it before it writes anything: one line on
// standard error names the input, exit 1.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "ae_text_args.h"
#include "tindle.h"

namespace {

constexpr uint32_t kHarness = 0;

// The value of an option, or null when it or its value is missing.
const char* option(int argc, char** argv, const char* name) {
    const int32_t at = find_string_arg(argc, argv, name);
    return at >= 0 && at + 1 < argc ? argv[at + 1] : nullptr;
}

// Copies text into an array of the harness's records; false when it does not fit.
template <size_t N>
bool copy_text(char (&to)[N], const char* text) {
    const int n = snprintf(to, N, "%s", text);
    return n >= 0 && static_cast<size_t>(n) < N;
}

}  // namespace

int main(int argc, char** argv) {
    const char* log = option(argc, argv, "-log");
    const char* folder = option(argc, argv, "-f");
    const char* list = option(argc, argv, "-d");
    const char* db = option(argc, argv, "-db");
    static awb_api_test_open_arg open_arg;
    static awb_api_test_db_arg db_arg;
    if (!log || !folder || !list || !copy_text(open_arg.csv_path, list) || !copy_text(open_arg.data_folder, folder)) {
        fprintf(stderr, "usage: awb_replay -log <0|1> -f <data folder> -d <csv list> [-db <database folder>]\n");
        return 2;
    }
    const std::string map = db ? std::string(db) + "/ParameterDB.db" : std::string();
    const std::string param = db ? std::string(db) + "/awb/ParameterDB_awb.db" : std::string();
    if (db && (!copy_text(db_arg.map_path, map.c_str()) || !copy_text(db_arg.param_path, param.c_str()))) {
        fprintf(stderr, "awb_replay: database folder path too long\n");
        return 2;
    }
    if (!replay_input_readable("awb_replay", "the csv list", list, false) ||
        !replay_input_readable("awb_replay", "the data folder", folder, true) ||
        (db && (!replay_input_readable("awb_replay", "the map database", map.c_str(), false) ||
                !replay_input_readable("awb_replay", "the parameter database", param.c_str(), false)))) {
        return 1;
    }
    // The library's default property reader takes its log switch from the environment.
    setenv("vendor.debug.awb.enable", log, 1);
    if (awb_algo_api_test_create(kHarness) != AWB_OK) return 1;
    awb_algo_api_test_ctrl(kHarness, AWB_API_TEST_CTRL_OPEN, &open_arg, sizeof open_arg);
    if (db) awb_algo_api_test_ctrl(kHarness, AWB_API_TEST_CTRL_SET_DB_PATH, &db_arg, sizeof db_arg);
    awb_algo_api_test_ctrl(kHarness, AWB_API_TEST_CTRL_RUN, nullptr, 0);
    awb_algo_api_test_ctrl(kHarness, AWB_API_TEST_CTRL_CLOSE, nullptr, 0);
    awb_algo_api_test_destroy(kHarness);
    return 0;
}
