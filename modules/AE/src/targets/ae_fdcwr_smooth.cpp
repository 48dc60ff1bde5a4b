// Face CWR smoothing: the trimmed mean over a ring of frames, the FIR mean over one or two
// windows and the IIR form, over the state a platform keeps (ae_fdcwr_smooth_state).
#include "targets_frame.h"

#include <string.h>

#include "ae_fdcwr_smooth.h"
#include "ae_hist_ring.h"
#include "ae_log.h"
#include "ae_param_Records.h"
#include "ae_math.h"
#include "ae_wide_arith.h"

namespace {

int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

bool logging() { return (ae_log_mask & AE_LOG_FACE) != 0; }

// Non-zero values of a window: their sum and count.
void sum_nonzero(const int32_t* v, int32_t n, int64_t* sum, int64_t* count) {
    *sum = 0;
    *count = 0;
    for (int32_t k = 0; k < n; ++k) {
        // Zero stands for a slot without a value, as clearing the ring leaves it, so it must not
        // pull the mean down.
        if (v[k] == 0) continue;
        *sum += v[k];
        ++*count;
    }
}

// A window holding only empty slots gives 0 instead of a division by zero.
int32_t mean_of(int64_t sum, int64_t count) { return count == 0 ? 0 : ae_sat_i32(sum / count); }

// The stable-only switch reduces the FIR to the newest frame while the flow is not stable.
int32_t fir_frames(const ae_fdcwr_smooth_in& in, int32_t frames) {
    // Both the store and the mean go through this, so they switch to the single-frame form under
    // the same condition.
    return in.stable_only == 1 && in.stable == 0 ? 1 : frames;
}

}  // namespace

void ae_fdcwr_smooth_store(ae_fdcwr_smooth_state* st, const ae_fdcwr_smooth_in& in, int32_t frames,
                           const ae_platform_policy& p) {
    // The ring is cleared as soon as no face is present, so a new face does not start from an
    // older one's values.
    if (in.face_count == 0) {
        ae_hist_ring_clear(&st->ring, 1);
        return;
    }
    // A negative slot is only reported here; the push below still runs with the same frame count.
    if (ae_hist_ring_slot(frames, in.face_frame_counter) < 0 && logging()) {
        AE_LOG("[check_fdcwr_smooth_%s] Fdcwr smooth Frame Parameter Detection support<10frame\n", p.name);
    }
    ae_hist_ring_push(&st->ring, 1, frames, in.face_frame_counter, &st->link_cwr, 0, "");
}

// Works on a copy, so the ring keeps its frame order while the values are sorted for trimming.
// ae_fdcwr_smooth_store has to run first if the current frame is to be part of the mean.
int32_t ae_fdcwr_smooth_mean(const ae_fdcwr_smooth_state* st, const ae_fdcwr_smooth_in& in,
                             const ae_platform_policy& p) {
    const bool log = logging();
    const bool buffered = p.line_buffer_logs != 0;
    if (!buffered && log) AE_LOG("[get_fdcwr_smooth_%s] en:%d, frm:%d\n", p.name, in.en, in.frames);
    if (in.en == 0) return 0;
    // n must stay within AE_HIST_RING_SLOTS, the size of the local array.
    const int32_t n = ae_hist_ring_span(in.frames);
    uint32_t v[AE_HIST_RING_SLOTS];
    // The sort is unsigned: without this hold, a slot of -1 would become 4294967295 and sort as
    // the largest value.
    for (int32_t k = 0; k < n; ++k) v[k] = st->ring.slot[k] < 0 ? 0u : static_cast<uint32_t>(st->ring.slot[k]);
    shell_sort_uint_asc(n, v);
    int64_t sum = 0, count = 0;
    const int32_t avg = ae_trimmed_mean(v, n, &sum, &count);
    if (!log) return avg;
    if (buffered) {
        // The long line buffer is shared, so anything still in it is written out before this line
        // is started.
        flush_log_line(&ae_long_log_line);
        append_log_line(&ae_long_log_line, "[get_fdcwr_smooth_%s][%d]en:%d,frm:%d,fdcwr_ori:", p.name, in.sensor_id, in.en,
                        in.frames);
        for (int32_t k = 0; k < n; ++k) append_log_line(&ae_long_log_line, "%d,", st->ring.slot[k]);
        append_log_line(&ae_long_log_line, "fdcwr_sort:");
        for (int32_t k = 0; k < n; ++k) append_log_line(&ae_long_log_line, "%d,", static_cast<int32_t>(v[k]));
        append_log_line(&ae_long_log_line, "fdcwr_rev:");
        append_log_line(&ae_long_log_line, "avg:%d,sum:%d,count:%d\n", avg, ae_sat_i32(sum), ae_sat_i32(count));
        flush_log_line(&ae_long_log_line);
    } else {
        for (int32_t k = 0; k < n; ++k) AE_LOG("[get_fdcwr_smooth_%s] fdcwrtmp[%d]:%d\n", p.name, k, static_cast<int32_t>(v[k]));
        AE_LOG("[get_fdcwr_smooth_%s] avg:%d, sum:%d, count:%d\n", p.name, avg, ae_sat_i32(sum), ae_sat_i32(count));
    }
    return avg;
}

// The slot follows from fir_counter, which is read here but not advanced. With a steadily counting
// counter the newest value replaces the oldest.
void ae_fdcwr_fir_store(ae_fdcwr_smooth_state* st, const ae_fdcwr_smooth_in& in, int32_t frames, int32_t reset,
                        const ae_platform_policy& p) {
    const bool log = logging();
    const int32_t n = fir_frames(in, frames);
    // At least 1, so the remainders below never divide by zero, and at most the ring size, so they
    // stay valid indexes.
    const int32_t c = clamp(n, 1, AE_FDCWR_FIR_SLOTS);
    if (log) AE_LOG("[check_fdcwr_smooth_fir_%s] frame[0]:%d\n", p.name, n);
    int32_t d = 0;
    // d stays 0 on this path, and with the whole ring zero the difference below is 0 too.
    if (in.face_count == 0 || reset != 0) {
        memset(st->fir, 0, sizeof st->fir);
    } else if (n > 1) {
        // With a counter of 7 and 5 frames the value goes to slot 2. Slot 3, the next to be
        // overwritten, is then the oldest and serves as the other end of the difference.
        d = static_cast<int32_t>(st->fir_counter % static_cast<uint32_t>(c));
        st->fir[d] = st->link_cwr;
    } else {
        // Only slot 0 is written in the single-frame form; the other slots keep what they held.
        st->fir[0] = st->link_cwr;
        if (log) {
            AE_LOG(p.line_buffer_logs != 0 ? "[check_fdcwr_smooth_fir_%s] hist_fdcwr_smooth_fir[0]:%d, m_fd_link_cwr:%d\n"
                                           : "[check_fdcwr_smooth_fir_%s]hist_fdcwr_smooth_fir[0]:%d, m_fd_link_cwr:%d\n",
                   p.name, st->fir[0], st->link_cwr);
        }
    }
    // With one frame, e wraps back to slot 0 and the difference is 0.
    const int32_t e = (d + 1) % c;
    const int64_t diff = static_cast<int64_t>(st->fir[d]) - st->fir[e];
    st->s_e_diff = ae_sat_i32(diff < 0 ? -diff : diff);
    if (log) {
        AE_LOG("[check_fdcwr_smooth_fir_%s] num:%d, num2:%d, frame:%d, s_value:%d, e_value:%d, s_e_diff:%d\n", p.name, d, e,
               static_cast<int32_t>(st->fir_counter), st->fir[d], st->fir[e], st->s_e_diff);
    }
}

// Returns the first window's mean and leaves the second's in the state. With the switch off it
// returns before touching avg2, which then keeps its earlier value.
int32_t ae_fdcwr_fir_mean(ae_fdcwr_smooth_state* st, const ae_fdcwr_smooth_in& in, const ae_platform_policy& p) {
    const bool log = logging();
    const bool buffered = p.line_buffer_logs != 0;
    // The length comes from in.fir_frames, whereas ae_fdcwr_fir_store gets its own as an argument;
    // the two must agree for both to cover the same slots.
    const int32_t b = fir_frames(in, in.fir_frames);
    if (!buffered && log) AE_LOG("[hist_fdcwr_smooth_fir] en:%d frm:%d\n", in.en, b);
    if (in.en == 0) return 0;
    const int32_t m = b >= 2 ? clamp(b, 1, AE_FDCWR_FIR_SLOTS) : 1;
    int64_t sum = 0, count = 0;
    // Empty slots drop out of the divisor as well: 1000, 0 and 1100 over three frames give 2100 /
    // 2 = 1050.
    sum_nonzero(st->fir, m, &sum, &count);
    const int32_t avg = mean_of(sum, count);
    // The second window is tuned separately; a length beyond the ring reads the whole ring.
    const int32_t k = clamp(in.fir_frames2, 0, AE_FDCWR_FIR_SLOTS);
    int64_t sum2 = 0, count2 = 0;
    sum_nonzero(st->fir, k, &sum2, &count2);
    st->avg2 = mean_of(sum2, count2);
    if (!log) return avg;
    if (buffered) {
        flush_log_line(&ae_long_log_line);
        append_log_line(&ae_long_log_line, "[hist_fdcwr_smooth_fir][%d]en:%d,frm:%d,fdcwr_ori:", in.sensor_id, in.en, b);
        for (int32_t i = 0; i < m; ++i) append_log_line(&ae_long_log_line, "%d,", st->fir[i]);
        append_log_line(&ae_long_log_line, "fdcwr_smooth:");
        for (int32_t i = 0; i < m; ++i) {
            if (st->fir[i] != 0) append_log_line(&ae_long_log_line, "%d,", st->fir[i]);
        }
        append_log_line(&ae_long_log_line, "avg:%d,sum:%d,count:%d\n", avg, ae_sat_i32(sum), ae_sat_i32(count));
        flush_log_line(&ae_long_log_line);
        append_log_line(&ae_long_log_line, "[hist_fdcwr_smooth_fir][%d]fdcwr2_ori:", in.sensor_id);
        for (int32_t i = 0; i < k; ++i) append_log_line(&ae_long_log_line, "%d,", st->fir[i]);
        append_log_line(&ae_long_log_line, "fdcwr2_smooth:");
        for (int32_t i = 0; i < k; ++i) {
            if (st->fir[i] != 0) append_log_line(&ae_long_log_line, "%d,", st->fir[i]);
        }
        append_log_line(&ae_long_log_line, "avg2:%d,sum2:%d,count2:%d\n", st->avg2, ae_sat_i32(sum2), ae_sat_i32(count2));
        flush_log_line(&ae_long_log_line);
    } else {
        for (int32_t i = 0; i < m; ++i) AE_LOG("[hist_fdcwr_smooth_fir] fdcwrtmp[%d]:%d\n", i, st->fir[i]);
        AE_LOG("[hist_fdcwr_smooth_fir] avg:%d sum:%d count:%d\n", avg, ae_sat_i32(sum), ae_sat_i32(count));
        for (int32_t i = 0; i < k; ++i) AE_LOG("[hist_fdcwr_smooth_fir] fdcwrtmp2[%d]:%d\n", i, st->fir[i]);
        AE_LOG("[hist_fdcwr_smooth_fir] avg2:%d sum2:%d count2:%d\n", st->avg2, ae_sat_i32(sum2), ae_sat_i32(count2));
    }
    return avg;
}

// Blends the current link_cwr with the stored history without changing either. Two or more frames
// give a plain mean, fewer give a weighted blend with the newest slot.
int32_t ae_fdcwr_iir_mean(const ae_fdcwr_smooth_state* st, const ae_fdcwr_smooth_in& in, const ae_platform_policy& p) {
    const bool log = logging();
    const int32_t n = ae_hist_ring_span(in.iir_frames);
    if (log) AE_LOG("[get_fdcwr_smooth_%s] en:%d frm:%d\n", p.name, in.en, n);
    if (in.en == 0) return 0;
    int64_t sum = 0, count = 0;
    for (int32_t k = 0; k < n; ++k) {
        if (log) AE_LOG("[get_fdcwr_smooth_iir_%s] fdcwrtmp[%d]:%d\n", p.name, k, st->iir.slot[k]);
        if (st->iir.slot[k] == 0) continue;
        sum += st->iir.slot[k];
        ++count;
    }
    int32_t avg;
    // The current value joins as one more sample, so the divisor is at least 1. Two slots summing
    // to 2000 and a current 1300 give 3300 / 3 = 1100.
    if (in.iir_frames >= 2) {
        avg = ae_sat_i32((sum + st->link_cwr) / (count + 1));
    } else {
        // The weight is tenths of the newest value; held to 0..10 so that a bad tuning never
        // turns the blend negative.
        const int32_t w = clamp(in.iir_weight, 0, 10);
        // The weight belongs to the stored value: weight 3, history 1000 and current 1200 give
        // (3000 + 8400) / 10 = 1140. An empty slot passes the current value through, as blending
        // with 0 would darken the target.
        const int32_t h0 = st->iir.slot[0];
        avg = h0 == 0 ? st->link_cwr
                      : ae_sat_i32((static_cast<int64_t>(w) * h0 + static_cast<int64_t>(st->link_cwr) * (10 - w)) / 10);
        if (log) {
            AE_LOG("[get_fdcwr_smooth_iir_%s] avg:%d, fdcwrtmp[0]:%d, m_fd_link_cwr:%d, weight:%d\n", p.name, avg, h0,
                   st->link_cwr, w);
        }
    }
    if (log) AE_LOG("[get_fdcwr_smooth_iir_%s] avg:%d sum:%d count:%d\n", p.name, avg, ae_sat_i32(sum), ae_sat_i32(count));
    return avg;
}

// Fills the tuning words only. The sensor id, face count, frame counter and stable flag are left
// for the caller to set.
void fdcwr_smooth_tuning(const ae_face_Param& t, ae_fdcwr_smooth_in* in) {
    in->en = t.fd_smooth_cwr_en;
    in->frames = t.fdcwr_smooth_frm;
    in->fir_frames = t.fdcwr_fir_frm;
    in->fir_frames2 = t.fdcwr_fir_frm2;
    in->stable_only = t.fdcwr_fir_stable_only;
    in->iir_frames = t.fdcwr_iir_frm;
    in->iir_weight = t.fdcwr_iir_wt;
}
