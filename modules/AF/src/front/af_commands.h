// The command switch of af_Process: each command's action on its bound items.
#pragma once

#include <stdint.h>

#include "af_if.h"
#include "af_process_items.h"

struct af_Device;

// Runs `command` for a device that has its buffers: `param` and `size` as the host gave them,
// `list` the item list bound from them (the one-item list of a raw command).
void af_run_command(const af_Device& dev, af_IF_Data* iface, uint32_t command, af_ProcessParam* param, int32_t size,
                    const af_ProcessParam& list);
