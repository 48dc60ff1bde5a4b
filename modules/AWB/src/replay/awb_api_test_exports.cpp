// The replay harness's exports and its own table of 20 contexts (apart from the instance slots:
// a harness index names a replay, the records name the sensors it drives).
#include <cstring>

#include "replay/awb_api_test.h"
#include "tindle.h"

namespace {

struct awb_api_test_slot {
    int32_t index;
    awb_api_test_context* context;
};

// Process-wide and unguarded, like the instance slots.
awb_api_test_slot awb_api_test_slot_table[AWB_TEST_SLOTS] = {};

constexpr int32_t kVersion = 5863;

// A path of an argument array that may lack its terminator: its length within the array.
uint32_t length_in(const char* text) { return static_cast<uint32_t>(strnlen(text, AWB_TEST_PATH_SIZE)); }

}  // namespace

extern "C" int32_t awb_algo_api_test_GetModuleVersion(void) { return kVersion; }
extern "C" const char* awb_algo_api_test_GetModuleVersionString(void) { return tindle_GetModuleVersionString(); }

extern "C" int32_t awb_algo_api_test_create(uint32_t index) {
    if (index >= AWB_TEST_SLOTS) return AWB_E_BAD_SENSOR;
    awb_api_test_slot& slot = awb_api_test_slot_table[index];
    if (slot.context != nullptr) return AWB_OK;
    slot.index = static_cast<int32_t>(index);
    return awb_api_test_context_create(&slot.context) == 0 ? AWB_OK : AWB_E_BAD_SENSOR;
}

extern "C" int32_t awb_algo_api_test_destroy(uint32_t index) {
    if (index >= AWB_TEST_SLOTS) return AWB_E_BAD_SENSOR;
    awb_api_test_slot& slot = awb_api_test_slot_table[index];
    if (slot.index == -1 || slot.context == nullptr) return AWB_E_BAD_SENSOR;
    awb_api_test_context_destroy(&slot.context);
    slot.index = -1;
    return AWB_OK;
}

extern "C" int32_t awb_algo_api_test_ctrl(uint32_t index, uint32_t type, void* arg, int32_t size) {
    if (index >= AWB_TEST_SLOTS || awb_api_test_slot_table[index].context == nullptr) return AWB_E_BAD_SENSOR;
    awb_api_test_context* ctx = awb_api_test_slot_table[index].context;
    switch (type) {
        case AWB_API_TEST_CTRL_OPEN: {
            if (arg == nullptr || size != static_cast<int32_t>(sizeof(awb_api_test_open_arg))) break;
            const auto* a = static_cast<const awb_api_test_open_arg*>(arg);
            const awb_api_test_config config = {a->log,         a->err_log,
                                                a->get_prop,    a->set_prop,
                                                a->csv_path,    length_in(a->csv_path),
                                                a->data_folder, length_in(a->data_folder)};
            awb_api_test_open(ctx, &config, static_cast<int32_t>(sizeof(config)));
            break;
        }
        case AWB_API_TEST_CTRL_CLOSE: awb_api_test_close(ctx); break;
        case AWB_API_TEST_CTRL_RUN: awb_api_test_run(ctx); break;
        case AWB_API_TEST_CTRL_SET_DB_PATH: {
            if (arg == nullptr || size != static_cast<int32_t>(sizeof(awb_api_test_db_arg))) break;
            const auto* a = static_cast<const awb_api_test_db_arg*>(arg);
            // Each path counts only when it ends inside its array.
            const char* paths[2] = {length_in(a->map_path) < AWB_TEST_PATH_SIZE ? a->map_path : "",
                                    length_in(a->param_path) < AWB_TEST_PATH_SIZE ? a->param_path : ""};
            awb_api_test_set_db_path(ctx, paths, static_cast<int32_t>(sizeof(paths)));
            break;
        }
        default: break;
    }
    return AWB_OK;
}
