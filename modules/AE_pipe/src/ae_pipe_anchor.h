// Anchor mode of platform v7_s: from the customer's three brightness levels and their targets,
// the gains, the tone anchors and the 17-point LTM curve of the pipe information.
#pragma once

#include <stdint.h>

#include "ae_ext_items.h"

struct ae_pipe_area;

// Writes the linear levels and targets, ltm_gain, the anchors (also kept in the area) and ae_ltm;
// logs under the step names anchor_process, get_le_max and update_ltm_curve.
void pipe_anchor_mode(ae_pipe_info* info, ae_pipe_area* area);

// Sample i (0..31) of the cubic Bezier with control values 0, p, q, 4095 at t = i / 31: t, 1 - t
// and their cubic products in single precision, the weighted sum in double, truncated.
uint32_t pipe_bezier(uint32_t i, uint32_t p, uint32_t q);
