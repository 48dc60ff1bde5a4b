// The hunting judges: anti-hunting (no new search at a position and scene already searched in
// vain), DSS (a search whose PD target has settled turns into a PD move) and the retrigger of a
// search during which the scene changed.
#include <math.h>
#include <string.h>

#include "af_log.h"
#include "af_numeric.h"
#include "af_scene.h"
#include "af_scene_parts.h"

namespace {

// Must not exceed the row count of judge.dss_hist: scd_judgeDss shifts this many rows and clamps
// its averaging window to it.
constexpr int32_t kDssHistory = 16;

}  // namespace

// Acts as a veto on triggers raised earlier: it clears status and hb_trigger when every checked
// history entry matches the present position and scene. With neither flag set there is nothing to
// veto, so it returns before touching the history.
void scd_judgeAntiHunting(af_Scene_Data* d) {
    af_SceneJudges& j = d->judge;
    if (d->status == 0 && j.hb_trigger == 0) return;
    const af_SceneInput& in = d->input;
    const af_SceneParam& p = d->param;
    const af_scene1_View& s1 = *d->scene1;
    // In states 3 and 11 the newest stored position is the centre of the window instead of the
    // current lens position.
    const int64_t g = in.afState == 3 || in.afState == 11 ? j.anti_pos[0] : in.lensPos;
    // The tolerance is a percentage of range. With range 40 and a threshold of 150 it is 60, so a
    // centre of 500 gives a window of 440 to 560 before clamping. The clamp on the threshold keeps
    // the 64-bit product from overflowing.
    const int64_t tol = static_cast<int64_t>(in.range) * af_ClampI32(s1.anti_pos_tbl_thr, -100000, 100000) / 100;
    const int32_t low = scd_clampOtp(d, af_AbsI64(g - tol)), high = scd_clampOtp(d, af_AbsI64(g + tol));
    int32_t far = 0, near = 0;
    scd_rangeLimits(d, &far, &near);
    j.anti_hist[0] = in.histogram[11];
    const uint32_t exclude = static_cast<uint32_t>(s1.anti_exclude);
    const int32_t n = s1.anti_chk_num < 8 ? s1.anti_chk_num : 8;
    int32_t count = 0;
    AF_LOG("SCD_D: Anti ");
    for (int32_t i = 0; i < n; ++i) {
        // A stored position of 0 ends the scan. The limit tests do not depend on i, so a window
        // touching the near or far limit stops at the first entry with count 0, and nothing is
        // vetoed there.
        if (j.anti_pos[i] == 0 || high >= near || far >= low) break;
        const uint32_t rc = static_cast<uint32_t>(j.anti_chg[i]), rs = static_cast<uint32_t>(j.anti_stb[i]);
        const bool pos = low < j.anti_pos[i] && j.anti_pos[i] < high;
        const bool chg = (d->change_word & p.anti_active) == (rc & p.anti_active);
        const bool stb = (d->stable_word & p.anti_stable) == (rs & p.anti_stable);
        const bool hist = j.anti_hist[i] > s1.anti_hist_coef;
        const bool exc_chg = (d->change_word & exclude) == 0;
        // An exclude mask of 0 must pass explicitly, because the AND with it is always 0 and would
        // otherwise block the veto for good.
        const bool exc_stb = exclude == 0 || (d->stable_word & exclude) != 0;
        // A mismatch restarts the run: match, miss, match leaves 1, not 2. Reaching a required 3
        // therefore takes three matches in a row.
        count = pos && chg && stb && hist && exc_chg && exc_stb ? count + 1 : 0;
        AF_LOG("[%d] ", i);
        AF_LOG("Pos %d Tbl %d Tmp %d ", j.anti_pos[i], in.range, in.lensPos);
        AF_LOG("Chg %d Ref %x Tmp %x ", chg ? 1 : 0, rc, d->change_word);
        AF_LOG("Stb %d Ref %x Tmp %x ", stb ? 1 : 0, rs, d->stable_word);
        AF_LOG("Hist %d Coef %d Tmp %d, ", hist ? 1 : 0, s1.anti_hist_coef, j.anti_hist[i]);
        AF_LOG("ExcChg %d, ExcStb %d, ", exc_chg ? 1 : 0, exc_stb ? 1 : 0);
    }
    j.anti_count = count;
    AF_LOG("cnt %d \n", count);
    // Without the test for a positive setting, a setting of 0 would be met by a count of 0 and
    // every trigger would be suppressed.
    if (s1.anti_chk_num > 0 && count >= s1.anti_chk_num) {
        d->status = 0;
        j.hb_trigger = 0;
        AF_LOG("prevent repeated trigger ");
    }
}

void scd_judgeDss(af_Scene_Data* d) {
    const af_SceneInput& in = d->input;
    const af_SceneParam& p = d->param;
    const af_scene2_View& s2 = *d->scene2;
    af_SceneJudges& j = d->judge;
    if (in.afState != 3 || in.hybridBits == 0 || p.hb_scene_enable == 0 || in.hybridAllowed != 1) {
        j.dss_search = 0;
        // Only the newest row is zeroed. Later frames shift it back, and its confidence of 0 fails
        // any need_conf above 0 while it is inside the window; with a period of 5, the fifth new
        // PD frame is the first free of it.
        memset(j.dss_hist[0], 0, sizeof j.dss_hist[0]);
        return;
    }
    if (in.reCaf != 0) {
        AF_LOG("SCD_D: DSS skip due to re-caf %d , state %d \n", in.reCaf, in.afState);
        return;
    }
    int32_t period = 0, tar_vari = 0, conf_thr = 0, off_peak = 0;
    uint32_t mask = 0;
    switch (in.roiType) {
    case 1:
        period = s2.search_period_ap, tar_vari = s2.search_tar_vari_ap, conf_thr = s2.search_conf_thr_ap;
        off_peak = s2.search_off_peak_ap, mask = p.search_stb[2];
        break;
    case 2:
        period = p.ot_search[0], tar_vari = p.ot_search[1], conf_thr = p.ot_search[2], off_peak = p.ot_search[3];
        mask = p.ot_search_stb;
        break;
    case 3:
        period = s2.search_period_fd, tar_vari = s2.search_tar_vari_fd, conf_thr = s2.search_conf_thr_fd;
        off_peak = s2.search_off_peak_fd, mask = p.search_stb[1];
        break;
    case 4:
        period = s2.search_period_cen, tar_vari = s2.search_tar_vari_cen, conf_thr = s2.search_conf_thr_cen;
        off_peak = s2.search_off_peak_cen, mask = p.search_stb[0];
        break;
    default:
        j.dss_search = 0;
        return;
    }
    j.dss_search = 0;
    // Frames without a PD update are not stored, since repeating an old reading would make the
    // target look steadier than it is.
    if (in.pdUpdate != 1 || period == 0) return;
    // The history holds 16 frames; a longer tuned period uses all of them.
    const int32_t n = af_ClampI32(period, 1, kDssHistory);
    int32_t conf = 0, target = 0, thr = 0;
    scd_pdSet(d, &conf, &target, &thr);
    memmove(j.dss_hist[1], j.dss_hist[0], (kDssHistory - 1) * sizeof j.dss_hist[0]);
    j.dss_hist[0][0] = target;
    j.dss_hist[0][1] = conf;
    j.dss_hist[0][2] = in.pdAbnormal;
    j.dss_hist[0][3] = in.lensPos;
    double sum = 0;  // squares of target differences may pass 2^63
    int32_t min_conf = 999;
    AF_LOG("SCD_D: DSS %d tempTar/Conf ", n);
    for (int32_t i = 0; i < n; ++i) {
        const int64_t dt = static_cast<int64_t>(j.dss_hist[i][0]) - target;
        sum += static_cast<double>(dt) * static_cast<double>(dt);
        if (j.dss_hist[i][1] < min_conf) min_conf = j.dss_hist[i][1];
        AF_LOG("%d(%d), ", j.dss_hist[i][0], j.dss_hist[i][1]);
    }
    // This is the root mean square distance from the newest target, not from the mean. Targets
    // 500, 496, 504, 500 sum to 32, and the root of 8 truncates to 2; with range 40 that is 5
    // percent, which passes a tar_vari of 5.
    const int64_t std_tar = static_cast<int64_t>(sqrt(sum / n));
    const int32_t need_conf = af_ClampI32(af_SatI32(static_cast<int64_t>(thr) + conf_thr), 0, 101);
    // Without a lens step the spread cannot be judged: not ready.
    const int64_t std_thr = in.range >= 1 ? std_tar * 100 / in.range : 0;
    const bool ready = in.range >= 1 && min_conf >= need_conf && tar_vari >= std_thr;
    const int64_t off = static_cast<int64_t>(in.range) * off_peak / 100;
    // A PD move is worthwhile only if the lens is still far from the target: range 40 and off_peak
    // 150 demand more than 60.
    const bool moved = off < af_AbsI64(static_cast<int64_t>(in.lensPos) - target);
    const bool stable = scd_stableHolds(d, mask) != 0 && (in.roiType != 3 || j.fd.area_stb != 0);
    const bool input_err = j.hb_input_err != 0;
    int32_t fd_ot = 0;
    // A failed test leaves hb_trigger as it was, so a trigger set by an earlier judge survives.
    if (ready && moved && stable && !input_err && p.hb_scene_enable != 0) {
        j.dss_search = 1;
        j.hb_trigger = 1;
        if (in.roiType == 3) {
            j.face_trigger = j.face_hybrid = 1;
            fd_ot = 1;
        } else if (in.roiType == 2) {
            j.object_trigger = j.object_hybrid = 1;
            fd_ot = 1;
        }
    }
    AF_LOG("stdTar %d, stdThr %d ConfThr %d HbRdy %d ", af_SatI32(std_tar), tar_vari, need_conf, ready ? 1 : 0);
    AF_LOG("offPeak %d Thr %d inputErr %d movHunt %d ", af_SatI32(off), off_peak, input_err ? 1 : 0, moved ? 1 : 0);
    AF_LOG("envRdy %d HbFlag %d FdOtFlag %d\n", stable ? 1 : 0, j.hb_trigger, fd_ot);
}

int32_t scd_judgeRetrigger(af_Scene_Data* d) {
    const af_SceneInput& in = d->input;
    const af_SceneParam& p = d->param;
    af_SceneJudges& j = d->judge;
    const uint32_t f = in.apMode == 1 || in.afLock != 0 || in.afMode == 1 ? 0 : p.focusing_chg;
    const bool mode = (in.afMode == 1 || in.afMode == 2 || in.afMode == 3) && in.hbSceneDisable == 0;
    const bool subject = j.face_trigger != 0 || j.object_trigger != 0;
    bool state = subject;
    // States 2, 3 and 11 always permit a retrigger and 7 never does. State 5 permits it unless it
    // followed state 10; then, as in the states not listed, a face or object trigger is required.
    switch (in.afState) {
    case 2:
    case 3:
    case 11: state = true; break;
    case 7: state = false; break;
    case 5: state = j.prev_af_state == 10 ? subject : true; break;
    default: break;
    }
    const bool search = d->monitor_change != 0 || d->monitor_hybrid != 0;
    const bool one_shot_search = d->param.one_shot_enable != 0 && in.afState == 10;
    // With one-shot enabled in state 10, a face or object trigger is ignored when the ROI is of
    // that same kind.
    j.face_done = in.roiType == 3 && one_shot_search ? 0 : j.face_trigger;
    j.object_done = in.roiType == 2 && one_shot_search ? 0 : j.object_trigger;
    j.change_done = scd_changeMatches(d, f);
    const bool detect = j.change_done != 0 || j.face_done != 0 || j.object_done != 0 || j.dss_search != 0;
    // All four conditions must hold. The focusing reference is renewed only on a retrigger, so a
    // refused frame leaves it in place for the next comparison.
    if (mode && state && search && detect) {
        scd_renewFocusing(d);
        AF_LOG("Raise retrigger flag %d %d ", in.afState, in.roiType);
        AF_LOG("Param %x ChgBit %x ", f, d->change_word);
        AF_LOG("FD %d OT %d SerchEnv %d OZ %d ", j.face_done, j.object_done, j.dss_search, d->zoom_tracking);
        AF_LOG("Trigger at %d \n", in.afState);
        return 1;
    }
    AF_LOG("retrigger cond %d %d ", mode ? 1 : 0, state ? 1 : 0);
    AF_LOG("Param %x ChgBit %x FD %d OT %d SerchEnv %d ", f, d->change_word, j.face_done, j.object_done, j.dss_search);
    AF_LOG("mode %d st %d search %d detect %d ", in.afMode, in.afState, search ? 1 : 0, detect ? 1 : 0);
    AF_LOG("Status at %d \n", in.afState);
    return 0;
}
