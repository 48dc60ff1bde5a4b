// Hybrid initialisation: the enables, the core's set-up inputs, and InitHB, which resets the
// module and decodes the PD, laser and HB tuning.
#include <stdint.h>
#include <string.h>

#include "af_hybrid.h"
#include "af_log.h"
#include "af_slot.h"

// Overrides the enables directly; a later InitHB sets them again from the tuning records.
void Hybrid_SetParam(af_Hybrid_Data* data, int32_t pd_enable, int32_t ld_enable) {
    if (!data) return;
    data->pd_enabled = pd_enable;
    data->ld_enabled = ld_enable;
}

// Stores the inputs that InitHB works from, so it has to run first. Nothing is decoded here.
void Hybrid_Setup(af_Hybrid_Data* data, const af_Hybrid_Setup* setup) {
    if (!data || !setup) return;
    af_HybridParam& p = data->param;
    p.device = data->device;
    p.in_table_offset = setup->hb_table_offset;
    p.in_table_count = setup->hb_table_count;
    // Only the pointer is kept; the table must stay valid until InitHB has copied it.
    p.in_table_pos = setup->hb_table_pos;
    // A byte count, not an entry count: copyTable passes it to memcpy.
    p.copy_size = setup->limit_b;
    p.prop_assist_roi = setup->assist_roi;
    p.prop_scalable_pd = setup->scalable_pd;
    p.prop_nxn_roi = setup->nxn_roi;
    p.prop_md3x3 = setup->md3x3;
    p.in_pd = setup->tuning.pd;
    p.in_ld = setup->tuning.ld;
    p.in_hb = setup->tuning.hb;
    p.iso_first = setup->iso_first;
    p.iso_last = setup->iso_last;
    p.table_range = setup->table_span;
    p.frame_period = setup->limit_a;
    for (int32_t i = 0; i < 3; ++i) data->sensor_mode[i] = setup->sensor_mode[i];
}

// Empties the ring. Position 0 marks it as empty for the jump check, and zero confidences keep the
// old slots out of the weighted averages.
void Hybrid_ResetHistory(af_Hybrid_Data* data) {
    if (!data) return;
    data->history_pos = 0;
    memset(data->history_target, 0, sizeof data->history_target);
    memset(data->history_conf, 0, sizeof data->history_conf);
    AF_LOG("[HBAF History] reset.\n");
}

namespace {

// The initial DafIO mode from the Merge/Select option; other values leave it.
void initialDafIO(af_Hybrid_Data* data, int32_t merge_select) {
    // Indexed by the option itself, so entry 0 is never used: options 2, 3 and 5 give mode 2, and
    // option 4 gives mode 5.
    static const int32_t kMode[6] = {0, 1, 2, 2, 5, 2};
    if (merge_select >= 1 && merge_select <= 5) data->dafio_mode = kMode[merge_select];
}

// The low-light bins: a size of s percent of the table range, at most 30 bins (-1 beyond that,
// 0 when the size rounds to nothing).
void lowLightBins(af_HybridParam& p) {
    const int32_t s = p.hb ? p.hb->low_light_size_pct : 0;
    // Leaves the bin fields as they were when there is no HB tuning or no size.
    if (s <= 0) return;
    // The product is formed in 64 bits, because percent times range can exceed 32 bits.
    const int64_t sr = static_cast<int64_t>(s) * p.table_range;
    const int64_t size64 = sr / 100;
    const int32_t size = size64 > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size64);
    int32_t count = 0;
    // Below 100 the size rounds to 0, and this test avoids dividing by it. For a range of 1000, 5
    // percent gives size 50 and 20 bins, while 2 percent gives size 20 and 50 bins, stored as -1.
    if (sr >= 100 && size64 > 0) {
        const int64_t n = p.table_range / size64;
        count = n > kHybridLowLightBinMax ? -1 : static_cast<int32_t>(n);
    }
    p.low_light_bin_size = size;
    p.low_light_bin_count = count;
    AF_LOG("PDMUL set low light af table size %d num %d range %d maxNum %d\n", size, count, p.table_range,
           kHybridLowLightBinMax);
}

void copyTable(af_HybridParam& p) {
    p.hb_table_offset = p.in_table_offset;
    p.hb_table_count = p.in_table_count;
    // Cleared first, so positions past a short copy read as 0.
    memset(p.hb_table_pos, 0, sizeof p.hb_table_pos);
    // Limits the copy to the destination's size. The entry count is taken over unlimited, so loops
    // over the table need their own bound, as the log in InitHB has.
    int32_t bytes = p.copy_size < static_cast<int32_t>(sizeof p.hb_table_pos) ? p.copy_size
                                                                               : static_cast<int32_t>(sizeof p.hb_table_pos);
    if (bytes > 0 && p.in_table_pos) memcpy(p.hb_table_pos, p.in_table_pos, static_cast<size_t>(bytes));
}

}  // namespace

// Rebuilds the module's state from what Hybrid_Setup stored: resets first, then the enables, then
// the PD, laser and HB records. The resets must come first, since the loads fill the parameters
// that the defaults have just set.
void InitHB(af_Hybrid_Data* data) {
    if (!data) return;
    af_HybridParam& p = data->param;
    // Resets.
    memset(&data->track, 0, sizeof data->track);
    // The clear above wiped the device number, so it is put back from the module's buffer.
    data->track.device = data->device;
    data->track.one_shot_result = 101;
    // The stored in_ and prop_ inputs have to survive this call, as they are read further down.
    Hybrid_ParamDefaults(&p);
    Hybrid_ResetReception(data);
    data->choice.spot_counter = 0;
    data->choice.dyn_change = 0;
    // Gives readers of the thresholds a valid set before the first frame has chosen one.
    data->thr_in_use = &p.pd_set;
    memset(data->multi_result, 0, sizeof data->multi_result);
    memset(&data->track_out, 0, sizeof data->track_out);
    data->selected = 0;
    data->status_read = 0;
    Hybrid_ResetHistory(data);
    // The enables from the records.
    data->pd_enabled = p.in_pd ? p.in_pd->pd_enable : 0;
    // A missing record counts as disabled.
    data->ld_enabled = p.in_ld ? p.in_ld->ld_enable : 0;
    AF_LOG("[InitHB] pd %d ld %d\n", data->pd_enabled, data->ld_enabled);
    if (data->pd_enabled) {
        Hybrid_LoadPd(&p);
        // Reads p.pd, so it must come after Hybrid_LoadPd.
        initialDafIO(data, p.pd->merge_select);
    }
    if (data->ld_enabled) Hybrid_LoadLd(&p);
    if (data->pd_enabled || data->ld_enabled) {
        copyTable(p);
        // PD and laser both depend on the HB record: if it fails to load, both enables are cleared
        // and Hybrid_IsEnabled returns 0. The grids and bins below read p.hb and are set only on
        // success.
        if (Hybrid_LoadHb(&p, data->sensor_mode) != 0) {
            data->pd_enabled = 0;
            data->ld_enabled = 0;
        } else {
            p.centre_grid[0] = p.hb->sub_win_cols;
            p.centre_grid[1] = p.hb->sub_win_rows;
            data->fv_grid[0] = p.hb->fv_sub_win_cols;
            data->fv_grid[1] = p.hb->fv_sub_win_rows;
            lowLightBins(p);
        }
        if (g_af_log.level > 0) {
            af_log_print("[InitHB] hb af table offset %d num %d pos ", p.hb_table_offset, p.hb_table_count);
            // The stored count may exceed the array, so the loop is limited to the table's size.
            const int32_t n = p.hb_table_count < kHybridTableMax ? p.hb_table_count : kHybridTableMax;
            for (int32_t i = 0; i < n; ++i) af_log_print("%d ", p.hb_table_pos[i]);
            af_log_print("\n");
        }
    }
    // The assist-ROI switches.
    for (int32_t i = 0; i < 3; ++i) data->assist_roi[i] = (p.prop_assist_roi >> i) & 1;
    AF_LOG("[InitHB] property assist_roi %d %d %d, scalable pd %d\n", data->assist_roi[0], data->assist_roi[1],
           data->assist_roi[2], p.prop_scalable_pd);
}

// The Hybrid module's device slots and texts.
namespace {

// The entries are matched by position and used as log formats, so their order and their % fields
// must fit what the slot code passes.
const af_SlotTexts kTexts = {
    "[AF_Create][Hybrid] dev %d.",
    "fail! device id > %d\n",
    "fail! already created %d.\n",
    "fail! create buffer fail state %d data %p\n",
    "OK! state %d data %p size %d\n",
    "[AF_Delete][Hybrid] dev %d.",
    "fail! device id > %d\n",
    "OK!\n",
    "NOT created or already release. %d.\n",
};
// Writes the device number into the slot's buffer; Hybrid_Setup and InitHB take it from there for
// their own records.
void stamp(void* buf, uint32_t device) { static_cast<af_Hybrid_Data*>(buf)->device = static_cast<int32_t>(device); }
const af_SlotKind kKind = {kAfSlotB1, sizeof(af_Hybrid_Data), &kTexts, stamp, nullptr};
// The one table behind the four functions below, indexed through the device number.
af_SlotTable g_slots;

}  // namespace

int32_t AF_Create_Hybrid(uint32_t device) { return af_slot_create(kKind, g_slots, device); }
int32_t AF_Delete_Hybrid(uint32_t device) { return af_slot_delete(kKind, g_slots, device); }
// The cast holds because kKind gives the slots the size of af_Hybrid_Data.
af_Hybrid_Data* AF_GetBuf_Hybrid(uint32_t device) { return static_cast<af_Hybrid_Data*>(af_slot_buf(g_slots, device)); }
int32_t AF_GetState_Hybrid(uint32_t device) { return af_slot_state(g_slots, device); }
