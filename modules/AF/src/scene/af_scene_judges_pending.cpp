// Stands in for the object, face and AI-scene judges and the hybrid trigger and hunting judges
// until their own code comes: they decide nothing, so their results keep the values the resets
// left (no trigger, no takeover of the focus region, no restart). Nothing may rely on these
// values; the judges' issue replaces this file.
#include "af_scene.h"
#include "af_scene_parts.h"

void scd_judgeAiScene(af_Scene_Data*) {}
void scd_judgeObject(af_Scene_Data*) {}
void scd_judgeFace(af_Scene_Data*) {}
void scd_judgeCustomStable(af_Scene_Data*) {}
void scd_judgeHbTrackS3(af_Scene_Data*) {}
void scd_judgeAntiHunting(af_Scene_Data*) {}
void scd_judgeDss(af_Scene_Data*, int32_t, int32_t) {}
int32_t scd_judgeRetrigger(af_Scene_Data*) { return 0; }
int32_t scd_judgeObjectPriority(af_Scene_Data*) { return 0; }
int32_t scd_judgeFacePriority(af_Scene_Data*) { return 0; }
void scd_resetObjectJudge(af_Scene_Data*) {}
void scd_resetFaceJudge(af_Scene_Data*) {}
