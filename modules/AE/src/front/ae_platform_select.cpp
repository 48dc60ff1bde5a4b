#include "ae_platform_select.h"

#include <string.h>

#include "ae_algo_data.h"
#include "ae_log.h"
#include "ae_property.h"

const ae_platform_func_table* const ae_platform_rows[AE_PLATFORM_COUNT] = {
    /* AE_PLATFORM_V6_S */ &ae_platform_row_v6_s,
    /* AE_PLATFORM_V7_0 */ &ae_platform_row_v7_0,
    /* AE_PLATFORM_V7_S */ &ae_platform_row_v7_s,
};

namespace {

// The core the meter switch runs in place of a platform's own: v7_0 and v7_s share one state and
// swap cores; v6_s has none.
const ae_platform_core_fn* const kSwitchedCore[AE_PLATFORM_COUNT] = {
    /* AE_PLATFORM_V6_S */ nullptr,
    /* AE_PLATFORM_V7_0 */ &ae_platform_core_v7_s,
    /* AE_PLATFORM_V7_S */ &ae_platform_core_v7_0,
};

}  // namespace

const ae_platform_select_texts ae_platform_select_by_ctrl = {
    "[do_algo_ctrl][Platform][%d] Error, in struct mismatch, size:%d/%d\n",
    "[do_algo_ctrl][Platform][%d] Error, invalid input\n",
    "[do_algo_ctrl][Platform]manual_platform:%d\n",
    "[do_algo_ctrl][Platform][%d] platform:%d\n",
};

const ae_platform_select_texts ae_platform_select_by_ext = {
    "[do_algo_ext][Platform][%d] Error, in struct mismatch, size:%d/%d\n",
    "[do_algo_ext][Platform][%d] Error, invalid input\n",
    "[do_algo_ext][Platform]manual_platform:%d\n",
    "[do_algo_ext][Platform][%d] platform:%d\n",
};

int do_platform_init(ae_algo_data* instance, uint32_t platform) {
    if (platform >= AE_PLATFORM_COUNT) {
        AE_LOG("[do_platform_init][%d] Error, unsupport platform:%d\n", instance->sensor_id, platform);
        return 0;
    }
    // A platform that is not built installs an empty row.
    const ae_platform_func_table* row = ae_platform_rows[platform];
    instance->func = row ? *row : ae_platform_func_table{};
    instance->switched_core = kSwitchedCore[platform] ? *kSwitchedCore[platform] : nullptr;
    return 1;
}

// The texts are format strings held in a table, so the compiler cannot check them at the call.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"

int set_algo_platform(ae_algo_data* instance, const ae_platform_select_texts* texts, const void* input,
                      uint32_t input_size) {
    if (input_size != sizeof(ae_algo_item)) {
        AE_LOG(texts->size_mismatch, instance->sensor_id, input_size, static_cast<int>(sizeof(ae_algo_item)));
        return 0;
    }
    const ae_algo_item* item = static_cast<const ae_algo_item*>(input);
    if (!item || !item->data) {
        AE_LOG(texts->invalid_input, instance->sensor_id);
        return 0;
    }
    // The number is the item's first four bytes: a shorter item reads as zeros in its missing
    // tail, as every item does, and nothing past the size the host declared is read.
    uint32_t platform = 0;
    memcpy(&platform, item->data, item->size < sizeof platform ? item->size : sizeof platform);

    const ae_platform_func_table before = instance->func;
    // An unsupported number is still remembered: it is what the host asked for.
    instance->platform_id = static_cast<int32_t>(platform);
    do_platform_init(instance, platform);
    init_property_info(instance);

    // The override replaces the request; 0 means no override, so it cannot force platform 0.
    const int32_t manual = instance->props[AE_PROP_PLATFORM].current;
    if (manual != 0) {
        instance->platform_id = manual;
        do_platform_init(instance, static_cast<uint32_t>(manual));
        init_property_info(instance);
        AE_LOGI(texts->manual, instance->platform_id);
    }
    // The platform whose row the selection replaced releases what it holds (its buffers, its
    // database handle pointer): the instance's reset runs only the row installed at that time.
    // The new platform then starts from zeroed state, as on a fresh instance: it would otherwise
    // read the old platform's words as its own, addresses it owns among them.
    if (before.reset && before.reset != instance->func.reset) {
        before.reset(instance);
        memset(instance->platform_state, 0, sizeof instance->platform_state);
    }
    AE_LOGI(texts->selected, instance->sensor_id, instance->platform_id);
    return 1;
}

#pragma GCC diagnostic pop
