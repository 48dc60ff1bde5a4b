// The object, face, AI-scene and hybrid judges as the monitor's and references' tests see them:
// linked in place of the module's judge files, each leaves the results the test set in the
// judges' state untouched, so that those tests drive the monitor's decision and output directly.
#include "af_scene.h"
#include "af_scene_parts.h"

void scd_judgeAiScene(af_Scene_Data*) {}
void scd_judgeObject(af_Scene_Data*) {}
void scd_judgeFace(af_Scene_Data*) {}
void scd_judgeCustomStable(af_Scene_Data*) {}
void scd_judgeHbTrackS3(af_Scene_Data*) {}
void scd_judgeAntiHunting(af_Scene_Data*) {}
void scd_judgeDss(af_Scene_Data*) {}
int32_t scd_judgeRetrigger(af_Scene_Data*) { return 0; }
int32_t scd_judgeObjectPriority(af_Scene_Data*) { return 0; }
int32_t scd_judgeFacePriority(af_Scene_Data*) { return 0; }
void scd_resetObjectJudge(af_Scene_Data*) {}
void scd_resetFaceJudge(af_Scene_Data*) {}
