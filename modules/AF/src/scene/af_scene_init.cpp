// The Scene module's start values, the checks every step makes first and the few words other
// states keep in it.
#include <string.h>

#include "af_log.h"
#include "af_scene.h"
#include "af_scene_parts.h"
#include "af_slot.h"

int32_t Scene_Init(af_Scene_Data* d) {
    if (!d) {
        AF_LOG("SCD algo is null pointer");
        return 1;
    }
    // The record pointers go too: nothing runs until the next tuning load.
    memset(d, 0, sizeof *d);
    // The start values other than zero have to follow the memset, which would wipe them.
    d->hb_stable_word = 0xffffff;
    d->wait_stable = 1;
    d->enter_cam_latch = 1;
    d->last_state = 1;
    af_SceneDetectors& det = d->det;
    det.gmv_ref = kScdInvalid;
    det.gyro_ref = kScdInvalid;
    for (int32_t& r : det.acce_ref) r = kScdInvalid;
    det.ld_ref = kScdInvalid;
    // The references start as invalid because 0 could pass for a real reading; scd_detectPD judges
    // nothing while this one is invalid.
    det.pd_ref_pos = kScdInvalid;
    constexpr int32_t kStartStable[] = {kScdBitGyro, kScdBitAcce, kScdBitGmv, kScdBitHist, kScdBitAe,
                                        kScdBitGSum, kScdBitFv,   kScdBitPd,  kScdBitLd};
    for (int32_t bit : kStartStable) d->stb[bit] = 1;
    det.hist_last_diff[0] = 255;
    det.hist_last_diff[1] = 255;
    d->stable_result = 1;
    d->output.faceOutStable = 1;
    return 0;
}

// Answers 1 only with the scene1 record loaded and both FV counts at least 1; a null pointer or a
// missing record gives 0.
int32_t Scene_GetParamEnable(const af_Scene_Data* d) {
    if (!d) {
        AF_LOG("SCD algo is null pointer");
        return 0;
    }
    const af_scene1_View* s1 = d->scene1;
    return s1 && s1->fv_chg_num >= 1 && s1->fv_stb_num > 0 ? 1 : 0;
}

void Scene_SaveLastAfMode(af_Scene_Data* d) {
    if (!d) {
        AF_LOG("SCD algo is null pointer");
        return;
    }
    // scd_detectPD looks for a last mode of 1 with a current mode of 2 or 3, so this has to run
    // after the detection; saved earlier in the frame, both modes would be equal and its defocus
    // rule could not fire.
    d->last_af_mode = d->input.afMode;
}

// Answers 1 if any of the four records is missing. It reads d unchecked, so the caller tests d
// first; where and line only go to the log.
int32_t scd_paramMissing(const af_Scene_Data* d, const char* where, int32_t line) {
    if (d->scene0 && d->scene1 && d->scene2 && d->face) return 0;
    AF_LOG("SCD parameter is null pointer %p %p %p %p %s@%d\n", static_cast<const void*>(d->scene0),
           static_cast<const void*>(d->scene1), static_cast<const void*>(d->scene2), static_cast<const void*>(d->face),
           where, line);
    return 1;
}

// The Scene module's device slots and texts.
namespace {

// The texts are matched to the fields of af_SlotTexts by position, so their order and their format
// arguments must be kept.
const af_SlotTexts kTexts = {
    "[AF_Create][Scene] dev %d.",
    "fail! device id > %d\n",
    "fail! already created %d.\n",
    "fail! create buffer fail id %d state %d data %p\n",
    "OK! id %d state %d data %p size %d\n",
    "[AF_Delete][Scene] dev %d.",
    "fail! device id > %d\n",
    "OK!\n",
    "fail! NOT created %d.\n",
};
const af_SlotKind kKind = {kAfSlotB, kAfSceneDataSize, &kTexts, nullptr, nullptr};
// The four functions below share this table, so a buffer made by AF_Create_Scene is the one the
// others look up.
af_SlotTable g_slots;

}  // namespace

int32_t AF_Create_Scene(uint32_t device) { return af_slot_create(kKind, g_slots, device); }
int32_t AF_Delete_Scene(uint32_t device) { return af_slot_delete(kKind, g_slots, device); }
af_Scene_Data* AF_GetBuf_Scene(uint32_t device) { return static_cast<af_Scene_Data*>(af_slot_buf(g_slots, device)); }
int32_t AF_GetState_Scene(uint32_t device) { return af_slot_state(g_slots, device); }
