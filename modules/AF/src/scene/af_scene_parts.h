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
// v held to the OTP range (its ends in either order).
int32_t scd_clampOtp(const af_Scene_Data* d, int64_t v);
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
// A PD target that settles during a search switches it to a PD move; for the object and face
// regions the region's own trigger is raised with it.
void scd_judgeDss(af_Scene_Data* d);
// 1 when the running search is to start again.
int32_t scd_judgeRetrigger(af_Scene_Data* d);
int32_t scd_judgeObjectPriority(af_Scene_Data* d);
int32_t scd_judgeFacePriority(af_Scene_Data* d);
// The object and face judges' resets.
void scd_resetObjectJudge(af_Scene_Data* d);
void scd_resetFaceJudge(af_Scene_Data* d);

// ---- what the object and face judges share ----

// One history entry as the area judges see it: a rectangle, whether it was filled, and for faces
// the count and landmark measures of the position-stable rule.
struct scd_AreaEntry {
    int32_t x, y, w, h;
    int32_t filled;
    int32_t count, cv, rop, rip;
};
struct scd_AreaParams {
    int32_t chg_num, chg_range, chg_thr, chg_mode;
    int32_t stb_num, stb_range, stb_thr, fs_stb_thr;
    int32_t permission;            // the stable results need it to be 1
    int32_t lmcv_thr, posture_thr; // faces: the position-stable rule (0: every entry holds)
};
struct scd_AreaResult {
    int32_t chg, chg_pct, stat_chg;
    int32_t stb, stb_pct, fs_stb;
    int32_t chg_count, stb_count, fs_count;
};
// The area change and stable judges over `n` history entries (newest first) against the
// area-change reference and the statistic-change reference rectangles {x, y, w, h}.
void scd_judgeArea(const scd_AreaEntry* e, int32_t n, const int32_t chg_ref[4], const int32_t stat_ref[4],
                   const scd_AreaParams& p, scd_AreaResult* r);
// A frame's PD targets into the history, newest first.
void scd_pushPd(scd_PdHistory& h, int32_t target, int32_t conf, int32_t cen_target, int32_t cen_conf);
// The frame's area judges' result kept in the judge's state.
void scd_keepArea(scd_TrackJudge& t, const scd_AreaParams& ap, const scd_AreaResult& r);
// The spread of the PD targets over the newest `count` entries (held to 1..29): 999 unless the
// smallest confidence reaches thr, else the root mean square deviation from the newest target x
// 100 / range (`range0` when the range is 0). The subject's when present, else the centre's.
int32_t scd_historyDeviation(const scd_PdHistory& h, int32_t count, int32_t thr, int32_t range, int32_t range0,
                             bool present, const char* tag);
// The steps of the object and face judges' state machine that the two share: states 0 to 2 of
// the frame (a state entered goes on in the same frame). `stay` keeps state 1; `go` (or a break
// count that reached brk_thr, when `brk_test`) leads from state 2 to state 3. Returns 1 when state 3
// is reached: the caller does its actions and returns the judge to state 1.
int32_t scd_trackStates(scd_TrackJudge& t, bool stay, bool go, bool brk_test, int32_t brk_thr);
// Whether the subject has come to rest: `counting` (a PD below its threshold) confirms it over
// conf_thr frames; until then, and when the spread reaches `limit`, only outside Monitor.
int32_t scd_moveStable(scd_TrackJudge& t, bool counting, bool is_stb, int32_t conf_thr, int32_t limit, int32_t af_state);

// The priority test of an object or face that is detected but not yet followed: it takes the
// region from the centre unless its PD and the centre's agree on where to move (then the centre's
// refocus serves it as well), and only after chk_num detections.
struct scd_PriorityInput {
    int32_t target, conf, thr;     // the subject's PD
    int32_t diff_thr, chk_num;     // tuning: target difference percent of the range, detections
    int32_t dcnt;                  // detections so far
};
struct scd_PriorityResult {
    int32_t dir, cen_dir, diff_thr, result;
};
scd_PriorityResult scd_priority(const af_Scene_Data* d, const scd_PriorityInput& pi);

// The PD set the hybrid judges read this frame: the second set for a non-touch region in afMode 1.
void scd_pdSet(const af_Scene_Data* d, int32_t* conf, int32_t* target, int32_t* thr);
// A change or stable range of the tuning, held to the 30 history entries.
inline int32_t scd_historyRange(int32_t range) { return range > kScdTrackHistory ? kScdTrackHistory : range; }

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
