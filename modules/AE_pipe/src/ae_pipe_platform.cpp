/*
 * Implements both platforms with one set of functions, steered by a Policy that names the storage
 * area, the tone handling and the two computations. Host item lists are walked the same way
 * throughout: the type sets a size limit, oversized or null items are skipped, and the rest is
 * copied into local records. Init and OnChange store the scenario key and load its tuning, VSYNC
 * stores frame numbers, the log switch and the customer record, and main computes from what they
 * left in the instance. HQC in main runs only once the tuning is loaded, so init or OnChange must
 * have delivered a key before it.
 */
#include "ae_pipe_platform.h"

#include "ae_ext_items.h"
#include "ae_log.h"
#include "ae_perf.h"
#include "ae_pipe_curves.h"
#include "ae_pipe_db_param.h"
#include "ae_pipe_items.h"

namespace {

// What distinguishes the platforms.
struct Policy {
    // A member pointer, so the shared code reaches area_v7_0 or area_v7_s through
    // instance->*policy.area. What one platform stored is not overwritten when the instance is
    // later bound to the other.
    ae_pipe_area ae_pipe_data::*area;  // where the key and the customer fields are kept
    bool keeps_tone;  // the customer record's curve mode and tone values are kept and logged
    void (*update_pipe_info)(ae_pipe_info* pipe_info, ae_pipe_data* instance);
    void (*hqc_estimation)(const uint8_t* hqc_in, uint32_t* hqc_en, ae_pipe_data* instance,
                           const ae_pipe_stat_record* stat);
};

// With keeps_tone false, v7_0 takes only the enable flag and the curve points from the customer
// record.
const Policy kV7_0 = {&ae_pipe_data::area_v7_0, false, update_pipe_info_v7_0, hqc_estimation_v7_0};
const Policy kV7_S = {&ae_pipe_data::area_v7_s, true, update_pipe_info_v7_s, hqc_estimation_v7_s};

// Maximum sizes of the item types: the size of each record.
constexpr uint32_t kInitStatBytes = 3 * sizeof(uint32_t);
constexpr uint32_t kWordBytes = sizeof(int32_t);
constexpr uint32_t kTwoWordBytes = 2 * sizeof(int32_t);
constexpr uint32_t kGroupBytes = sizeof(ae_algo_item_group);

// The item's size exceeds its type's record: reported under the caller's head, item skipped.
bool too_large(const char* head, const ae_pipe_data* instance, const ae_algo_item& item, uint32_t max) {
    // Only the upper bound is checked, since a short item is completed with zeros when it is read.
    // For a one-word type max is 4: an item of 8 bytes is skipped, one of 2 bytes passes.
    if (item.size <= max) return false;
    AE_LOG("[%s][%d] Error, item mismatch, type:%d, size:%d/%d\n", head, instance->instance_id, item.type, item.size,
           max);
    return true;
}

void keep_key(ae_pipe_area& area, const int32_t* key) {
    for (int i = 0; i < AE_PIPE_KEY_COUNT; ++i) area.key[i] = key[i];
}

// Init item 2: the key, then the database of the id and the tuning of the key.
void init_db(const Policy& policy, ae_pipe_data* instance, const ae_algo_item& item) {
    ae_pipe_db_config config;
    const size_t covered = pipe_read_item(item, &config, sizeof config);
    // covered goes along because a short item may end before or inside one of the path pointers,
    // and part of a pointer is no address.
    ae_item_keep_address(config, config.map_path, covered);
    ae_item_keep_address(config, config.param_path, covered);
    // The position is the meaning: the loader and its log lines index this array, with sensor at
    // 0, action at 2 and custom_feature2 at 12. Two swapped entries would still compile but ask
    // for another scenario's tuning.
    const int32_t key[AE_PIPE_KEY_COUNT] = {config.sensor,         config.app,         config.action,
                                            config.flash,          config.project,     config.feature,
                                            config.sensor_feature, config.custom_feature, config.custom,
                                            config.sensor_mode,    config.fps,         config.camera_module,
                                            config.custom_feature2};
    ae_pipe_area& area = instance->*policy.area;
    keep_key(area, key);
    // Printed before the init below, so a null here shows that the instance held no handle when
    // the item arrived.
    AE_LOG_IF(AE_PIPE_LOG, "[ae_pipe_init][%d] db_handle:%p\n", instance->instance_id,
              static_cast<void*>(instance->db_handle));
    // Must come before the load, which needs the handle. For an id outside 0..9 no handle is set;
    // the load then logs that and leaves the record pointers as they were.
    init_pipe_db_param(instance, config.map_path, config.param_path);
    load_pipe_db_param(instance, area.key);
}

void pipe_init(const Policy& policy, ae_pipe_data* instance, const ae_algo_item_group* in, uint32_t in_size) {
    if (in_size != kGroupBytes) {
        AE_LOG("[ae_pipe_init][%d] Error, in struct mismatch, size:%d/%d\n", instance->instance_id, in_size,
               static_cast<int>(kGroupBytes));
        return;
    }
    // A null group of the right in_size gets this far and counts as empty: no item is handled, but
    // the version line at the end still prints.
    const uint32_t count = pipe_item_count(in);
    for (uint32_t i = 0; i < count; ++i) {
        const ae_algo_item& item = in->items[i];
        uint32_t max = 0;
        // This switch only finds the size limit; continue in the default case goes on to the next
        // item of the loop.
        switch (item.type) {
            case AE_PIPE_INIT_ITEM_STAT: max = kInitStatBytes; break;
            case AE_PIPE_INIT_ITEM_WORD: max = kWordBytes; break;
            case AE_PIPE_INIT_ITEM_DB: max = sizeof(ae_pipe_db_config); break;
            default:
                AE_LOG("[ae_pipe_init][%d] warning, unknown init item, idx:%d, type:%d\n", instance->instance_id, i,
                       item.type);
                continue;
        }
        // The size is tested first, so an oversized item is logged even when its data is null; a
        // null item of fitting size is skipped without a line.
        if (too_large("ae_pipe_init", instance, item, max) || !item.data) continue;
        // A word item passes the checks above but matches neither branch: it is accepted and not
        // used.
        if (item.type == AE_PIPE_INIT_ITEM_STAT) {
            uint32_t words[3];
            pipe_read_item(item, words, sizeof words);
            // Word 0 is not used. An 8-byte item covers words 0 and 1 only, so the second size
            // becomes 0.
            instance->aao_size[0] = static_cast<int32_t>(words[1]);
            instance->aao_size[1] = static_cast<int32_t>(words[2]);
            AE_LOG_IF(AE_PIPE_LOG, "[ae_pipe_init][%d] aao:%d/%d\n", instance->instance_id, instance->aao_size[0],
                      instance->aao_size[1]);
        } else if (item.type == AE_PIPE_INIT_ITEM_DB) {
            init_db(policy, instance, item);
        }
    }
    AE_LOG("[ae_pipe_init][%d] AE full init, version:%d, base:%d\n", instance->instance_id, 21437002, 6052);
}

// An output item the computations update: read over a zeroed record, written back over the bytes
// the host gave and no further.
struct OutRecord {
    void* host = nullptr;
    size_t covered = 0;
    bool present = false;

    // If the host lists the same output type twice, the second take replaces the address and
    // length of the first, and only the last item is written back.
    void take(const ae_algo_item& item, void* record, size_t record_size) {
        covered = pipe_read_item(item, record, record_size);
        host = item.data;
        present = true;
    }
    void give_back(const void* record) const {
        // The length is that of the read, so a 2-byte item for the 4-byte hqc_en gets back its
        // first 2 bytes. With nothing covered the host's memory is not touched.
        if (covered) memcpy(host, record, covered);
    }
};

void pipe_main(const Policy& policy, ae_pipe_data* instance, const ae_algo_item_group* in, uint32_t in_size,
               const ae_algo_item_group* out) {
    if (in_size != kGroupBytes) {
        AE_LOG("[ae_pipe_main][%d] Error, in struct mismatch, size:%d/%d\n", instance->instance_id, in_size,
               static_cast<int>(kGroupBytes));
        return;
    }
    ae_pipe_stat_record stat;
    // stat and hqc_in are uninitialised until their item has been read; the flags keep them from
    // being used before that.
    bool have_stat = false;
    uint8_t hqc_in[AE_PIPE_HQC_IN_BYTES];
    bool have_hqc_in = false;
    const uint32_t in_count = pipe_item_count(in);
    for (uint32_t i = 0; i < in_count; ++i) {
        const ae_algo_item& item = in->items[i];
        uint32_t max = 0;
        switch (item.type) {
            case AE_PIPE_MAIN_IN_CAM: max = kTwoWordBytes; break;
            case AE_PIPE_MAIN_IN_STAT: max = sizeof stat; break;
            case AE_PIPE_MAIN_IN_HQC: max = AE_PIPE_HQC_IN_BYTES; break;
            default:
                AE_LOG("[ae_pipe_main][%d] warning, unknown main in item, idx:%d, type:%d\n", instance->instance_id,
                       i, item.type);
                continue;
        }
        if (too_large("ae_pipe_main", instance, item, max) || !item.data) continue;
        if (item.type == AE_PIPE_MAIN_IN_CAM) {
            int32_t ids[2];
            pipe_read_item(item, ids, sizeof ids);
            // From here on the log lines show this id, and init_pipe_db_param picks the handle
            // entry by it. The key in ae_pipe_data_table stays the caller's id. An item of 4 bytes
            // sets the second id to 0.
            instance->instance_id = ids[0];
            instance->second_cam_id = ids[1];
            AE_LOG_IF(AE_PIPE_LOG, "[ae_pipe_ctrl][Main][%d] cam:%d/%d\n", instance->instance_id, ids[0], ids[1]);
        } else if (item.type == AE_PIPE_MAIN_IN_STAT) {
            const size_t covered = pipe_read_item(item, &stat, sizeof stat);
            // Only the address of the statistics is copied. The HQC estimation reads the values
            // from the host's buffer later in this call, so the buffer has to stay valid until
            // main returns.
            ae_item_keep_address(stat, stat.buffer, covered);
            have_stat = true;
            AE_LOG_IF(AE_PIPE_LOG, "[ae_pipe_ctrl][Main][%d] stat:%d/%p\n", instance->instance_id, stat.tag,
                      stat.buffer);
        } else {
            pipe_read_item(item, hqc_in, sizeof hqc_in);
            have_hqc_in = true;
            AE_LOG_IF(AE_PIPE_LOG, "[ae_pipe_ctrl][Main][%d] AE_PIPE_MAIN_IN_HQC", instance->instance_id);
        }
    }

    ae_pipe_info pipe_info;
    OutRecord pipe_info_out;
    uint32_t hqc_en = 0;
    OutRecord hqc_en_out;
    // The outputs are only located in this loop; the computing waits until both lists are read, so
    // the order of the items does not matter. A null out group counts as no outputs.
    const uint32_t out_count = pipe_item_count(out);
    for (uint32_t i = 0; i < out_count; ++i) {
        const ae_algo_item& item = out->items[i];
        uint32_t max = 0;
        switch (item.type) {
            case AE_PIPE_MAIN_OUT_HQC_EN: max = sizeof hqc_en; break;
            case AE_PIPE_MAIN_OUT_PIPE_INFO: max = sizeof pipe_info; break;
            default:
                AE_LOG("[ae_pipe_main][%d] warning, unknown main in item, idx:%d, type:%d\n", instance->instance_id,
                       i, item.type);
                continue;
        }
        if (too_large("ae_pipe_main", instance, item, max) || !item.data) continue;
        if (item.type == AE_PIPE_MAIN_OUT_HQC_EN) {
            hqc_en_out.take(item, &hqc_en, sizeof hqc_en);
        } else {
            // Reading the host's record first means that fields the update does not set go back
            // with the host's own values.
            pipe_info_out.take(item, &pipe_info, sizeof pipe_info);
        }
    }

    // The tuning check is needed here because hqc_estimation follows group_param without a test of
    // its own. If one of the three conditions fails, the host's word keeps its value. Missing
    // statistics do not stop the step: a null stat is taken as an empty histogram.
    if (have_hqc_in && hqc_en_out.present && is_pipe_param_valid(instance)) {
        policy.hqc_estimation(hqc_in, &hqc_en, instance, have_stat ? &stat : nullptr);
        hqc_en_out.give_back(&hqc_en);
    }
    // Does not depend on the HQC step or on loaded tuning: it runs whenever the host supplied a
    // record.
    if (pipe_info_out.present) {
        policy.update_pipe_info(&pipe_info, instance);
        pipe_info_out.give_back(&pipe_info);
    }
}

// VSYNC item 4: the customer tone record.
void keep_cust(const Policy& policy, ae_pipe_data* instance, const ae_algo_item& item) {
    uint8_t cust[AE_PIPE_CUST_BYTES];
    // The record is handled as a row of int32 words, and the AE_PIPE_CUST_ positions are word
    // indexes, which pipe_word multiplies by 4. Words beyond a short item read as 0 and replace
    // the values kept from an earlier record.
    pipe_read_item(item, cust, sizeof cust);
    ae_pipe_area& area = instance->*policy.area;
    const int32_t id = instance->instance_id;
    if (policy.keeps_tone) {
        AE_LOG_IF(AE_PIPE_LOG,
                  "[ae_pipe_ctrl][input] pf_cust->cust_enable:%d,pf_cust->curve_mode:%d,pf_cust->dark_tone:%d,"
                  "pf_cust->dark_tone_th:%d,pf_cust->mid_tone:%d,pf_cust->mid_tone_th:%d,pf_cust->bright_tone:%d,"
                  "pf_cust->bright_tone_th:%d\n",
                  pipe_word(cust, AE_PIPE_CUST_ENABLE), pipe_word(cust, AE_PIPE_CUST_CURVE_MODE),
                  pipe_word(cust, AE_PIPE_CUST_DARK_TONE), pipe_word(cust, AE_PIPE_CUST_DARK_TONE_TH),
                  pipe_word(cust, AE_PIPE_CUST_MID_TONE), pipe_word(cust, AE_PIPE_CUST_MID_TONE_TH),
                  pipe_word(cust, AE_PIPE_CUST_BRIGHT_TONE), pipe_word(cust, AE_PIPE_CUST_BRIGHT_TONE_TH));
    }
    area.cust_enable = pipe_word(cust, AE_PIPE_CUST_ENABLE);
    for (int i = 0; i < AE_PIPE_CUST_POINTS; ++i) {
        // The coordinates lie in two separate runs, not in pairs: point 2 is word AE_PIPE_CUST_X +
        // 2 and word AE_PIPE_CUST_Y + 2.
        area.cust_x[i] = pipe_word(cust, AE_PIPE_CUST_X + i);
        area.cust_y[i] = pipe_word(cust, AE_PIPE_CUST_Y + i);
    }
    if (!policy.keeps_tone) {
        AE_LOG_IF(AE_PIPE_LOG, "[ae_pipe_ctrl][Vsync][%d] cust en:%d\n", id, area.cust_enable);
        return;
    }
    area.curve_mode = pipe_word(cust, AE_PIPE_CUST_CURVE_MODE);
    area.mid_tone = pipe_word(cust, AE_PIPE_CUST_MID_TONE);
    area.dark_tone = pipe_word(cust, AE_PIPE_CUST_DARK_TONE);
    area.bright_tone = pipe_word(cust, AE_PIPE_CUST_BRIGHT_TONE);
    area.mid_tone_th = pipe_word(cust, AE_PIPE_CUST_MID_TONE_TH);
    area.dark_tone_th = pipe_word(cust, AE_PIPE_CUST_DARK_TONE_TH);
    area.bright_tone_th = pipe_word(cust, AE_PIPE_CUST_BRIGHT_TONE_TH);
    // The mode only chooses the log text here; the tone levels and their targets are stored above
    // in both cases.
    if (area.curve_mode != 0) {
        AE_LOG_IF(AE_PIPE_LOG,
                  "[ae_pipe_ctrl][Vsync][%d] cust en:%d, curve_mode:%d anchor_tone:%d/%d/%d, anchor_th:%d/%d/%d\n\n",
                  id, area.cust_enable, area.curve_mode, area.dark_tone, area.mid_tone, area.bright_tone,
                  area.dark_tone_th, area.mid_tone_th, area.bright_tone_th);
    } else {
        AE_LOG_IF(AE_PIPE_LOG, "[ae_pipe_ctrl][Vsync][%d] cust en:%d, curve_mode:%d \n", id, area.cust_enable,
                  area.curve_mode);
    }
}

void vsync(const Policy& policy, ae_pipe_data* instance, const ae_algo_item_group* in) {
    const int32_t id = instance->instance_id;
    const uint32_t count = pipe_item_count(in);
    for (uint32_t i = 0; i < count; ++i) {
        const ae_algo_item& item = in->items[i];
        uint32_t max = 0;
        switch (item.type) {
            case AE_PIPE_VSYNC_FRAME: max = kTwoWordBytes; break;
            case AE_PIPE_VSYNC_WORDS: max = kTwoWordBytes; break;
            case AE_PIPE_VSYNC_LOG: max = kWordBytes; break;
            case AE_PIPE_VSYNC_PIPE_INFO: max = sizeof(ae_pipe_info); break;
            case AE_PIPE_VSYNC_CUST: max = AE_PIPE_CUST_BYTES; break;
            default:
                AE_LOG("[ae_pipe_ctrl][Vsync][%d] warning, unknown vsync item, idx:%d, type:%d\n", id, i, item.type);
                continue;
        }
        // Runs before the second switch, so each case there can count on non-null data within its
        // type's limit.
        if (too_large("ae_pipe_ctrl", instance, item, max) || !item.data) continue;
        switch (item.type) {
            case AE_PIPE_VSYNC_FRAME: {
                int32_t frame[2];
                pipe_read_item(item, frame, sizeof frame);
                // Both numbers stay in the instance until the next frame item, or until
                // ae_pipe_init sets them to 0 and -1.
                instance->request = frame[0];
                instance->magic = frame[1];
                AE_LOG_IF(AE_PIPE_LOG, "[ae_pipe_ctrl][Vsync][%d] req:%d, mag:%d\n", id, instance->request,
                          instance->magic);
                break;
            }
            case AE_PIPE_VSYNC_LOG: {
                int32_t value;
                pipe_read_item(item, &value, sizeof value);
                // Any non-zero value is kept as 1. The log mask is not changed here; main applies
                // it at its next call, so the line below still follows the old mask.
                instance->log_flag = value != 0;
                AE_LOG_IF(AE_PIPE_LOG, "[ae_pipe_ctrl][Vsync][%d] log:%d\n", id, instance->log_flag);
                break;
            }
            case AE_PIPE_VSYNC_PIPE_INFO: {
                // Only the first word is shown; the rest of the record is not read.
                int32_t plat;
                pipe_read_item(item, &plat, sizeof plat);
                AE_LOG_IF(AE_PIPE_LOG, "[ae_pipe_ctrl][Vsync][%d] pipe info:%d\n", id, plat);
                break;
            }
            case AE_PIPE_VSYNC_CUST: keep_cust(policy, instance, item); break;
            default: break;  // accepted, not used
        }
    }
}

void onchange(const Policy& policy, ae_pipe_data* instance, const ae_algo_item_group* in) {
    const uint32_t count = pipe_item_count(in);
    for (uint32_t i = 0; i < count; ++i) {
        const ae_algo_item& item = in->items[i];
        uint32_t max = 0;
        switch (item.type) {
            case AE_PIPE_ONCHANGE_WORD0:
            case AE_PIPE_ONCHANGE_WORD1: max = kWordBytes; break;
            case AE_PIPE_ONCHANGE_KEY: max = AE_PIPE_KEY_BYTES; break;
            default:
                AE_LOG("[ae_pipe_ctrl][OnChange][%d] warning, unknown ctrl item, idx:%d, type:%d\n",
                       instance->instance_id, i, item.type);
                continue;
        }
        if (too_large("ae_pipe_ctrl", instance, item, max) || !item.data) continue;
        if (item.type != AE_PIPE_ONCHANGE_KEY) continue;  // accepted, not used
        int32_t key[AE_PIPE_KEY_COUNT];
        static_assert(sizeof key == AE_PIPE_KEY_BYTES, "the key item is the 13 key ids");
        // Ids beyond a short item become 0 and are stored and looked up as such. With several key
        // items in one list, each is loaded in turn and the last one stands.
        pipe_read_item(item, key, sizeof key);
        ae_pipe_area& area = instance->*policy.area;
        keep_key(area, key);
        // Returns at once when the instance already has its handle. Otherwise it attaches the id's
        // existing handle or, with no paths to offer, creates one on the default databases, so
        // OnChange also works when init brought no database item.
        init_pipe_db_param(instance, nullptr, nullptr);
        load_pipe_db_param(instance, area.key);
    }
}

void pipe_ctrl(const Policy& policy, ae_pipe_data* instance, uint32_t ctrl_id, const void* in, uint32_t in_size,
               void* out, uint32_t out_size) {
    const int32_t id = instance->instance_id;
    // At least one group must be given, and a given group must have the exact size; the size that
    // goes with a null pointer is not looked at. So a valid in with a null out and out_size 0
    // passes.
    if ((!in && !out) || (in && in_size != kGroupBytes) || (out && out_size != kGroupBytes)) {
        AE_LOG("[ae_pipe_ctrl][%d] Error, invalid parameters, ptr:%p/%p, size:%d/%d/%d\n", id, in, out, in_size,
               out_size, static_cast<int>(kGroupBytes));
        return;
    }
    const ae_algo_item_group* group = static_cast<const ae_algo_item_group*>(in);
    switch (ctrl_id) {
        case AE_PIPE_ONCHANGE:
            ae_perf_begin(instance->perf_flag, "AE_PIPE_ONCHANGE");
            // Reached when the host passed only an out group, which the check above accepts; both
            // controls read their items from in.
            if (!group) {
                AE_LOG("[ae_pipe_ctrl][OnChange][%d] Error, invalid in parameters\n", id);
                return;
            }
            onchange(policy, instance, group);
            ae_perf_end(instance->perf_flag);
            return;
        case AE_PIPE_VSYNC:
            ae_perf_begin(instance->perf_flag, "AE_PIPE_VSYNC");
            if (!group) {
                AE_LOG("[ae_pipe_ctrl][Vsync][%d] Error, invalid in parameters\n", id);
                return;
            }
            vsync(policy, instance, group);
            ae_perf_end(instance->perf_flag);
            return;
        default:
            AE_LOG("[ae_pipe_ctrl][%d] warning, unknown ctrl item, type:%d\n", id, ctrl_id);
            return;
    }
}

}  // namespace

// These wrappers have the signatures of ae_pipe_platform_func_table and add nothing but the
// policy, so a change in behaviour belongs in the shared functions or in Policy.
void ae_pipe_init_v7_0(ae_pipe_data* instance, const ae_algo_item_group* in, uint32_t in_size) {
    pipe_init(kV7_0, instance, in, in_size);
}
void ae_pipe_main_v7_0(ae_pipe_data* instance, const ae_algo_item_group* in, uint32_t in_size,
                       const ae_algo_item_group* out, uint32_t) {
    pipe_main(kV7_0, instance, in, in_size, out);
}
void ae_pipe_ctrl_v7_0(ae_pipe_data* instance, uint32_t ctrl_id, const void* in, uint32_t in_size, void* out,
                       uint32_t out_size) {
    pipe_ctrl(kV7_0, instance, ctrl_id, in, in_size, out, out_size);
}
// Only the borrowed handle pointer is dropped. The handle stays in the table for the id's next
// instance, and the record itself is freed afterwards by ae_pipe_reset.
void ae_pipe_reset_v7_0(ae_pipe_data* instance) { reset_pipe_db_param(instance); }

void ae_pipe_init_v7_s(ae_pipe_data* instance, const ae_algo_item_group* in, uint32_t in_size) {
    pipe_init(kV7_S, instance, in, in_size);
}
void ae_pipe_main_v7_s(ae_pipe_data* instance, const ae_algo_item_group* in, uint32_t in_size,
                       const ae_algo_item_group* out, uint32_t) {
    pipe_main(kV7_S, instance, in, in_size, out);
}
void ae_pipe_ctrl_v7_s(ae_pipe_data* instance, uint32_t ctrl_id, const void* in, uint32_t in_size, void* out,
                       uint32_t out_size) {
    pipe_ctrl(kV7_S, instance, ctrl_id, in, in_size, out, out_size);
}
void ae_pipe_reset_v7_s(ae_pipe_data* instance) { reset_pipe_db_param(instance); }

const ae_pipe_platform_func_table* ae_pipe_platform_row(int32_t platform) {
    static const ae_pipe_platform_func_table kRows[] = {
        {ae_pipe_init_v7_0, ae_pipe_main_v7_0, ae_pipe_ctrl_v7_0, ae_pipe_reset_v7_0},
        {ae_pipe_init_v7_s, ae_pipe_main_v7_s, ae_pipe_ctrl_v7_s, ae_pipe_reset_v7_s},
    };
    // Matched against the named constants and not used as an index, so an arbitrary number from
    // the host or the override property gives null, never a row outside the table. The rows are
    // static, so the returned pointer stays valid.
    if (platform == AE_PIPE_PLATFORM_V7_0) return &kRows[0];
    if (platform == AE_PIPE_PLATFORM_V7_S) return &kRows[1];
    return nullptr;
}
