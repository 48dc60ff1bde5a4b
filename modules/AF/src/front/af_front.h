// The front end of the three entry points: af_Init's creation steps, af_Process's framing and
// command switch, af_Finalize's deletion. The exports (af_interface.cpp, compiled into libcorvin)
// call these.
#pragma once

#include <stdint.h>

#include "af_process_items.h"

int32_t af_front_init(uint32_t device, af_ProcessParam* in, uint32_t in_size, void* out, uint32_t* out_size);
void af_front_process(uint32_t device, uint32_t command, af_ProcessParam* param, int32_t size);
int32_t af_front_finalize(uint32_t device, void* in, uint32_t in_size, void* out, uint32_t* out_size);

// The AFO-buffer size that AF_SET_AFO_BUFFER_SIZE stored for the device (0 after its af_Init;
// 0 for an id of 20 or more).
int32_t af_front_afo_buffer_size(uint32_t device);
