// Item binding: which buffer serves each item of a command, by the command table
// (af_command_table.h), and the copy back into the host's items after the command.
#pragma once

#include <stdint.h>

#include "af_command_table.h"
#include "af_if.h"

// One command's items as bound for this call.
struct af_BoundItems {
    uint32_t command;
    const af_ProcessParam* list;            // the host's list (never null; may be empty)
    void* data[AF_MAX_COMMAND_ITEMS];       // the buffer serving item i, or null: missing
    bool local[AF_MAX_COMMAND_ITEMS];       // true: a library-owned copy serves it
};

// The param as the host gave it, read within its size (at most its 16 bytes): the items only when
// the size covers their address whole, none for a count below 1.
af_ProcessParam af_bind_param(const af_ProcessParam* param, int32_t size);

// True for the commands whose param is their one item's data.
bool af_is_raw(uint32_t command);

// The spec of `command` (below AF_COMMAND_COUNT).
const af_CommandSpec& af_command_spec(uint32_t command);

// The local-buffer slot of item `index` of `command`, or -1 when the item is not copied.
int32_t af_item_slot(uint32_t command, int32_t index);
// The slot of AF_SETUP_AFO_V2's item 3 when the library's window-statistics buffer serves it.
int32_t af_win_stat_slot();

// The buffer to use for item `index` of `list` with `defined` bytes: the host's own buffer when
// its size equals `defined`, else the slot's local buffer (made zeroed on first need, kept until
// the IF buffer goes) holding min(size, defined) bytes of the host's data over what an earlier
// call left. Null when the item is missing or the local buffer cannot be made.
void* afc_process(af_IF_Data* iface, const af_ProcessParam& list, int32_t index, int32_t slot, int32_t defined,
                  const char* name);

// An address item: the host's address when its size covers `need` bytes (a size of 0 states no
// size and is taken to), else null, logged.
void* afc_process_address(const af_ProcessParam& list, int32_t index, int32_t need, const char* name);

// Binds every item the command defines (for AF_EVERY_ITEM commands none: they bind per item).
void af_bind_items(af_IF_Data* iface, uint32_t command, const af_ProcessParam& list, af_BoundItems* bound);

// Copies every written item served by a local buffer back into the host's item: min(host size,
// defined size) bytes.
void af_copy_back(const af_BoundItems& bound);
