/*
 * Runs one frame of auto exposure for the v7 platforms. Received-item bits gather in the instance
 * state until camera ids, statistics and an exposure output have arrived; then the statistics are
 * metered, a master computes a new exposure while a slave keeps the synchronised one, and the
 * results are copied into the host's buffers. Steps that differ between platforms go through the
 * policy table, and they pass their data on through the state behind v7_0_state, so their order
 * matters. The result cache compares luma blocks between stable frames to decide whether the frame
 * counts as a hit.
 */
#include "ae_main_v7_0.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ae_bv_v7_0.h"
#include "ae_default_tuning_v7_0.h"
#include "ae_dump_v7_0.h"
#include "ae_ev_comp_v7_0.h"
#include "ae_exif_v7_0.h"
#include "ae_exp_log.h"
#include "ae_exp_result_v7_0.h"
#include "ae_ext_func.h"
#include "ae_handle_ae_v7_0.h"
#include "ae_hdr_v7_0.h"
#include "ae_info_log_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_item_rule_v7_0.h"
#include "ae_log.h"
#include "ae_param_Records.h"
#include "ae_perf.h"
#include "ae_perframe_v7_0.h"
#include "ae_result_queue_v7_0.h"
#include "ae_stat_v7_0.h"
#include "ae_state_v7_0.h"
#include "ae_targets_v7_0.h"
#include "ae_wide_arith.h"

namespace {

constexpr uint32_t kGroupSize = AE_ITEM_GROUP_SIZE;

// Received bits of the main items, by item type (the iris output, 0x8, is optional).
constexpr uint32_t kGotCamera = 0x1;
constexpr uint32_t kGotStat = 0x2;
constexpr uint32_t kGotExpOut = 0x4;
// The gate needs all three bits: camera, statistics and iris output together give 0xB, and 0xB &
// 0x7 is 0x3, so that call still waits for the exposure output.
constexpr uint32_t kGateBits = kGotCamera | kGotStat | kGotExpOut;

constexpr uint32_t kCameraItemSize = 8;
constexpr uint32_t kDescItemSize = 16;
constexpr uint32_t kIrisItemSize = 8;
constexpr uint32_t kExpItemSize = sizeof(ae_exp_setting_info);

constexpr int32_t kIrisMovable = AE_IRIS_STATE_MOVABLE;
constexpr int32_t kIrisTolerance = 10;  // f-number x100 within which the iris is left where it is
constexpr uint32_t kDumpUnit = AE_DUMP_FRAME_UNIT;  // one collected frame in the debug ring
constexpr int32_t kCacheLogPeriod = 100;
constexpr int32_t kFaceStateNone = AE_FACE_STATE_NONE;
constexpr int32_t kFaceCaseStart = 1;
constexpr int32_t kFaceCaseEnd = 45;

// The numbers do three jobs: the item type the host sends, the index into kInMax and kOutMax, and
// the bit position in main_items. Changing one means changing the tables and the kGot bits with
// it.
enum : uint32_t { kItemCamera = 0, kItemStat = 1, kItemExp = 2, kItemIris = 3, kItemFace = 4, kItemAisa = 5, kItemAifa = 6 };

// What one main call was handed. Descriptors are copies over zeroed records (a short item reads as
// zeros in its tail); output items are the host's buffers with the size the host declared.
struct main_items {
    ae_stat_desc stat;
    ae_stat_desc face;
    ae_stat_desc aisa;
    ae_stat_desc aifa;
    void* exp_out;
    uint32_t exp_size;
    void* iris_out;
    uint32_t iris_size;
    bool master_change;
};

// Largest size of each main item type, inputs and outputs (0: not a type of that group).
constexpr uint32_t kInMax[] = {kCameraItemSize, kDescItemSize, 0, 0, kDescItemSize, kDescItemSize, kDescItemSize};
// The zeros make an input type found in the output list count as unlisted, and types 4 and up fall
// outside this shorter table with the same verdict.
constexpr uint32_t kOutMax[] = {0, 0, kExpItemSize, kIrisItemSize};

// The rule's verdict on one item, with the main's lines; true when the item is taken.
bool main_item_accepted(const ae_algo_data* instance, const ae_algo_item& item, uint32_t idx, const uint32_t* max,
                        uint32_t types, const char* unknown_line) {
    switch (ae_check_item(item, max, types)) {
        case AE_ITEM_ACCEPTED:
            return true;
        case AE_ITEM_OVERSIZED:
            AE_LOG("[ae_algo_main][%d] Error, item mismatch, type:%d, size:%d/%d\n", instance->sensor_id, item.type,
                   item.size, max[item.type]);
            return false;
        case AE_ITEM_UNLISTED:
            break;
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The format comes from the caller, hence the silenced warning; whatever line is passed must
    // take exactly three integers, in the order sensor id, index, type.
    AE_LOG(unknown_line, instance->sensor_id, idx, item.type);
#pragma GCC diagnostic pop
    return false;
}

// Reads the input list into items and marks each accepted type as received. A refused item is
// passed over without its bit, so the gate goes on waiting for that type; of two items of one type
// the later one wins.
void take_input_items(ae_algo_data* instance, const ae_algo_item_group* group, main_items* items) {
    ae_v7_0_common_state* c = &v7_0_state(instance)->common;
    const uint32_t count = ae_item_count(group);
    for (uint32_t i = 0; i < count; ++i) {
        const ae_algo_item& item = group->items[i];
        if (!main_item_accepted(instance, item, i, kInMax, sizeof kInMax / sizeof kInMax[0],
                                "[ae_algo_main][%d] warning, unknown main in item, idx:%d, type:%d\n")) {
            continue;
        }
        switch (item.type) {
            case kItemCamera: {
                uint32_t ids[2];
                // A 4-byte item fills only the camera id, and the master id then reads as 0.
                ae_read_item(ids, sizeof ids, item);
                const int32_t camera = static_cast<int32_t>(ids[0]);
                const int32_t master = static_cast<int32_t>(ids[1]);
                // Compares with the ids from before this item, so it has to run ahead of the two
                // assignments below. An instance with sensor 2 and master 0 that receives master 2
                // reports a change; receiving master 2 again does not.
                if (master == static_cast<int32_t>(instance->sensor_id) && instance->master_cam_id != master) {
                    AE_LOGI("[ae_algo_main][%d] slave change to master, clear waitting stat skip flag, master:%d/%d\n",
                            instance->sensor_id, instance->master_cam_id, master);
                    items->master_change = true;
                }
                instance->master_cam_id = master;
                instance->sensor_id = static_cast<uint32_t>(camera);
                break;
            }
            case kItemStat: ae_read_stat_descs(&items->stat, 1, &item); break;
            case kItemFace: ae_read_stat_descs(&items->face, 1, &item); break;
            case kItemAisa: ae_read_stat_descs(&items->aisa, 1, &item); break;
            // Only type 6 can get here, because the zeros in kInMax already turned types 2 and 3
            // away.
            default: ae_read_stat_descs(&items->aifa, 1, &item); break;
        }
        c->main_items |= 1u << item.type;
    }
}

void take_output_items(ae_algo_data* instance, const ae_algo_item_group* group, main_items* items) {
    ae_v7_0_common_state* c = &v7_0_state(instance)->common;
    const uint32_t count = ae_item_count(group);
    for (uint32_t i = 0; i < count; ++i) {
        const ae_algo_item& item = group->items[i];
        if (!main_item_accepted(instance, item, i, kOutMax, sizeof kOutMax / sizeof kOutMax[0],
                                "[ae_algo_main][%d] warning, unknown main out item, idx:%d, type:%d\n")) {
            continue;
        }
        // An item without a buffer counts as sent but receives nothing.
        void* data = item.size ? item.data : nullptr;
        // kOutMax lets only types 2 and 3 through, so the other branch is the iris item. The size
        // is kept at 0 without a buffer, and it never exceeds the type's maximum, which the copies
        // at the end of the frame rely on.
        if (item.type == kItemExp) {
            items->exp_out = data;
            items->exp_size = data ? item.size : 0;
        } else {
            items->iris_out = data;
            items->iris_size = data ? item.size : 0;
        }
        c->main_items |= 1u << item.type;
    }
}

void run_cam_debug(ae_algo_data* instance) {
    const int32_t code = cam_debug_run(&instance->debug_channel);
    // A failed debug run is only logged; the frame goes on.
    if (code != 0) AE_LOGI("[run_cam_debug] warning, run camera debug failed, code:%d\n", code);
}

void check_manual_flow(ae_algo_data* instance) {
    const int32_t lock = instance->props[AE_PROP_LOCK].current;
    // A zero property leaves the lock of the VSYNC call as it is, so the property can add a lock
    // but cannot lift one.
    if (lock == 0) return;
    v7_0_state(instance)->common.vsync.lock = lock;
    AE_LOGI("[check_manual_flow] lock AE:%d\n", lock);
}

// 1 when this frame is metered.
bool check_sub_sample(ae_algo_data* instance) {
    ae_v7_0_state* s = v7_0_state(instance);
    const ae_flowft_Param& ft = ae_tuning_group_v7_0(instance)->flowft;
    const int32_t id = static_cast<int32_t>(instance->sensor_id);
    const int32_t by_prop = instance->props[AE_PROP_SUB_SAMPLE].current;
    // The larger of property and control count applies, unless enabled tuning gives 2 or more,
    // which replaces both even when it is smaller. Property 3 and control 4 give 4; with a tuning
    // count of 2 the result is 2.
    int32_t count = by_prop > s->ctrl.subsample ? by_prop : s->ctrl.subsample;
    if (ft.sub_sample_en != 0 && ft.sub_sample_cnt >= 2) count = ft.sub_sample_cnt;

    // A frame switched off by control leaves before the counter is touched, so it does not shift
    // the sub-sampling rhythm.
    if (s->common.vsync.calc == 0) {
        s->common.sub_skip = 1;
        AE_LOGI("[check_sub_sample][%d] ae calc skip by ctrl, cnt:%d, ctrl:%d\n", id, count, 0);
        return false;
    }
    if (count > 1) {
        const int32_t offset = s->ctrl.subsample_cnt;
        // The counter wraps by definition; it only ever meets a modulus.
        s->ctrl.subsample_cnt = static_cast<int32_t>(static_cast<uint32_t>(offset) + 1u);
        // With a count of 3, offsets 0, 1, 2, 3 give active, skip, skip, active. The counter is
        // not reset when the count changes, so a new count picks up at whatever phase the running
        // offset has.
        const bool active = static_cast<uint32_t>(offset) % static_cast<uint32_t>(count) == 0;
        s->common.sub_skip = active ? 0 : 1;
        AE_LOGI("[check_sub_sample][%d] ae calc %s, cnt:%d, offset:%d, subsample_en:%d, subsample_cnt:%d\n", id,
                active ? "active" : "skip", count, offset, ft.sub_sample_en, ft.sub_sample_cnt);
        return active;
    }
    s->common.sub_skip = 0;
    AE_LOGI("[check_sub_sample][%d] sub sample disable, skip check, cnt:%d, ctrl:%d\n", id, count, s->common.vsync.calc);
    return true;
}

// Turns the frame's statistics into metering data. The weights go into stat_calc and the AWB gains
// into bin_calc, so each must be prepared before the call that takes it. The node may be null, in
// which case only the VSYNC flags decide about skipping.
void run_metering(ae_algo_data* instance, ae_v7_0_queue_node* node, const ae_v7_main_policy& p) {
    ae_v7_0_state* s = v7_0_state(instance);
    ae_v7_0_metering* m = &s->metering;
    p.get_ev_cfg(instance);
    p.restore_ev_stat(instance);
    const ae_stat_regions& r = s->stat_links.main;
    const ae_meter_window* window = reinterpret_cast<const ae_meter_window*>(s->stat.meter_win);
    // The weights follow the window: a moved window (or none built since the init) rebuilds them.
    if (!s->stat.weight_built || memcmp(s->stat.weight_win, s->stat.meter_win, sizeof s->stat.weight_win) != 0) {
        m->weight.update = 1;
        memcpy(s->stat.weight_win, s->stat.meter_win, sizeof s->stat.weight_win);
        s->stat.weight_built = 1;
    }
    p.weighting(&m->weight, window, r.aao);
    p.binning(&m->bin.map, r.aao);
    p.stat_calc(&m->stat, window, &m->weight, r.aao, r.map, s->common.hdr_ratio[0]);
    // The AWB gains are the colour information of the VSYNC call.
    for (uint32_t i = 0; i < 3; ++i) m->in.awb_gain[i] = static_cast<uint32_t>(s->ctrl.color[i]);
    p.bin_calc(&m->bin, r.aao, m->in.awb_gain);
    p.raw_stat(&m->raw, r.ext[1], r.map);
    p.fd_stat(instance, &m->fd);
    p.aifa_stat(instance, &m->aifa);
    p.check_meter_stat(instance, &m->stat);

    const int32_t id = static_cast<int32_t>(instance->sensor_id);
    // Metering has already run for this frame; clearing calc here affects only the steps that read
    // it afterwards.
    if (node && node->manual_skip) {
        s->common.vsync.calc = 0;
        AE_LOGI("[ae_algo_main][ManualExp][%d] found skip frame:%d\n", id, s->common.stat_mag);
    }
    // On a skipped frame the three brightness updates do not run, so their earlier results stay in
    // place, while the touch and face steps below still run.
    if ((node && node->skip_stat) || s->common.vsync.stat != 0) {
        AE_LOGI("[ae_algo_main][SkipStat][%d] found skip frame:%d\n", id, s->common.stat_mag);
    } else {
        p.update_bv(instance);
        p.update_bv_tmp_sm(instance);
        p.update_nits(instance);
    }
    cal_touch_y_v7_0(instance);
    cal_fd_y_v7_0(instance);
    cal_face_tnc_data(instance);
}

// The four settings of the result cache: the tuning's when it gives a stable threshold, else the
// properties as they are now.
struct cache_settings {
    int32_t en, stable_thd, skip_thd, ratio_thd;
};

// The settings come as a set: one nonzero tuning threshold selects all four tuning values, even if
// others among them are 0, and properties are then not read at all.
cache_settings cache_settings_of(const ae_algo_data* instance) {
    const ae_flowft_Param& ft = ae_tuning_group_v7_0(instance)->flowft;
    if (ft.cache_stable_thd != 0) return {ft.cache_en, ft.cache_stable_thd, ft.cache_skip_thd, ft.cache_ratio_thd};
    static const char* const kNames[] = {"vendor.debug.ae.cache.stable_thd", "vendor.debug.ae.cache.skip_thd",
                                         "vendor.debug.ae.cache.ratio_thd"};
    // In the order of the names: stable threshold 5, skip threshold 10, ratio threshold 10.
    static const int32_t kDefaults[] = {5, 10, 10};
    int32_t v[3];
    ae_get_prop_ints(3, kNames, kDefaults, v);
    return {instance->props[AE_PROP_CACHE_ENABLE].current, v[0], v[1], v[2]};
}

// The Y values of the first blocks of the grid (at most AE_CACHE_REF_BLOCKS).
uint32_t cache_blocks(const ae_algo_data* instance) {
    uint32_t w = 0, h = 0;
    const uint8_t* aao = v7_0_state(instance)->stat_links.main.aao;
    // The function returns how many blocks to use, not their values. Without a buffer or a
    // readable grid it is 0, and the reference and comparison loops then have nothing to visit.
    if (!aao || !ae_aao_grid(aao, &w, &h)) return 0;
    return w * h < AE_CACHE_REF_BLOCKS ? w * h : AE_CACHE_REF_BLOCKS;
}

uint32_t block_y(const uint8_t* aao, uint32_t i) {
    uint32_t v;
    // The copy avoids assuming that the host's buffer is aligned for 32-bit reads. Block 3 lies 12
    // bytes into the Y plane.
    memcpy(&v, aao + AE_AAO_PLANE_Y + 4u * i, sizeof v);
    return v;
}

void take_cache_reference(ae_algo_data* instance, uint32_t blocks) {
    ae_v7_0_cache_state* cache = &v7_0_state(instance)->stat.cache;
    // Clearing first leaves 0 in the entries past the current grid, and a reference of 0 is not
    // compared, so values of an earlier, larger grid cannot linger.
    memset(cache->ref, 0, sizeof cache->ref);
    const uint8_t* aao = v7_0_state(instance)->stat_links.main.aao;
    for (uint32_t i = 0; i < blocks; ++i) cache->ref[i] = block_y(aao, i);
}

// 1 when a block value moved from the reference by more than the threshold (percent).
bool cache_changed(const ae_algo_data* instance, uint32_t blocks, int32_t ratio_thd) {
    const ae_v7_0_state& s = *v7_0_state(instance);
    return ae_cache_blocks_moved(s.stat.cache.ref, s.stat_links.main.aao + AE_AAO_PLANE_Y, blocks, ratio_thd);
}

// The floor of diff x 100 / ref exceeds the threshold exactly when diff x 100 reaches
// (threshold + 1) x ref (ref above 0): a multiply per block instead of a division.
bool blocks_moved_plain(const uint32_t* ref, const uint8_t* y_plane, uint32_t first, uint32_t blocks, int64_t next) {
    for (uint32_t i = first; i < blocks; ++i) {
        const int64_t r = ref[i];
        // No percentage can be formed against a reference of 0, so such a block never counts as
        // moved.
        if (r == 0) continue;
        uint32_t v;
        memcpy(&v, y_plane + 4u * i, sizeof v);
        const int64_t cur = v;
        const int64_t diff = cur > r ? cur - r : r - cur;
        // With a threshold of 10, next is 11. From a reference of 200, a value of 221 gives 2100
        // against 2200 and has not moved; 222 gives 2200 and has. Even the largest threshold and
        // reference keep the product below 2^63.
        if (diff * 100 >= next * r) return true;
    }
    return false;
}

// Decides whether this frame is a cache hit. With a stable threshold of 5 and a skip threshold of
// 10, stable frames 1 to 4 miss, frame 5 takes the reference and hits, frames 6 to 14 hit while
// the blocks hold still, and frame 15 is a forced miss that starts the next run of up to ten hits.
// One unstable frame clears both counters and the wait begins again.
void check_cache_hit(ae_algo_data* instance, const ae_v7_main_policy& p) {
    static const char kTag[] = "check_cache_hit";
    ae_v7_0_state* s = v7_0_state(instance);
    ae_v7_0_cache_state* cache = &s->stat.cache;
    const cache_settings set = cache_settings_of(instance);
    // Cleared before anything else, so every early return below leaves a miss.
    cache->hit = 0;
    cache->frame_cnt = ae_count_up(cache->frame_cnt);
    if (set.en == 0) {
        AE_LOGI("[%s] cache disable, skip check\n", kTag);
        return;
    }
    if (cache->frame_cnt % kCacheLogPeriod == 0) {
        AE_LOG("[%s] algo cache log, rate:%d/%d, stable:%d/%d, skip:%d/%d\n", kTag, cache->hit_cnt, cache->frame_cnt,
               cache->stable_cnt, set.stable_thd, cache->skip_cnt, set.skip_thd);
    }
    if (!s->common.stable.final_stable) {
        cache->skip_cnt = 0;
        cache->stable_cnt = 0;
        AE_LOGI("[%s] algo unstable, clear data, en:%d\n", kTag, set.en);
        return;
    }
    cache->stable_cnt = ae_count_up(cache->stable_cnt);
    const uint32_t blocks = cache_blocks(instance);
    bool hit = false;
    if (cache->stable_cnt < set.stable_thd) {
        cache->skip_cnt = 0;
        AE_LOGI("[%s] algo stable monitor cnt:%d, thd:%d\n", kTag, cache->stable_cnt, set.stable_thd);
    } else if (cache->stable_cnt == set.stable_thd) {
        take_cache_reference(instance, blocks);
        hit = true;
    } else {
        // The comparison has to come before the new reference is taken, or the frame would be
        // compared with itself. As the reference moves on every frame, changes are judged from one
        // frame to the next; a slow drift below the threshold lasts until the forced miss at
        // skip_thd.
        const bool changed = cache_changed(instance, blocks, set.ratio_thd);
        take_cache_reference(instance, blocks);
        const int32_t pline = s->ctrl.pline_change != 0;
        const int32_t manual = s->ctrl.manual_exp != 0;
        const int32_t ev_comp = p.evc_invalidates_cache && s->nb.v7_s.evc_changed == 1;
        // A miss for one of these reasons clears only the skip count. The stable count stays past
        // its threshold, so the next quiet frame can hit at once.
        if (changed || pline || manual || ev_comp) {
            cache->skip_cnt = 0;
            if (p.evc_invalidates_cache) {
                AE_LOGI("[%s] force cache invalid aao:%d,ratio_thd:%d,pline:%d,manual:%d,ev_comp:%d\n", kTag,
                        changed ? 1 : 0, set.ratio_thd, pline, manual, ev_comp);
            } else {
                AE_LOGI("[%s] force cache invalid aao:%d,ratio_thd:%d,pline:%d,manual:%d\n", kTag, changed ? 1 : 0,
                        set.ratio_thd, pline, manual);
            }
        } else if (cache->skip_cnt >= set.skip_thd) {
            AE_LOGI("[%s] algo force trigger cnt:%d, thd:%d\n", kTag, cache->skip_cnt, set.skip_thd);
            cache->skip_cnt = 0;
        } else {
            ++cache->skip_cnt;
            hit = true;
        }
    }
    if (!hit) return;
    cache->hit_cnt = ae_count_up(cache->hit_cnt);
    // The frame that reaches the threshold did not pass through the increment above, so its hit is
    // counted here; without this a run would last one hit longer than skip_thd.
    if (cache->stable_cnt == set.stable_thd) cache->skip_cnt = ae_count_up(cache->skip_cnt);
    cache->hit = 1;
    AE_LOGI("[%s] algo cache hit, en:%d, rate:%d/%d, stable:%d/%d, skip:%d/%d\n", kTag, set.en, cache->hit_cnt,
            cache->frame_cnt, cache->stable_cnt, set.stable_thd, cache->skip_cnt, set.skip_thd);
}

// A slave keeps the exposure the synchronisation gave it and refreshes its own bookkeeping.
void run_slave(ae_algo_data* instance, const ae_v7_main_policy& p) {
    // The slave works in place on the same result record that is copied to the host at the end of
    // the frame, so whatever is changed here is what the host receives.
    ae_v7_0_state* s = v7_0_state(instance);
    ae_exp_setting_info* out = &s->flow.body.result;
    AE_LOGI("[ae_algo_main][%d] skip ae, slave cam:%d/%d, target_mode:%d\n", instance->sensor_id,
            instance->master_cam_id, instance->sensor_id, s->common.target_mode);
    print_exp_cnt_info("[ae_algo_main]", static_cast<int32_t>(instance->sensor_id), out, &out->ratio);
    p.flow->exposure_step(instance);
    if (is_hdr_target_mode_v7_0(s->common.target_mode)) {
        // Starts at 1 and is filled in by update_vhdr_exp_cnt_v7_0, whose count
        // vhdr_get_init_ev_v7_0 then takes; the two calls cannot change places.
        uint32_t calc_exp_num = 1;
        const uint32_t mode = static_cast<uint32_t>(s->common.target_mode);
        update_vhdr_exp_cnt_v7_0(mode, static_cast<uint32_t>(s->hdr.stg_valid_exp), out, &out->ratio, &calc_exp_num,
                                 &s->ctrl.stg_hdr);
        uint32_t ratio = s->common.hdr_ratio[0];
        const ae_v7_0_pline_inputs& in = s->flow.inputs;
        vhdr_get_init_ev_v7_0(out, &out->ratio, &ratio, s->links.device, s->links.gains, in.flicker_hz, in.iris,
                              s->common.target_mode, static_cast<uint32_t>(s->hdr.stg_valid_exp),
                              static_cast<uint32_t>(s->hdr.stg_type), calc_exp_num, 0, &s->ctrl.stg_hdr);
        // The ratio is held at 1000 or more, 1000 being also the value stored for a mode without
        // HDR.
        s->common.hdr_ratio[0] = ratio < 1000u ? 1000u : ratio;
        swap_hdr_exp_blocks_v7_0(out, &out->ratio, s->common.target_mode, static_cast<uint32_t>(s->hdr.stg_valid_exp),
                                 0);
        // Comes last because the ratios must describe the entries as they stand after the swap.
        cal_exp_ratios_v7_0(out->entry, out->ratio.entry);
    } else {
        out->ratio.full_rto = 1000;
        s->common.hdr_ratio[0] = 1000;
    }
    print_exp_cnt_info("[ae_algo_main]", static_cast<int32_t>(instance->sensor_id), out, &out->ratio);
}

// Adds this frame to a debug ring that is kept across frames and allocated on first use, or again
// when the existing one is too small.
void collect_dbg_data(ae_algo_data* instance) {
    ae_v7_0_dump_buffer* b = &v7_0_state(instance)->main_dump;
    const uint32_t needed = get_dump_size(AE_DUMP_COLLECT_FRAMES, kDumpUnit);
    if (!b->data || b->bytes < needed) {
        free(b->data);
        // Zeroing the record right after the free means that a failed allocation leaves no stale
        // pointer or size behind; the frame goes uncollected and the next call tries again.
        memset(b, 0, sizeof *b);
        void* ring = calloc(1, needed);
        if (!ring) return;
        b->frames = AE_DUMP_COLLECT_FRAMES;
        b->bytes = needed;
        b->data = ring;
        AE_LOGI("[check_dbg_buff] alloc buff for dump, buff:%p, size:%d, frm:%d, unit:%d\n", ring,
                static_cast<int>(needed), static_cast<int>(AE_DUMP_COLLECT_FRAMES), static_cast<int>(kDumpUnit));
        // Done only for a new ring, so frames collected earlier survive the later calls.
        set_dump_init(ring, static_cast<uint32_t>(instance->platform_id), AE_DUMP_COLLECT_FRAMES, kDumpUnit);
    }
    // The state is gathered into the instance's dump record first, since set_dump_frm is given
    // that record as its source.
    save_dump_state_v7_0(instance, &v7_0_state(instance)->dump);
    set_dump_frm(b->data, &v7_0_state(instance)->dump, AE_DUMP_DATA_SIZE, set_dump_data_v7_0);
    AE_LOGI("[collect_dbg_data] collect data done, frm:%d/%d, idx:%d\n", get_curr_frm(b->data),
            static_cast<int>(AE_DUMP_COLLECT_FRAMES), get_curr_idx(b->data));
}

void one_shot_log(ae_algo_data* instance) {
    ae_v7_0_state* s = v7_0_state(instance);
    ae_v7_0_common_state* c = &s->common;
    const ae_v7_0_face_track_state& t = s->face_track;
    const ae_v7_0_face_link& f = s->nb.target.face;
    AE_LOGI("[get_ae_one_shot_log][%d] frm:%d, Lock:%d, CWR:%d, CWV:%d, FD_Y:%d, PrePlineIdxF:%d, FStable:%d %d, "
            "Front:%d, OT:%d, CaseNum:%d, FDState:%d, WeightFD:%d, AvgFD:%d, Rsvd_FD:%d, FDY:%d, XLow:%d, XHi:%d, "
            "YLow:%d, YHi:%d, FW:%d, FH:%d, FMotionX:%d, FMotionY:%d, fd_roi_L:%d, fd_roi_R:%d, fd_roi_T:%d, "
            "fd_roi_B:%d, ae-cwr:%d, link-cwr:%d, fd_link_cwr:%d, fdcwr_smooth:%d, fd_pre_cwr:%d, fd_pre_link_cwr:%d\n",
            instance->sensor_id, c->stat_mag, c->vsync.lock, s->nb.target.cwr, s->metering.stat.cwv_y, f.y,
            c->evc.cur.ev_idx, c->stable.face_stable, c->stable.final_stable, t.fd_side, t.fd_ot, t.fd_case, t.fd_state,
            t.fd_w, t.fd_avg, t.fd_rsv[0], t.fd_y[0], t.fd_bx[0], t.fd_bx[1], t.fd_by[0], t.fd_by[1], f.size[0],
            f.size[1], t.fd_motion[0], t.fd_motion[1], t.fd_scbx[0], t.fd_scbx[1], t.fd_scby[0], t.fd_scby[1],
            s->nb.target.cwr, s->meter.cae_cwr, t.fd_pre[0], t.fd_pre[1], t.fd_pre[2], t.fd_pre[3]);
    // Event lines when a flag rises, whatever the mask.
    const int32_t fd_in = t.fd_state == 0 ? 1 : t.fd_state == kFaceStateNone ? 0 : c->oneshot_fd_in;
    // The flag is a latch: state 0 sets it, kFaceStateNone clears it, and other states keep it.
    // The line is therefore written once per rise, not on each frame with a face.
    if (fd_in && !c->oneshot_fd_in) AE_LOG("[get_ae_one_shot_log] ae_fd_in\n");
    c->oneshot_fd_in = fd_in;
    // Face cases 1, 7, 45, 1 give 1, 1, 0, 1, so the start line appears twice. Cases other than
    // the first and last keep the flag.
    const int32_t start = t.fd_case == kFaceCaseStart ? 1 : t.fd_case == kFaceCaseEnd ? 0 : c->oneshot_face_start;
    if (start && !c->oneshot_face_start) AE_LOG("[get_ae_one_shot_log] face_ae_start\n");
    c->oneshot_face_start = start;
    // Unlike the two latches above, this follows final_stable directly, so each return to stable
    // after an unstable frame writes the line again.
    const int32_t can_shot = c->stable.final_stable ? 1 : 0;
    if (can_shot && !c->oneshot_can_shot) AE_LOG("[get_ae_one_shot_log] ae_can_shot\n");
    c->oneshot_can_shot = can_shot;
    AE_LOG("[get_ae_one_shot_log] evd:%d, gyro:%d, ae_s:%d, ae_s_f:%d\n", c->vsync.af_evd, s->smooth.gyro,
           c->stable.is_stable, c->stable.final_stable);
}

// The frame's exposure into output item 2, up to the size the host declared.
void update_final_out_exp(const ae_algo_data* instance, const main_items& items) {
    if (!items.exp_out) {
        AE_LOGI("[update_final_out_exp] output exp invalid, skip update\n");
        return;
    }
    // The item rule has already capped exp_size at the size of this record, so the read stays
    // inside it; a shorter buffer receives just the leading bytes.
    memcpy(items.exp_out, &v7_0_state(instance)->flow.body.result, items.exp_size);
}

void update_final_out_iris(const ae_algo_data* instance, const main_items& items) {
    if (!items.iris_out) {
        AE_LOGI("[update_final_out_iris] output iris invalid, skip update\n");
        return;
    }
    const ae_v7_0_state& s = *v7_0_state(instance);
    const int32_t cur = static_cast<int32_t>(s.flow.inputs.iris);
    const int32_t target = s.metering.iris.target;
    // Widened to 64 bits because the difference of two 32-bit values can overflow.
    const int64_t gap = static_cast<int64_t>(cur) - target;
    uint32_t change = 0;
    // A gap of exactly the tolerance leaves the iris alone: from 280, a target of 290 gives no
    // change and 291 does, provided the iris is in the movable state.
    if ((gap < 0 ? -gap : gap) > kIrisTolerance && static_cast<int32_t>(s.flow.inputs.iris_state) == kIrisMovable) {
        change = 1;
        AE_LOGI("[update_final_out_iris] change iris, iris ori:%d, new:%d, state:%d\n", cur, target, kIrisMovable);
    }
    const uint32_t words[2] = {static_cast<uint32_t>(target), change};
    // The target is written even when the change word is 0, so the host has to look at the second
    // word before moving the iris. A 4-byte buffer gets the target alone.
    memcpy(items.iris_out, words, items.iris_size);
}

}  // namespace

// The entries fill the policy by position, so they must keep the order of its fields. The two
// closing flags are off: v7_0 writes no output when the statistics are not ready, and an EV
// compensation change does not break a cache hit.
const ae_v7_main_policy ae_main_policy_v7_0 = {
    &ae_flow_policy_v7_0, is_stat_ready_v7_0,    is_face_ready_v7_0,     is_aifa_ready_v7_0,    is_aisa_ready_v7_0,
    get_ev_cfg,           restore_ev_stat_v7_0,  get_weighting_table_v7_0, calc_binning_map_idx, get_stat_calc_7_0,
    get_bin_calc_v7_0,    get_raw_stat_v7_0,     get_fd_stat_v7_0,       get_aifa_stat_v7_0,    check_meter_stat_v7_0,
    update_bv_v7_0,       update_bv_tmp_sm_v7_0, update_nits_v7_0,       false,                 false,
};

int ae_algo_main_v7_0(ae_algo_data* instance, const ae_algo_item_group* input, uint32_t input_size,
                      const ae_algo_item_group* output, uint32_t output_size) {
    return ae_algo_main_v7(instance, input, input_size, output, output_size, ae_main_policy_v7_0);
}

// Returns 0 only for a missing group or a wrong group size. Waiting for further items and
// statistics that are not ready both return 1, so the return value does not tell the host that an
// exposure was written.
int ae_algo_main_v7(ae_algo_data* instance, const ae_algo_item_group* input, uint32_t input_size,
                    const ae_algo_item_group* output, uint32_t output_size, const ae_v7_main_policy& p) {
    if (!input || !output || input_size != kGroupSize || output_size != kGroupSize) {
        AE_LOG("[ae_algo_main][%d] Error, invalid parameters, ptr:%p/%p, size:%d/%d/%d\n", instance->sensor_id,
               static_cast<const void*>(input), static_cast<const void*>(output), input_size, output_size, kGroupSize);
        return 0;
    }
    ae_v7_0_state* s = v7_0_state(instance);
    ae_v7_0_common_state* c = &s->common;
    main_items items;
    // Types that did not arrive must read as empty descriptors and null buffers, which the later
    // steps and output copies test for.
    memset(&items, 0, sizeof items);
    take_input_items(instance, input, &items);
    take_output_items(instance, output, &items);
    if ((c->main_items & kGateBits) != kGateBits) {
        AE_LOGI("[ae_algo_main][%d] waiting for data collection, cnt:%d/%d, flag:%d\n", instance->sensor_id,
               input->items ? input->count : 0, output->items ? output->count : 0, c->main_items);
        return 1;
    }
    // Cleared as soon as the gate opens, so whichever way this frame goes, the next one collects
    // its items from nothing.
    c->main_items = 0;
    ae_perf_begin(instance->perf_flag, "AE_ALGO_MAIN");

    run_cam_debug(instance);
    check_manual_flow(instance);

    // When the statistics are not ready, neither the result queue nor the sub-sample counter moves
    // on.
    if (!p.stat_ready(instance, &items.stat)) {
        // A platform that repeats its last result gives the host the exposure and iris again.
        if (p.repeat_when_not_ready) {
            update_final_out_exp(instance, items);
            update_final_out_iris(instance, items);
        }
        AE_LOGI("[ae_algo_main][%d] stat not ready, skip algo\n", instance->sensor_id);
    } else {
        p.face_ready(instance, &items.face);
        p.aifa_ready(instance, &items.aifa);
        p.aisa_ready(instance, &items.aisa);
        ae_v7_0_result_queue* queue = &s->flow.body.queue;
        // The node belongs to the frame the statistics came from, and run_metering reads its skip
        // marks. It can be null, which is checked there.
        ae_v7_0_queue_node* node = push_result_queue(queue, c->stat_mag);
        clear_result_queue(queue, c);
        if (items.master_change) clear_skip_queue(queue, c);

        if (check_sub_sample(instance)) {
            run_metering(instance, node, p);
        } else {
            c->vsync.calc = 0;
            // A frame left out by sub-sampling is marked on the node of the requested frame,
            // stat_req, not on that of the frame just measured.
            ae_v7_0_queue_node* req = push_result_queue(queue, c->stat_req);
            if (req) req->sub_sample = 1;
            AE_LOGI("[ae_algo_main][SubSample][%d] found sub-sample req:%d, mag:%d\n", instance->sensor_id, c->stat_req,
                   c->stat_mag);
        }

        // The ids were refreshed from the camera item earlier in this call, so a change of master
        // takes effect on the same frame.
        if (instance->master_cam_id == static_cast<int32_t>(instance->sensor_id)) {
            handle_ae_with(instance, p.flow);
            // The hit flag describes this frame only from here on; handle_ae_with has already run
            // by then.
            check_cache_hit(instance, p);
            if (c->stable.final_stable) s->metering.iris.request = 1;
        } else {
            run_slave(instance, p);
        }
        dump_result_queue(queue);
        if (instance->props[AE_PROP_DUMP_ENABLE].current != 0) collect_dbg_data(instance);
        print_ae_algo_info(instance);
        if (instance->props[AE_PROP_ONESHOT_ENABLE].current > 0) one_shot_log(instance);
        // Must follow the master or slave branch, since both leave their exposure in the record
        // copied here.
        update_final_out_exp(instance, items);
        update_final_out_iris(instance, items);
    }
    print_cat_frame_info(instance);
    // The host's statistics buffer is valid only within this call: the queries that follow read
    // the instance's copy.
    save_stat_snapshot_v7_0(instance);
    // Closes the section opened after the gate. There is no return between the two, and a new one
    // would have to end the section itself.
    ae_perf_end(instance->perf_flag);
    return 1;
}

bool ae_cache_blocks_moved(const uint32_t* ref, const uint8_t* y_plane, uint32_t blocks, int32_t ratio_thd) {
    // Widened before adding, so the largest threshold cannot overflow. A threshold of -1 gives 0,
    // and then each block with a nonzero reference counts as moved, even with no difference.
    const int64_t next = static_cast<int64_t>(ratio_thd) + 1;
    uint32_t first = 0;
#if defined(__SSE2__)
    // Four blocks at a time while every reference and value stays below 2^15 and the threshold + 1
    // is 0 to 2^15 - 1: diff x 100 stays below 2^22 and (threshold + 1) x ref, one 16-bit
    // multiply-add, below 2^30, so 32-bit lanes compare them exactly. A larger word sends the
    // blocks from its four on to the 64-bit loop.
    if (next >= 0 && next < 0x8000) {
        const __m128i factor = _mm_set1_epi32(static_cast<int32_t>(next));
        const __m128i zero = _mm_setzero_si128();
        __m128i moved = zero;
        for (; first + 4 <= blocks; first += 4) {
            const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ref + first));
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y_plane + 4u * first));
            // A lane is zero after the shift only when both the reference and the value are below
            // 2^15, so one test covers the two.
            const __m128i narrow = _mm_cmpeq_epi32(_mm_srli_epi32(_mm_or_si128(r, c), 15), zero);
            // Leaves first at this group, so the 64-bit loop starts with it; what the earlier
            // groups found is kept in moved.
            if (_mm_movemask_epi8(narrow) != 0xffff) break;
            const __m128i d = _mm_sub_epi32(c, r);
            const __m128i sign = _mm_srai_epi32(d, 31);
            // Absolute value without a branch: for d = -5 the sign is -1, the XOR gives 4, and
            // subtracting -1 gives 5.
            const __m128i diff = _mm_sub_epi32(_mm_xor_si128(d, sign), sign);
            // SSE2 has no 32-bit low multiply, so 100 is built from shifts as 64 + 32 + 4.
            const __m128i diff100 = _mm_add_epi32(_mm_add_epi32(_mm_slli_epi32(diff, 6), _mm_slli_epi32(diff, 5)),
                                                  _mm_slli_epi32(diff, 2));
            // The upper 16 bits of each lane are zero in both operands, so the second product of
            // the pair adds nothing. The multiply is signed, which is why the values must stay
            // below 2^15.
            const __m128i scaled = _mm_madd_epi16(r, factor);
            const __m128i uncounted = _mm_cmpeq_epi32(r, zero);
            // Moved: a reference other than 0 whose scaled value does not exceed diff x 100.
            moved = _mm_or_si128(moved, _mm_andnot_si128(_mm_or_si128(uncounted, _mm_cmpgt_epi32(scaled, diff100)),
                                                         _mm_set1_epi32(-1)));
        }
        if (_mm_movemask_epi8(moved) != 0) return true;
    }
#endif
    // Takes what the vector loop left: with 10 narrow blocks, the last 2. Without SSE2, or with a
    // threshold out of the vector range, first is still 0 and the whole comparison happens here.
    return blocks_moved_plain(ref, y_plane, first, blocks, next);
}
