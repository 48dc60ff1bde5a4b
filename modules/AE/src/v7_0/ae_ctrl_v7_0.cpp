/*
 * Serves the host's control calls on a v7 AE instance. A call is checked and its mask of seen
 * items cleared; then its input group is walked item by item into the instance state, or its
 * output group is filled by a query. The exposure table follows its inputs: run-time items rebuild
 * it once after the walk, while a VSYNC change of EV compensation or iris rebuilds it on the spot.
 * No rebuild happens until the device and gain records have arrived, and the instance keeps the
 * host's pointers to those two. A policy supplies the platform's own handlers and record writers.
 */
#include "ae_ctrl_v7_0.h"

#include <string.h>

#include "ae_algo_interface.h"
#include "ae_ctrl_items.h"
#include "ae_db_param_v7_0.h"
#include "ae_default_tuning_v7_0.h"
#include "ae_dump_v7_0.h"
#include "ae_ev_comp_v7_0.h"
#include "ae_exif_v7_0.h"
#include "ae_exp_log.h"
#include "ae_frame_items.h"
#include "ae_info_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_item_rule_v7_0.h"
#include "ae_log.h"
#include "ae_perf.h"
#include "ae_pline.h"
#include "ae_result_queue_v7_0.h"
#include "ae_targets_v7_0.h"
#include "ae_wide_arith.h"

namespace {

// Both item groups have this one fixed size. The entry point compares it for equality with the
// size given for each group that is present, so a group of another layout is refused before any
// item is read.
constexpr uint32_t kGroupSize = AE_ITEM_GROUP_SIZE;
// Limit on table_size in the scene and AI-face records. A larger count refuses the record before
// its fields reach the instance.
constexpr uint32_t kTableMax = AE_AISA_TABLE_SIZE;

// The items a control id takes, by type: their maximum sizes and what one of them does. The
// handler returns 0 when the item ends the whole call.
typedef ae_ctrl_item_handler item_handler;

// max_size is indexed by the item type, so the array needs an entry for each type below types.
struct item_walk {
    const uint32_t* max_size;
    uint32_t types;
    const char* unknown_line;  // (sensor id, index, type)
    item_handler handle;
};

// An accepted item as the record of its type: the item's bytes over zeros. Fields that hold host
// addresses still go through the address rule (ae_item_keep_address with the record's covered bytes).
template <typename Record>
Record item_as(const ae_item_record& r) {
    // The copy below reads sizeof(Record) bytes whatever size the host's item had, so the byte
    // array must be at least that long. A record type that outgrows it stops the build here.
    static_assert(sizeof(Record) <= AE_ITEM_RECORD_MAX, "the item record holds every control record");
    Record record;
    // Copied out rather than cast, so the byte array needs no particular alignment. Record must be
    // a plain type that can be copied byte by byte.
    memcpy(&record, r.bytes, sizeof record);
    return record;
}

// An item above its type's maximum is refused whole, whatever the control.
void log_item_mismatch(uint32_t id, uint32_t type, uint32_t size, uint32_t max) {
    AE_LOG("[ae_algo_ctrl][%d] Error, item mismatch, type:%d, size:%d/%d\n", id, type, size, max);
}

// The text is a format string held in a table.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"

// Walks a group in list order. Returns 0 when an item ended the call, else 1.
int walk_items(ae_algo_data* instance, const ae_algo_item_group* group, const item_walk& walk) {
    const uint32_t count = ae_item_count(group);
    for (uint32_t i = 0; i < count; ++i) {
        const ae_algo_item& item = group->items[i];
        // An unlisted or oversized item is logged and passed over, so a call can still return 1
        // with some of its items refused. The continue statements act on the for loop; the break
        // leaves just the switch and goes on to the read below.
        switch (ae_check_item(item, walk.max_size, walk.types)) {
            case AE_ITEM_UNLISTED:
                AE_LOG(walk.unknown_line, instance->sensor_id, i, item.type);
                continue;
            case AE_ITEM_OVERSIZED:
                log_item_mismatch(instance->sensor_id, item.type, item.size, walk.max_size[item.type]);
                continue;
            case AE_ITEM_ACCEPTED:
                break;
        }
        ae_item_record record;
        // The handler works on this local copy, which lasts for one pass of the loop. What has to
        // outlive the item must be copied into the instance.
        ae_read_item(&record, walk.max_size[item.type], item);
        // Nothing is rolled back when a handler ends the call: the items before this one stay
        // stored and the ones after it are not looked at.
        if (!walk.handle(instance, item.type, record)) return 0;
    }
    return 1;
}

#pragma GCC diagnostic pop

// Rebuilds the exposure table from the run-time inputs; waits while the instance holds no device
// record or gain table. Returns 1 when rebuilt.
int rebuild_pline(ae_algo_data* instance) {
    ae_v7_0_state* s = v7_0_state(instance);
    if (!s->links.device || !s->links.gains) return 0;
    ae_v7_0_pline_inputs* in = &s->flow.inputs;
    // EV compensation is not an argument here. It reaches the table through the anchors, to which
    // the callers apply it with update_anchor_evcomp_v7_0 before the rebuild.
    update_pline_info_v7_0(&s->flow.body.anchors, &s->flow.body.pline, s->links.device, s->links.gains,
                           &in->flicker_ev, in->flicker_hz, in->iris, in->fps, s->ctrl.gain_mode);
    return 1;
}

int32_t pline_extend_ev(const ae_algo_data* instance) { return ae_tuning_pline_v7_0(instance)->pline.ev_ext; }

// ---- VSYNC information -------------------------------------------------------------------------

// An item's maximum size is the size of its record.
const uint32_t kVsyncMax[AE_VSYNC_ITEM_COUNT] = {
    sizeof(ae_vsync_frame_item), sizeof(ae_vsync_state_item), sizeof(ae_vsync_target_item),
    sizeof(ae_vsync_stat_exp_item), sizeof(ae_vsync_window_item), sizeof(ae_vsync_touch_item),
    sizeof(ae_fd_info), sizeof(ae_vsync_flicker_item), sizeof(ae_vsync_group3_item),
    sizeof(ae_vsync_group5_item), sizeof(ae_vsync_words_item), sizeof(ae_vsync_iris_item),
    sizeof(ae_vsync_sa_item), sizeof(ae_vsync_fa_item), sizeof(ae_vsync_color_item),
};

// The per-frame records that the pipe-information query takes as well.
const ae_frame_record_texts kVsyncTexts = {
    "[ae_algo_ctrl][Vsync][%d] fd mag:%d, ev_idx:%d, fd_cnt:%d, block_0:X(%d, %d), Y(%d, %d), lm:%d/%d/%d, "
    "win_0:X(%d, %d), Y(%d, %d), bound_ra:%d/%d/%d\n",
    "[ae_algo_ctrl][Vsync][%d] error, sa table size mismatch, size:%d/%d\n",
    "[ae_algo_ctrl][Vsync][%d] sa mag:%d, ev_idx:%d, ev_comp:%d\n",
    "[ae_algo_ctrl][Vsync][%d] error, fa table size mismatch, size:%d/%d\n",
    "[ae_algo_ctrl][Vsync][%d] fa mag:%d, ev_idx:%d, ev_comp:%d, fa_cnt:%d, fd_cnt:%d, fa_valid:%d\n",
    1,
    "[ae_algo_ctrl][Vsync][%d] rgb:%d/%d/%d, cct:%d, ccm:%d/%d/%d|%d/%d/%d|%d/%d/%d\n",
};

// Stores one VSYNC item. The result is 0 just when the scene or AI-face record refuses its table
// size, which ends the walk; the other items give 1. The default branch reads the record as
// colour, so the type must have been checked against the listed ones beforehand.
int vsync_item(ae_algo_data* instance, uint32_t type, const ae_item_record& b) {
    const uint32_t id = instance->sensor_id;
    ae_v7_0_state* s = v7_0_state(instance);
    ae_v7_0_common_state* cm = &s->common;
    ae_v7_0_ctrl_state* c = &s->ctrl;
    ae_v7_0_pline_inputs* in = &s->flow.inputs;
    // Marked before the item is handled, so a scene or AI-face record that is then refused still
    // counts as seen. onchange_item does it the other way round and marks an item after taking it.
    cm->ctrl_items |= 1u << type;
    switch (type) {
        case AE_VSYNC_ITEM_FRAME: {
            const auto r = item_as<ae_vsync_frame_item>(b);
            // The request number stays in the instance: last_result_item later gives it to the
            // queue node of the applied exposure.
            instance->req_num = r.req;
            cm->mag_num = r.mag;
            AE_LOGI("[ae_algo_ctrl][Vsync][%d] req:%d, mag:%d\n", id, instance->req_num, cm->mag_num);
            break;
        }
        case AE_VSYNC_ITEM_STATE: {
            const auto r = item_as<ae_vsync_state_item>(b);
            ae_v7_0_vsync_info* v = &cm->vsync;
            // The old compensation is one of the arguments, so cm->evc.ev_comp must still hold it
            // here and is overwritten only after this call. The table is rebuilt only when the
            // anchor update returns non-zero.
            if (update_anchor_evcomp_v7_0(&s->flow.body.anchors, cm->evc.ev_comp, r.ev_comp, pline_extend_ev(instance)))
                rebuild_pline(instance);
            cm->evc.ev_comp = r.ev_comp;
            v->state = r.state;
            v->cycle = r.cycle;
            v->lock = r.lock;
            v->cal = r.cal;
            v->af_doing = r.af_doing;
            v->af_evd = r.af_evd;
            v->sub = r.sub;
            v->stat = r.stat;
            // Just the value 2 switches calc off. Any other value leaves it at 1, including the 0
            // read from an item too short to cover the field.
            v->calc = v->sub != 2;
            // The flag steps once per state item. A run-time anchor item sets it to 1, the next
            // state item turns that into 2, and the one after it into 0, so a new set of anchors
            // is visible as 2 for one state item.
            c->pline_change = c->pline_change == 1 ? 2 : 0;
            AE_LOGI("[ae_algo_ctrl][Vsync][%d] key:%d, state:%d, lock:%d, cal:%d, sub:%d/%d, stat:%d, ev_comp:%d, "
                    "cycle:%d, af_doing:%d, af_evd:%d\n",
                    id, instance->frame_key, v->state, v->lock, v->cal, v->sub, v->calc, v->stat, r.ev_comp, v->cycle,
                    v->af_doing, v->af_evd);
            break;
        }
        case AE_VSYNC_ITEM_TARGET: {
            const auto r = item_as<ae_vsync_target_item>(b);
            instance->host_log_switch = r.log != 0;
            c->man_target[0] = r.man_target[0];
            c->man_target[1] = r.man_target[1];
            AE_LOGI("[ae_algo_ctrl][Vsync][%d] log:%d, man target:%d/%d\n", id, r.log, c->man_target[0],
                    c->man_target[1]);
            break;
        }
        case AE_VSYNC_ITEM_STAT_EXP: {
            const auto r = item_as<ae_vsync_stat_exp_item>(b);
            cm->evc.ev_comp_stat = r.ev_comp_stat;
            s->metering.in.ev_idx_stat = r.ev_idx_stat;
            s->flow.body.stat_exp = r.exp;
            const ae_exp_setting_info* e = &s->flow.body.stat_exp;
            const ae_exp_entry* x = &e->entry[AE_EXP_IDX_NE].exp;
            AE_LOGI("[ae_algo_ctrl][Vsync][%d] ev_idx_stat:%d, ev_comp_stat:%d, exp_stat:%d/%d/%d/%d/%d/%d, "
                    "full_ratio:%d\n",
                    id, s->metering.in.ev_idx_stat, cm->evc.ev_comp_stat, x->ev, static_cast<uint32_t>(x->exp), x->afe,
                    x->isp, x->iso, x->iso_base, e->ratio.full_rto);
            break;
        }
        case AE_VSYNC_ITEM_WINDOW: {
            const auto r = item_as<ae_vsync_window_item>(b);
            const int32_t* win = r.aao_win;
            // The metering window is derived again only when the AAO window has really changed. A
            // host that sends the same window each frame costs one comparison.
            if (memcmp(win, cm->aao_win, sizeof r.aao_win) != 0) {
                AE_LOGI("[ae_algo_ctrl][Vsync][%d] found new aao win, ori X(%d, %d), Y(%d, %d) -> new X(%d, %d), "
                        "Y(%d, %d)\n",
                        id, cm->aao_win[0], cm->aao_win[1], cm->aao_win[2], cm->aao_win[3], win[0], win[1], win[2],
                        win[3]);
                // Must come before check_meter_win, which reads the window from cm->aao_win and
                // not from the item.
                memcpy(cm->aao_win, win, sizeof cm->aao_win);
                check_meter_win(instance);
            }
            // By the log below, the two windows are laid out differently: the AAO window holds the
            // low and high ends of X and then of Y, the zoom window an origin followed by width
            // and height.
            memcpy(cm->zoom_win, r.zoom_win, sizeof cm->zoom_win);
            AE_LOGI("[ae_algo_ctrl][Vsync][%d] aao win:X(%d, %d), Y(%d, %d), zoom win:XY(%d, %d), WH(%d, %d)\n", id,
                    cm->aao_win[0], cm->aao_win[1], cm->aao_win[2], cm->aao_win[3], cm->zoom_win[0], cm->zoom_win[1],
                    cm->zoom_win[2], cm->zoom_win[3]);
            break;
        }
        case AE_VSYNC_ITEM_TOUCH: {
            // A zeroed record of the item's size: the windows the item does not cover read as none.
            ae_touch_info touch = item_as<ae_vsync_touch_item>(b);
            // Called for a count of 0 too, so the touch state also gets to see a frame without
            // touch. Only the log depends on the count; its win_0 comes from the instance after
            // this call, while block_0 is the host's window.
            set_touch_area_v7_0(instance, &touch, touch.domain);
            if (touch.count != 0) {
                const ae_touch_blocks& w = s->touch.win[0];
                AE_LOGI("[ae_algo_ctrl][Vsync][%d] touch_cnt:%d, block_0:X(%d, %d), Y(%d, %d), win_0:X(%d, %d), "
                        "Y(%d, %d)\n",
                        id, touch.count, touch.win[0].x_lo, touch.win[0].x_hi, touch.win[0].y_lo, touch.win[0].y_hi,
                        w.x_lo, w.x_hi, w.y_lo, w.y_hi);
            }
            break;
        }
        case AE_VSYNC_ITEM_FACE:
            take_fd_record_v7_0(instance, b, &kVsyncTexts);
            break;
        case AE_VSYNC_ITEM_FLICKER: {
            const auto r = item_as<ae_vsync_flicker_item>(b);
            s->metering.in.flk_score[0] = r.score[0];
            s->metering.in.flk_score[1] = r.score[1];
            s->metering.in.flk_active = r.active;
            c->flk_als = r.als;
            AE_LOGI("[ae_algo_ctrl][Vsync][%d] flk score:%d/%d, active:%d, als:%d\n", id, s->metering.in.flk_score[0],
                    s->metering.in.flk_score[1], s->metering.in.flk_active, c->flk_als);
            break;
        }
        case AE_VSYNC_ITEM_GROUP3:
            // The length is that of the instance's array, so the item's group must be at least as
            // long as the array it is copied to. The same holds for the two copies after this one.
            memcpy(c->group8, item_as<ae_vsync_group3_item>(b).group, sizeof c->group8);
            break;
        case AE_VSYNC_ITEM_GROUP5:
            memcpy(c->group9, item_as<ae_vsync_group5_item>(b).group, sizeof c->group9);
            break;
        case AE_VSYNC_ITEM_WORDS:
            memcpy(c->group10, item_as<ae_vsync_words_item>(b).words, sizeof c->group10);
            break;
        case AE_VSYNC_ITEM_IRIS: {
            const auto r = item_as<ae_vsync_iris_item>(b);
            in->iris_state = r.iris_state;
            uint32_t iris = r.iris;
            // 0 asks for the device's f-number; until the device record arrives the iris stays.
            if (iris == 0) iris = s->links.device ? s->links.device->fno : in->iris;
            // With iris 0 and no device record, iris was set to in->iris above, so the two are
            // equal here and the table is left alone.
            if (iris != in->iris) {
                const uint32_t prev = in->iris;
                // Stored before the rebuild, which reads in->iris. If the device or gain record is
                // still absent, the rebuild does nothing and the value waits here for a later one.
                in->iris = iris;
                rebuild_pline(instance);
                AE_LOGI("[ae_algo_ctrl][Vsync][%d] update pline due to iris change, state:%d, iris:%d/%d, "
                        "gain_mode:%d\n",
                        id, in->iris_state, prev, iris, c->gain_mode);
            } else {
                AE_LOGI("[ae_algo_ctrl][Vsync][%d] iris state:%d, num:%d\n", id, in->iris_state, in->iris);
            }
            break;
        }
        case AE_VSYNC_ITEM_SCENE:
            return take_sa_record_v7_0(instance, b, &kVsyncTexts);
        case AE_VSYNC_ITEM_AI_FACE:
            return take_fa_record_v7_0(instance, b, &kVsyncTexts);
        default:
            take_color_record_v7_0(instance, b, &kVsyncTexts);
            break;
    }
    return 1;
}

// ---- Run-time (scenario) information ------------------------------------------------------------

constexpr uint32_t kOnChangeMax[AE_RUNTIME_ITEM_COUNT] = {
    sizeof(ae_runtime_mode_item), sizeof(ae_runtime_fps_item), sizeof(ae_runtime_device_item),
    sizeof(ae_runtime_pline_item), sizeof(ae_runtime_key_item), sizeof(ae_stg_hdr_info),
    sizeof(ae_runtime_seamless_item), sizeof(ae_runtime_ir_item), sizeof(ae_runtime_weight_item),
    sizeof(ae_runtime_manual_ev_item), sizeof(ae_exp_setting_info), sizeof(ae_runtime_iris_item),
};

// Takes the addresses of the host's device and gain records. Both are needed: if one is null the
// links stay as they were and 0 ends the walk, which also skips the table rebuild of this call.
// The records themselves are not copied, so the host must keep them alive while the instance uses
// them.
int onchange_device(ae_algo_data* instance, const ae_item_record& b) {
    const uint32_t id = instance->sensor_id;
    ae_v7_0_state* s = v7_0_state(instance);
    auto r = item_as<ae_runtime_device_item>(b);
    // An item that ends inside one of these fields would otherwise leave an address made of some
    // real bytes and some zeros. The covered byte count is what tells such a field from a whole
    // one.
    ae_item_keep_address(r, r.device, b.covered);
    ae_item_keep_address(r, r.gains, b.covered);
    ae_device_info* device = r.device;
    const ae_gain_table* gains = r.gains;
    if (!device || !gains) {
        AE_LOG("[ae_algo_ctrl][OnChange][%d] Error, invalid para, device:%x, gain:%x\n", id, ae_log_ptr32(device),
               ae_log_ptr32(gains));
        return 0;
    }
    s->links.device = device;
    s->links.gains = gains;
    // The host's record is adjusted in place: the exposure code reads it in later calls.
    check_device_valid(device, device);
    ae_v7_0_pline_inputs* in = &s->flow.inputs;
    // The f-number fills in only where no iris has been set yet. An iris that an earlier VSYNC
    // item stored survives the arrival of a new device record.
    if (in->iris == 0) in->iris = device->fno;
    if (in->iris_word == 0) in->iris_word = device->fno;
    AE_LOGI("[ae_algo_ctrl][OnChange][%d] gain:%d/%d, exp_unit:%d, iso:%d/%d, iris:%d/%d, dcg:%d\n", id,
            device->min_gain, device->max_gain, device->exp_unit, device->min_iso, device->iso_base, device->fno,
            in->iris, device->dcg);
    // With a count of 0, count - 1 is not an index, so the line is skipped. The empty table itself
    // is still linked and the item accepted.
    if (gains->count != 0) {
        AE_LOGI("[ae_algo_ctrl][OnChange][%d] gain_cnt:%d, tbl[0]:%d, tbl[%d]:%d\n", id, gains->count, gains->gain[0],
                gains->count - 1, gains->gain[gains->count - 1]);
    }
    return 1;
}

// Takes a convergence speed and a custom weight table. Speed 0 keeps the current speed. A zero
// side or a null table switches the custom weights off and still returns 1. A table whose sides
// differ from the metering window returns 0 and ends the walk; the speed is stored by then, and
// cust_en and the earlier weights stay as they were.
int onchange_weight(ae_algo_data* instance, const ae_item_record& b) {
    const uint32_t id = instance->sensor_id;
    ae_v7_0_state* s = v7_0_state(instance);
    ae_v7_0_ctrl_state* c = &s->ctrl;
    auto r = item_as<ae_runtime_weight_item>(b);
    ae_item_keep_address(r, r.table, b.covered);
    const int32_t speed = r.speed;
    if (speed != 0) {
        c->converge_speed = speed;
        AE_LOGI("[ae_algo_ctrl][OnChange][%d] cust converge speed:%d\n", id, speed);
    }
    const int32_t w = r.w;
    const int32_t h = r.h;
    const int32_t* table = r.table;
    if (w != 0 && h != 0 && table) {
        // The window's ends are the host's words: its sides are formed in 64 bits (a window over
        // the whole int32 range matches no table) and logged held to int32.
        const int32_t* win = s->stat.meter_win;
        // Both ends belong to the window, hence the + 1: ends 10 and 24 make 15 columns. The
        // window must already be the current one, so an item that changes the metering mode has to
        // come before the weights in the list.
        const int64_t win_w = static_cast<int64_t>(win[1]) - win[0] + 1;
        const int64_t win_h = static_cast<int64_t>(win[3]) - win[2] + 1;
        // The window never exceeds the grid, so a matching table fits the weight table.
        if (w != win_w || h != win_h || static_cast<int64_t>(w) * h > AE_AAO_BLOCK_MAX) {
            AE_LOGI("[ae_algo_ctrl][OnChange][%d] warning invalid cust table, weight W/H:%d/%d, zoom W/H:%d/%d\n", id,
                    w, h, ae_sat_i32(win_w), ae_sat_i32(win_h));
            return 0;
        }
        // The weights are copied, so the host's table is not needed after the call. A 15 by 15
        // window takes 225 words, 900 bytes.
        memcpy(c->cust_weight, table, static_cast<size_t>(w) * static_cast<size_t>(h) * sizeof(int32_t));
        c->cust_en = 1;
        AE_LOGI("[ae_algo_ctrl][OnChange][%d] cust weight W/H:%d/%d, tbl:%p\n", id, w, h,
                static_cast<const void*>(table));
    } else {
        c->cust_en = 0;
        AE_LOGI("[ae_algo_ctrl][OnChange][%d] cust weight disable, reset table, W/H:%d/%d, tbl:%p\n", id, w, h,
                static_cast<const void*>(table));
    }
    return 1;
}

// Stores one run-time item and returns 0 when the device or weight item is refused. The inputs of
// the exposure table are just stored here: ae_algo_ctrl_v7 rebuilds once after the walk, so a call
// that brings mode, frame rate and anchors together builds the table a single time. The default
// branch reads the record as iris, so the type must be a listed one.
int onchange_item(ae_algo_data* instance, uint32_t type, const ae_item_record& b) {
    const uint32_t id = instance->sensor_id;
    ae_v7_0_state* s = v7_0_state(instance);
    ae_v7_0_common_state* cm = &s->common;
    ae_v7_0_ctrl_state* c = &s->ctrl;
    ae_v7_0_pline_inputs* in = &s->flow.inputs;
    switch (type) {
        case AE_RUNTIME_ITEM_MODE: {
            const auto r = item_as<ae_runtime_mode_item>(b);
            const int32_t meter = r.meter;
            c->modes[0] = r.mode_0;
            c->modes[2] = r.mode_2;
            c->modes[3] = r.mode_3;
            cm->target_mode = r.target_mode;
            in->flicker_hz = r.flicker_hz;
            c->tg_size[0] = r.tg_size[0];
            c->tg_size[1] = r.tg_size[1];
            // Only a changed metering mode touches the flags and the window. Mode 1 gives the
            // flags 1 and 0, mode 2 gives 0 and 1, any other value gives 0 and 0. check_meter_win
            // chooses its window by the first flag, so it has to run after both are set.
            if (meter != c->modes[1]) {
                c->modes[1] = meter;
                s->metering.in.avg_meter[0] = meter == 1;
                s->metering.in.avg_meter[1] = meter == 2;
                check_meter_win(instance);
            }
            AE_LOGI("[ae_algo_ctrl][OnChange][%d] target:%d, tg_size:%d/%d, mode:%d/%d/%d/%d, flk:%d\n", id,
                    c->tg_size[0], c->tg_size[1], cm->target_mode, c->modes[2], c->modes[3], c->modes[0], c->modes[1],
                    in->flicker_hz);
            break;
        }
        case AE_RUNTIME_ITEM_FPS: {
            const auto r = item_as<ae_runtime_fps_item>(b);
            const int32_t subsample = r.subsample;
            // The counter restarts when the subsample value changes. Sending the same value again
            // leaves the running count undisturbed.
            if (subsample != c->subsample) {
                c->subsample = subsample;
                c->subsample_cnt = 0;
            }
            in->fps = r.min_fps;
            c->slow = r.slow;
            c->limit = r.limit;
            AE_LOGI("[ae_algo_ctrl][OnChange][%d] mini fps:%d, subsample:%d/%d/%d, slow:%d, limit:%d\n", id, in->fps,
                    subsample, c->subsample, c->subsample_cnt, c->slow, c->limit);
            break;
        }
        case AE_RUNTIME_ITEM_DEVICE:
            if (!onchange_device(instance, b)) return 0;
            break;
        case AE_RUNTIME_ITEM_PLINE: {
            const auto r = item_as<ae_runtime_pline_item>(b);
            s->flow.body.anchors = r.anchors;
            c->pline_change = 1;
            c->gain_mode = r.gain_mode;
            // The anchors just copied in carry no compensation yet, so the old value passed is 0
            // and the current one is applied in full. The result can be ignored because this
            // item's bit makes ae_algo_ctrl_v7 rebuild the table after the walk.
            update_anchor_evcomp_v7_0(&s->flow.body.anchors, 0, cm->evc.ev_comp, pline_extend_ev(instance));
            AE_LOGI("[ae_algo_ctrl][OnChange][%d] pline change:%d, gain_mode:%d, cnt:%d\n", id, c->pline_change,
                    c->gain_mode, s->flow.body.anchors.anchor_cnt);
            break;
        }
        case AE_RUNTIME_ITEM_KEY: {
            const auto r = item_as<ae_runtime_key_item>(b);
            memcpy(s->flow.key, r.ids, sizeof r.ids);
            load_db_param(instance, r.ids);
            print_nvram_param_v7_0(instance);
            break;
        }
        case AE_RUNTIME_ITEM_STG_HDR: {
            ae_stg_hdr_info* h = &c->stg_hdr;
            *h = item_as<ae_stg_hdr_info>(b);
            // A gain below unity is raised to unity, including the 0 that a short item leaves in
            // fields it does not cover. Larger gains pass unchanged.
            for (uint32_t& gain : h->dcg_gain) gain = gain < AE_GAIN_UNITY ? AE_GAIN_UNITY : gain;
            // These two are copied out of the record for the HDR state. last_result_item tests
            // stg_type there to decide whether to store the HDR exposures.
            s->hdr.stg_valid_exp = static_cast<int32_t>(h->stg_valid_exp_num);
            s->hdr.stg_type = static_cast<int32_t>(h->stg_type);
            AE_LOGI("[ae_algo_ctrl][OnChange][%d] target_mode:%d, stg_type:%d, stg_valid_exp_num:%d, "
                    "exp_offset_us:%d, max_me_time_us:%d, max_me2_time_us:%d, max_se_time_us:%d, readout_time_ns:%d, "
                    "exp_grp_ne/me/me2/se:%d/%d/%d/%d, afe_grp_ne/me/me2/se:%d/%d/%d/%d, dcg_gain:%d/%d/%d/%d\n",
                    id, cm->target_mode, h->stg_type, h->stg_valid_exp_num, h->exp_offset_us, h->max_me_time_us,
                    h->max_me2_time_us, h->max_se_time_us, h->readout_time_ns, h->exp_grp[0], h->exp_grp[1],
                    h->exp_grp[2], h->exp_grp[3], h->afe_grp[0], h->afe_grp[1], h->afe_grp[2], h->afe_grp[3],
                    h->dcg_gain[0], h->dcg_gain[1], h->dcg_gain[2], h->dcg_gain[3]);
            break;
        }
        case AE_RUNTIME_ITEM_SEAMLESS: {
            // The current modes are read as they stand at this point of the walk, so a mode or
            // staggered HDR item earlier in the same list already counts as current.
            const int32_t cur[3] = {cm->target_mode, static_cast<int32_t>(c->stg_hdr.stg_valid_exp_num),
                                    c->seamless_cur3};
            memcpy(c->seamless_next, item_as<ae_runtime_seamless_item>(b).next, sizeof c->seamless_next);
            const int32_t* next = c->seamless_next;
            const int change = cur[0] != next[0] || cur[1] != next[1] || cur[2] != next[2];
            // A trigger needs a difference and a next mode that is not 0 in both of its first two
            // words. From 0, 0, 0 to 7, 0, 0 gives change 1 and trigger 1; from 7, 0, 0 to 0, 0, 0
            // gives change 1 but trigger 0.
            c->seamless_trig = change && (next[0] != 0 || next[1] != 0);
            AE_LOGI("[ae_algo_ctrl][OnChange][%d] seamless cur:%d %d %d, next:%d %d %d, trig:%d, change:%d\n", id,
                    cur[0], cur[1], cur[2], next[0], next[1], next[2], c->seamless_trig, change);
            break;
        }
        case AE_RUNTIME_ITEM_IR:
            in->ir_en = item_as<ae_runtime_ir_item>(b).ir_en;
            AE_LOGI("[ae_algo_ctrl][OnChange][%d] ir_en:%d\n", id, in->ir_en);
            break;
        case AE_RUNTIME_ITEM_WEIGHT:
            if (!onchange_weight(instance, b)) return 0;
            break;
        case AE_RUNTIME_ITEM_MANUAL_EV: {
            const auto r = item_as<ae_runtime_manual_ev_item>(b);
            c->manual_ev_idx = r.ev_idx;
            cm->evc.ev_comp = r.ev_comp;
            // The function is handed nothing but the instance, so the EV index and the
            // compensation must both be stored before it runs.
            rev_ev_comp_v7_0(instance);
            AE_LOGI("[ae_algo_ctrl][OnChange][%d] manual ev_idx:%d, ev_comp\n", id, c->manual_ev_idx);
            break;
        }
        case AE_RUNTIME_ITEM_MANUAL_EXP: {
            ae_exp_setting_info* m = &s->flow.body.manual_exp;
            *m = item_as<ae_exp_setting_info>(b);
            // Rows 0, 1 and 2 of manual_hdr are ME, SE and VSE in this order, each holding
            // exposure, AFE gain and ISP gain. The log below reads them by the same row numbers.
            const int entries[3] = {AE_EXP_IDX_ME, AE_EXP_IDX_SE, AE_EXP_IDX_VSE};
            for (int i = 0; i < 3; ++i) {
                const ae_exp_entry* x = &m->entry[entries[i]].exp;
                // The exposure is reduced to 32 bits on its way into the signed array. The whole
                // value remains in manual_exp, which is stored above.
                c->manual_hdr[i][0] = static_cast<int32_t>(static_cast<uint32_t>(x->exp));
                c->manual_hdr[i][1] = static_cast<int32_t>(x->afe);
                c->manual_hdr[i][2] = static_cast<int32_t>(x->isp);
            }
            const int32_t(*h)[3] = c->manual_hdr;
            AE_LOGI("[ae_algo_ctrl][OnChange][%d] manual me:%d/%d/%d, se:%d/%d/%d, vse:%d/%d/%d\n", id, h[0][0],
                    h[0][1], h[0][2], h[1][0], h[1][1], h[1][2], h[2][0], h[2][1], h[2][2]);
            break;
        }
        default: {
            const auto r = item_as<ae_runtime_iris_item>(b);
            c->iris_en = r.iris_en;
            c->iris_manual = r.iris_manual;
            AE_LOGI("[ae_algo_ctrl][OnChange][%d] iris en:%d, iris manual:%d\n", id, c->iris_en, c->iris_manual);
            break;
        }
    }
    // Reached only once the item has been taken: a refused device or weight item returns earlier
    // and leaves its bit clear. Bits 0 to 4 decide after the walk whether the exposure table is
    // rebuilt.
    cm->ctrl_items |= 1u << type;
    return 1;
}

// ---- The applied exposure -----------------------------------------------------------------------

constexpr uint32_t kLastResultMax[AE_LAST_RESULT_ITEM_COUNT] = {sizeof(ae_last_result_item), sizeof(uint32_t)};

// Records the exposure the host reports as applied, both in a queue node for the current request
// and in last_result. On a reset request it also takes over the EV index, the compensation and, if
// large enough, the HDR ratios. It returns 1 on every path, so it does not end the walk.
int last_result_item(ae_algo_data* instance, uint32_t type, const ae_item_record& b) {
    ae_v7_0_state* s = v7_0_state(instance);
    s->common.ctrl_items |= 1u << type;
    if (type != AE_LAST_RESULT_ITEM_EXP) return 1;  // accepted and not used

    const uint32_t id = instance->sensor_id;
    ae_v7_0_common_state* cm = &s->common;
    ae_v7_0_ctrl_state* c = &s->ctrl;
    const auto r = item_as<ae_last_result_item>(b);
    const uint32_t manual_exp = r.manual_exp;
    const uint32_t reset_ev = r.reset_ev;
    const int32_t ev_idx = r.ev_idx;
    const int32_t ev_comp = r.ev_comp;
    const ae_exp_setting_info& exp = r.exp;

    // A full queue gives no node: the result still reaches the instance, the node is skipped.
    ae_v7_0_queue_node* node = push_result_queue(&s->flow.body.queue, instance->req_num);
    c->manual_exp = manual_exp;
    if (manual_exp) {
        // The node is marked but still receives its EV index and exposure further down, like any
        // other node.
        if (node) node->manual_skip = 1;
        c->manual_word = 0;
        AE_LOGI("[ae_algo_ctrl][LastResult][ManualExp][%d] curr:%d, skip:%d\n", id, instance->req_num,
                cm->pending_updates);
    }
    if (reset_ev) {
        c->manual_ev_idx = ev_idx;
        cm->evc.ev_comp = ev_comp;
        // A ratio below 1000 leaves the stored ratios untouched, including the 0 of an item that
        // does not cover the field. A ratio of 4000 is written to each entry of hdr_ratio.
        if (exp.ratio.full_rto >= 1000) {
            for (uint32_t& ratio : cm->hdr_ratio) ratio = exp.ratio.full_rto;
        }
        rev_ev_comp_v7_0(instance);
        AE_LOGI("[ae_algo_ctrl][LastResult][ResetEV][%d] reset ev_idx:%d, ev_comp:%d\n", id, ev_idx, ev_comp);
    }
    const size_t head = offsetof(ae_exp_setting_info, ratio);
    if (node) {
        node->ev_idx = ev_idx;
        // One copy fills the node from exp_cnt onwards with everything that lies in front of ratio
        // in ae_exp_setting_info. The node's fields from exp_cnt on must therefore keep the same
        // order and sizes as the start of that record; a field added to one needs its twin in the
        // other.
        memcpy(&node->exp_cnt, &exp, head);
    }
    // last_result is filled in two steps, the part before ratio and then ratio itself. A field
    // placed behind ratio would not be carried over by either of them.
    memcpy(&s->flow.body.last_result, &exp, head);
    s->flow.body.last_result.ratio = exp.ratio;

    // The switch is read once and used for the pieces of the line only. The HDR block below also
    // stores state, so it has to run with the log switched off as well.
    const bool info = (ae_log_mask & AE_LOG_INFO) != 0;
    // The long line is a buffer shared with other log builders, such as the AI-face record below.
    // Flushing it first keeps leftover text from running into this line.
    flush_log_line(&ae_long_log_line);
    if (info) append_log_line(&ae_long_log_line, "[ae_algo_ctrl][LastResult][%d]ev:%d,", id, ev_idx);
    // hdr_exp is refreshed only for a non-zero staggered type or a target mode from 7 to 10. In
    // other modes it keeps the values of the last HDR result.
    if (s->hdr.stg_type != 0 || (cm->target_mode >= 7 && cm->target_mode <= 10)) {
        const int entries[4] = {AE_EXP_IDX_LE, AE_EXP_IDX_ME, AE_EXP_IDX_SE, AE_EXP_IDX_VSE};
        for (int i = 0; i < 4; ++i) {
            const ae_exp_entry* x = &exp.entry[entries[i]].exp;
            c->hdr_exp[i][0] = static_cast<int32_t>(static_cast<uint32_t>(x->exp));
            c->hdr_exp[i][1] = static_cast<int32_t>(x->afe);
            c->hdr_exp[i][2] = static_cast<int32_t>(x->isp);
        }
        if (info) {
            const int32_t(*h)[3] = c->hdr_exp;
            append_log_line(&ae_long_log_line, "LE:%d/%d/%d,ME:%d/%d/%d,SE:%d/%d/%d,Ratio_Cur/AEC:%d/%d,", h[0][0],
                            h[0][1], h[0][2], h[1][0], h[1][1], h[1][2], h[2][0], h[2][1], h[2][2], cm->hdr_ratio[0],
                            cm->hdr_ratio[1]);
        }
    }
    if (info) append_log_line(&ae_long_log_line, "\n");
    flush_log_line(&ae_long_log_line);
    print_exp_cnt_info("[ae_algo_ctrl][LastResult]", static_cast<int32_t>(id), &exp, &exp.ratio);
    return 1;
}

// ---- Queries and the debug state ------------------------------------------------------------------

constexpr uint32_t kExifSize = sizeof(ae_exif_info) + sizeof(ae_exif_data);
// The EXIF block is the info record with the data record directly behind it: 16384 + 12296 = 28680
// bytes. get_exif cuts the host's buffer at that boundary, so a change in either record shifts
// what the host reads.
static_assert(sizeof(ae_exif_info) == 16384 && kExifSize == 28680, "EXIF block halves");
// This size goes into the policy as dbg_size, the most a type 3 debug item may ask for. An item of
// the old size would get a cut record if the summary grew.
static_assert(sizeof(ae_dbg_summary) == 412, "debug summary");

// Fills the host's info items. Type 0 is passed over silently, other types except 1 are logged,
// and an item larger than the record is refused without writing to it.
void get_info(ae_algo_data* instance, const ae_algo_item_group* out, const ae_v7_ctrl_policy& p) {
    const uint32_t id = instance->sensor_id;
    for (uint32_t i = 0; i < ae_item_count(out); ++i) {
        const ae_algo_item& item = out->items[i];
        if (item.type == 0) continue;
        if (item.type != 1) {
            AE_LOG("[ae_algo_ctrl][GetInfo][%d] warning, unknown ctrl item, idx:%d, type:%d\n", id, i, item.type);
            continue;
        }
        if (item.size > sizeof(ae_info_record)) {
            log_item_mismatch(id, item.type, item.size, sizeof(ae_info_record));
            continue;
        }
        if (!item.data) continue;
        // The writer fills a whole record, so it may work in the host's memory only when the item
        // has exactly that size. A shorter item gets the head of a record built here over zeros.
        if (item.size == sizeof(ae_info_record)) {
            p.info(static_cast<ae_info_record*>(item.data), instance);
        } else {
            ae_info_record record;
            memset(&record, 0, sizeof record);
            p.info(&record, instance);
            memcpy(item.data, &record, item.size);
            AE_LOG("[ae_algo_ctrl][GetInfo][%d] warning, info size mismatch, size:%d/%d\n", id, item.size,
                   static_cast<int>(sizeof record));
        }
    }
}

void get_exif(ae_algo_data* instance, const ae_algo_item_group* out, const ae_v7_ctrl_policy& p) {
    const uint32_t id = instance->sensor_id;
    for (uint32_t i = 0; i < ae_item_count(out); ++i) {
        const ae_algo_item& item = out->items[i];
        if (item.type == 0) continue;
        if (item.type != 1) {
            AE_LOG("[ae_algo_ctrl][GetExif][%d] warning, unknown ctrl item, idx:%d, type:%d\n", id, i, item.type);
            continue;
        }
        if (item.size > kExifSize) {
            log_item_mismatch(id, item.type, item.size, kExifSize);
            continue;
        }
        // Unlike the info query, a short item gets nothing: the data record starts at a fixed
        // offset, so a smaller buffer could not hold both halves. Past this test the size is
        // exactly kExifSize.
        if (item.size < kExifSize || !item.data) {
            AE_LOG("[ae_algo_ctrl][GetExif][%d] warning, exif size mismatch, size:%d/%d\n", id, item.size, kExifSize);
            continue;
        }
        uint8_t* buffer = static_cast<uint8_t*>(item.data);
        // Both records are built directly in the host's memory, with no copy between, so the
        // buffer must be suitably aligned for them.
        ae_exif_info* info = reinterpret_cast<ae_exif_info*>(buffer);
        ae_exif_data* data = reinterpret_cast<ae_exif_data*>(buffer + sizeof(ae_exif_info));
        p.exif(info, data, instance, item.size);
        AE_LOGI("[ae_algo_ctrl][GetExif][%d] info:0x%08x, data:0x%08x\n", id, ae_log_ptr32(info), ae_log_ptr32(data));
    }
}

// The debug buffer descriptor of the debug control.
struct dbg_descriptor {
    // Works in both directions. Coming in, it is the number of bytes at buffer; a query whose
    // buffer is missing or too small gets the required size back in it.
    uint32_t size;
    // Not read here, but it holds its place in the layout shared with the host and goes back
    // unchanged when the descriptor is written out.
    uint32_t unused;
    void* buffer;
};

// Loads a debug image from the host into the instance: the image goes into the control ring, a
// frame is taken from the ring into the dump record, and the instance state is restored from that
// record. get_dbg makes the same journey in reverse.
void set_dbg(ae_algo_data* instance, const ae_algo_item_group* in) {
    const uint32_t id = instance->sensor_id;
    ae_v7_0_dump_buffer* ring = &v7_0_state(instance)->ctrl_dump;
    for (uint32_t i = 0; i < ae_item_count(in); ++i) {
        const ae_algo_item& item = in->items[i];
        if (item.type == 0) continue;
        if (item.type != 1) {
            AE_LOG("[ae_algo_ctrl][SetDBG][%d] warning, unknown ctrl item, idx:%d, type:%d\n", id, i, item.type);
            continue;
        }
        if (item.size > sizeof(dbg_descriptor)) {
            log_item_mismatch(id, item.type, item.size, sizeof(dbg_descriptor));
            continue;
        }
        dbg_descriptor d;
        const size_t covered = ae_read_item(&d, sizeof d, item);
        // The size is held to the same rule as the address: an item that ends inside it would
        // otherwise yield a number made from part of its bytes.
        ae_item_keep_address(d, d.size, covered);
        ae_item_keep_address(d, d.buffer, covered);
        const int have_ring = check_dump_buff(instance);
        // The host's image is checked before it is read: a ring whose header points outside the
        // allocation is refused.
        if (have_ring && d.buffer && d.size <= ring->bytes && check_dump_ring(d.buffer, d.size)) {
            memcpy(ring->data, d.buffer, d.size);
            get_dump_frm(&v7_0_state(instance)->dump, sizeof(ae_dump_data), ring->data, 0, get_dump_data_v7_0);
            restore_dump_state_v7_0(instance, &v7_0_state(instance)->dump);
            AE_LOGI("[ae_algo_ctrl][SetDBG][%d] reset data done, en:%d, size:%d/%d, ptr:%p\n", id, 1, d.size,
                    ring->bytes, d.buffer);
        } else {
            AE_LOG("[ae_algo_ctrl][SetDBG][%d] error, invalid para, size:%d/%d, ptr:%p\n", id, d.size, ring->bytes,
                   d.buffer);
        }
    }
}

// Serves two kinds of debug item: type 2 is a descriptor that asks for the dump ring, type 3 a
// summary record written straight into the item. The input side of a debug call has been handled
// before this runs, so the image returned includes a state that was just restored.
void get_dbg(ae_algo_data* instance, const ae_algo_item_group* out, const ae_v7_ctrl_policy& p) {
    const uint32_t id = instance->sensor_id;
    ae_v7_0_dump_buffer* ring = &v7_0_state(instance)->ctrl_dump;
    for (uint32_t i = 0; i < ae_item_count(out); ++i) {
        const ae_algo_item& item = out->items[i];
        // A maximum of 0 marks a type this query does not know. Type 0 falls under it too and is
        // logged, where the info and EXIF queries pass it over silently.
        const uint32_t max = item.type == 2 ? sizeof(dbg_descriptor) : item.type == 3 ? p.dbg_size : 0;
        if (max == 0) {
            AE_LOG("[ae_algo_ctrl][GetDBG][%d] warning, unknown ctrl item, idx:%d, type:%d\n", id, i, item.type);
            continue;
        }
        if (item.size > max) {
            log_item_mismatch(id, item.type, item.size, max);
            continue;
        }
        if (!item.data) continue;
        if (item.type == 3 && item.size == max) {
            p.dbg(item.data, instance);
            continue;
        }
        if (item.type == 3) {
            // A short item gets the head of a whole record built in a zeroed local buffer.
            uint8_t summary[AE_DBG_RECORD_MAX];
            memset(summary, 0, sizeof summary);
            p.dbg(summary, instance);
            memcpy(item.data, summary, item.size);
            if (item.size < max) {
                AE_LOG("[ae_algo_ctrl][GetDBG][%d] warning, info size mismatch, size:%d/%d\n", id, item.size, max);
            }
            continue;
        }
        // The descriptor is whole or it is refused: its size is an output.
        if (item.size < max) {
            log_item_mismatch(id, item.type, item.size, max);
            continue;
        }
        dbg_descriptor d;
        memcpy(&d, item.data, sizeof d);
        if (!check_dump_buff(instance)) continue;
        // The host can ask in two steps. With no buffer, or one that is too small, it gets the
        // size back and no image: for a ring of 4096 bytes, a descriptor of 1000 returns as 4096.
        // A second call with a buffer of at least that size gets the data.
        if (!d.buffer || d.size < ring->bytes) {
            d.size = ring->bytes;
            memcpy(item.data, &d, sizeof d);
            AE_LOGI("[ae_algo_ctrl][GetDBG][%d] query data para, size:%d/%d, ptr:%p\n", id, ring->bytes, ring->bytes,
                    d.buffer);
            continue;
        }
        // The order is fixed: the instance state goes into the dump record, the record into the
        // ring, and the ring to the host. Copying the ring any earlier would hand out an image
        // without the present state.
        save_dump_state_v7_0(instance, &v7_0_state(instance)->dump);
        set_dump_frm(ring->data, &v7_0_state(instance)->dump, sizeof(ae_dump_data), set_dump_data_v7_0);
        memcpy(d.buffer, ring->data, ring->bytes);
        AE_LOGI("[ae_algo_ctrl][GetDBG][%d] query data done, size:%d/%d, ptr:%p\n", id, ring->bytes, d.size,
                d.buffer);
    }
}

// ---- One row per control id -------------------------------------------------------------------------

// A control that walks input items: its performance section, the line when its input group is
// missing, and its walk.
struct item_control {
    uint32_t id;
    const char* section;
    const char* missing_line;  // (sensor id)
    item_walk walk;
};

// The VSYNC row's sizes, count and handler, and the run-time row's handler, are replaced from the
// policy on each call. The last-result row is used as it stands on every platform that comes
// through here.
const item_control kItemControls[] = {
    {AE_ALGO_CTRL_SET_VSYNC_INFO, "AE_ALGO_VSYNC", "[ae_algo_ctrl][Vsync][%d] Error, invalid in parameters\n",
     {kVsyncMax, AE_VSYNC_ITEM_COUNT, "[ae_algo_ctrl][Vsync][%d] warning, unknown ctrl item, idx:%d, type:%d\n",
      vsync_item}},
    {AE_ALGO_CTRL_SET_RUN_TIME_INFO, "AE_ALGO_ONCHANGE", "[ae_algo_ctrl][OnChange][%d] Error, invalid in parameters\n",
     {kOnChangeMax, AE_RUNTIME_ITEM_COUNT,
      "[ae_algo_ctrl][OnChange][%d] warning, unknown ctrl item, idx:%d, type:%d\n", onchange_item}},
    {AE_ALGO_CTRL_SET_LAST_RESULT, "AE_ALGO_LASTRESULT",
     "[ae_algo_ctrl][LastResult][%d] Error, invalid in parameters\n",
     {kLastResultMax, AE_LAST_RESULT_ITEM_COUNT,
      "[ae_algo_ctrl][LastResult][%d] warning, unknown ctrl item, idx:%d, type:%d\n", last_result_item}},
};

// A null result is no error: it means that the id does not walk input items, and the caller passes
// it on to query_control.
const item_control* find_item_control(uint32_t ctrl_id) {
    for (const item_control& control : kItemControls) {
        if (control.id == ctrl_id) return &control;
    }
    return nullptr;
}

// Run-time items 0 to 4 (modes and flicker, frame rate, device, anchors, scenario key) feed the
// exposure table: any of them rebuilds it after the walk.
constexpr uint32_t kPlineItems = (1u << AE_RUNTIME_ITEM_MODE) | (1u << AE_RUNTIME_ITEM_FPS) |
                                 (1u << AE_RUNTIME_ITEM_DEVICE) | (1u << AE_RUNTIME_ITEM_PLINE) |
                                 (1u << AE_RUNTIME_ITEM_KEY);
// ctrl_items holds 1 << type for each item taken, so five types numbered 0 to 4 give 1 + 2 + 4 + 8
// + 16 = 31. Renumbering one of them stops the build here.
static_assert(kPlineItems == 0x1fu, "items 0 to 4");

// The controls that fill the host's output items, and the ids this platform does not know.
int query_control(ae_algo_data* instance, uint32_t ctrl_id, const ae_algo_item_group* in,
                  const ae_algo_item_group* out, const ae_v7_ctrl_policy& p) {
    const uint32_t id = instance->sensor_id;
    switch (ctrl_id) {
        case AE_ALGO_CTRL_GET_AE_INFO:
        case AE_ALGO_CTRL_GET_EXIF_DATA: {
            const bool info = ctrl_id == AE_ALGO_CTRL_GET_AE_INFO;
            // The entry point accepts a call with just one of the two groups, so a query that came
            // with an input group alone is turned away here.
            if (!out) {
                if (info) {
                    AE_LOG("[ae_algo_ctrl][GetInfo][%d] Error, invalid out parameters\n", id);
                } else {
                    AE_LOG("[ae_algo_ctrl][GetExif][%d] Error, invalid out parameters\n", id);
                }
                return 0;
            }
            ae_perf_begin(instance->perf_flag, info ? "AE_ALGO_GET_INFO" : "AE_ALGO_GET_EXIF");
            if (info) {
                get_info(instance, out, p);
            } else {
                get_exif(instance, out, p);
            }
            ae_perf_end(instance->perf_flag);
            return 1;
        }
        case AE_ALGO_CTRL_DBG_INFO:
            ae_perf_begin(instance->perf_flag, "AE_ALGO_DBG_INFO");
            // The input is applied before the output is filled, so one call can restore a state
            // and read it back. Either group may be null here, and both functions depend on
            // ae_item_count to cope with that.
            set_dbg(instance, in);
            get_dbg(instance, out, p);
            ae_perf_end(instance->perf_flag);
            return 1;
        default:
            // An unknown id is logged but not reported as a failure: it returns 1 just as a served
            // query does.
            AE_LOG("[ae_algo_ctrl][%d] warning, unknown ctrl item, type:%d\n", id, ctrl_id);
            return 1;
    }
}

}  // namespace

// The texts are format strings held in a table.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"

void take_fd_record_v7_0(ae_algo_data* instance, const ae_item_record& b, const ae_frame_record_texts* texts) {
    const uint32_t id = instance->sensor_id;
    ae_v7_0_state* s = v7_0_state(instance);
    ae_v7_0_ctrl_state* c = &s->ctrl;
    ae_fd_info faces = item_as<ae_fd_info>(b);
    s->face.fd_mag = faces.magic;
    memcpy(c->fd_bound, faces.bound, sizeof c->fd_bound);
    set_fd_area_v7_0(instance, &faces, faces.mode);
    // The number of faces is taken from the tracked area after set_fd_area_v7_0 has run, and not
    // from the host's count. The two calls cannot change places.
    s->face.fd_num = static_cast<int32_t>(s->face_track.area.count);
    c->fd_ev_idx = faces.ev_idx;
    // Without a face there is no first entry worth logging. The state above is updated either way,
    // so a frame without faces also replaces the earlier one.
    if (faces.count != 0) {
        const ae_fd_face* f = &faces.face[0];
        const ae_v7_0_face_track_state* t = &s->face_track;
        AE_LOGI(texts->fd, id, faces.magic, faces.ev_idx, faces.count, f->box[0], f->box[2], f->box[1], f->box[3],
                f->words[24 - 4], f->words[23 - 4], f->words[21 - 4], t->fd_bx[0], t->fd_bx[1], t->fd_by[0],
                t->fd_by[1], faces.bound[0], faces.bound[1], faces.bound[2]);
    }
}

int take_sa_record_v7_0(ae_algo_data* instance, const ae_item_record& b, const ae_frame_record_texts* texts) {
    const uint32_t id = instance->sensor_id;
    ae_v7_0_state* s = v7_0_state(instance);
    auto r = item_as<ae_vsync_sa_item>(b);
    ae_item_keep_address(r, r.table_size, b.covered);
    // Tested before anything is stored, so a refused record leaves the previous scene values and
    // table whole. The 0 returned then ends the VSYNC walk.
    if (r.table_size > kTableMax) {
        AE_LOG(texts->sa_size, id, r.table_size, kTableMax);
        return 0;
    }
    s->aisa.sa_mag = r.mag;
    s->aisa.sa_ev_comp = r.ev_comp;
    s->aisa.sa_ev_idx = r.ev_idx;
    s->aisa.sa_value = r.value;
    ae_copy_item_table(s->aisa.table, kTableMax, b, offsetof(ae_vsync_sa_item, table_size),
                       offsetof(ae_vsync_sa_item, table));
    AE_LOGI(texts->sa, id, s->aisa.sa_mag, s->aisa.sa_ev_idx, s->aisa.sa_ev_comp);
    return 1;
}

int take_fa_record_v7_0(ae_algo_data* instance, const ae_item_record& b, const ae_frame_record_texts* texts) {
    const uint32_t id = instance->sensor_id;
    ae_v7_0_state* s = v7_0_state(instance);
    ae_v7_0_ctrl_state* c = &s->ctrl;
    auto r = item_as<ae_vsync_fa_item>(b);
    ae_item_keep_address(r, r.table_size, b.covered);
    // As with the scene record, the test comes before the first store. A refusal leaves fa_valid
    // alone, and a VSYNC call has set that to 0 before its walk.
    if (r.table_size > kTableMax) {
        AE_LOG(texts->fa_size, id, r.table_size, kTableMax);
        return 0;
    }
    s->aifa.fa_mag = r.mag;
    s->aifa.fa_word = r.word;
    c->fa_ev_comp = r.ev_comp;
    c->fa_ev_idx = r.ev_idx;
    c->fa_value = r.value;
    // The instance keeps each window block with the count behind it.
    static_assert(sizeof c->fa_windows == offsetof(ae_vsync_fa_item, fd_win) - offsetof(ae_vsync_fa_item, fa_win),
                  "the AI-face windows with their count");
    static_assert(sizeof c->fd_windows == offsetof(ae_vsync_fa_item, table_size) - offsetof(ae_vsync_fa_item, fd_win),
                  "the face windows with their count");
    // The two lengths are the gaps between field offsets in the item record, which is how each
    // count travels with its windows. The asserts above catch a change of size but not a change of
    // order, so both layouts must be edited together.
    memcpy(c->fa_windows, b.bytes + offsetof(ae_vsync_fa_item, fa_win), sizeof c->fa_windows);
    memcpy(c->fd_windows, b.bytes + offsetof(ae_vsync_fa_item, fd_win), sizeof c->fd_windows);
    ae_copy_item_table(c->fa_table, kTableMax, b, offsetof(ae_vsync_fa_item, table_size),
                       offsetof(ae_vsync_fa_item, table));
    // Set once windows and table are in place. Since ae_algo_ctrl_v7 clears it at the start of
    // each VSYNC call, a 1 afterwards means that this call brought an AI-face record.
    c->fa_valid = 1;
    const uint32_t fa_cnt = r.fa_cnt;
    const uint32_t fd_cnt = r.fd_cnt;
    s->aifa.fa_cnt = static_cast<int32_t>(fa_cnt);

    // The switch chooses the form of the log and nothing else: the state is complete by now and
    // both paths return 1.
    if (!texts->fa_windows) {
        AE_LOGI(texts->fa, id, s->aifa.fa_mag, c->fa_ev_idx, c->fa_ev_comp, fa_cnt, fd_cnt, c->fa_valid);
        return 1;
    }
    flush_log_line(&ae_long_log_line);
    if (ae_log_mask & AE_LOG_INFO) {
        append_log_line(&ae_long_log_line, texts->fa, id, s->aifa.fa_mag, c->fa_ev_idx, c->fa_ev_comp, fa_cnt, fd_cnt,
                        c->fa_valid);
        // The count is the host's own number, so the loop also stops at the length of the window
        // array. The face loop below does the same.
        for (uint32_t i = 0; i < fa_cnt && i < AE_FA_WINDOW_MAX; ++i) {
            const int32_t* w = r.fa_win[i].words;
            append_log_line(&ae_long_log_line, "fa_win_%d:%d/%d/%d/%d/%d,", i, w[0], w[2], w[3], w[4], w[5]);
        }
        for (uint32_t i = 0; i < fd_cnt && i < AE_FD_FACE_MAX; ++i) {
            const int32_t* box = r.fd_win[i].box;
            append_log_line(&ae_long_log_line, "fd_win_%d:%d/%d/%d/%d,", i, box[0], box[1], box[2], box[3]);
        }
        append_log_line(&ae_long_log_line, "\n");
    }
    flush_log_line(&ae_long_log_line);
    return 1;
}

void take_color_record_v7_0(ae_algo_data* instance, const ae_item_record& b, const ae_frame_record_texts* texts) {
    ae_v7_0_ctrl_state* c = &v7_0_state(instance)->ctrl;
    const auto r = item_as<ae_vsync_color_item>(b);
    static_assert(sizeof c->color == sizeof r, "the instance keeps the colour record whole");
    // The record is kept as plain words. The log prints 13 of them in sequence: 3 for RGB, 1 for
    // the colour temperature and 9 for the matrix.
    memcpy(c->color, &r, sizeof c->color);
    const int32_t* k = c->color;
    AE_LOGI(texts->color, instance->sensor_id, k[0], k[1], k[2], k[3], k[4], k[5], k[6], k[7], k[8], k[9], k[10],
            k[11], k[12]);
}

#pragma GCC diagnostic pop

// Derives the metering window from the AAO window: a straight copy, or a smaller centred window
// while avg_meter[0] is set. It must run again after a change of either input, as the VSYNC window
// item and the run-time mode item do. Custom weight tables are matched against its result.
void check_meter_win(ae_algo_data* instance) {
    ae_v7_0_state* s = v7_0_state(instance);
    const int32_t* aao = s->common.aao_win;
    int32_t* win = s->stat.meter_win;
    // The host's window ends may lie as far apart as int32 allows: the size wraps, by definition.
    uint32_t w = static_cast<uint32_t>(aao[1]) - static_cast<uint32_t>(aao[0]) + 1u;
    uint32_t h = static_cast<uint32_t>(aao[3]) - static_cast<uint32_t>(aao[2]) + 1u;
    if (!s->metering.in.avg_meter[0]) {
        memcpy(win, aao, sizeof s->stat.meter_win);
    } else {
        // Sides below 5 stay, sides from 5 to 14 become 5, and from 15 on a third is taken. The
        // last two ranges meet without a jump, since 15 / 3 is 5; a side of 120 becomes 40.
        auto reduce = [](uint32_t v) { return v < 5 ? v : v < 15 ? 5u : v / 3; };
        w = reduce(w);
        h = reduce(h);
        // The size comes from the AAO window but the centre from aao_w and aao_h. With aao_w 120
        // and a reduced width of 40 the start is 60 - 20 - 1 = 39 and the end 39 + 40 - 1 = 78,
        // both inclusive.
        win[0] = (static_cast<int32_t>(s->common.aao_w) >> 1) - static_cast<int32_t>(w >> 1) - 1;
        win[1] = win[0] + static_cast<int32_t>(w) - 1;
        win[2] = (static_cast<int32_t>(s->common.aao_h) >> 1) - static_cast<int32_t>(h >> 1) - 1;
        win[3] = win[2] + static_cast<int32_t>(h) - 1;
    }
    // The 3 and 5 in the log repeat the divisor and the smallest reduced side used in reduce
    // above, and have to be changed along with them.
    AE_LOGI("[%s] zoom:%d, min:%d, wh:%d/%d, win x:%d/%d, y:%d/%d, ori x:%d/%d, y:%d/%d\n", "check_meter_win", 3, 5, w,
            h, win[0], win[1], win[2], win[3], aao[0], aao[1], aao[2], aao[3]);
}

// Completes the shortest exposure time and the dcg gain. Input and output may be the same record,
// as onchange_device passes it, because each field is read before it is written. No other field is
// copied, so a separate output record must already hold the rest.
void check_device_valid(ae_device_info* out, const ae_device_info* in) {
    if (!out || !in) {
        AE_LOG("[%s] error, invalid para, in:%x, out:%x\n", "check_device_valid", ae_log_ptr32(in), ae_log_ptr32(out));
        return;
    }
    // A legacy shortest exposure of more than 4.29 s (the host's word) is held at the largest
    // time the field holds, not wrapped to a short one.
    const uint64_t legacy_ns = static_cast<uint64_t>(in->min_exp_us) * 1000;
    // A time given in nanoseconds wins; the microsecond field counts only when that is 0. 100 us
    // becomes 100000 ns, while 5000000 us would be 5000000000 ns, beyond 32 bits, and is held at
    // 4294967295.
    out->min_time_ns = in->min_time_ns != 0 ? in->min_time_ns
                                            : legacy_ns > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(legacy_ns);
    out->dcg = in->dcg > AE_GAIN_UNITY ? in->dcg : AE_GAIN_UNITY;
}

// The host's buffer may be unaligned: the record is built aside and copied.
void dbg_summary_v7_0(void* record, const ae_algo_data* instance) {
    ae_dbg_summary summary;
    // Zeroed first, so padding and any field the summary leaves unset reach the host as 0 and not
    // as stack contents.
    memset(&summary, 0, sizeof summary);
    get_ae_dbg_summary(&summary, instance);
    memcpy(record, &summary, sizeof summary);
}

// The entries are positional and must follow the field order of ae_v7_ctrl_policy. The size and
// the debug writer belong together: the writer has to fill exactly that many bytes.
const ae_v7_ctrl_policy ae_ctrl_policy_v7_0 = {
    kVsyncMax, AE_VSYNC_ITEM_COUNT, vsync_item, onchange_item, get_ae_info, get_ae_exif_info,
    sizeof(ae_dbg_summary), dbg_summary_v7_0,
};

// Gives the VSYNC handler to callers outside this namespace. It checks neither type nor size, so
// the record must have been accepted and read the way walk_items does it.
int ae_ctrl_vsync_item_v7_0(ae_algo_data* instance, uint32_t type, const ae_item_record& record) {
    return vsync_item(instance, type, record);
}

// The run-time counterpart, under the same condition. The exposure table is not rebuilt here; that
// is left to the caller once its walk is done.
int ae_ctrl_onchange_item_v7_0(ae_algo_data* instance, uint32_t type, const ae_item_record& record) {
    return onchange_item(instance, type, record);
}

int ae_algo_ctrl_v7_0(ae_algo_data* instance, uint32_t ctrl_id, const void* input, uint32_t input_size, void* output,
                      uint32_t output_size) {
    return ae_algo_ctrl_v7(instance, ctrl_id, input, input_size, output, output_size, ae_ctrl_policy_v7_0);
}

// The common entry of the v7 platforms. It returns 0 for bad parameters, a missing group or an
// item that ended the walk, and 1 otherwise. The instance is read before the checks, so the caller
// must pass a live one.
int ae_algo_ctrl_v7(ae_algo_data* instance, uint32_t ctrl_id, const void* input, uint32_t input_size, void* output,
                    uint32_t output_size, const ae_v7_ctrl_policy& policy) {
    const uint32_t id = instance->sensor_id;
    const ae_algo_item_group* in = static_cast<const ae_algo_item_group*>(input);
    // One of the two groups may be absent, but not both, and a size is judged only when its
    // pointer is given. Which group a control really needs is decided further down.
    if ((!input && !output) || (input && input_size != kGroupSize) || (output && output_size != kGroupSize)) {
        AE_LOG("[ae_algo_ctrl][%d] Error, invalid parameters, ptr:%p/%p, size:%d/%d/%d\n", id, input, output,
               input_size, output_size, kGroupSize);
        return 0;
    }
    ae_v7_0_state* s = v7_0_state(instance);
    // Cleared on each call that passes the checks, queries included, so the bits tell what this
    // call brought. A bit left from an earlier call would cause a needless rebuild below.
    s->common.ctrl_items = 0;

    const item_control* found = find_item_control(ctrl_id);
    if (!found) return query_control(instance, ctrl_id, in, static_cast<const ae_algo_item_group*>(output), policy);
    // The platform's VSYNC items and its run-time item handler.
    item_control own = *found;
    if (ctrl_id == AE_ALGO_CTRL_SET_VSYNC_INFO) {
        own.walk.max_size = policy.vsync_max;
        own.walk.types = policy.vsync_types;
        own.walk.handle = policy.vsync;
    } else if (ctrl_id == AE_ALGO_CTRL_SET_RUN_TIME_INFO) {
        // Just the handler is replaced here: sizes and item count stay those of kOnChangeMax, so a
        // platform's own handler has to accept the same run-time records.
        own.walk.handle = policy.onchange;
    }
    const item_control* control = &own;
    if (!in) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
        AE_LOG(control->missing_line, id);
#pragma GCC diagnostic pop
        return 0;
    }

    ae_perf_begin(instance->perf_flag, control->section);
    // Must come before the walk, in which an AI-face item sets the flag to 1. Without it, a frame
    // lacking that item would pass off the previous record as its own.
    if (ctrl_id == AE_ALGO_CTRL_SET_VSYNC_INFO) s->ctrl.fa_valid = 0;
    int result = walk_items(instance, in, control->walk);
    // The rebuild is the last condition, so it runs only after a completed walk that took one of
    // items 0 to 4. If an item ended the walk, the inputs stored before it stay in the state and
    // enter the table at a later rebuild.
    if (result && ctrl_id == AE_ALGO_CTRL_SET_RUN_TIME_INFO && (s->common.ctrl_items & kPlineItems) != 0 &&
        rebuild_pline(instance)) {
        const ae_v7_0_pline_inputs* p = &s->flow.inputs;
        AE_LOGI("[ae_algo_ctrl][OnChange][%d] updated pline info, ctrl:%d, flk:%d, iris:%d, fps:%d, gain_mode:%d\n", id,
                s->common.ctrl_items, p->flicker_hz, p->iris, p->fps, s->ctrl.gain_mode);
    }
    ae_perf_end(instance->perf_flag);
    return result;
}
