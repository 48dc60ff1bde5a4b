// The AI segmentation's reset, its tuning and the sky weight by LV.
#include <string.h>

#include "af_aiseg.h"
#include "af_log.h"
#include "af_numeric.h"
#include "af_slot.h"

namespace {

constexpr int32_t kDefaultThrFloor = 5;   // a default threshold below it is taken as 4
constexpr int32_t kDefaultThrLow = 4;
constexpr int32_t kClassThrFloor = 16;    // a class threshold below it is taken as 15
constexpr int32_t kClassThrLow = 15;

uint8_t class_thr(int32_t word) {
    const int32_t v = word % 1000;
    return static_cast<uint8_t>(v < kClassThrFloor ? kClassThrLow : v);
}

}  // namespace

void AISEG_Reset(af_AISEG_Data* data) {
    if (!data) return;
    memset(static_cast<void*>(data), 0, sizeof *data);
    af_AisegSource& s = data->source;
    s.scene_class_count = -1;
    s.portrait_class_count = -1;
    s.scene_table = nullptr;
    s.portrait_table = nullptr;
    // No class map has been made yet.
    s.scene_result = s.portrait_result = 1;
}

int32_t AISEG_SetParam(af_AISEG_Data* data, af_coefs_View* coefs) {
    if (!data || !coefs) return 3;
    af_AISEG_Param& p = data->param;
    p.enable = coefs->ai_enable;
    // A remainder is never above 999 nor below -999; a negative one falls under the floor.
    int32_t t22 = coefs->ai_default_thr % 1000;
    if (t22 < kDefaultThrFloor) t22 = kDefaultThrLow;
    coefs->ai_default_thr = t22;
    const uint8_t def = static_cast<uint8_t>(t22);
    memset(p.scene_thr, def, sizeof p.scene_thr);
    p.portrait_thr[0] = def;
    p.scene_thr[1] = class_thr(coefs->ai_class1_thr);
    p.scene_thr[2] = class_thr(coefs->ai_class2_thr);
    p.scene_thr[kAisegClassPerson] = class_thr(coefs->ai_person_thr);
    p.scene_thr[kAisegClassSky] = class_thr(coefs->ai_sky_thr);
    for (int32_t k = 1; k < kAisegPortraitClasses; ++k) p.portrait_thr[k] = class_thr(coefs->ai_person_thr);
    // Both ramps have zero width: full weight from the day LV up and below the night LV, 1 between.
    const int32_t day = coefs->ai_day_sky_lv, night = coefs->ai_night_sky_lv;
    p.sky = af_AISEG_SkyRamp{{{day, 1}, {day, 100}}, {{night, 100}, {night, 1}}};
    if (g_af_log.level > 0) {
        af_log_print("[AFParam][AI SCENE][Param]Ena %d, scene prob:", p.enable);
        for (int32_t k = 0; k < kAisegSceneClasses; ++k) af_log_print("[%d] %d, ", k, p.scene_thr[k]);
        af_log_print("\n");
        af_log_print("[AFParam][AI SCENE][Param]Ena %d, portrait prob:", p.enable);
        for (int32_t k = 0; k < kAisegPortraitClasses; ++k) af_log_print("[%d] %d, ", k, p.portrait_thr[k]);
        af_log_print("\n");
        af_log_print("[AFParam][AI SCENE][Param]day sky lv %d, night sky lv %d\n", day, night);
    }
    return 0;
}

int32_t AISEG_SkyWeight(const af_AISEG_SkyRamp* ramp, int32_t lv) {
    if (!ramp) return 100;
    const int32_t day_lv = ramp->day[1][0], night_lv = ramp->night[1][0];
    if (day_lv == 0 || lv >= day_lv) return 100;
    if (lv >= night_lv) {
        const int32_t x0 = ramp->day[0][0];
        return lv > x0 ? af_Interpolate(lv, x0, day_lv, ramp->day[0][1], ramp->day[1][1]) : ramp->day[0][1];
    }
    const int32_t x0 = ramp->night[0][0];
    return lv > x0 ? af_Interpolate(lv, x0, night_lv, ramp->night[0][1], ramp->night[1][1]) : ramp->night[0][1];
}

// The AISEG module's device slots and texts.
namespace {

const af_SlotTexts kTexts = {
    "[AF_Create][AISEG] dev %d.",
    "fail! device id > %d\n",
    "fail! already created %d.\n",
    "fail! create buffer fail id %d state %d data %p\n",
    "OK! id %d state %d data %p size %d\n",
    "[AF_Delete][AISEG] dev %d.",
    "fail! device id > %d\n",
    "OK!\n",
    "fail! NOT created %d.\n",
};
const af_SlotKind kKind = {kAfSlotB, sizeof(af_AISEG_Data), &kTexts, nullptr, nullptr};
af_SlotTable g_slots;

}  // namespace

int32_t AF_Create_AISEG(uint32_t device) { return af_slot_create(kKind, g_slots, device); }
int32_t AF_Delete_AISEG(uint32_t device) { return af_slot_delete(kKind, g_slots, device); }
af_AISEG_Data* AF_GetBuf_AISEG(uint32_t device) { return static_cast<af_AISEG_Data*>(af_slot_buf(g_slots, device)); }
int32_t AF_GetState_AISEG(uint32_t device) { return af_slot_state(g_slots, device); }
