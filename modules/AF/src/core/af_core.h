// What the front end sees of the AF core: the device's working buffers and its database.
#pragma once

#include <stdint.h>

#include "af_init_items.h"

// Creates the device's module buffers in their order (Stats, Table, Hybrid, FDAF, MF, LTC,
// PointLight, Scene, SyncAF, ZoomEffect, ZoomTrack, Main, AISEG); a module whose AF_MODULE_* bit
// is set in `disable_modules` is skipped.
void af_core_CreateModules(uint32_t device, uint32_t disable_modules);

// Deletes the module buffers in their order up to ZoomEffect; then the front end deletes its IF
// buffer and af_core_DeleteLastModules the rest.
void af_core_DeleteModules(uint32_t device);
void af_core_DeleteLastModules(uint32_t device);

// True when the device has the Main and Stats buffers that every command needs.
bool af_core_HasWorkingBuffers(uint32_t device);

// Gets the device's database handle (resets the one the device had, or opens one from the
// paths of `info`, null for the defaults) and keeps it in the Main buffer. Returns the
// accessor's result, or 2 for a device id of 20 or more.
int32_t af_core_AttachDatabase(uint32_t device, const af_CreateInfo* info);

// Forgets the device's handle in its Main buffer; the handle stays for the next af_Init.
void af_core_DetachDatabase(uint32_t device);

// AF_GET_DGB_INFO: the device's debug list as it stands plus, for this copy only, ids 177 and 7,
// the synchronisation and group 315 records and the packed debug block (into `second` when
// given, else as id-274 words). The first min(size / 8, 2,048) entry slots of `out` get the
// entries (at most the count of them), the rest of those slots zeros; nothing for a size below 8
// or a null `out`. The list is left as it was. Nothing without a Main buffer.
void afc_getDebugInfo(uint32_t device, void* out, int32_t size, void* second, int32_t second_size);

// AF_GET_AF_INFO: copies min(size, 40) bytes of the device's AF information summary to `out`;
// returns the bytes copied (0 for a null `out`, a size of 0 or less, or no Main buffer).
int32_t afc_getAfInfo(uint32_t device, void* out, int32_t size);

// Lays out the device's debug block in its Main buffer: every item in its place, all absent but
// the frame record. Nothing without a Main buffer.
void afc_initDebugBlock(uint32_t device);
