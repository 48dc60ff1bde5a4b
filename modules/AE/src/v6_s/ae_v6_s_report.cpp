// The AE information and EXIF records of a v6_s instance: copies of what the last frame left in
// the instance, its tuning record and its statistics, in the host's fixed layouts.
#include "ae_v6_s_report.h"

#include <string.h>

#include "ae_algo_interface.h"
#include "ae_hdr_v6_s.h"
#include "ae_init_v6_s.h"
#include "ae_log.h"
#include "ae_log2_table.h"
#include "ae_param_Records.h"
#include "ae_ratio.h"
#include "ae_stat_v6_s.h"
#include "ae_state_v6_s.h"
#include "ae_v6_s_report_records.h"
#include "ae_version.h"
#include "ae_wide_arith.h"

namespace {

constexpr uint32_t kReportLog = 0x800;       // byte 1, bit 0x8 of the log mask
constexpr uint32_t kExifHead0 = 0x000B0009;
constexpr uint32_t kExifHead1 = 6101;
// Appears only in the log line of the EXIF data; the record itself carries
// AE_V6_S_EXIF_DATA_VERSION.
constexpr uint32_t kFaceExifVersion = 0x60009;
// Thousandths of a log2 step, so 400 is a ratio of about 1.32 between target and CWV. A distance
// of exactly 400 still counts as near wherever this is used.
constexpr int32_t kNearEv = 400;             // target and CWV within 0.4 EV
// A word index, not a byte offset: word 7 starts at byte 28 of the reserve block. The address
// handed out in fill_info_v2 and the words it logs both count from here, so they move together.
constexpr size_t kSeamParaWord = 7;          // the seamless parameters' first word in the reserve tuning

// Reads a 64-bit address that the host stored at byte offset `at` of its argument block. The copy
// through memcpy spares any demand on the block's alignment, and the result is null when the host
// stored 0. The block must be non-null and hold at least at + 8 bytes; the EXIF request uses
// offsets 0 and 8.
template <typename T>
T* address_in(const void* out, size_t at) {
    uint64_t word;
    memcpy(&word, static_cast<const uint8_t*>(out) + at, sizeof word);
    return reinterpret_cast<T*>(static_cast<uintptr_t>(word));
}

// The gate for the fillers that read statistics without testing pointers themselves: fill_info_v1
// and fill_exif_info use raw and calc, fill_exif_data uses raw and block. All three buffers are
// asked for together, so a report is filled whole or not at all. The state must be non-null here.
bool stats_ready(const ae_v6_s_state* s) { return s->res.stat_raw && s->res.stat_block && s->res.stat_calc; }

// Loads from the calculated statistics with no null test. Callers either run behind stats_ready or
// test stat_calc first, as target_distance and fill_info_v2 do; a new caller has to do one of the
// two.
uint32_t calc_u32(const ae_v6_s_state* s, size_t at) { return v6_s_load_u32(s->res.stat_calc, at); }

// A word of a tuning sub-record by its word index (the layouts name only what is read elsewhere).
template <typename Rec>
int32_t tuning_word(const Rec& rec, size_t word) {
    int32_t v = 0;
    // The word must lie wholly inside the record: word 7 needs 32 bytes. An index past the end
    // leaves v at 0, so a report shows 0 rather than reading the neighbouring sub-record. Copying
    // the bytes also avoids reading a differently typed field through an int32_t pointer.
    if ((word + 1) * 4 <= sizeof rec) memcpy(&v, reinterpret_cast<const uint8_t*>(&rec) + word * 4, sizeof v);
    return v;
}

// Gives a record in every case: without tuning, an all-zero one with static lifetime, so the
// returned reference stays valid and tuning values read as 0 with no test at each use. Code that
// must know whether tuning really exists has to look at res.nvram itself, as fill_info_v2 does
// before handing out an address.
const config::ae_group_Param& tuning_of(const ae_v6_s_state* s) {
    static const config::ae_group_Param kNone{};
    return s->res.nvram ? *s->res.nvram : kNone;
}

// One computation for the information record and for EXIF entry 32, from the same AFE and output
// ISP gains that both records also report singly, so the ISO and the gains of one report belong
// together.
uint32_t real_iso(const ae_v6_s_algo& a) {
    return cal_ev_ratio(1024, a.device.iso_base, a.cur.afe_gain, a.meter.isp_gain_out);
}

// |log2 target - log2 CWV| in thousandths; 0 without calculated statistics.
int32_t target_distance(const ae_v6_s_state* s) {
    // This 0 looks the same as a target that is met exactly, so a caller that reports nearness
    // must test stat_calc as well.
    if (!s->res.stat_calc) return 0;
    // A difference of logarithms is a ratio in EV: a target of 400 against a CWV of 200 gives
    // about 1000, one EV, and so does 200 against 400 once the sign is dropped.
    const int32_t d = ae_log2_at(nullptr, s->algo.target.final_cw) - ae_log2_at(nullptr, calc_u32(s, AE_V6_S_CALC_CWV));
    return d < 0 ? -d : d;
}

// The face converge value: 1000 while the face lock holds a face no brighter than the face Y
// limit (the face tuning's upper face luminance of the lock case), else the face Y itself.
constexpr size_t kFaceYLimitWord = 1687;
constexpr int32_t kFaceConverged = 1000;
// With a limit of 1200 and lock at 1, a face Y of 1100 reports 1000 and one of 1300 reports 1300.
// With lock at any other value the face Y passes through unchanged. Without tuning the limit reads
// as 0, so a positive face Y is then reported as it is.
int32_t face_converge(const ae_v6_s_algo& a, const config::ae_group_Param& t) {
    const int32_t y = a.face.target.face_y;
    return a.face.lock == 1 && y <= tuning_word(t.face, kFaceYLimitWord) ? kFaceConverged : y;
}

// Fills the first form of the information record. The caller has already found the state and all
// three statistics buffers present, as the histogram and calculated values are read here untested.
// The host's record is not cleared beforehand, so a field added to the layout needs its own
// assignment here.
void fill_info_v1(const ae_v6_s_state* s, ae_info_v6_s* r) {
    const ae_v6_s_algo& a = s->algo;
    const config::ae_group_Param& t = tuning_of(s);
    r->info_word = static_cast<uint32_t>(a.flow.info_word);
    r->final_target = a.target.final_cw;
    // Microseconds to nanoseconds, widened before the multiplication because 32 bits end at about
    // 4.29 s. An exposure of 5,000,000 us is 5,000,000,000 ns, stored as high word 1 and low word
    // 705,032,704. The host has to join both words; EXIF entry 540 carries the low one alone.
    const uint64_t exp_ns = static_cast<uint64_t>(a.cur.exp) * 1000;
    r->exp_lo = static_cast<uint32_t>(exp_ns);
    r->exp_hi = static_cast<uint32_t>(exp_ns >> 32);
    r->afe_gain = a.cur.afe_gain;
    r->isp_gain = a.meter.isp_gain_out;
    r->real_iso = real_iso(a);
    // The BV floor is a tuning word: held at the int32 top as the meter's LV is.
    r->lv = ae_sat_i32(static_cast<int64_t>(a.meter.bv_x10) + 50);
    // Both LV fields are the BV plus 5 in tenths: a BV of 3.0 is held as 30 and reported as 80.
    // The sum is made in 64 bits so that it can be clamped instead of wrapping near the int32
    // limit.
    r->real_lv = ae_sat_i32(static_cast<int64_t>(a.meter.real_bv_x10) + 50);
    r->const800 = 800;
    r->ae_stable = a.flow.ae_stable;
    r->touch_active = a.meter.in.touch_active;
    r->delta_idx = a.smooth.work.hist[0];
    r->finer_base = a.pline.finer_base;
    r->conv_reason = a.meter.conv_reason;
    // The bins are 32-bit words at consecutive byte offsets and are copied in full width here. The
    // EXIF data record packs the same histogram into 24 bits per bin, so the two agree only for
    // counts below 16,777,216.
    for (uint32_t i = 0; i < AE_V6_S_HIST_BINS; ++i) {
        r->hist_y[i] = v6_s_load_u32(s->res.stat_raw, AE_V6_S_RAW_HIST_Y + 4 * i);
    }
    r->avg_y = calc_u32(s, AE_V6_S_CALC_AVG_Y);
    r->cwv = calc_u32(s, AE_V6_S_CALC_CWV);
    r->idx = a.pline.out_idx;
    r->idx_f = a.pline.out_idx_f;
    // Reduced to 0 or 1 for the host; EXIF entry 956 gives the state's value as it stands.
    r->pline_changed = a.pline.changed != 0 ? 1 : 0;
    r->req_num = a.flow.req_num;
    r->frame_key = a.flow.frame_key;
    // The instance keeps EV compensation in hundredths of an EV and the record takes tenths.
    // Integer division cuts toward zero, so -33 is reported as -3. EXIF entry 65 keeps the
    // hundredths.
    r->ev_comp = a.evc.ev_comp / 10;
    r->fd_converge = face_converge(a, t);
    r->fd_stable = a.face.stable;
    r->fd_case = a.face.face_case;
    r->fd_bound[0] = a.face.target.lower;
    r->fd_bound[1] = a.face.target.upper;
    // A flash frame (AE state 5) reports the face words of the strobe recalculation.
    const bool strobe = a.flow.ae_state == 5;
    // The strobe pair is held link value first, target second, so index 1 belongs to fd_target and
    // index 0 to fd_link. Both fields switch on the same test; changing one alone would report a
    // target and a link from different calculations.
    r->fd_target = strobe ? a.sm.strobe_face[1] : a.face.target.final_target;
    r->fd_link = strobe ? a.sm.strobe_face[0] : a.target.face_cwr;
    r->fd_count = a.meter.in.face_num;
    // Runs over the record's fixed number of face slots and not over fd_count, taking one
    // luminance from each of the two sets the face measurement keeps per slot.
    for (int i = 0; i < AE_V6_S_FD_FACES; ++i) {
        r->fd_y[i] = a.face_y.fy.face[i].fdy;
        r->fd_y2[i] = a.face_y.set2[i].fdy2;
    }
    r->fd_first = a.host.faces[0];
    r->fd_first_again = a.host.faces[0];
    // The length is that of the record's array, so the instance's face list must be at least as
    // long and have the same byte layout; a change to either side has to be made to both.
    memcpy(r->fd_info, a.host.faces, sizeof r->fd_info);
    // Face tuning values are fetched by word index, here and below, and read as 0 when there is no
    // tuning record or the index lies past the face block. The fields' names carry the index, so
    // the two must be changed together.
    r->fd_param_1651 = tuning_word(t.face, 1651);
    r->fd_link_max_gain = a.target.face.max_gain;
    r->at_idx_max = a.pline.out_idx == a.pline.idx_max ? 1 : 0;
    // This is the switch in the tuning record; the face state's own enable word goes out
    // separately in EXIF entry 395.
    r->fd_en = t.flow.face_en;
    // Only the low byte of the face state fits the field. EXIF entry 386 has the wider value.
    r->fd_state_byte = static_cast<uint8_t>(a.face.fd_state);
    r->fd_trust = a.face.trust;
    r->fd_param_1652 = tuning_word(t.face, 1652);
    r->fd_param_1677 = tuning_word(t.face, 1677);
    r->fd_param_1653 = tuning_word(t.face, 1653);
    // One field serves two tuning words: 1655 while the face state is non-zero, 1654 while it is
    // zero. A reader needs fd_state_byte to tell which one it got; EXIF entries 438 and 439 give
    // both words.
    r->fd_param_state = tuning_word(t.face, a.face.fd_state != 0 ? 1655 : 1654);
    r->fd_param_1656 = tuning_word(t.face, 1656);
    r->fd_stable_flag = a.face.stable2;
    // The AI-HDR choice's EV differences; long to short spans long to normal and normal to short.
    const ae_hdr_ai_v6_s& ai = a.hdr.scene.ai;
    // With 1500 from long to normal and 1000 from normal to short, the pair is reported as 2500
    // and 1000. The sum is widened and clamped, so two large differences cannot wrap to a negative
    // one.
    r->hdr_evd[0] = ae_sat_i32(static_cast<int64_t>(ai.le_ne_evd) + ai.ne_se_evd);
    r->hdr_evd[1] = ai.ne_se_evd;
    r->fd_nor_evd = ai.face_evd;
    r->tch_nor_evd = ai.touch_evd;
    r->evbar_evd = ai.evbar_evd;
    r->auto_hdr = a.hdr.scene.detect.decision;
    // The statistics window: first column, first row, last column, last row.
    const uint32_t w[4] = {calc_u32(s, AE_V6_S_CALC_WIN), calc_u32(s, AE_V6_S_CALC_WIN + 4),
                           calc_u32(s, AE_V6_S_CALC_WIN + 8), calc_u32(s, AE_V6_S_CALC_WIN + 12)};
    // The two middle words change places on the way out: statistics words 10, 20, 30, 40 are
    // reported as 10, 30, 20, 40. EXIF entries 50 to 53 keep the order of the statistics, so the
    // two reports must not be compared index by index.
    r->stat_win[0] = static_cast<int32_t>(w[0]);
    r->stat_win[1] = static_cast<int32_t>(w[2]);
    r->stat_win[2] = static_cast<int32_t>(w[1]);
    r->stat_win[3] = static_cast<int32_t>(w[3]);
    AE_LOG_IF(kReportLog, "[get_ae_info_v6_s] Exp:%lld, Afe:%d, Isp:%d, ISO:%d, LV:%d/%d, DeltaIdx:%d, Idx:%d\n",
              static_cast<long long>(exp_ns), r->afe_gain, r->isp_gain, r->real_iso, r->lv, r->real_lv, r->delta_idx,
              r->idx);
    // The contrast link (LCE) runs on the face state; its switch, maximum gain and CWR.
    AE_LOG_IF(kReportLog, "[get_ae_info_v6_s] LCE state:%d. fd link:%d/%d/%d, fd target:%d/%d/%d, fd en:%d/%d\n",
              r->fd_state_byte, r->fd_param_1651, r->fd_link_max_gain, r->fd_link, r->fd_target, r->fd_bound[0],
              r->fd_bound[1], r->fd_en, r->fd_count);
    AE_LOG_IF(kReportLog,
              "[get_ae_info_v6_s] le_se_evd:%d, ne_se_evd:%d, fd_nor_evd_prv:%d, tch_nor_evd:%d, evbar_evd:%d, "
              "auto_det_hdr:%d\n",
              r->hdr_evd[0], r->hdr_evd[1], r->fd_nor_evd, r->tch_nor_evd, r->evbar_evd, r->auto_hdr);
}

// Fills the second form of the information record. Unlike the first form it is also reached before
// any statistics have come, so what it needs from stat_calc is tested here and replaced by 0. The
// rest comes from the state, which must be non-null, and from the tuning record if there is one.
void fill_info_v2(const ae_v6_s_state* s, ae_info_v2_v6_s* r) {
    const ae_v6_s_algo& a = s->algo;
    r->soft_stable = a.meter.soft_stable;
    r->pure_cwr = a.hdr.run.cwr_pure_stable;
    r->ori_dr = a.target.hdrdt.evd;
    // Each pass compares an exposure with the next shorter one, giving long to middle, middle to
    // short and short to very short, so three ratios need the four rows of hdr.exp.
    for (int k = 0; k < 3; ++k) {
        const uint32_t* o = a.hdr.exp[k];
        const uint32_t* n = a.hdr.exp[k + 1];
        // Exposure time and AFE gain of both rows go into the ratio; the third word of a row does
        // not. Dividing by 10 turns the inside per mille into the host's percent and drops the
        // remainder: 4000 becomes 400 and 1255 becomes 125.
        r->hdr_rto[k] = static_cast<int32_t>(ae_vhdr_cal_rto_from_exp_afe_v6_s(o[0], o[1], n[0], n[1]) / 10);
    }
    // Measured once so that deflk_word, target_near and the logged distance agree with each other.
    const int32_t dist = target_distance(s);
    r->flicker_en = a.target.deflk.active;
    // Marks with -1 a target more than 0.4 EV from the CWV. At a distance of exactly 400 it is 0,
    // and also without statistics, since the distance is then 0.
    r->deflk_word = dist > kNearEv ? -1 : 0;
    // Joins two separate flicker states, that of the normal target and that of the HDR steps,
    // whereas flicker_en above reflects the normal target alone. It can therefore be 1 while
    // flicker_en is 0.
    r->deflk_state = a.target.deflk.active != 0 || a.hdr.run.flk_state != 0 ? 1 : 0;
    r->seamless_res = a.hdr.run.seamless_res;
    // Rows run from long to very short, as the log line below names them. Only the first two words
    // of each row have a place in this record; the third goes out through EXIF entries 979, 982,
    // 985 and 997.
    for (int k = 0; k < 4; ++k) {
        r->exp_pair[k][0] = a.hdr.exp[k][0];
        r->exp_pair[k][1] = a.hdr.exp[k][1];
    }
    // The pointer test is needed although dist is already known: without statistics dist is 0,
    // which would otherwise report a target as reached before anything was measured.
    r->target_near = s->res.stat_calc && dist <= kNearEv ? 1 : 0;
    r->nits = a.meter.nits;
    // Here 0 can mean either no statistics yet or a measured value of 0.
    r->linear_cwv = s->res.stat_calc ? calc_u32(s, AE_V6_S_CALC_LINEAR_CWV) : 0;
    // Tests the pointer itself instead of using tuning_of, because the address of the all-zero
    // stand-by record would look to the host like real parameters.
    if (s->res.nvram) {
        // The host receives an address inside the instance's own tuning record, 28 bytes into the
        // reserve block, and not a copy. It is good only as long as that record stays in place,
        // and later changes to the tuning show through it. It is split into two words, as the
        // exposure time is.
        const uint64_t at = reinterpret_cast<uintptr_t>(&s->res.nvram->rsv) + kSeamParaWord * 4;
        r->seam_para_lo = static_cast<uint32_t>(at);
        r->seam_para_hi = static_cast<uint32_t>(at >> 32);
    }
    // The third de_flk number is the raw distance behind deflk_word. The dr_ra figure is printed
    // only when the target is near and is -1 otherwise; it goes to the log and not into the
    // record.
    AE_LOG_IF(kReportLog,
              "[get_ae_info_v2] soft_stb:%d, pure_cwr:%d, ori_dr:%d, rt_le_me/me_se/se_vse:%d/%d/%d, flicker_en:%d, "
              "de_flk:%d/%d/%d, seamless_res:%d, dr_ra:%d, cg_stat:%d\n",
              r->soft_stable, r->pure_cwr, r->ori_dr, r->hdr_rto[0], r->hdr_rto[1], r->hdr_rto[2], r->flicker_en,
              r->deflk_word, r->deflk_state, dist, r->seamless_res, r->target_near == 1 ? a.target.info.dr_b2d : -1,
              r->target_near);
    // The seamless parameters handed out by address: their first two words and the one at byte 84.
    const config::ae_group_Param& t = tuning_of(s);
    // The words are read through tuning_of, so the line prints zeros when no tuning is loaded.
    // They start at the word whose address was handed out above, so the log can be checked against
    // what the host reads there.
    AE_LOG_IF(kReportLog, "[get_ae_info_v2] le:%d/%d, me:%d/%d, se:%d/%d, vse:%d/%d, nits:%d/%d, seam_para:%d/%d/%d\n",
              r->exp_pair[0][0], r->exp_pair[0][1], r->exp_pair[1][0], r->exp_pair[1][1], r->exp_pair[2][0],
              r->exp_pair[2][1], r->exp_pair[3][0], r->exp_pair[3][1], r->nits, r->linear_cwv,
              tuning_word(t.rsv, kSeamParaWord), tuning_word(t.rsv, kSeamParaWord + 1),
              tuning_word(t.rsv, kSeamParaWord + 21));
}

// The EXIF entries whose source is named one by one.
struct exif_source {
    // Both the index into the record's entry array and the number its tag is made from, so moving
    // a row within the table changes nothing while changing this number moves the value for every
    // reader.
    uint16_t entry;
    // A plain function pointer, which only a lambda without captures converts to; a source
    // therefore has to get all it needs from the state passed in.
    int32_t (*value)(const ae_v6_s_state* s);
};

// Wraps an expression in a function in which `s` is the state and `a` its algorithm part; the void
// cast quiets the unused warning in rows that use only `s`. The result is cast to 32 bits, so a
// 64-bit expression such as the nanosecond exposures keeps its low word. A comma in the expression
// must stand inside parentheses, or the preprocessor takes it for another argument.
#define EXIF_ENTRY(n, expr) {n, [](const ae_v6_s_state* s) -> int32_t { const ae_v6_s_algo& a = s->algo; (void)a; return static_cast<int32_t>(expr); }}
// Maps entry numbers to values. The numbers have gaps, and an entry without a row stays zero. If a
// number were given twice, the later row would win, and a number must lie within the record's
// entry array because put does not check it. Some values are listed under several numbers on
// purpose of layout, such as the final target at 274 and 356, so a changed source has to be
// changed in each place. Rows that read the statistics rely on stats_ready having passed.
const exif_source kExif[] = {
    EXIF_ENTRY(3, a.flow.nvram_idx),
    EXIF_ENTRY(15, tuning_of(s).hw.ver[0]),
    EXIF_ENTRY(16, tuning_of(s).hist.ver[0]),
    EXIF_ENTRY(17, tuning_of(s).flow.ver[0]),
    EXIF_ENTRY(18, tuning_of(s).meter.ver[0]),
    EXIF_ENTRY(19, tuning_of(s).face.ver[0]),
    EXIF_ENTRY(20, tuning_of(s).smooth.ver[0]),
    EXIF_ENTRY(21, tuning_of(s).hdr.ver[0]),
    EXIF_ENTRY(22, tuning_of(s).sync.ver[0]),
    EXIF_ENTRY(26, a.flow.finer_gain_exp),
    EXIF_ENTRY(27, a.pline.out_idx),
    EXIF_ENTRY(28, a.pline.out_idx_f),
    EXIF_ENTRY(29, a.cur.exp),
    EXIF_ENTRY(30, a.cur.afe_gain),
    EXIF_ENTRY(31, a.meter.isp_gain_out),
    EXIF_ENTRY(32, real_iso(a)),
    EXIF_ENTRY(33, a.flow.fps_max),
    EXIF_ENTRY(42, a.flow.finer_gain),
    EXIF_ENTRY(43, a.pline.finer_base),
    EXIF_ENTRY(44, a.pline.idx_min),
    EXIF_ENTRY(45, a.pline.idx_max),
    EXIF_ENTRY(46, a.pline.idx_f_min),
    EXIF_ENTRY(47, a.pline.idx_f_max),
    EXIF_ENTRY(48, a.pline.bv_max),
    EXIF_ENTRY(49, a.pline.bv_min),
    EXIF_ENTRY(50, calc_u32(s, AE_V6_S_CALC_WIN)),
    EXIF_ENTRY(51, calc_u32(s, AE_V6_S_CALC_WIN + 4)),
    EXIF_ENTRY(52, calc_u32(s, AE_V6_S_CALC_WIN + 8)),
    EXIF_ENTRY(53, calc_u32(s, AE_V6_S_CALC_WIN + 12)),
    EXIF_ENTRY(54, a.meter.frac),
    EXIF_ENTRY(55, a.smooth.work.hist[0]),
    EXIF_ENTRY(56, a.meter.conv_reason),
    EXIF_ENTRY(57, a.flow.real_iso_mode),
    EXIF_ENTRY(61, a.meter.real_bv_x10),
    EXIF_ENTRY(62, a.meter.real_bv),
    EXIF_ENTRY(63, tuning_of(s).flow.bv_offset),
    EXIF_ENTRY(64, a.flow.finer_gain_exp),
    EXIF_ENTRY(65, a.evc.ev_comp),
    EXIF_ENTRY(67, a.flow.flicker_mode),
    EXIF_ENTRY(68, a.flow.flicker_auto),
    EXIF_ENTRY(69, a.flow.info_word),
    EXIF_ENTRY(70, a.device.min_gain),
    EXIF_ENTRY(71, a.device.max_gain),
    EXIF_ENTRY(72, a.device.iso_base),
    EXIF_ENTRY(74, a.device.exp_unit),
    EXIF_ENTRY(75, a.device.rest[2]),   // device-block word at byte 40
    EXIF_ENTRY(76, a.device.rest[5]),   // ... and at byte 52
    EXIF_ENTRY(77, a.flow.ae_state),
    EXIF_ENTRY(78, 1),
    EXIF_ENTRY(79, a.flow.calc),
    EXIF_ENTRY(80, a.flow.cycle_cnt),
    EXIF_ENTRY(82, a.flow.limiter),
    EXIF_ENTRY(83, a.meter.stat_delay),
    EXIF_ENTRY(84, a.flow.slow),
    EXIF_ENTRY(85, a.flow.limiter),
    EXIF_ENTRY(86, a.flow.main_state),
    EXIF_ENTRY(87, a.flow.sub_state),
    EXIF_ENTRY(88, a.meter.stat_frame),
    EXIF_ENTRY(89, 0),
    // Metering: the target and probability state, histogram totals, metering words, the statistics.
    EXIF_ENTRY(213, a.target.dark_ref),
    EXIF_ENTRY(214, a.target.ctype_bright[0]),
    EXIF_ENTRY(215, a.target.ctype_bright[1]),
    EXIF_ENTRY(216, a.target.ctype_bright[2]),
    EXIF_ENTRY(217, a.target.ctype_bright[3]),
    EXIF_ENTRY(218, a.target.ctype_dark[0]),
    EXIF_ENTRY(219, a.target.ctype_dark[1]),
    EXIF_ENTRY(220, a.target.ctype_dark[2]),
    EXIF_ENTRY(221, a.target.ctype_dark[3]),
    EXIF_ENTRY(222, a.target.ctype_diff[0]),
    EXIF_ENTRY(223, a.target.ctype_diff[1]),
    EXIF_ENTRY(224, a.target.ctype_diff[2]),
    EXIF_ENTRY(225, a.target.ctype_diff[3]),
    EXIF_ENTRY(226, a.target.corner_bright[0]),
    EXIF_ENTRY(227, a.target.corner_bright[1]),
    EXIF_ENTRY(228, a.target.corner_bright[2]),
    EXIF_ENTRY(229, a.target.corner_bright[3]),
    EXIF_ENTRY(230, a.target.corner_dark[0]),
    EXIF_ENTRY(231, a.target.corner_dark[1]),
    EXIF_ENTRY(232, a.target.corner_dark[2]),
    EXIF_ENTRY(233, a.target.corner_dark[3]),
    EXIF_ENTRY(234, a.target.corner_diff[0]),
    EXIF_ENTRY(235, a.target.corner_diff[1]),
    EXIF_ENTRY(236, a.target.corner_diff[2]),
    EXIF_ENTRY(237, a.target.corner_diff[3]),
    EXIF_ENTRY(238, a.target.max_diff),
    EXIF_ENTRY(239, a.target.max_mag),
    EXIF_ENTRY(240, a.target.abl_diff),
    EXIF_ENTRY(241, a.target.abl_diff_prob),
    EXIF_ENTRY(242, a.target.abl_bv_prob),
    EXIF_ENTRY(243, a.target.abl_p),
    EXIF_ENTRY(244, a.target.abl_weight),
    EXIF_ENTRY(245, a.target.coe_outer),
    EXIF_ENTRY(246, a.target.coe_inner),
    EXIF_ENTRY(247, a.target.coe_diff),
    EXIF_ENTRY(248, a.target.hs_flat_low),
    EXIF_ENTRY(249, a.target.hs_flat_high),
    EXIF_ENTRY(250, a.target.hs_diff[0]),
    EXIF_ENTRY(251, a.target.hs_diff[1]),
    EXIF_ENTRY(252, a.target.hs_bv[0]),
    EXIF_ENTRY(253, a.target.hs_bv[1]),
    EXIF_ENTRY(254, a.target.ltm_oe_ratio),
    EXIF_ENTRY(255, a.target.hlpcnt_vhdr),
    EXIF_ENTRY(256, a.target.exp_cwr),
    EXIF_ENTRY(257, a.target.face_cwr),
    EXIF_ENTRY(258, a.target.evc_cwr[0]),
    EXIF_ENTRY(259, a.target.evc_cwr[1]),
    EXIF_ENTRY(260, a.target.evc_gain),
    EXIF_ENTRY(261, a.target.mvhdr_flat[0]),
    EXIF_ENTRY(262, a.target.mvhdr_flat[1]),
    EXIF_ENTRY(263, a.target.mvhdr_diff),
    EXIF_ENTRY(264, a.target.abl_target),
    EXIF_ENTRY(265, a.target.abl_prev),
    EXIF_ENTRY(266, a.target.abl_case),
    EXIF_ENTRY(267, a.target.gs_cwv),
    EXIF_ENTRY(268, a.target.org_cwv),
    EXIF_ENTRY(269, a.target.bv_wt),
    EXIF_ENTRY(270, a.target.color_wt),
    EXIF_ENTRY(271, a.target.green_cnt),
    EXIF_ENTRY(272, a.target.normal_target),
    EXIF_ENTRY(273, a.target.cus_cwr),
    EXIF_ENTRY(274, a.target.final_cw),
    EXIF_ENTRY(275, a.target.exp_cwr_stb),
    EXIF_ENTRY(276, a.target.vdo_prev_target),
    EXIF_ENTRY(277, a.target.deflk.active),
    EXIF_ENTRY(278, a.target.deflk.oe_prot),
    EXIF_ENTRY(279, a.target.deflk.ratio),
    EXIF_ENTRY(280, a.target.deflk.cwr_before),
    EXIF_ENTRY(281, a.target.deflk.gain),
    EXIF_ENTRY(282, a.target.deflk.cwr_after),
    EXIF_ENTRY(283, a.target.deflk.lut_idx),
    EXIF_ENTRY(284, a.target.deflk.delta_idx),
    EXIF_ENTRY(285, a.target.deflk.idx_before),
    EXIF_ENTRY(286, a.target.deflk.idx_after),
    EXIF_ENTRY(287, a.target.deflk.mode),
    EXIF_ENTRY(288, a.target.deflk.stable_run),
    EXIF_ENTRY(289, a.target.fd_link.sz_ra),
    EXIF_ENTRY(290, a.face.target.size_ratio),
    EXIF_ENTRY(291, a.face_y.fy.fd_dr),
    EXIF_ENTRY(292, a.flow.hist_total[0]),
    EXIF_ENTRY(293, a.flow.hist_total[1]),
    EXIF_ENTRY(294, a.flow.hist_total[2]),
    EXIF_ENTRY(295, a.flow.hist_total[3]),
    EXIF_ENTRY(296, a.flow.hist_total[4]),
    EXIF_ENTRY(297, a.flow.hist_total[5]),
    EXIF_ENTRY(298, a.flow.hist_total[6]),
    EXIF_ENTRY(299, a.flow.hist_total[7]),
    EXIF_ENTRY(300, a.flow.hist_total[8]),
    EXIF_ENTRY(301, a.flow.hist_total[9]),
    EXIF_ENTRY(302, a.flow.hist_total[10]),
    EXIF_ENTRY(303, a.flow.hist_total[11]),
    EXIF_ENTRY(304, a.meter.real_bv),
    EXIF_ENTRY(305, a.meter.real_bv_x10),
    EXIF_ENTRY(306, a.meter.bv_x10),
    EXIF_ENTRY(307, a.meter.lv_x10),
    EXIF_ENTRY(308, a.meter.bv_sm),
    EXIF_ENTRY(309, a.meter.nits),
    EXIF_ENTRY(310, a.meter.frac),
    EXIF_ENTRY(311, a.meter.fgain_off),
    EXIF_ENTRY(312, a.meter.isp_gain_out),
    EXIF_ENTRY(313, a.meter.stable),
    EXIF_ENTRY(314, a.meter.soft_stable),
    EXIF_ENTRY(315, a.meter.conv_reason),
    EXIF_ENTRY(316, a.meter.conv_diff),
    EXIF_ENTRY(317, a.meter.conv_idx),
    EXIF_ENTRY(318, a.meter.stable_thd),
    EXIF_ENTRY(319, a.meter.soft_thd),
    // The meter block's tuning words after its version pair.
    EXIF_ENTRY(320, tuning_word(tuning_of(s).meter, 2)),
    EXIF_ENTRY(321, tuning_word(tuning_of(s).meter, 3)),
    EXIF_ENTRY(322, tuning_word(tuning_of(s).meter, 4)),
    EXIF_ENTRY(323, tuning_word(tuning_of(s).meter, 5)),
    EXIF_ENTRY(324, tuning_word(tuning_of(s).meter, 6)),
    EXIF_ENTRY(325, tuning_word(tuning_of(s).meter, 7)),
    EXIF_ENTRY(326, tuning_word(tuning_of(s).meter, 8)),
    EXIF_ENTRY(327, tuning_word(tuning_of(s).meter, 9)),
    EXIF_ENTRY(328, tuning_word(tuning_of(s).meter, 10)),
    EXIF_ENTRY(329, tuning_word(tuning_of(s).meter, 11)),
    EXIF_ENTRY(330, tuning_word(tuning_of(s).meter, 12)),
    EXIF_ENTRY(331, tuning_word(tuning_of(s).meter, 13)),
    EXIF_ENTRY(332, tuning_word(tuning_of(s).meter, 14)),
    EXIF_ENTRY(333, tuning_word(tuning_of(s).meter, 15)),
    EXIF_ENTRY(334, tuning_word(tuning_of(s).meter, 16)),
    EXIF_ENTRY(335, tuning_word(tuning_of(s).meter, 17)),
    EXIF_ENTRY(336, tuning_word(tuning_of(s).meter, 18)),
    EXIF_ENTRY(337, tuning_word(tuning_of(s).meter, 19)),
    EXIF_ENTRY(338, tuning_word(tuning_of(s).meter, 20)),
    EXIF_ENTRY(339, tuning_word(tuning_of(s).meter, 21)),
    EXIF_ENTRY(340, tuning_word(tuning_of(s).meter, 22)),
    EXIF_ENTRY(341, tuning_word(tuning_of(s).meter, 23)),
    EXIF_ENTRY(342, tuning_word(tuning_of(s).meter, 24)),
    EXIF_ENTRY(343, tuning_word(tuning_of(s).meter, 25)),
    EXIF_ENTRY(344, tuning_word(tuning_of(s).meter, 26)),
    EXIF_ENTRY(345, tuning_word(tuning_of(s).meter, 27)),
    EXIF_ENTRY(346, tuning_word(tuning_of(s).meter, 28)),
    EXIF_ENTRY(347, tuning_word(tuning_of(s).meter, 29)),
    EXIF_ENTRY(348, tuning_word(tuning_of(s).meter, 30)),
    EXIF_ENTRY(349, tuning_word(tuning_of(s).meter, 31)),
    EXIF_ENTRY(350, calc_u32(s, AE_V6_S_CALC_CWV)),
    EXIF_ENTRY(351, calc_u32(s, AE_V6_S_CALC_AVG_Y)),
    EXIF_ENTRY(352, calc_u32(s, AE_V6_S_CALC_LINEAR_CWV)),
    EXIF_ENTRY(353, calc_u32(s, AE_V6_S_CALC_LINEAR_AVG_Y)),
    EXIF_ENTRY(354, calc_u32(s, AE_V6_S_CALC_CENTER)),
    EXIF_ENTRY(355, calc_u32(s, AE_V6_S_CALC_LINEAR_CWV_LIM)),
    EXIF_ENTRY(356, a.target.final_cw),
    // Face metering: the face state, the face luminance, the face tuning words.
    EXIF_ENTRY(386, a.face.fd_state),
    EXIF_ENTRY(387, a.face.face_case),
    EXIF_ENTRY(388, a.face_y.fdy_sel),
    EXIF_ENTRY(389, a.face.stable),
    EXIF_ENTRY(390, a.face.lock),
    EXIF_ENTRY(391, a.face.found_cnt),
    EXIF_ENTRY(392, a.face.fail_cnt),
    EXIF_ENTRY(393, a.face.track_id),
    EXIF_ENTRY(394, a.face.counter),
    EXIF_ENTRY(395, a.face.face_en),
    EXIF_ENTRY(396, a.face.contrast_link_en),
    EXIF_ENTRY(397, a.face.rbcnt_th),
    EXIF_ENTRY(398, a.face.smooth_return_frm),
    EXIF_ENTRY(399, a.face.trust_cnt),
    EXIF_ENTRY(400, a.face.ot_timeout_lock),
    EXIF_ENTRY(401, a.face.face_size),
    EXIF_ENTRY(402, a.face_y.fdy_sel),
    EXIF_ENTRY(403, calc_u32(s, AE_V6_S_CALC_CWV)),
    EXIF_ENTRY(404, a.meter.in.face_num),
    EXIF_ENTRY(405, a.meter.in.face_track),
    EXIF_ENTRY(406, a.meter.in.face_min),
    EXIF_ENTRY(407, a.meter.in.face_max),
    EXIF_ENTRY(408, a.meter.in.face_pos[0]),
    EXIF_ENTRY(409, a.meter.in.face_pos[1]),
    EXIF_ENTRY(410, a.meter.in.face_frame),
    EXIF_ENTRY(411, a.meter.in.face_cwr[0]),
    EXIF_ENTRY(412, a.meter.in.face_cwr[1]),
    EXIF_ENTRY(413, a.meter.in.dr),
    EXIF_ENTRY(414, a.meter.face_stable_cnt),
    EXIF_ENTRY(415, a.meter.face_frame_prev),
    EXIF_ENTRY(416, a.face_y.fd_rob),
    EXIF_ENTRY(417, a.face_y.fd_ot),
    EXIF_ENTRY(418, a.face_y.rob_cnt),
    EXIF_ENTRY(419, a.face_y.rsv_fdy),
    EXIF_ENTRY(420, a.face_y.fdy_idx),
    EXIF_ENTRY(421, a.face_y.no_match),
    EXIF_ENTRY(422, a.face_y.multi_match),
    EXIF_ENTRY(423, a.face_y.dff_idx),
    EXIF_ENTRY(424, a.face_y.frm_match),
    EXIF_ENTRY(425, a.face_y.prev_frm_match),
    EXIF_ENTRY(426, a.face_y.search_gau),
    EXIF_ENTRY(427, a.face_y.search_avg),
    EXIF_ENTRY(428, a.face_y.prev_search_gau),
    EXIF_ENTRY(429, a.face_y.prev_search_avg),
    EXIF_ENTRY(430, a.face_y.lm2),
    EXIF_ENTRY(431, a.face_y.prev_avg2),
    EXIF_ENTRY(432, a.face_y.prev_gau2),
    EXIF_ENTRY(433, a.face_y.prev_lm2),
    EXIF_ENTRY(434, a.face_y.fdsz_ra),
    EXIF_ENTRY(435, tuning_word(tuning_of(s).face, 1651)),
    EXIF_ENTRY(436, tuning_word(tuning_of(s).face, 1652)),
    EXIF_ENTRY(437, tuning_word(tuning_of(s).face, 1653)),
    EXIF_ENTRY(438, tuning_word(tuning_of(s).face, 1654)),
    EXIF_ENTRY(439, tuning_word(tuning_of(s).face, 1655)),
    EXIF_ENTRY(440, tuning_word(tuning_of(s).face, 1656)),
    EXIF_ENTRY(441, tuning_word(tuning_of(s).face, 1657)),
    EXIF_ENTRY(442, tuning_word(tuning_of(s).face, 1658)),
    EXIF_ENTRY(443, tuning_word(tuning_of(s).face, 1659)),
    EXIF_ENTRY(444, tuning_word(tuning_of(s).face, 1660)),
    EXIF_ENTRY(445, tuning_word(tuning_of(s).face, 1661)),
    EXIF_ENTRY(446, tuning_word(tuning_of(s).face, 1662)),
    EXIF_ENTRY(447, tuning_word(tuning_of(s).face, 1663)),
    EXIF_ENTRY(448, tuning_word(tuning_of(s).face, 1664)),
    EXIF_ENTRY(449, tuning_word(tuning_of(s).face, 1665)),
    EXIF_ENTRY(450, tuning_word(tuning_of(s).face, 1666)),
    EXIF_ENTRY(451, tuning_word(tuning_of(s).face, 1667)),
    EXIF_ENTRY(452, tuning_word(tuning_of(s).face, 1668)),
    EXIF_ENTRY(453, tuning_word(tuning_of(s).face, 1669)),
    EXIF_ENTRY(454, tuning_word(tuning_of(s).face, 1670)),
    EXIF_ENTRY(455, tuning_word(tuning_of(s).face, 1671)),
    EXIF_ENTRY(456, tuning_word(tuning_of(s).face, 1672)),
    EXIF_ENTRY(457, tuning_word(tuning_of(s).face, 1673)),
    EXIF_ENTRY(458, tuning_word(tuning_of(s).face, 1674)),
    EXIF_ENTRY(459, tuning_word(tuning_of(s).face, 1675)),
    EXIF_ENTRY(460, tuning_word(tuning_of(s).face, 1676)),
    EXIF_ENTRY(461, tuning_word(tuning_of(s).face, 1677)),
    EXIF_ENTRY(462, tuning_word(tuning_of(s).face, 1678)),
    EXIF_ENTRY(463, tuning_word(tuning_of(s).face, 1679)),
    EXIF_ENTRY(464, tuning_word(tuning_of(s).face, 1680)),
    EXIF_ENTRY(465, tuning_word(tuning_of(s).face, 1681)),
    EXIF_ENTRY(466, tuning_word(tuning_of(s).face, 1682)),
    EXIF_ENTRY(467, tuning_word(tuning_of(s).face, 1683)),
    EXIF_ENTRY(468, tuning_word(tuning_of(s).face, 1684)),
    EXIF_ENTRY(469, tuning_word(tuning_of(s).face, 1685)),
    EXIF_ENTRY(470, tuning_word(tuning_of(s).face, 1686)),
    EXIF_ENTRY(471, tuning_word(tuning_of(s).face, 1687)),
    EXIF_ENTRY(472, tuning_word(tuning_of(s).face, 1688)),
    EXIF_ENTRY(473, tuning_word(tuning_of(s).face, 1689)),
    EXIF_ENTRY(474, tuning_word(tuning_of(s).face, 1690)),
    EXIF_ENTRY(475, tuning_word(tuning_of(s).face, 1691)),
    EXIF_ENTRY(476, tuning_word(tuning_of(s).face, 1692)),
    // Exposure, long and short HDR exposures in ns (low words).
    EXIF_ENTRY(540, static_cast<uint64_t>(a.cur.exp) * 1000),
    EXIF_ENTRY(541, static_cast<uint64_t>(a.hdr.exp[0][0]) * 1000),
    EXIF_ENTRY(542, static_cast<uint64_t>(a.hdr.exp[2][0]) * 1000),
    // Touch, the extra statistics window, the flow words.
    EXIF_ENTRY(621, a.touch.touch),
    EXIF_ENTRY(622, a.touch.toh_y),
    EXIF_ENTRY(623, a.touch.stored_count),
    EXIF_ENTRY(624, a.meter.in.touch_active),
    EXIF_ENTRY(625, a.meter.in.touch_y),
    EXIF_ENTRY(626, a.meter.in.touch_stable_y),
    EXIF_ENTRY(627, a.meter.in.flicker),
    EXIF_ENTRY(628, calc_u32(s, AE_V6_S_CALC_WIN_EXTRA + 0)),
    EXIF_ENTRY(629, calc_u32(s, AE_V6_S_CALC_WIN_EXTRA + 4)),
    EXIF_ENTRY(630, calc_u32(s, AE_V6_S_CALC_WIN_EXTRA + 8)),
    EXIF_ENTRY(631, calc_u32(s, AE_V6_S_CALC_WIN_EXTRA + 12)),
    EXIF_ENTRY(632, a.flow.fps_min),
    EXIF_ENTRY(633, a.flow.fps_max),
    EXIF_ENTRY(634, a.flow.req_num),
    EXIF_ENTRY(635, a.flow.frame_key),
    EXIF_ENTRY(636, a.flow.lock[0]),
    EXIF_ENTRY(637, a.flow.lock[1]),
    EXIF_ENTRY(638, a.flow.af_doing),
    EXIF_ENTRY(639, a.flow.af_evd),
    EXIF_ENTRY(640, a.flow.real_iso),
    EXIF_ENTRY(641, a.flow.exp_unit),
    EXIF_ENTRY(642, a.flow.sensor_mode),
    EXIF_ENTRY(643, a.flow.meter_mode),
    EXIF_ENTRY(644, a.flow.target_mode),
    EXIF_ENTRY(645, a.flow.face_info_reset),
    EXIF_ENTRY(646, a.flow.exif_words[0]),
    EXIF_ENTRY(647, a.flow.exif_words[1]),
    // Strobe face values, face weights, the face target's words, the touch window luminances.
    EXIF_ENTRY(648, a.sm.strobe_face[0]),
    EXIF_ENTRY(649, a.sm.strobe_face[1]),
    EXIF_ENTRY(650, a.sm.face_wt[0]),
    EXIF_ENTRY(651, a.sm.face_wt[1]),
    EXIF_ENTRY(652, a.face.trust),
    EXIF_ENTRY(653, a.face.stable2),
    EXIF_ENTRY(654, a.face.side),
    EXIF_ENTRY(655, a.face.strobe),
    EXIF_ENTRY(656, a.face.target.robust_target),
    EXIF_ENTRY(657, a.face.target.final_target),
    EXIF_ENTRY(658, a.face.target.face_y),
    EXIF_ENTRY(659, a.face.target.calls),
    EXIF_ENTRY(660, a.face.target.one_touch),
    EXIF_ENTRY(661, a.face.target.thd),
    EXIF_ENTRY(662, a.face.target.face_cwr),
    EXIF_ENTRY(663, a.face.target.lower),
    EXIF_ENTRY(664, a.face.target.upper),
    EXIF_ENTRY(665, a.face.target.bt_y),
    EXIF_ENTRY(666, a.face.target.oe_y),
    EXIF_ENTRY(667, a.face.target.fb_y),
    EXIF_ENTRY(668, a.face.target.dr),
    EXIF_ENTRY(669, a.face.target.oe_thd),
    EXIF_ENTRY(670, a.face.target.face_thd),
    EXIF_ENTRY(671, a.face.target.min_thd),
    EXIF_ENTRY(672, a.face.target.corr_thd),
    EXIF_ENTRY(673, a.face.target.pure_thd),
    EXIF_ENTRY(674, a.face.target.fbt_thd),
    EXIF_ENTRY(675, a.face.target.fddr_ratio),
    EXIF_ENTRY(676, a.face.target.prob),
    EXIF_ENTRY(677, a.face.target.size_prob),
    EXIF_ENTRY(678, a.face.target.loc_prob),
    EXIF_ENTRY(679, a.face.target.size_ratio),
    EXIF_ENTRY(680, a.face.target.loc_ratio),
    EXIF_ENTRY(681, a.face.target.dist2),
    EXIF_ENTRY(682, a.face.target.size_value),
    EXIF_ENTRY(683, a.sm.touch_cnt),
    EXIF_ENTRY(684, a.touch.win_y[0]),
    EXIF_ENTRY(685, a.touch.win_y[1]),
    EXIF_ENTRY(686, a.touch.win_y[2]),
    EXIF_ENTRY(687, a.touch.win_y[3]),
    EXIF_ENTRY(688, a.touch.win_y[4]),
    EXIF_ENTRY(689, a.touch.win_y[5]),
    EXIF_ENTRY(690, a.touch.win_y[6]),
    EXIF_ENTRY(691, a.touch.win_y[7]),
    EXIF_ENTRY(692, a.touch.win_y[8]),
    // Convergence smoothing.
    EXIF_ENTRY(817, a.smooth.work.ev_diff),
    EXIF_ENTRY(818, a.smooth.work.raw),
    EXIF_ENTRY(819, a.smooth.work.cycle_sum),
    EXIF_ENTRY(820, a.smooth.work.cc),
    EXIF_ENTRY(821, a.smooth.work.case_code),
    EXIF_ENTRY(822, a.smooth.work.prev_case),
    EXIF_ENTRY(823, a.smooth.work.hist[0]),
    EXIF_ENTRY(824, a.smooth.work.hist[1]),
    EXIF_ENTRY(825, a.smooth.work.hist[2]),
    EXIF_ENTRY(826, a.smooth.work.hist[3]),
    EXIF_ENTRY(827, a.smooth.work.hist[4]),
    EXIF_ENTRY(828, a.smooth.work.small_range),
    EXIF_ENTRY(829, a.smooth.work.prob_eo),
    EXIF_ENTRY(830, a.smooth.work.prob_eu),
    EXIF_ENTRY(831, a.smooth.work.prob_over),
    EXIF_ENTRY(832, a.smooth.work.prob_opl),
    EXIF_ENTRY(833, a.smooth.work.prob_pl),
    EXIF_ENTRY(834, a.smooth.work.rto_cwv),
    EXIF_ENTRY(835, a.smooth.work.rto_avg),
    EXIF_ENTRY(836, a.smooth.work.one_step),
    EXIF_ENTRY(837, a.smooth.work.af_step),
    EXIF_ENTRY(838, a.smooth.work.prev_af_evd),
    EXIF_ENTRY(839, a.smooth.work.face_still),
    EXIF_ENTRY(840, a.smooth.work.prev_fd_lock),
    EXIF_ENTRY(841, a.smooth.work.prev_fd_state),
    EXIF_ENTRY(842, a.smooth.work.prev_fd_case),
    EXIF_ENTRY(843, a.smooth.work.limitor_override),
    EXIF_ENTRY(844, a.smooth.work.limitor),
    EXIF_ENTRY(845, a.smooth.gyro),
    EXIF_ENTRY(846, a.smooth.one_shot),
    EXIF_ENTRY(847, a.smooth.one_shot2),
    EXIF_ENTRY(848, a.smooth.limitor_en),
    EXIF_ENTRY(849, a.smooth.last),
    EXIF_ENTRY(850, a.smooth.lastori),
    EXIF_ENTRY(851, a.smooth.lim_idx),
    EXIF_ENTRY(852, a.smooth.lim_prev),
    // Metering words.
    EXIF_ENTRY(941, a.meter.stat_key),
    EXIF_ENTRY(942, a.meter.stat_frame),
    EXIF_ENTRY(943, a.meter.stat_delay),
    EXIF_ENTRY(944, a.meter.bv_hist[0]),
    EXIF_ENTRY(945, a.meter.bv_hist[1]),
    EXIF_ENTRY(946, a.meter.bv_hist[2]),
    EXIF_ENTRY(947, a.meter.bv_hist[3]),
    EXIF_ENTRY(948, a.meter.bv_hist[4]),
    EXIF_ENTRY(949, a.meter.bv_hist_cnt),
    EXIF_ENTRY(950, a.evc.ev_code),
    EXIF_ENTRY(951, a.evc.ev_stat),
    EXIF_ENTRY(952, a.evc.gain),
    EXIF_ENTRY(953, a.evc.in_thd),
    EXIF_ENTRY(954, a.evc.out_thd),
    EXIF_ENTRY(955, a.pline.bv),
    EXIF_ENTRY(956, a.pline.changed),
    EXIF_ENTRY(957, a.pline.idx),
    EXIF_ENTRY(958, a.pline.idx_f),
    EXIF_ENTRY(959, a.flow.ae_stable),
    EXIF_ENTRY(960, a.meter.in.touch_active),
    // Stability and the HDR exposures (long, middle, short) and ratios (in reverse order).
    EXIF_ENTRY(976, a.flow.ae_stable),
    EXIF_ENTRY(977, a.hdr.exp[0][0]), EXIF_ENTRY(978, a.hdr.exp[0][1]), EXIF_ENTRY(979, a.hdr.exp[0][2]),
    EXIF_ENTRY(980, a.hdr.exp[1][0]), EXIF_ENTRY(981, a.hdr.exp[1][1]), EXIF_ENTRY(982, a.hdr.exp[1][2]),
    EXIF_ENTRY(983, a.hdr.exp[2][0]), EXIF_ENTRY(984, a.hdr.exp[2][1]), EXIF_ENTRY(985, a.hdr.exp[2][2]),
    EXIF_ENTRY(986, a.hdr.ratio[3]), EXIF_ENTRY(987, a.hdr.ratio[2]), EXIF_ENTRY(988, a.hdr.ratio[1]),
    EXIF_ENTRY(989, a.hdr.ratio[0]),
    EXIF_ENTRY(990, a.hdr.mvhdr),
    EXIF_ENTRY(991, a.hdr.stable[0]),
    EXIF_ENTRY(992, a.hdr.stable[1]),
    EXIF_ENTRY(993, a.hdr.flicker_base[0]),
    EXIF_ENTRY(994, a.hdr.flicker_base[1]),
    EXIF_ENTRY(995, a.hdr.exp[3][0]), EXIF_ENTRY(996, a.hdr.exp[3][1]), EXIF_ENTRY(997, a.hdr.exp[3][2]),
    EXIF_ENTRY(998, a.hdr.out.ratio),
    EXIF_ENTRY(999, a.hdr.out.ratio2),
    EXIF_ENTRY(1000, a.flow.target_mode),
    // The HDR steps' words, then the HDR tuning words after its version pair.
    EXIF_ENTRY(1001, a.hdr.run.cwv),
    EXIF_ENTRY(1002, a.hdr.run.cwv_prev),
    EXIF_ENTRY(1003, a.hdr.run.cwr),
    EXIF_ENTRY(1004, a.hdr.run.freeze),
    EXIF_ENTRY(1005, a.hdr.run.manual_ratio),
    EXIF_ENTRY(1006, a.hdr.run.isp_gain),
    EXIF_ENTRY(1007, a.hdr.run.valid_exp_num),
    EXIF_ENTRY(1008, a.hdr.run.flk_detect),
    EXIF_ENTRY(1009, a.hdr.run.face_lock),
    EXIF_ENTRY(1010, a.hdr.run.flow_state),
    EXIF_ENTRY(1011, a.hdr.run.capture),
    EXIF_ENTRY(1012, a.hdr.run.skip),
    EXIF_ENTRY(1013, a.hdr.run.bin_sum_en),
    EXIF_ENTRY(1014, a.hdr.run.bin_sum_ratio),
    EXIF_ENTRY(1015, a.hdr.run.stb_state),
    EXIF_ENTRY(1016, a.hdr.run.stb_cnt),
    EXIF_ENTRY(1017, a.hdr.run.max_ratio),
    EXIF_ENTRY(1018, a.hdr.run.min_ratio),
    EXIF_ENTRY(1019, a.hdr.run.oe1_rt),
    EXIF_ENTRY(1020, a.hdr.run.oe2_rt),
    EXIF_ENTRY(1021, a.hdr.run.oe1_tgt),
    EXIF_ENTRY(1022, a.hdr.run.flk_state),
    EXIF_ENTRY(1023, a.hdr.run.flk_cnt),
    EXIF_ENTRY(1024, a.hdr.run.non_flk_cnt),
    EXIF_ENTRY(1025, a.hdr.run.frame_ratio),
    EXIF_ENTRY(1026, a.hdr.run.aoe_sum),
    EXIF_ENTRY(1027, a.hdr.run.full_sum),
    EXIF_ENTRY(1028, a.hdr.run.blocks),
    EXIF_ENTRY(1029, a.hdr.run.mhdr_cw),
    EXIF_ENTRY(1030, a.hdr.run.le_bv),
    EXIF_ENTRY(1031, a.hdr.run.oe_cw),
    EXIF_ENTRY(1032, a.hdr.run.max_lumi_bin),
    EXIF_ENTRY(1033, a.hdr.run.max_lumi_bin2),
    EXIF_ENTRY(1034, a.hdr.run.pct80_bin),
    EXIF_ENTRY(1035, a.hdr.run.le_low_avg),
    EXIF_ENTRY(1036, a.hdr.run.seg_pct[0]),
    EXIF_ENTRY(1037, a.hdr.run.seg_pct[1]),
    EXIF_ENTRY(1038, a.hdr.run.seg_pct[2]),
    EXIF_ENTRY(1039, a.hdr.run.seg_pct[3]),
    EXIF_ENTRY(1040, a.hdr.run.seg_avg[0]),
    EXIF_ENTRY(1041, a.hdr.run.seg_avg[1]),
    EXIF_ENTRY(1042, a.hdr.run.seg_avg[2]),
    EXIF_ENTRY(1043, a.hdr.run.seg_avg[3]),
    EXIF_ENTRY(1044, a.hdr.run.oe_max_bin),
    EXIF_ENTRY(1045, a.hdr.run.weighted_cw),
    EXIF_ENTRY(1046, a.hdr.run.hdr_bv),
    EXIF_ENTRY(1047, a.hdr.run.bv_target),
    EXIF_ENTRY(1048, a.hdr.run.aoe_oe),
    EXIF_ENTRY(1049, a.hdr.run.aoe_prev),
    EXIF_ENTRY(1050, a.hdr.run.ihdr_step),
    EXIF_ENTRY(1051, a.hdr.run.prev_cw),
    EXIF_ENTRY(1052, a.hdr.run.eqv_gain),
    EXIF_ENTRY(1053, a.hdr.run.target),
    EXIF_ENTRY(1054, a.hdr.run.target_copy),
    EXIF_ENTRY(1055, a.hdr.run.hs_target),
    EXIF_ENTRY(1056, a.hdr.run.hs_limit),
    EXIF_ENTRY(1057, a.hdr.run.flat),
    EXIF_ENTRY(1058, a.hdr.run.face_bv_val),
    EXIF_ENTRY(1059, a.hdr.run.link_ref),
    EXIF_ENTRY(1060, a.hdr.run.link_cwr),
    EXIF_ENTRY(1061, a.hdr.run.link_max_gain),
    EXIF_ENTRY(1062, a.hdr.run.cwr_pure_stable),
    EXIF_ENTRY(1063, a.hdr.run.cwr_stable),
    EXIF_ENTRY(1064, a.hdr.run.recfg_k),
    EXIF_ENTRY(1065, a.hdr.run.recfg_n),
    EXIF_ENTRY(1066, a.hdr.run.seamless_trig),
    EXIF_ENTRY(1067, a.hdr.run.seamless_next[0]),
    EXIF_ENTRY(1068, a.hdr.run.seamless_next[1]),
    EXIF_ENTRY(1069, a.hdr.run.seamless_res),
    EXIF_ENTRY(1070, a.hdr.run.rtsm_frm_cnt),
    EXIF_ENTRY(1071, a.hdr.run.frm_cnt_2hdr),
    EXIF_ENTRY(1072, a.hdr.run.seamless_ratio),
    EXIF_ENTRY(1073, a.hdr.run.recfg_tmp.exp),
    EXIF_ENTRY(1074, a.hdr.run.recfg_tmp.afe_gain),
    EXIF_ENTRY(1075, a.hdr.run.recfg_tmp.isp_gain),
    EXIF_ENTRY(1076, a.hdr.run.recfg_tgt.exp),
    EXIF_ENTRY(1077, a.hdr.run.recfg_tgt.afe_gain),
    EXIF_ENTRY(1078, a.hdr.run.recfg_tgt.isp_gain),
    EXIF_ENTRY(1079, tuning_word(tuning_of(s).hdr, 2)),
    EXIF_ENTRY(1080, tuning_word(tuning_of(s).hdr, 3)),
    EXIF_ENTRY(1081, tuning_word(tuning_of(s).hdr, 4)),
    EXIF_ENTRY(1082, tuning_word(tuning_of(s).hdr, 5)),
    EXIF_ENTRY(1083, tuning_word(tuning_of(s).hdr, 6)),
    EXIF_ENTRY(1084, tuning_word(tuning_of(s).hdr, 7)),
    EXIF_ENTRY(1085, tuning_word(tuning_of(s).hdr, 8)),
    EXIF_ENTRY(1086, tuning_word(tuning_of(s).hdr, 9)),
    EXIF_ENTRY(1087, tuning_word(tuning_of(s).hdr, 10)),
    EXIF_ENTRY(1088, tuning_word(tuning_of(s).hdr, 11)),
    EXIF_ENTRY(1089, tuning_word(tuning_of(s).hdr, 12)),
    EXIF_ENTRY(1090, tuning_word(tuning_of(s).hdr, 13)),
    EXIF_ENTRY(1091, tuning_word(tuning_of(s).hdr, 14)),
    EXIF_ENTRY(1092, tuning_word(tuning_of(s).hdr, 15)),
    EXIF_ENTRY(1093, tuning_word(tuning_of(s).hdr, 16)),
    EXIF_ENTRY(1094, tuning_word(tuning_of(s).hdr, 17)),
    EXIF_ENTRY(1095, tuning_word(tuning_of(s).hdr, 18)),
    EXIF_ENTRY(1096, tuning_word(tuning_of(s).hdr, 19)),
    EXIF_ENTRY(1097, tuning_word(tuning_of(s).hdr, 20)),
    EXIF_ENTRY(1098, tuning_word(tuning_of(s).hdr, 21)),
    EXIF_ENTRY(1099, tuning_word(tuning_of(s).hdr, 22)),
    EXIF_ENTRY(1100, tuning_word(tuning_of(s).hdr, 23)),
    EXIF_ENTRY(1101, tuning_word(tuning_of(s).hdr, 24)),
    EXIF_ENTRY(1102, tuning_word(tuning_of(s).hdr, 25)),
    EXIF_ENTRY(1103, tuning_word(tuning_of(s).hdr, 26)),
    EXIF_ENTRY(1104, tuning_word(tuning_of(s).hdr, 27)),
    EXIF_ENTRY(1105, tuning_word(tuning_of(s).hdr, 28)),
    EXIF_ENTRY(1106, tuning_word(tuning_of(s).hdr, 29)),
    EXIF_ENTRY(1107, tuning_word(tuning_of(s).hdr, 30)),
    EXIF_ENTRY(1108, tuning_word(tuning_of(s).hdr, 31)),
    EXIF_ENTRY(1109, tuning_word(tuning_of(s).hdr, 32)),
    EXIF_ENTRY(1110, tuning_word(tuning_of(s).hdr, 33)),
    EXIF_ENTRY(1111, tuning_word(tuning_of(s).hdr, 34)),
    EXIF_ENTRY(1112, tuning_word(tuning_of(s).hdr, 35)),
    EXIF_ENTRY(1113, tuning_word(tuning_of(s).hdr, 36)),
    EXIF_ENTRY(1114, tuning_word(tuning_of(s).hdr, 37)),
    EXIF_ENTRY(1115, tuning_word(tuning_of(s).hdr, 38)),
    EXIF_ENTRY(1116, tuning_word(tuning_of(s).hdr, 39)),
    EXIF_ENTRY(1117, tuning_word(tuning_of(s).hdr, 40)),
    EXIF_ENTRY(1118, tuning_word(tuning_of(s).hdr, 41)),
    EXIF_ENTRY(1119, tuning_word(tuning_of(s).hdr, 42)),
    EXIF_ENTRY(1120, tuning_word(tuning_of(s).hdr, 43)),
    EXIF_ENTRY(1121, tuning_word(tuning_of(s).hdr, 44)),
};
#undef EXIF_ENTRY

// Writes tag and value together so that a filled entry always carries the tag of its own position.
// There is no bounds check; n must be below the length of the entry array.
void put(ae_exif_info_v6_s* t, uint32_t n, uint32_t v) {
    t->entry[n].tag = AE_V6_S_EXIF_TAG(n);
    t->entry[n].value = v;
}

// Builds the tag and value record afresh at each request: clear, three fixed head entries, then
// the table. The caller must have passed stats_ready, since table rows load from stat_calc
// untested.
void fill_exif_info(const ae_v6_s_state* s, ae_exif_info_v6_s* t) {
    // Clears from entry 3 to the end of the record so that entries without a table row hold tag 0
    // and value 0 rather than the host's old bytes. Entries 0 to 2 are skipped because they are
    // written just below. The length is right only while the entry array begins at the start of
    // the record.
    memset(&t->entry[3], 0, sizeof *t - 3 * sizeof t->entry[0]);
    put(t, 0, kExifHead0);
    put(t, 1, kExifHead1);
    put(t, 2, AE_V6_S_ALGO_VERSION);
    // The sources return signed words and the record stores unsigned ones, so a negative value
    // such as an EV compensation of -100 is kept as its two's complement pattern and the reader
    // has to convert it back.
    for (const exif_source& e : kExif) put(t, e.entry, static_cast<uint32_t>(e.value(s)));
    // Prints from the finished record instead of the state, so the line shows what was really
    // stored under these entry numbers.
    AE_LOG_IF(kReportLog,
              "[get_ae_exif_info] AE_TAG_PRV_INDEX:%d, AE_TAG_PRV_INDEXF:%d, AE_TAG_CWV:%d, "
              "AE_TAG_CWV_FINAL_TARGET:%d, AE_TAG_FACE_Y:%d\n",
              t->entry[27].value, t->entry[28].value, t->entry[350].value, t->entry[356].value, t->entry[388].value);
}

// Packs each 32-bit bin into three bytes, lowest first: a count of 70,000 (0x011170) becomes 0x70,
// 0x11, 0x01. The top byte is dropped, so counts must stay below 16,777,216 to come through whole.
// The output needs three bytes per bin, and writing single bytes makes the layout independent of
// alignment and processor byte order.
void pack24(uint8_t* out, const uint8_t* raw, size_t at) {
    for (uint32_t i = 0; i < AE_V6_S_HIST_BINS; ++i) {
        const uint32_t v = v6_s_load_u32(raw, at + 4 * i);
        out[3 * i] = static_cast<uint8_t>(v);
        out[3 * i + 1] = static_cast<uint8_t>(v >> 8);
        out[3 * i + 2] = static_cast<uint8_t>(v >> 16);
    }
}

// Halves the block tables by keeping the low 16 bits of each 32-bit word, which preserves values
// up to 65,535. The offset `at` is in bytes while n counts values, and n must not exceed the
// length of the destination array.
void pack16(uint16_t* out, const uint8_t* block, size_t at, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) out[i] = static_cast<uint16_t>(v6_s_load_u32(block, at + 4 * i));
}

// Fills the packed statistics record from the block and raw buffers, which the caller has found
// present. Values are taken as they lie in the buffers, with no scaling, and only their width is
// reduced.
void fill_exif_data(const ae_v6_s_state* s, ae_exif_data_v6_s* d) {
    d->version = AE_V6_S_EXIF_DATA_VERSION;
    // Taken from the structure itself, so a change of layout shows in the reported size without a
    // second edit; the version constant has to be raised by hand.
    d->size = sizeof *d;
    const uint8_t* b = s->res.stat_block;
    // The counts follow from the grids, 5 x 5 = 25 here and 15 x 15 = 225 below, and must match
    // the arrays of the record.
    pack16(d->block5, b, AE_V6_S_BLOCK_5X5, 25);
    pack16(d->block5_se, b, AE_V6_S_BLOCK_5X5_SE, 25);
    // The position in this list decides which block15 row a table lands in, so reordering it would
    // silently change the meaning of the rows for readers of the record.
    const size_t tables[5] = {AE_V6_S_BLOCK_15X15, AE_V6_S_BLOCK_15X15_SE, AE_V6_S_BLOCK_15X15_3,
                              AE_V6_S_BLOCK_15X15_4, AE_V6_S_BLOCK_15X15_5};
    for (int k = 0; k < 5; ++k) pack16(d->block15[k], b, tables[k], 225);
    // The three histograms come from the raw buffer, each with the same number of bins, at its own
    // byte offset.
    pack24(d->hist_cen_y, s->res.stat_raw, AE_V6_S_RAW_HIST_CEN_Y);
    pack24(d->hist_y, s->res.stat_raw, AE_V6_S_RAW_HIST_Y);
    pack24(d->hist_mix, s->res.stat_raw, AE_V6_S_RAW_HIST_MIX);
    AE_LOG_IF(kReportLog, "[get_ae_exif_data] ae table ver:%d, size:%d, fd_exif_ver:%d\n", d->version, d->size,
              kFaceExifVersion);
}

}  // namespace

// Answers an information request in one of two forms, and `out` means something different in each.
// For AE_V6_S_INFO_V2 it holds an item with a data pointer and a size; for any other version its
// first eight bytes are the record's address. It returns 0 when the record or the state is missing
// and 1 otherwise. The second form is filled even before statistics exist; the first then returns
// 1 with the host's record untouched.
int get_ae_info_v6_s(const ae_v6_s_state* state, void* out, uint32_t out_size, uint32_t version) {
    (void)out_size;  // the control has checked it
    if (version == AE_V6_S_INFO_V2) {
        ae_info_v2_v6_s* r = nullptr;
        if (out) {
            // The item is copied out rather than read in place, so `out` need not be aligned for
            // it.
            ae_algo_item item;
            memcpy(&item, out, sizeof item);
            // A larger buffer is accepted and a smaller one leaves r null. A missing argument, a
            // short buffer and a null data pointer thus all end in the same failure below.
            if (item.size >= sizeof(ae_info_v2_v6_s)) r = static_cast<ae_info_v2_v6_s*>(item.data);
        }
        if (!r || !state) {
            AE_LOG("[get_ae_info_v6_s] AE info buff invalid, info:0x%08x, algo:0x%08x\n", ae_log_ptr32(r),
                   ae_log_ptr32(state));
            return 0;
        }
        fill_info_v2(state, r);
        return 1;
    }
    // This form brings an address without a size, so the caller has to supply a buffer of at least
    // sizeof(ae_info_v6_s) bytes.
    ae_info_v6_s* r = out ? address_in<ae_info_v6_s>(out, 0) : nullptr;
    if (!r || !state) {
        AE_LOG("[get_ae_info_v6_s] AE info buff invalid, info:0x%08x, algo:0x%08x\n", ae_log_ptr32(r),
               ae_log_ptr32(state));
        return 0;
    }
    // Has to come after the test of the state, which stats_ready reads through.
    if (!stats_ready(state)) {
        AE_LOG("[get_ae_info_v6_s] AE stat buff invalid, raw:0x%08x, block:0x%08x, calc:0x%08x\n",
               ae_log_ptr32(state->res.stat_raw), ae_log_ptr32(state->res.stat_block),
               ae_log_ptr32(state->res.stat_calc));
        return 1;  // before the first frame: nothing to report yet
    }
    fill_info_v1(state, r);
    return 1;
}

// Serves two independent requests from one argument block: the address of the tag record at byte 0
// and that of the packed statistics record at byte 8. Either may be 0 to leave that part out, and
// with both 0 the call does nothing and returns 1. The result is 0 only when a record was asked
// for and there is no state; missing statistics are logged, leave the record unwritten and still
// return 1.
int get_ae_exif_info_v6_s(const ae_v6_s_state* state, void* out, uint32_t out_size) {
    (void)out_size;
    ae_exif_info_v6_s* info = out ? address_in<ae_exif_info_v6_s>(out, 0) : nullptr;
    ae_exif_data_v6_s* data = out ? address_in<ae_exif_data_v6_s>(out, 8) : nullptr;
    int result = 1;
    if (info) {
        // The order of the branches matters: the state is tested before stats_ready looks inside
        // it, and only the last branch writes to the host's record.
        if (!state) {
            AE_LOG("[get_ae_exif_info] Debug info buff invalid, info:0x%08x, algo:0x%08x\n", ae_log_ptr32(info), 0u);
            result = 0;
        } else if (!stats_ready(state)) {
            AE_LOG("[get_ae_exif_info] AE stat buff invalid, raw:0x%08x, block:0x%08x, calc:0x%08x\n",
                   ae_log_ptr32(state->res.stat_raw), ae_log_ptr32(state->res.stat_block),
                   ae_log_ptr32(state->res.stat_calc));
        } else {
            fill_exif_info(state, info);
        }
    }
    // Handled whatever became of the first record, and result is only ever lowered here, so a
    // failure noted above is not lost.
    if (data) {
        if (!state) {
            AE_LOG("[get_ae_exif_data] Debug data buff invalid, info:0x%08x, algo:0x%08x\n", ae_log_ptr32(data), 0u);
            result = 0;
        } else if (!stats_ready(state)) {
            AE_LOG("[get_ae_exif_data] AE stat buff invalid, raw:0x%08x, block:0x%08x, calc:0x%08x\n",
                   ae_log_ptr32(state->res.stat_raw), ae_log_ptr32(state->res.stat_block),
                   ae_log_ptr32(state->res.stat_calc));
        } else {
            fill_exif_data(state, data);
        }
    }
    return result;
}

// Passes the first pointer straight back without reading through it; null comes back as null, and
// the second pointer has no effect on the result.
void* get_sync_exif_info_v6_s(void* first, void* second) {
    (void)second;
    return first;
}
