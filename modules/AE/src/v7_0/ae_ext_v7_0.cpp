/*
 * Answers the host's extended queries. The entry checks the two item groups, picks a query table
 * by id, walks the items into one ae_ext_items and lets the table's run step compute and write the
 * outputs. An optional hook acts during the walk: it loads a scenario key into the instance, so
 * the tuning is in place before a run step tests for it. Exposure tables and results are built in
 * local records and copied to the host's items when complete, whereas the host's device record is
 * fixed up in place.
 */
#include "ae_ext_v7_0.h"

#include <string.h>

#include "ae_ctrl_v7_0.h"
#include "ae_db_param_v7_0.h"
#include "ae_default_tuning_v7_0.h"
#include "ae_exp_log.h"
#include "ae_exp_setting.h"
#include "ae_ext_items.h"
#include "ae_ext_query_v7_0.h"
#include "ae_hdr_v7_0.h"
#include "ae_hist_win_v7_0.h"
#include "ae_init_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_pipe_info_v7_0.h"
#include "ae_pline.h"
#include "ae_ratio.h"
#include "ae_stat_v7_0.h"
#include "ae_tuning_check_v7_0.h"

namespace {

constexpr uint32_t kGroupSize = AE_ITEM_GROUP_SIZE;

// An item above its type's maximum, or an item shorter than a record that is read or written
// whole, is refused whatever the query.
void log_item_mismatch(uint32_t type, uint32_t size, uint32_t max) {
    AE_LOG("[ae_algo_ext] Error, item mismatch, type:%d, size:%d/%d\n", type, size, max);
}

// The item when it holds the whole record, else null after the mismatch line.
const ae_algo_item* whole_item(const ae_algo_item* item, uint32_t record_size) {
    // The walk has already refused items above the maximum, so for the records checked here a
    // mismatch means a shorter item. A missing item gives null without a log line.
    if (!item) return nullptr;
    if (item->size != record_size) {
        log_item_mismatch(item->type, item->size, record_size);
        return nullptr;
    }
    return item;
}

// The device record and gain table a query takes by pointer (both host records). The device
// record is the host's and is fixed up in place, as the run-time control does.
struct device_pair {
    ae_device_info* device;
    const ae_gain_table* gains;
};

// An absent item leaves both pointers null, so callers test both before use. The covered byte
// count goes to the address rule, because a short item may reach only part of the pair.
device_pair read_device_pair(const ae_ext_items* items, uint32_t type) {
    device_pair pair;
    const size_t covered = ae_ext_read_input(items, type, &pair, sizeof pair);
    ae_item_keep_address(pair, pair.device, covered);
    ae_item_keep_address(pair, pair.gains, covered);
    return pair;
}

// An absent item reads as 0, which callers cannot tell from a 0 sent by the host.
uint32_t read_u32(const ae_ext_items* items, uint32_t type) {
    uint32_t word;
    ae_ext_read_input(items, type, &word, sizeof word);
    return word;
}

// A host word of an output item after it was written: what the host now holds, or 0 for a word the
// item does not reach (nothing past the item's size is read).
int32_t host_word(const ae_algo_item* item, size_t offset) {
    int32_t word = 0;
    // The whole word must fit: at offset 4 an item of 6 bytes would need 8, so the result is 0.
    if (offset + sizeof word <= item->size) memcpy(&word, static_cast<const uint8_t*>(item->data) + offset, sizeof word);
    return word;
}

// A scratch exposure table from an anchor table (copied: the build may touch it).
void build_table(ae_pline_info* table, const ae_pline_anchor_table* anchors, const device_pair& pair,
                 uint32_t flicker_hz, uint32_t fps, uint32_t gain_mode) {
    ae_pline_anchor_table scratch = *anchors;
    uint32_t flicker_ev = 0;
    update_pline_info_v7_0(&scratch, table, pair.device, pair.gains, &flicker_ev, flicker_hz, pair.device->fno, fps,
                           gain_mode);
}

// ---- AE_EXT_CTRL_GET_PARA_INFO --------------------------------------------------------------------

void take_key_now(ae_algo_data* instance, uint32_t type, const ae_algo_item& item) {
    if (type == 1) ae_ext_load_scenario_key(instance, item);
}

void para_anchors(ae_algo_data* instance, const ae_ext_items* items, const ae_algo_item* out) {
    const uint32_t id = instance->sensor_id;
    ae_para_info para;
    // Zeroing first means that a call without a valid device pair still delivers the anchors, with
    // ev_min and ev_max at 0.
    memset(&para, 0, sizeof para);
    load_db_pline(instance, &para.anchors);
    const device_pair pair = read_device_pair(items, 8);
    if (pair.device && pair.gains) {
        // Input and output are the same record, so the host's device data is corrected in place
        // before the build reads it.
        check_device_valid(pair.device, pair.device);
        ae_pline_info table;
        // Type 9 holds the flicker frequency and type 7 the frame rate, the order build_table
        // expects.
        build_table(&table, &para.anchors, pair, read_u32(items, 9), read_u32(items, 7), AE_GAIN_MODE_TOTAL);
        para.ev_min = table.ev_min;
        para.ev_max = table.ev_max;
    } else {
        AE_LOG("[ae_algo_ext][GetPara][%d]Error, invalid parameters\n", id);
    }
    ae_ext_write_output(out, &para);
    // Each pair prints the host's word beside the local one. They differ when the host's item is
    // too short to receive that field.
    AE_LOGI("[ae_algo_ext][GetPara][%d]anchor_cnt:%d/%d,ev_min:%d/%d,ev_max:%d/%d,size:%d/%d\n", id,
            host_word(out, offsetof(ae_para_info, anchors.anchor_cnt)), para.anchors.anchor_cnt,
            host_word(out, offsetof(ae_para_info, ev_min)), para.ev_min, host_word(out, offsetof(ae_para_info, ev_max)),
            para.ev_max, static_cast<int>(sizeof para), out->size);
}

void para_aai(ae_algo_data* instance, const ae_ext_items* items, const ae_algo_item* out) {
    uint32_t wh[2];
    ae_ext_read_input(items, 4, wh, sizeof wh);
    // The table covers a grid of 1..128 blocks a side; the host's item must hold it whole.
    const bool grid = wh[0] >= 1 && wh[0] <= AE_AAO_GRID_MAX && wh[1] >= 1 && wh[1] <= AE_AAO_GRID_MAX;
    // A 16 x 12 grid needs the fields before the table plus 192 bytes. A grid out of range adds no
    // table bytes, so an item holding just the leading fields passes the size test.
    const uint32_t whole = static_cast<uint32_t>(offsetof(ae_aai_info, table)) + (grid ? wh[0] * wh[1] : 0u);
    if (out->size < whole) {
        // The last number logged here is the size needed, not the type's maximum.
        log_item_mismatch(out->type, out->size, whole);
        return;
    }
    ae_aai_info aai;
    memset(&aai, 0, sizeof aai);
    aai.aai_w = wh[0];
    aai.aai_h = wh[1];
    aai.aai_en = ae_tuning_group_v7_0(instance)->meter.aai_en;
    get_aai_table_v7_0(instance, aai.table, wh[0], wh[1]);
    ae_ext_write_output(out, &aai);
    AE_LOGI("[ae_algo_ext][GetPara][%d] aai w/h:%d/%d\n", instance->sensor_id, wh[0], wh[1]);
}

void para_key(ae_algo_data* instance, const ae_ext_items* items, const ae_algo_item* out) {
    ae_db_key_info info;
    memset(&info, 0, sizeof info);
    // The walk has already loaded this key; it is read again only to echo its fields. Without a
    // key they stay zero and just the handle is reported.
    if (items->in[1]) {
        ae_scenario_key key;
        read_scenario_key_v7_0(items->in[1], &key);
        info.sensor = key.sensor;
        info.app = key.app;
        info.action = key.action;
        info.flash = key.flash;
        info.project = key.project;
        info.feature = key.feature;
        info.sensor_feature = key.sensor_feature;
        info.custom_feature = key.custom_feature;
        info.custom = key.custom;
        info.sensor_mode = key.sensor_mode;
        info.fps = key.fps;
        info.camera_module = key.camera_module;
        info.custom_feature2 = key.custom_feature2;
        info.map_path = key.map_path;
        info.param_path = key.param_path;
    }
    // Read after the walk, so a database opened by this call's own key is the one reported.
    info.db_handle = instance->db_handle;
    ae_ext_write_output(out, &info);
    AE_LOGI("[ae_algo_ext][GetPara][%d] db handle:%p\n", instance->sensor_id, info.db_handle);
}

// Each output is served on its own if the host gave an item for it. The result is 0 only when the
// tuning is not ready; an item refused further down, such as a short AAI one, still ends in 1.
int run_para_info(ae_algo_data* instance, const ae_ext_items* items) {
    const uint32_t id = instance->sensor_id;
    if (!has_db_param_v7_0(instance)) {
        AE_LOG("[ae_algo_ext][GetPara][%d]warning, db is not ready\n", id);
        return 0;
    }
    if (const ae_algo_item* out = items->out[2]) {
        const int32_t ev_idx = instance->group_param->flow.init_ev_idx;
        ae_ext_write_output(out, &ev_idx);
        AE_LOGI("[ae_algo_ext][GetPara][%d]ev_idx:%d\n", id, ev_idx);
    }
    if (items->out[3]) para_anchors(instance, items, items->out[3]);
    if (items->out[5]) para_aai(instance, items, items->out[5]);
    if (items->out[6]) para_key(instance, items, items->out[6]);
    return 1;
}

// The position in each row is the item type: inputs are 1 key, 4 grid, 7 frame rate, 8 device pair
// and 9 flicker. The rows name ten of the thirteen types; the language sets the rest to 0, which
// means not listed.
const ae_ext_query kParaQuery = {
    {0, sizeof(ae_scenario_key), 0, 0, 8, 0, 0, 4, 16, 4},
    {0, 0, 4, sizeof(ae_para_info), 0, sizeof(ae_aai_info), sizeof(ae_db_key_info), 0, 0, 0},
    "[ae_algo_ext] Error, invalid parameters, id:AE_EXT_CTRL_GET_PARA_INFO, ptr:%p/%p\n",
    "[ae_algo_ext][GetPara]warning, unknown input ext item, idx:%d, type:%d\n",
    "[ae_algo_ext][GetPara]warning, unknown output ext item, idx:%d, type:%d\n",
    take_key_now,
    run_para_info,
};

// ---- AE_EXT_CTRL_GET_EXP_SETTING ------------------------------------------------------------------

// The HDR exposures of a mode from the NE entry of the result, at the host's initial ratio.
void exp_hdr(ae_algo_data* instance, const ae_ext_items* items, ae_exp_setting_info* result, const device_pair& pair,
             uint32_t flicker_hz, const int32_t mode[2]) {
    ae_exp_hdr_input hdr;
    ae_ext_read_input(items, 5, &hdr, sizeof hdr);
    ae_stg_hdr_info stg = hdr.stg;
    // Raises each gain to at least 1024: a 0, as an unfilled record has, becomes 1024, while 2048
    // stays.
    for (uint32_t& gain : stg.dcg_gain) gain = gain < 1024 ? 1024 : gain;
    const uint32_t fno = pair.device->fno;
    uint32_t calc_exp_num = 1;
    update_vhdr_exp_cnt_v7_0(static_cast<uint32_t>(mode[0]), stg.stg_valid_exp_num, result, &result->ratio,
                             &calc_exp_num, &stg);
    // Passed by address below, so the ratio logged and stored in full_rto is the one the call
    // leaves behind, which need not be the host's.
    uint32_t ratio = static_cast<uint32_t>(hdr.init_ratio);
    vhdr_get_init_ev_v7_0(result, &result->ratio, &ratio, pair.device, pair.gains, flicker_hz, fno, mode[0],
                          stg.stg_valid_exp_num, stg.stg_type, calc_exp_num, static_cast<uint32_t>(mode[1]), &stg);
    // These references are logged before the swap, so the line shows the entries in their
    // unswapped order.
    const ae_exp_entry& ne = result->entry[AE_EXP_IDX_NE].exp;
    const ae_exp_entry& me = result->entry[AE_EXP_IDX_ME].exp;
    const ae_exp_entry& se = result->entry[AE_EXP_IDX_SE].exp;
    AE_LOG_IF(AE_LOG_PARAM,
              "[ae_algo_ext][GetExp][%d] init_ratio:%d, valid_exp_num:%d, exp_offset_us:%d, max_me_time_us:%d, "
              "max_me2_time_us:%d, max_se_time_us:%d, readout_time_ns:%d, target_mode:%d, stagger_type:%d, "
              "afe_grp:%d/%d/%d/%d, exp_grp:%d/%d/%d/%d, NE:%ld/%d/%d, ME:%ld/%d/%d, SE:%ld/%d/%d\n",
              instance->sensor_id, ratio, stg.stg_valid_exp_num, stg.exp_offset_us, stg.max_me_time_us,
              stg.max_me2_time_us, stg.max_se_time_us, stg.readout_time_ns, mode[0], stg.stg_type, stg.afe_grp[0],
              stg.afe_grp[1], stg.afe_grp[2], stg.afe_grp[3], stg.exp_grp[0], stg.exp_grp[1], stg.exp_grp[2],
              stg.exp_grp[3], static_cast<long>(ne.exp), ne.afe, ne.isp, static_cast<long>(me.exp), me.afe, me.isp,
              static_cast<long>(se.exp), se.afe, se.isp);
    swap_hdr_exp_blocks_v7_0(result, &result->ratio, mode[0], stg.stg_valid_exp_num, 0);
    result->ratio.full_rto = ratio;
    // Must come after the swap, so that the ratios describe the entries where they finally lie.
    cal_exp_ratios_v7_0(result->entry, result->ratio.entry);
}

int run_exp_setting(ae_algo_data* instance, const ae_ext_items* items) {
    const uint32_t id = instance->sensor_id;
    // With nothing to write the call succeeds without looking at its inputs, so a missing device
    // pair is no error here.
    if (items->out_count == 0) return 1;
    const device_pair pair = read_device_pair(items, 2);
    if (!pair.device || !pair.gains) {
        AE_LOG("[ae_algo_ext][GetExp][%d] Error, invalid parameters\n", id);
        return 0;
    }
    int32_t mode[2];  // target mode, a second HDR word
    ae_ext_read_input(items, 0, mode, sizeof mode);
    struct {
        int32_t ev_idx;
        uint32_t fps;
    } ev;
    ae_ext_read_input(items, 1, &ev, sizeof ev);
    const uint32_t flicker_hz = read_u32(items, 3);
    // The same record type that the parameter query writes as its output 3. Its anchors feed the
    // table; when the item is absent they are all zero.
    ae_para_info para;
    ae_ext_read_input(items, 4, &para, sizeof para);

    // The exposure setting's table serves the list too; the list alone builds one in total-gain mode.
    ae_pline_info table;
    // Guards table, which holds nothing usable until one of the two outputs below has built it.
    bool built = false;
    if (const ae_algo_item* out = items->out[6]) {
        check_device_valid(pair.device, pair.device);
        // Read only after the fix-up above, which may change the device record.
        const uint32_t fno = pair.device->fno;
        ae_exp_setting_info result;
        memset(&result, 0, sizeof result);
        result.exp_cnt = 1;
        result.entry[AE_EXP_IDX_NE].exp.valid = 1;
        result.ratio.count = 1;
        result.ratio.entry[AE_EXP_IDX_NE].valid = 1;
        // The parameter record's ev_min word carries the gain mode of this build.
        build_table(&table, &para.anchors, pair, flicker_hz, ev.fps, static_cast<uint32_t>(para.ev_min));
        built = true;
        ae_exp_entry* ne = &result.entry[AE_EXP_IDX_NE].exp;
        get_exp_setting_v7_0(ne, &table, pair.device, pair.gains, ev.ev_idx, flicker_hz, fno);
        // Works in place on the setting just looked up, and takes the device's own dcg value,
        // where the per-frame result passes 0.
        get_valid_info_v7_0(ne, ne, pair.device, fno, pair.device->dcg);
        // The HDR input is optional; without it the result stays a single NE exposure.
        if (items->in[5]) exp_hdr(instance, items, &result, pair, flicker_hz, mode);
        ae_ext_write_output(out, &result);
        AE_LOGI("[ae_algo_ext][GetExp][%d] ev_idx:%d, ev:%d, exp:%d, afe:%d, isp:%d, iris:%d, iso:%d/%d\n", id,
                ev.ev_idx, ne->ev, static_cast<int32_t>(ne->exp), ne->afe, ne->isp, ne->iris, ne->iso, ne->iso_base);
    }
    if (const ae_algo_item* out = items->out[7]) {
        ae_exp_list list;
        memset(&list, 0, sizeof list);
        if (!built) {
            check_device_valid(pair.device, pair.device);
            build_table(&table, &para.anchors, pair, flicker_hz, ev.fps, AE_GAIN_MODE_TOTAL);
        }
        // AE_EXP_LIST_MAX goes along as the capacity of the local array.
        list.count = get_exp_list_v7_0(list.exp_ns, AE_EXP_LIST_MAX, &table, pair.device, pair.gains, flicker_hz,
                                       pair.device->fno);
        ae_ext_write_output(out, &list);
        // Logs the first and last exposure: a count of 5 reads index 4, and a count of 0 falls
        // back to index 0, which the memset left at 0.
        AE_LOGI("[ae_algo_ext][GetExp][%d] exp list cnt:%d, exp:%d/%d\n", id, list.count,
                static_cast<int32_t>(list.exp_ns[0]), static_cast<int32_t>(list.exp_ns[list.count ? list.count - 1 : 0]));
    }
    return 1;
}

// Inputs by position are 0 mode words, 1 EV index and frame rate, 2 device pair, 3 flicker, 4
// parameter record and 5 HDR input; outputs are 6 the setting and 7 the list. No hook is set,
// because this query takes its anchors from the host and not from the tuning.
const ae_ext_query kExpQuery = {
    {8, 8, 16, 4, sizeof(ae_para_info), sizeof(ae_exp_hdr_input), 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, sizeof(ae_exp_setting_info), sizeof(ae_exp_list), 0, 0},
    "[ae_algo_ext] Error, invalid parameters, id:AE_EXT_CTRL_GET_EXP_SETTING, ptr:%p/%p\n",
    "[ae_algo_ext][GetExp] warning, unknown input ext item, idx:%d, type:%d\n",
    "[ae_algo_ext][GetExp] warning, unknown output ext item, idx:%d, type:%d\n",
    nullptr,
    run_exp_setting,
};

// ---- AE_EXT_CTRL_GET_MSHOT_SETTING ----------------------------------------------------------------

constexpr uint32_t kMshotFaceSize = offsetof(ae_fd_info, magic);  // face windows and count

int run_mshot(ae_algo_data* instance, const ae_ext_items* items) {
    const uint32_t id = instance->sensor_id;
    ae_pline_anchor_table anchors;
    memset(&anchors, 0, sizeof anchors);
    // The tuning's anchors are used only when this call brought a key, which the walk has loaded
    // by now. Otherwise the plan is computed with zeroed anchors.
    if (items->in[1]) load_db_pline(instance, &anchors);
    if (!has_db_param_v7_0(instance)) {
        AE_LOG("[ae_algo_ext][Mshot][%d] warning, db is not ready\n", id);
        return 0;
    }
    // The plan is written whole: a shorter item is refused.
    const ae_algo_item* out = whole_item(items->out[7], sizeof(ae_exp_setting_info));
    // A missing or short plan item ends the call with 1 and nothing written; only absent tuning or
    // an incomplete device pair gives 0.
    if (!out) return 1;
    const device_pair pair = read_device_pair(items, 2);
    if (!pair.device || !pair.gains) {
        AE_LOG("[ae_algo_ext][Mshot][%d] Error, invalid parameters\n", id);
        return 0;
    }
    check_device_valid(pair.device, pair.device);
    const ae_device_pair devices = {pair.device, pair.gains};
    int32_t shot_words[2];
    ae_ext_read_input(items, 0, shot_words, sizeof shot_words);
    const uint32_t shot_word = read_u32(items, 3);
    uint8_t faces[kMshotFaceSize];
    ae_ext_read_input(items, 4, faces, sizeof faces);
    ae_mshot_limit_input limit;
    // This record carries two host addresses, so it needs the covered size for the address rule,
    // as the device pair does.
    const size_t limit_covered = ae_ext_read_input(items, 5, &limit, sizeof limit);
    ae_item_keep_address(limit, limit.limit, limit_covered);
    ae_item_keep_address(limit, limit.data, limit_covered);
    ae_exp_setting_info reference;
    ae_ext_read_input(items, 6, &reference, sizeof reference);

    ae_exp_setting_info result;
    memset(&result, 0, sizeof result);
    // The scratch area belongs to the instance, so calls on one instance share it. It is cleared
    // each time to keep one plan's leftovers out of the next.
    uint8_t* work = v7_0_state(instance)->nb.hdr.mshot_work;
    memset(work, 0, AE_MSHOT_WORK_SIZE);
    const config::ae_group_Param* tuning = instance->group_param;
    process_mshot_v7_0(&result, work, id, &tuning->hdr, &tuning->mshot, shot_words, &devices, &shot_word, faces,
                       &reference, &limit, &anchors);
    ae_ext_write_output(out, &result);
    const ae_exp_entry& e = result.entry[AE_EXP_IDX_NE].exp;
    AE_LOGI("[ae_algo_ext][Mshot][%d] ev:%d, exp:%d, afe:%d, isp:%d, iris:%d, iso:%d/%d\n", id, e.ev,
            static_cast<int32_t>(e.exp), e.afe, e.isp, e.iris, e.iso, e.iso_base);
    return 1;
}

// Inputs by position are 0 shot words, 1 key, 2 device pair, 3 shot word, 4 faces, 5 limits and 6
// the reference setting; the only output is 7, the plan.
const ae_ext_query kMshotQuery = {
    {8, sizeof(ae_scenario_key), 16, 4, kMshotFaceSize, 16, sizeof(ae_exp_setting_info), 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, sizeof(ae_exp_setting_info), 0, 0},
    "[ae_algo_ext] Error, invalid parameters, id:AE_EXT_CTRL_GET_MSHOT_SETTING, ptr:%p/%p\n",
    "[ae_algo_ext][Mshot] warning, unknown input ext item, idx:%d, type:%d\n",
    "[ae_algo_ext][Mshot] warning, unknown output ext item, idx:%d, type:%d\n",
    take_key_now,
    run_mshot,
};

// ---- AE_EXT_CTRL_GET_EV_INFO ----------------------------------------------------------------------

int run_ev_info(ae_algo_data* instance, const ae_ext_items* items) {
    // Both records are whole, and the input has data to read.
    const ae_algo_item* in = whole_item(items->in[0], sizeof(ae_exp_setting_info));
    const ae_algo_item* out = whole_item(items->out[1], sizeof(ae_exp_setting_info));
    if (!in || !in->data || !out) return 1;
    // Working on a copy leaves the host's input as it was.
    ae_exp_setting_info result;
    memcpy(&result, in->data, sizeof result);
    for (ae_exp_setting_entry& entry : result.entry) {
        ae_exp_entry& e = entry.exp;
        // Entries not marked valid are passed back with the EV they came with.
        if (e.valid != 1) continue;
        // The product of two 32-bit gains can exceed 32 bits, hence the widening. The shift
        // divides by 4096: afe 2048 with isp 8192 gives 16777216, and so a gain of 4096; an isp of
        // 4096 leaves afe unchanged.
        const uint64_t gain = (static_cast<uint64_t>(e.afe) * e.isp) >> 12;
        e.ev = get_ev(e.exp, static_cast<uint32_t>(gain), e.iso_base, e.iris);
    }
    // Follows the loop and precedes both the log and the write, so those two see the same ratio
    // block.
    cal_rto_from_exp_afe(&result.ratio, &result);
    print_exp_cnt_info("[ae_algo_ext][GetEV]", static_cast<int32_t>(instance->sensor_id), &result, &result.ratio);
    ae_ext_write_output(out, &result);
    return 1;
}

const ae_ext_query kEvQuery = {
    {sizeof(ae_exp_setting_info), 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, sizeof(ae_exp_setting_info), 0, 0, 0, 0, 0, 0, 0, 0},
    "[ae_algo_ext] Error, invalid parameters, id:AE_EXT_CTRL_GET_EV_INFO, ptr:%p/%p\n",
    "[ae_algo_ext][EV] warning, unknown input ext item, idx:%d, type:%d\n",
    "[ae_algo_ext][EV] warning, unknown input ext item, idx:%d, type:%d\n",
    nullptr,
    run_ev_info,
};

// The pipe query is the one table supplied by the caller, which lets another platform reuse this
// entry with its own. Null means an unknown id.
const ae_ext_query* query_of(uint32_t ext_id, const ae_ext_query* pipe_query) {
    switch (ext_id) {
        case AE_EXT_CTRL_GET_AAHO_CFG: return &ae_ext_aaho_query;
        case AE_EXT_CTRL_GET_PARA_INFO: return &kParaQuery;
        case AE_EXT_CTRL_GET_EXP_SETTING: return &kExpQuery;
        case AE_EXT_CTRL_GET_MSHOT_SETTING: return &kMshotQuery;
        case AE_EXT_CTRL_GET_PIPE_INFO: return pipe_query;
        case AE_EXT_CTRL_GET_EV_INFO: return &kEvQuery;
        default: return nullptr;
    }
}

// The texts are format strings held in the query tables.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"

// Whether the rule accepts an item of a list, with the list's line for a type it does not take.
bool accept_item(const ae_algo_item& item, uint32_t index, const uint32_t* max_size, const char* unknown_line) {
    switch (ae_check_item(item, max_size, AE_EXT_ITEM_TYPES)) {
        case AE_ITEM_UNLISTED:
            AE_LOG(unknown_line, index, item.type);
            return false;
        case AE_ITEM_OVERSIZED:
            log_item_mismatch(item.type, item.size, max_size[item.type]);
            return false;
        case AE_ITEM_ACCEPTED:
            break;
    }
    return true;
}

// Inputs in list order: each accepted one is held (the last of a type wins), and those the query
// applies at once are applied. Outputs are collected the same way; one without a buffer is absent.
void walk_items(ae_algo_data* instance, const ae_ext_query* query, const ae_algo_item_group* in,
                const ae_algo_item_group* out, ae_ext_items* items) {
    for (uint32_t i = 0; i < ae_item_count(in); ++i) {
        const ae_algo_item& item = in->items[i];
        if (!accept_item(item, i, query->in_max, query->unknown_in)) continue;
        // The pointer refers to the host's list, so it serves this call only. Unlike an output, an
        // input without data is still held, which is why run_ev_info tests data itself.
        items->in[item.type] = &item;
        if (query->take_now) query->take_now(instance, item.type, item);
    }
    for (uint32_t i = 0; i < ae_item_count(out); ++i) {
        const ae_algo_item& item = out->items[i];
        if (!accept_item(item, i, query->out_max, query->unknown_out) || !item.data) continue;
        items->out[item.type] = &item;
        // Counts duplicates too: two buffers of one type give 2 although only the last is kept. It
        // is therefore good for testing against zero, not for counting types.
        ++items->out_count;
    }
}

int refuse_missing_group(const ae_ext_query* query, const void* input, const void* output) {
    AE_LOG(query->missing_group, input, output);
    return 0;
}

#pragma GCC diagnostic pop

}  // namespace

int ae_algo_ext_v7_0(ae_algo_data* instance, uint32_t ext_id, const void* input, uint32_t input_size, void* output,
                     uint32_t output_size) {
    return ae_algo_ext_v7(instance, ext_id, input, input_size, output, output_size, &ae_ext_pipe_query);
}

// Returns 0 for a wrong group size or a missing group, 1 for an unknown id, and otherwise what the
// query's run step returns.
int ae_algo_ext_v7(ae_algo_data* instance, uint32_t ext_id, const void* input, uint32_t input_size, void* output,
                   uint32_t output_size, const ae_ext_query* pipe_query) {
    const uint32_t id = instance->sensor_id;
    // A null group passes this test whatever its size, because the refusal of a missing group is
    // logged with the query's own text, known only after the lookup.
    if ((input && input_size != kGroupSize) || (output && output_size != kGroupSize)) {
        AE_LOG("[ae_algo_ext] Error, invalid parameters, ptr:%p/%p, size:%d/%d/%d\n", input, output, input_size,
               output_size, kGroupSize);
        return 0;
    }
    const ae_ext_query* query = query_of(ext_id, pipe_query);
    if (!query) {
        AE_LOG("[ae_algo_ext][%d] warning, unknown ctrl item, type:%d\n", id, ext_id);
        return 1;
    }
    if (!input || !output) return refuse_missing_group(query, input, output);

    // The pipe query carries the AI-face record of this call only.
    if (ext_id == AE_EXT_CTRL_GET_PIPE_INFO) v7_0_state(instance)->ctrl.fa_valid = 0;
    ae_ext_items items;
    // The run steps take a null pointer to mean that a type was not sent, so the arrays must be
    // zero before the walk.
    memset(&items, 0, sizeof items);
    walk_items(instance, query, static_cast<const ae_algo_item_group*>(input),
               static_cast<const ae_algo_item_group*>(output), &items);
    return query->run(instance, &items);
}
