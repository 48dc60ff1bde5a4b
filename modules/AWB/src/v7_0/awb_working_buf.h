// The working buffers of the v7 core: the opt buffer, the HDR short-exposure buffers, the
// internal statistic buffers and the buffers the face sub-module and the statistic adaptor keep.
#ifndef AWB_WORKING_BUF_H
#define AWB_WORKING_BUF_H

#include "base/awb_core_data.h"

// Frees every working buffer that is allocated and clears its pointer and size; no log line.
void awb_free_working_buffers(awb_core_data* core);

#endif  // AWB_WORKING_BUF_H
