// The API dump at the entry points: set up by af_Init for the devices that
// "vendor.debug.af.dumpif" and "vendor.debug.af.dumpif_dev" name, a record after every command
// with the command's item labels, the property reads, af_Init's and af_Finalize's records.
#pragma once

#include <stdint.h>

#include "af_if.h"
#include "af_process_items.h"

// True when the device's IF buffer has a recorder and the kept values name the device.
bool af_dump_active(uint32_t device);

// af_Init's set-up: keeps the two values, makes the recorder (a failure sets the kept dumpif to
// 0), records the device value and reads the properties the dump reports.
void afc_initIfDump(uint32_t device, af_IF_Data* iface, int32_t dumpif, int32_t dumpif_dev);

// The property-change hook af_Init installs.
void af_dump_property_hook(uint32_t device, const char* name, int32_t value);

// The end of af_Init: the callback table's and af_Init's own records.
void if_dump_recordInit(uint32_t device, af_IF_Data* iface, af_ProcessParam* in, uint32_t in_size);

// The record of `command` after its action, with `list` the items the command ran with.
void af_dump_command(uint32_t device, af_IF_Data* iface, uint32_t command, const af_ProcessParam& list);

// af_Finalize: the closing record, then the recorder goes.
void af_dump_close(uint32_t device, af_IF_Data* iface);
