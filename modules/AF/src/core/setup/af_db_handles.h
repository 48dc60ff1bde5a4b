// The per-device database handles: one per device id, opened by the device's first af_Init and
// kept for the life of the process; a later af_Init of the device resets it instead.
#pragma once

#include <stdint.h>

struct af_db_DBHandle;
struct dbHandleConfig;

// With `skip` non-zero sets *out to null and returns 0. Otherwise resets the device's handle, or
// opens one from `config`, sets *out to it (null when it could not be opened) and returns that
// operation's result. 2 for a device id of 20 or more or a null `out`.
int32_t afc_getDBHandle(int32_t skip, uint32_t device, af_db_DBHandle** out, const dbHandleConfig* config);
