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

// Lays out the device's debug block in its Main buffer: every item in its place, all absent but
// the frame record. Nothing without a Main buffer.
void afc_initDebugBlock(uint32_t device);
