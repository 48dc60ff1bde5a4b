/*
 * Brings an AE instance to its starting state from the items a host passes, which may arrive over
 * several calls. Each accepted item marks its bit in init_items and is stored at once by its own
 * handler: statistics size, exposure, callbacks or scenario key. Once statistics, exposure and key
 * are all in, the debug setup, the flow bookkeeping and the anchor compensation run, in that
 * order. A statistics item wipes the working state, exposure values included, so it has to come
 * before the exposure item. A policy table lets another v7 platform replace single steps, and the
 * reset releases the tuning data and dump buffers.
 */
#include "ae_init_v7_0.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include "ae_cam_debug_v7_0.h"
#include "ae_db_param_v7_0.h"
#include "ae_default_tuning_v7_0.h"
#include "ae_ev_comp_v7_0.h"
#include "ae_ext_func.h"
#include "ae_init_items.h"
#include "ae_instance_v7_0.h"
#include "ae_item_rule_v7_0.h"
#include "ae_log.h"
#include "ae_log2_table.h"
#include "ae_pline.h"
#include "ae_property.h"
#include "ae_version.h"

namespace {

// Received bits of the init items, by type.
constexpr uint32_t kGotStat = 1u << AE_INIT_ITEM_STAT;
constexpr uint32_t kGotExp = 1u << AE_INIT_ITEM_EXP;
constexpr uint32_t kGotKey = 1u << AE_INIT_ITEM_KEY;
// The callbacks are optional: the library has its own until the host installs others.
constexpr uint32_t kGotAll = kGotStat | kGotExp | kGotKey;

constexpr int32_t kAlgoVersion = 22142001;

// The largest item of each type.
constexpr uint32_t kItemMax[] = {sizeof(ae_init_stat_info), sizeof(ae_init_exp_info), sizeof(ext_func_common),
                                 sizeof(ae_scenario_key)};
// Taken from the table, so the range check on an item's type and the size lookup that follows stay
// in step: types 0 to 3 pass, 4 is skipped. A new item type needs its row here first.
constexpr uint32_t kItemTypes = sizeof kItemMax / sizeof kItemMax[0];


// A callback the item's size cuts would be called later through half an address.
void keep_whole_functions(ext_func_common* functions, size_t covered) {
    // Each callback address is checked on its own against the bytes the item covered; a callback
    // added to the struct needs its own line here.
    ae_item_keep_address(*functions, functions->log, covered);
    ae_item_keep_address(*functions, functions->get_prop, covered);
    ae_item_keep_address(*functions, functions->set_prop, covered);
    ae_item_keep_address(*functions, functions->logi, covered);
}

// Item 0 starts the flow over: everything the working state holds goes, the result queue is empty.
void clear_working_state(ae_v7_0_state* s) {
    // Stops short of init_items: the bit of the statistics item is already set when this runs, and
    // clearing it would leave the init waiting for good.
    memset(&s->common, 0, offsetof(ae_v7_0_state, init_items));
    s->ctrl.subsample_cnt = 0;
    for (ae_v7_0_queue_node& node : s->flow.body.queue.node) node.frame = INT_MIN;
}

// The wipe runs first because the sizes live in the common state it clears.
void take_stat_info(ae_algo_data* instance, const ae_init_stat_info& info) {
    ae_v7_0_state* s = v7_0_state(instance);
    clear_working_state(s);
    s->common.aao_w = info.aao_w;
    s->common.aao_h = info.aao_h;
    AE_LOGI("[ae_algo_init][%d] init:%d, aao:%d/%d\n", instance->sensor_id, info.init, info.aao_w, info.aao_h);
}

void take_exp_info(ae_algo_data* instance, const ae_init_exp_info& info, const ae_v7_init_policy* policy) {
    ae_v7_0_common_state* c = &v7_0_state(instance)->common;
    c->evc.ev_comp = info.ev_comp;
    c->evc.cur.ev_ext = info.ev_ext;
    v7_0_state(instance)->flow.body.init_exp = info.exp;
    // Gets only the instance, so compensation, index and start exposure are stored before the
    // call.
    policy->rev_ev_comp(instance);
    // Ratios are in thousandths and never start below 1:1: a full_rto of 0 or 800 becomes 1000,
    // while 4000 stays 4000. All the ratio words begin with the same value.
    const uint32_t ratio = info.exp.ratio.full_rto > 1000u ? info.exp.ratio.full_rto : 1000u;
    for (uint32_t& word : c->hdr_ratio) word = ratio;
    const ae_exp_entry& e = info.exp.entry[AE_EXP_IDX_NE].exp;
    AE_LOGI("[ae_algo_init][%d] ev_idx:%d, ev_comp:%d, exp:%d/%d/%d/%d/%d, hdr_ratio:%d/%d/%d/%d\n",
            instance->sensor_id, info.ev_ext, info.ev_comp, static_cast<int32_t>(e.exp), e.afe, e.isp, e.iso,
            e.iso_base, c->hdr_ratio[0], c->hdr_ratio[1], c->hdr_ratio[2], c->hdr_ratio[3]);
}

void take_functions(ae_algo_data* instance, const ext_func_common& functions) {
    ae_set_ext_func(&functions);
    AE_LOGI("[ae_algo_init][%d] logd:%x, get_prop:%x, set_prop:%x, logi:%d\n", instance->sensor_id,
            ae_log_ptr32(functions.log), ae_log_ptr32(functions.get_prop), ae_log_ptr32(functions.set_prop),
            static_cast<int32_t>(ae_log_ptr32(functions.logi)));
}

// The order matters: the paths are set up before the parameters are loaded by the key's ids, and
// the exposure-line anchors and the printout follow the load.
void take_key(ae_algo_data* instance, const ae_scenario_key& key) {
    int32_t* ids = v7_0_state(instance)->flow.key;
    scenario_key_ids_v7_0(&key, ids);
    init_ae_db_param(instance, key.map_path, key.param_path);
    load_db_param(instance, ids);
    load_db_pline(instance, &v7_0_state(instance)->flow.body.anchors);
    print_nvram_param_v7_0(instance);
}

// A full init forgets any face seen so far.
void reset_face_state(ae_v7_0_face_track_state* face) {
    // Has to run before start_flow: with fd_state at 3, init_face_tuning_v7_0 picks
    // trust_cnt_fdcon, not the trust_cnt_fdin of state 0.
    memset(face, 0, sizeof *face);
    face->fd_state = 3;
    face->fd_gain = 1024;
    face->track_id = -1;
}

// The bookkeeping every completed init starts the flow with, and the tuning words the face and
// metering states keep a copy of.
void start_flow(ae_algo_data* instance) {
    // Needs the tuning that take_key loaded. Clearing init_items here makes the next init collect
    // all the required items again, even a partial one.
    ae_v7_0_state* s = v7_0_state(instance);
    ae_v7_0_common_state* c = &s->common;
    c->state = {0, {0, 0}, 0, AE_MAIN_STATE_PERFRAME, AE_SUB_STATE_ACTIVE};
    c->stat_req = 0;
    c->stat_mag = 0;
    c->stat_key = INT_MIN;
    c->main_items = 0;
    c->pending_updates = 0;
    c->lock_held = 0;
    c->cycle_cnt = 0;
    memset(&c->stable, 0, sizeof c->stable);
    c->face_info_pending = 1;
    c->highlight_gain = 1024;
    c->evc.ev_base = 10;
    s->init_items = 0;

    init_face_tuning_v7_0(instance);
    s->meter.base_target = ae_tuning_group_v7_0(instance)->meter.base_target;
    instance->log2_table = ae_get_log2_table();
}

}  // namespace

// The first two entries are called unchecked and must be set; the last, an extra start step, may
// be null as here.
const ae_v7_init_policy ae_v7_init_policy_v7_0 = {rev_ev_comp_v7_0, set_cam_debug_cb, nullptr};

int ae_algo_init_v7_0(ae_algo_data* instance, const ae_algo_item_group* input, uint32_t input_size) {
    return ae_algo_init_v7(instance, input, input_size, &ae_v7_init_policy_v7_0);
}

// Returns 0 only when the group's size does not match; skipped items and an incomplete set still
// return 1.
int ae_algo_init_v7(ae_algo_data* instance, const ae_algo_item_group* input, uint32_t input_size,
                    const ae_v7_init_policy* policy) {
    const uint32_t id = instance->sensor_id;
    if (input_size != sizeof(ae_algo_item_group)) {
        AE_LOG("[ae_algo_init][%d] Error, in struct mismatch, size:%d/%d\n", id, input_size,
               static_cast<int>(sizeof(ae_algo_item_group)));
        return 0;
    }
    ae_v7_0_state* s = v7_0_state(instance);
    // A missing group or item list is a call without items.
    const uint32_t count = input && input->items ? input->count : 0;
    // Decided by the last statistics item of this call; without one it stays false.
    bool full_init = false;
    for (uint32_t i = 0; i < count; ++i) {
        const ae_algo_item& item = input->items[i];
        if (item.type >= kItemTypes) {
            AE_LOG("[ae_algo_init][%d] warning, unknown init item, idx:%d, type:%d\n", id, i, item.type);
            continue;
        }
        // Only oversized items are refused; a shorter one is read as far as it goes. A refused
        // item leaves its bit unset, so a required one keeps the init waiting.
        if (item.size > kItemMax[item.type]) {
            AE_LOG("[ae_algo_init][%d] Error, item mismatch, type:%d, size:%d/%d\n", id, item.type, item.size,
                   kItemMax[item.type]);
            continue;
        }
        s->init_items |= 1u << item.type;
        switch (item.type) {
            case AE_INIT_ITEM_STAT: {
                ae_init_stat_info info;
                ae_read_item(&info, sizeof info, item);
                take_stat_info(instance, info);
                full_init = info.init != 0;
                break;
            }
            case AE_INIT_ITEM_EXP: {
                ae_init_exp_info info;
                ae_read_item(&info, sizeof info, item);
                take_exp_info(instance, info, policy);
                break;
            }
            case AE_INIT_ITEM_FUNC: {
                ext_func_common functions;
                const size_t covered = ae_read_item(&functions, sizeof functions, item);
                keep_whole_functions(&functions, covered);
                take_functions(instance, functions);
                break;
            }
            // Only the scenario key is left, since the range check has dropped larger types.
            default: {
                ae_scenario_key key;
                read_scenario_key_v7_0(&item, &key);
                take_key(instance, key);
                break;
            }
        }
    }

    // Bits add up across calls: items 0 and 1 give 0x3 and wait, and a later call with item 3
    // gives 0xB and completes.
    if ((s->init_items & kGotAll) != kGotAll) {
        AE_LOG("[ae_algo_init][%d] waiting for device and param key, cnt:%d, flag:%d\n", id, count, s->init_items);
        return 1;
    }
    if (full_init) {
        AE_LOG("[ae_algo_init][%d] AE full init, version:%d, base:%d\n", id, kAlgoVersion, ae_kRevision);
        reset_face_state(&s->face_track);
    } else {
        AE_LOG("[ae_algo_init][%d] AE partial init, version:%d, base:%d\n", id, kAlgoVersion, ae_kRevision);
    }
    init_cam_debug(instance);
    policy->set_cam_debug_cb(instance);
    start_flow(instance);
    // The platform's step comes after the common one, so its values are not overwritten by it.
    if (policy->start_flow) policy->start_flow(instance);
    // Anchors come with the key and compensation with the exposure item, in either order, so they
    // are combined only when both are in.
    update_anchor_evcomp_v7_0(&s->flow.body.anchors, 0, s->common.evc.ev_comp, ae_tuning_pline_v7_0(instance)->pline.ev_ext);
    if (instance->props[AE_PROP_AUTOTESTTOOL].current != 0) {
        AE_LOG("[CAT][AE]sensor_index:%d ae_algo_v2_ver:%d\n", id, ae_kRevision);
    }
    return 1;
}

// trust_cnt is chosen from fd_state at the time of the call and is not updated here when the state
// changes later.
void init_face_tuning_v7_0(ae_algo_data* instance) {
    const config::ae_group_Param* tuning = ae_tuning_group_v7_0(instance);
    ae_v7_0_face_track_state* face = &v7_0_state(instance)->face_track;
    face->face_en = tuning->flow.face_en;
    face->contrast_link_en = tuning->face.contrast_link_en;
    face->fd_rbcnt_th = tuning->face.fd_rbcnt_th;
    face->smooth_return_frm = tuning->face.smooth_return_frm;
    face->trust_cnt = face->fd_state == 0 ? tuning->face.trust_cnt_fdin : tuning->face.trust_cnt_fdcon;
    face->ot_timeout_lock = tuning->face.ot_timeout_lock;
    face->lock_max_cnt = tuning->face.lock_max_cnt;
}

// The position in ids is what the parameter loading goes by: sensor is at 0, custom_feature2 at
// 12. The caller provides room for AE_KEY_ID_COUNT values.
void scenario_key_ids_v7_0(const ae_scenario_key* key, int32_t* ids) {
    const int32_t in_order[AE_KEY_ID_COUNT] = {key->sensor,        key->app,         key->action, key->flash,
                                               key->project,       key->feature,     key->sensor_feature,
                                               key->custom_feature, key->custom,     key->sensor_mode,
                                               key->fps,           key->camera_module, key->custom_feature2};
    memcpy(ids, in_order, sizeof in_order);
}

// A short item may end inside a path address; such a half pointer must not reach take_key, which
// hands both paths to the parameter setup.
void read_scenario_key_v7_0(const ae_algo_item* item, ae_scenario_key* key) {
    const size_t covered = ae_read_item(key, sizeof *key, *item);
    ae_item_keep_address(*key, key->map_path, covered);
    ae_item_keep_address(*key, key->param_path, covered);
}

// Zeroing each buffer record after the free leaves its data pointer null, so a second reset frees
// nothing twice. The rest of the working state is not cleared here.
int ae_algo_reset_v7_0(ae_algo_data* instance) {
    ae_v7_0_state* s = v7_0_state(instance);
    reset_ae_db_param(instance);
    ae_v7_0_dump_buffer* buffers[] = {&s->ctrl_dump, &s->main_dump};
    for (ae_v7_0_dump_buffer* buffer : buffers) {
        free(buffer->data);
        memset(buffer, 0, sizeof *buffer);
    }
    return 1;
}
