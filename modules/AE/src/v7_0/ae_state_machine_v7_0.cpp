// The main-state and sub-state transitions of the v7_0 exposure state machine.
#include "ae_state_machine_v7_0.h"

#include "ae_default_tuning_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_param_Records.h"
#include "ae_state_v7_0.h"

namespace {

// NO_PERFRAME with the calculate flag: wait while updates are pending, else compute.
int32_t no_perframe_calc_sub_state(int32_t pending) {
    // A count of 0 or below means compute. With two updates pending the result is SKIP, with none
    // it is ACTIVE.
    return pending > 0 ? AE_SUB_STATE_SKIP : AE_SUB_STATE_ACTIVE;
}

// The new main state has to be stored before check_ae_sub_state runs, because that function
// switches on it. The sub-state chosen here rests on the locks and calculate flag remembered from
// the last check_lock_monitor; the current frame's values come in when that function runs next.
void set_main_state(ae_v7_0_common_state* c, int32_t next, int32_t no_perframe, const char* line) {
    AE_LOGI("[set_main_state] curr:%d, next:%d\n", c->state.main_state, next);
    c->state.main_state = next;
    c->no_perframe = no_perframe;
    check_ae_sub_state(&c->state, c->pending_updates);
    AE_LOGI("%s", line);
}

}  // namespace

// The log line reads the old sub-state, so it must stay ahead of the assignment. Setting the same
// value again is harmless and is logged too.
void set_sub_state(ae_v7_0_state_record* record, int32_t next) {
    AE_LOGI("[set_sub_state] curr:%d, next:%d\n", record->sub_state, next);
    record->sub_state = next;
}

// Either lock word wins over the calculate flag, and the pending count matters only in NO_PERFRAME
// without a lock. For example, NO_PERFRAME with no lock, prev_calc 1 and pending 2 gives SKIP,
// while a lock gives LOCK whatever the other two are.
void check_ae_sub_state(ae_v7_0_state_record* record, int32_t pending) {
    const bool lock = record->prev_lock[0] != 0 || record->prev_lock[1] != 0;
    const bool calc = record->prev_calc != 0;
    switch (record->main_state) {
    case AE_MAIN_STATE_PERFRAME:
        set_sub_state(record, lock ? AE_SUB_STATE_LOCK : calc ? AE_SUB_STATE_ACTIVE : AE_SUB_STATE_MONITOR);
        break;
    case AE_MAIN_STATE_NO_PERFRAME:
        if (lock) {
            set_sub_state(record, AE_SUB_STATE_LOCK);
        } else if (calc) {
            const int32_t next = no_perframe_calc_sub_state(pending);
            set_sub_state(record, next);
            if (next == AE_SUB_STATE_SKIP) {
                AE_LOGI("[check_ae_sub_state] change to NO-PERFRAME/SKIP, cnt:%d\n", pending);
            } else {
                AE_LOGI("[check_ae_sub_state] change to NO-PERFRAME/ACTIVE\n");
            }
        } else {
            set_sub_state(record, AE_SUB_STATE_MONITOR);
        }
        break;
    case AE_MAIN_STATE_CAL_INFO:
        // The calculate flag is left out on purpose of the state: CAL_INFO has no ACTIVE here,
        // only LOCK or MONITOR.
        set_sub_state(record, lock ? AE_SUB_STATE_LOCK : AE_SUB_STATE_MONITOR);
        break;
    case AE_MAIN_STATE_CAL_STROBE:
        set_sub_state(record, AE_SUB_STATE_MONITOR);
        break;
    default:
        AE_LOG("[check_ae_sub_state] error, unsupported sub state:%d\n", record->main_state);
        break;
    }
}

void check_ae_state(ae_algo_data* instance) {
    ae_v7_0_common_state* c = &v7_0_state(instance)->common;
    const int32_t vsync = c->vsync.state;
    // Without a change of VSYNC state or target mode nothing is re-evaluated, so a pending count
    // that changes alone does not move the sub-state here.
    if (vsync == c->state.prev_vsync_state && c->target_mode == c->state_target_mode) return;
    if (c->target_mode == 0) {
        switch (vsync) {
        case AE_VSYNC_PREVIEW:
            set_main_state(c, AE_MAIN_STATE_PERFRAME, 0, "[check_ae_state] change to PREVIEW\n");
            break;
        case AE_VSYNC_PRECAP:
            set_main_state(c, AE_MAIN_STATE_NO_PERFRAME, 1, "[check_ae_state] change to PRECAP\n");
            break;
        case AE_VSYNC_AFAE:
            // The tuning decides whether AF/AE behaves like preview (PERFRAME, flag 0) or like
            // precapture (NO_PERFRAME, flag 1).
            if (ae_tuning_group_v7_0(instance)->flow.afae_perframe != 0) {
                set_main_state(c, AE_MAIN_STATE_PERFRAME, 0, "[check_ae_state] change to AFAE/PERFRAME\n");
            } else {
                set_main_state(c, AE_MAIN_STATE_NO_PERFRAME, 1, "[check_ae_state] change to AFAE/NON-PERFRAME\n");
            }
            break;
        case AE_VSYNC_POSTCAP:
            set_main_state(c, AE_MAIN_STATE_CAL_INFO, 0, "[check_ae_state] change to POSTCAP\n");
            break;
        case AE_VSYNC_STROBE:
            set_main_state(c, AE_MAIN_STATE_CAL_STROBE, 0, "[check_ae_state] change to STROBE\n");
            break;
        default:
            AE_LOG("[check_ae_state] error, unknown state:%d\n", vsync);
            break;
        }
    } else {
        // With a non-zero target mode, precapture and AF/AE share preview's PERFRAME, so
        // NO_PERFRAME is not entered and the AF/AE tuning flag is not consulted.
        switch (vsync) {
        case AE_VSYNC_PREVIEW:
        case AE_VSYNC_PRECAP:
        case AE_VSYNC_AFAE:
            set_main_state(c, AE_MAIN_STATE_PERFRAME, 0, "[check_ae_state][HDR] change to PREVIEW\n");
            break;
        case AE_VSYNC_POSTCAP:
            set_main_state(c, AE_MAIN_STATE_CAL_INFO, 0, "[check_ae_state][HDR] change to POSTCAP\n");
            break;
        case AE_VSYNC_STROBE:
            set_main_state(c, AE_MAIN_STATE_CAL_STROBE, 0, "[check_ae_state][HDR] change to STROBE\n");
            break;
        default:
            AE_LOG("[check_ae_state][HDR] error, unknown state:%d\n", vsync);
            break;
        }
    }
    // Both values are remembered even after an unknown state. The main state then stays as it was,
    // and the error is logged once per change instead of on every frame.
    c->state.prev_vsync_state = vsync;
    c->state_target_mode = c->target_mode;
}

void check_lock_monitor(ae_algo_data* instance) {
    ae_v7_0_common_state* c = &v7_0_state(instance)->common;
    ae_v7_0_state_record* r = &c->state;
    const int32_t lock = c->vsync.lock;
    const int32_t lock2 = c->vsync.lock2;
    const int32_t calc = c->vsync.calc;
    const int32_t pending = c->pending_updates;
    // The OR of the two words is compared, so a lock that passes from one word to the other (1/0
    // to 0/1) is no change and the sub-state stays put.
    if ((lock | lock2) != (r->prev_lock[0] | r->prev_lock[1])) {
        const bool locked = lock != 0 || lock2 != 0;
        switch (r->main_state) {
        case AE_MAIN_STATE_CAL_INFO:
        case AE_MAIN_STATE_NO_PERFRAME:
        case AE_MAIN_STATE_PERFRAME:
            if (locked) {
                c->lock_held = 1;
                set_sub_state(r, AE_SUB_STATE_LOCK);
            } else {
                c->lock_held = 0;
                if (r->main_state == AE_MAIN_STATE_CAL_INFO) {
                    set_sub_state(r, AE_SUB_STATE_MONITOR);
                } else if (r->main_state == AE_MAIN_STATE_NO_PERFRAME) {
                    set_sub_state(r, no_perframe_calc_sub_state(pending));
                    if (pending > 0) {
                        AE_LOGI("[check_lock_monitor][LOCK] change to NO-PERFRAME/SKIP, cnt:%d\n", pending);
                    } else {
                        AE_LOGI("[check_lock_monitor][LOCK] change to NO-PERFRAME/ACTIVE\n");
                    }
                } else {
                    set_sub_state(r, AE_SUB_STATE_ACTIVE);
                }
                // The release above picked the sub-state as if the calculate flag were 1, and this
                // makes the check below agree. In PERFRAME with calc 0, the release sets ACTIVE,
                // then 0 differs from 1 and the same call ends in MONITOR. Without this line, a
                // flag that was already 0 during the lock would show no change and ACTIVE would
                // remain.
                r->prev_calc = 1;
            }
            break;
        default:
            AE_LOG("[check_lock_monitor][LOCK] error, unsupported main state:%d\n", r->main_state);
            break;
        }
    }
    // While a lock holds, a change of the calculate flag must not pull the sub-state out of LOCK.
    if (lock == 0 && lock2 == 0 && calc != r->prev_calc) {
        switch (r->main_state) {
        case AE_MAIN_STATE_CAL_INFO:
        case AE_MAIN_STATE_CAL_STROBE:
            // Neither state computes on the flag, so it leads to MONITOR whichever way it changed.
            set_sub_state(r, AE_SUB_STATE_MONITOR);
            break;
        case AE_MAIN_STATE_NO_PERFRAME:
            if (calc == 0) {
                set_sub_state(r, AE_SUB_STATE_MONITOR);
            } else {
                set_sub_state(r, no_perframe_calc_sub_state(pending));
                if (pending > 0) {
                    AE_LOGI("[check_lock_monitor][MONITOR] change to NO-PERFRAME/SKIP, cnt:%d\n", pending);
                } else {
                    AE_LOGI("[check_lock_monitor][MONITOR] change to NO-PERFRAME/ACTIVE\n");
                }
            }
            break;
        case AE_MAIN_STATE_PERFRAME:
            set_sub_state(r, calc == 0 ? AE_SUB_STATE_MONITOR : AE_SUB_STATE_ACTIVE);
            break;
        default:
            AE_LOG("[check_lock_monitor][MONITOR] error, unsupported main state:%d\n", r->main_state);
            break;
        }
    }
    AE_LOGI("[check_lock_monitor] lock:%d/%d, calculate:%d\n", lock2, lock, calc);
    // Stored last, since both checks above compare against the old values. The flag is stored even
    // under a lock, and check_ae_sub_state reads all three at the next main-state change.
    r->prev_lock[0] = lock;
    r->prev_lock[1] = lock2;
    r->prev_calc = calc;
}
