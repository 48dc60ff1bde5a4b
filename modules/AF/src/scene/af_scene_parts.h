// The Scene module's inner steps, shared by its files and by nothing outside the module: the
// detectors and judges the monitor step runs, the renewals of the references, and the mask tests.
#pragma once

#include <stdint.h>

#include "af_scene.h"

// ---- mask tests on the frame's scene words ----

// A change mask matches when a detector it names reports change; while AF is locked only an
// APSel change counts.
int32_t scd_changeMatches(const af_Scene_Data* d, uint32_t mask);
// A stable mask holds when every detector it names reports stable.
int32_t scd_stableHolds(const af_Scene_Data* d, uint32_t mask);

// ---- frame-count scaling ----

// A tuning count p given at baseFrameTime, in frames of the current frame time: (p mod 100) scaled,
// rounded; 0 when the frame time is 0.
int32_t scd_frames(const af_Scene_Data* d, int32_t p);
// n(p) held to lo..hi.
int32_t scd_framesIn(const af_Scene_Data* d, int32_t p, int32_t lo, int32_t hi);
// n(p) held to lo..p: below lo it is lo, else the smaller of n(p) and p.
int32_t scd_framesUpTo(const af_Scene_Data* d, int32_t p, int32_t lo);

// ---- the building blocks of the detectors ----

// A change that must hold for `need` frames against reference `ref` with threshold `thr`: the
// count grows on frames beyond the threshold, a quiet frame resets a count that has not reached
// `need`, and a threshold below 1 clears it. The flag.
int32_t scd_updateChangeCounter(scd_ChangeCounter* c, int32_t need, int32_t thr, int32_t ref, int32_t cur);
// Stores `cur` in the window's history and reports stable when at least `need` of the last
// `window` samples lie within `tol` of it; a window below 1 clears the record and reports stable.
int32_t scd_updateStableWindow(scd_StableWindow* w, int32_t window, int32_t need, int32_t tol, int32_t cur);
// The far limit |infPos - range| and the near limit |macroPos + range|, each held to the OTP range.
void scd_rangeLimits(const af_Scene_Data* d, int32_t* far, int32_t* near);
// 1 when the lens and `target` are both at or beyond the far limit |infPos - range| or both at
// or beyond the near limit |macroPos + range|, each held to the OTP range.
int32_t scd_atRangeEdge(const af_Scene_Data* d, int32_t target);
// A stable count of the hybrid table in afState 10 and 11 with hybrid AF on, else `tuned`.
int32_t scd_stableCount(const af_Scene_Data* d, int32_t tuned, int32_t hybrid);

// ---- the detectors, in the status update's order: each writes its change and stable flag ----

void scd_detectGMV(af_Scene_Data* d);
void scd_detectGyro(af_Scene_Data* d);
void scd_detectAcce(af_Scene_Data* d);
void scd_detectPD(af_Scene_Data* d);  // with the PD target change and target fixed
void scd_detectLD(af_Scene_Data* d);
void scd_detectFV(af_Scene_Data* d);
void scd_detectGSum(af_Scene_Data* d);
void scd_detectHist(af_Scene_Data* d);
void scd_detectAE(af_Scene_Data* d);
void scd_detectAER(af_Scene_Data* d);
void scd_detectAPSel(af_Scene_Data* d);
void scd_detectZoom(af_Scene_Data* d);
void scd_detectRefocus(af_Scene_Data* d);

// ---- the judges, in the monitor step's order ----

void scd_judgeAiScene(af_Scene_Data* d);
void scd_judgeObject(af_Scene_Data* d);
void scd_judgeFace(af_Scene_Data* d);
void scd_judgeCustomStable(af_Scene_Data* d);
void scd_judgeHbTrackS3(af_Scene_Data* d);
void scd_judgeAntiHunting(af_Scene_Data* d);
// Given the trigger and hybrid flag of the region in use (face for region type 3, else object).
void scd_judgeDss(af_Scene_Data* d, int32_t trigger, int32_t hybrid);
// 1 when the running search is to start again.
int32_t scd_judgeRetrigger(af_Scene_Data* d);
int32_t scd_judgeObjectPriority(af_Scene_Data* d);
int32_t scd_judgeFacePriority(af_Scene_Data* d);
// The object and face judges' resets.
void scd_resetObjectJudge(af_Scene_Data* d);
void scd_resetFaceJudge(af_Scene_Data* d);

// ---- renewals of the references ----

void scd_renewInfocus(af_Scene_Data* d);
// The frame's window colour sums, their count and the brightness become the GSum reference.
void scd_takeGSumRef(af_Scene_Data* d);
void scd_renewFocusing(af_Scene_Data* d);
void scd_renewLaser(af_Scene_Data* d);
void scd_renewObject(af_Scene_Data* d);
void scd_renewFace(af_Scene_Data* d);
// The laser confidence as a reference: 80 when confident within ldDist, -9999999 beyond it,
// else `otherwise`.
int32_t scd_laserConfRef(const af_Scene_Data* d, int32_t otherwise);

// "SCD parameter is null pointer ..." for `where` and 1 when a tuning record is missing, else 0.
int32_t scd_paramMissing(const af_Scene_Data* d, const char* where, int32_t line);
