// Face input of platform v7_0 (and v7_s): the host's 16-face record, in TG pixels or the
// -1000..1000 domain, through the face input core into the v7_0 face state.
#include "ae_targets_v7_0.h"

#include "ae_default_tuning_v7_0.h"
#include "ae_face_input.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"

int32_t set_fd_area_v7_0(ae_algo_data* instance, ae_fd_info* faces, int32_t domain) {
    ae_v7_0_state& s = *v7_0_state(instance);
    ae_face_input_ctx ctx = {&ae_policy_v7_0,
                             "set_fd_area_v7_0",
                             &s.face_track.area,
                             &ae_tuning_group_v7_0(instance)->face,
                             s.common.aao_w,
                             s.common.aao_h,
                             {static_cast<uint32_t>(s.ctrl.tg_size[0]), static_cast<uint32_t>(s.ctrl.tg_size[1])},
                             0};
    set_fd_area(&ctx, faces->face, faces->count, faces->bound[0], domain);
    // What the flow, the reports and the convergence read of the first face.
    const ae_face_area_state& st = s.face_track.area;
    const int32_t* e = st.entry[0];
    ae_v7_0_face_track_state& t = s.face_track;
    t.fd_bx[0] = e[AE_FE_X_LO];
    t.fd_bx[1] = e[AE_FE_X_HI];
    t.fd_by[0] = e[AE_FE_Y_LO];
    t.fd_by[1] = e[AE_FE_Y_HI];
    t.fd_id = e[AE_FE_ID];
    t.fd_type = e[AE_FE_TYPE];
    t.fd_rop = e[AE_FE_ROP];
    t.fd_lcv = e[AE_FE_LM_CV];
    t.fd_lrp = e[AE_FE_LM_ROP];
    t.fd_motion[0] = e[AE_FE_MOTION_X];
    t.fd_motion[1] = e[AE_FE_MOTION_Y];
    ae_v7_0_face_link& link = s.nb.target.face;
    link.present = st.count != 0 ? 1 : 0;
    link.count = static_cast<int32_t>(st.count);
    link.size[0] = st.count != 0 ? e[AE_FE_X_HI] - e[AE_FE_X_LO] + 1 : 0;
    link.size[1] = st.count != 0 ? e[AE_FE_Y_HI] - e[AE_FE_Y_LO] + 1 : 0;
    return 1;
}
