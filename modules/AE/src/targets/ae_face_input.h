// Face input: the host's face record turned into the face state of the frame (face count, boxes
// after ROI smoothing, block windows, motion figures, the first face's landmark window and its
// tracker, the small-face extension). The platform twins differ only in their policy (face cap,
// log head) and in what they pass: v7_0 and v7_s take a 16-face record that may be in TG pixels,
// v6_s a 9-face record always in the -1000..1000 domain.
#pragma once

#include <stdint.h>

#include "ae_area.h"
#include "ae_frame_items.h"
#include "ae_param_Records.h"
#include "ae_platform_policy.h"
#include "ae_target_state.h"

// What one platform's instance supplies to the face input.
struct ae_face_input_ctx {
    const ae_platform_policy* policy;
    const char* head;           // the twin's name, the head of its log lines
    ae_face_area_state* st;
    const ae_face_Param* tuning;
    uint32_t grid_w, grid_h;    // AAO grid in blocks
    ae_size_pair tg;            // sensor TG size, for records in TG pixels
    int32_t one_touch;          // 1: no ROI smoothing
};

#define AE_FD_DOMAIN_ICS 0  // the -1000..1000 domain
#define AE_FD_DOMAIN_TG 3   // sensor TG pixels

// The face state of the frame from faces[0 .. count word), the first boundary ratio and the
// domain of the boxes (v6_s passes nine faces, always in the -1000..1000 domain). The faces are the caller's copy: converted and smoothed boxes are written
// back. Returns 1.
int32_t set_fd_area(const ae_face_input_ctx* ctx, ae_fd_face* faces, uint32_t count_word, int32_t bound_ratio,
                    int32_t domain);
