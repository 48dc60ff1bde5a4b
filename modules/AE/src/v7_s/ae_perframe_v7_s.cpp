/*
 * Decides when the exposure counts as finally stable, and carries out the lock step and the
 * sub-state choice. The final decision keeps its run counter, latched CWV and CWR and drift
 * counters in the instance from frame to frame, so it should run once per frame, after the frame's
 * stable flag, metered CWV and control CWR are set.
 */
#include "ae_perframe_v7_s.h"

#include "ae_default_tuning_v7_0.h"
#include "ae_handle_ae_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_log2_table.h"
#include "ae_state_machine_v7_0.h"
#include "ae_wide_arith.h"

namespace {

// A 32-bit argument is widened before it is negated, so even the most negative difference gets a
// positive magnitude.
int64_t abs64(int64_t v) { return v < 0 ? -v : v; }

}  // namespace

void check_final_stable_v2(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    ae_v7_0_stable_state& st = s.common.stable;
    ae_v7_s_link& v = s.nb.v7_s;
    const ae_flowft_Param& t = ae_tuning_group_v7_0(instance)->flowft;
    const bool stable = st.is_stable != 0;
    st.stable_cnt = stable ? ae_count_up(st.stable_cnt) : 0;
    // Target mode 0 does not wait for HDR. Other modes need HDR state 1, or a reached bound
    // together with a stable exposure.
    const bool ready = s.common.target_mode == 0 || s.nb.hdr.stb_state == 1 || (s.nb.hdr.reach_bound != 0 && stable);
    st.hdr_stable = ready ? 1 : 0;
    // With a cycle of 3, stable runs of 1 and 2 frames fall short and the third passes; a cycle of
    // 0 passes at once.
    const bool reached = static_cast<uint32_t>(st.stable_cnt) >= static_cast<uint32_t>(s.common.vsync.cycle);

    if (t.stable_v2_en == 0) {
        st.final_stable = ready && reached ? 1 : 0;
        AE_LOGI("[check_final_stable_v1]stable:%d,stable_cnt:%d,hdr:%d,final:%d\n", st.is_stable, st.stable_cnt,
                st.hdr_stable, st.final_stable);
        return;
    }
    const uint32_t cwv = s.metering.stat.cwv_y;
    const uint32_t cwr = static_cast<uint32_t>(v.cntrl.cwr);
    // The latch is taken on the run length alone, even while HDR is not ready; the final flag then
    // follows in a later frame through the held branch.
    if (v.ne_stable == 0) {
        v.ne_stable = reached ? 1 : 0;
        st.final_stable = ready && reached ? 1 : 0;
        if (reached) {
            v.cwr_unstable_cnt = 0;
            v.latch_cwr = cwr;
            v.latch_cwv = cwv;
            v.cwv_unstable = v.cwr_unstable = 0;
        }
    } else {
        // A difference of logarithms is a ratio, so a fall from 200 to 100 counts the same as one
        // from 2000 to 1000.
        v.cwv_diff = ae_log2_of(v.latch_cwv) - ae_log2_of(cwv);
        v.cwv_unstable = abs64(v.cwv_diff) > t.stable_cwv_thd ? 1 : 0;
        v.cwr_diff = ae_log2_of(v.latch_cwr) - ae_log2_of(cwr);
        // CWV drift ends the hold at once, but CWR drift must last: with a count of 3, two frames
        // over the threshold and one within it start again from 0.
        v.cwr_unstable_cnt = abs64(v.cwr_diff) > t.stable_cwr_thd ? v.cwr_unstable_cnt + 1 : 0;
        v.cwr_unstable = static_cast<int64_t>(v.cwr_unstable_cnt) >= t.stable_cwr_cnt ? 1 : 0;
        v.unstable = v.cwv_unstable || v.cwr_unstable ? 1 : 0;
        v.ne_stable = v.unstable ? 0 : 1;
        if (v.unstable) {
            st.final_stable = 0;
            // Clearing the run makes a full new one necessary before values are latched again.
            st.stable_cnt = 0;
        } else {
            // While held, a frame that is not stable no longer drops the final flag by itself;
            // only the HDR condition can.
            st.final_stable = st.hdr_stable;
        }
    }
    AE_LOGI("[check_final_stable_v2] stable:%d,stable_cnt:%d,hdr:%d,final:%d,ne_stable:%d,cwv_un:%d,cwv_diff:%d,"
            "cwr_un:%d,cwr_diff:%d,cwr_un_cnt:%d\n",
            st.is_stable, st.stable_cnt, st.hdr_stable, st.final_stable, v.ne_stable, v.cwv_unstable, v.cwv_diff,
            v.cwr_unstable, v.cwr_diff, v.cwr_unstable_cnt);
}

void update_lock_info_v7_s(ae_algo_data* instance) {
    check_iris_change_v7_s(instance);
    v7_0_state(instance)->smooth.delta = 0;
    hold_ae_bv_v7_0(instance);
}

void check_ae_sub_state_v7_s(ae_v7_0_state_record* record, int32_t skip_count) {
    check_ae_sub_state(record, skip_count);
}
