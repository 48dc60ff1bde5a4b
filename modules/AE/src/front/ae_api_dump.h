// API dump: a per-instance record of every host call with its items, in the record-line form
// that the offline replay reads. Off unless "vendor.debug.ae.if.dump.enable" is set when the host
// installs its callbacks (AE_EXT_CTRL_SET_FUNC). Record lines and serialised items go to the log
// ("skip, not device"); the record file is created and stays empty.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include "ae_algo_interface.h"

struct ae_algo_data;

#define AE_DUMP_FOLDER_SIZE 128
#define AE_DUMP_LINE_SIZE 1024
#define AE_DUMP_NAME_SIZE 64

// Call kinds of a record.
enum : int32_t {
    AE_DUMP_KIND_INIT = 1,
    AE_DUMP_KIND_MAIN = 2,
    AE_DUMP_KIND_CTRL = 3,
    AE_DUMP_KIND_EXT = 4,
};

struct ae_if_dump_handle {
    char folder[AE_DUMP_FOLDER_SIZE];  // the library's dump folder
    char line[AE_DUMP_LINE_SIZE];      // the record line of the call being recorded
    FILE* file;                        // the record file, open from opening to release
    char name[AE_DUMP_NAME_SIZE];      // the dump name of the group being recorded
    int32_t seq;                       // 0 at opening; the first recorded call is 1
    int32_t time_id;                   // local time of day at opening, hhmmss as a number
};

// Opens the instance's dump when the property is set and no handle exists; failures are logged
// and leave the dump closed and disabled.
void ae_dump_allocte(ae_algo_data* instance);

// The hooks that end each export: they record the call when the dump is enabled, the id is a
// recorded one and a group has items (init looks at its input only).
void ae_dump_init(ae_algo_data* instance, const ae_algo_item_group* input, uint32_t input_size);
void ae_dump_main(ae_algo_data* instance, const ae_algo_item_group* input, uint32_t input_size,
                  const ae_algo_item_group* output, uint32_t output_size);
void ae_dump_ctrl(ae_algo_data* instance, uint32_t ctrl_id, const void* input, uint32_t input_size,
                  const void* output, uint32_t output_size);
void ae_dump_ext(ae_algo_data* instance, uint32_t ext_id, const void* input, uint32_t input_size,
                 const void* output, uint32_t output_size);

// Releases the instance's handle, if any.
void ae_dump_reset(ae_algo_data* instance);

// Records one call.
void ae_if_dump_all(ae_if_dump_handle* handle, int32_t req_num, int32_t kind, const char* export_name, uint32_t id,
                    const char* id_name, const ae_algo_item_group* input, const ae_algo_item_group* output);

// The two groups of a call.
enum : int32_t {
    AE_DUMP_IN = 0,
    AE_DUMP_OUT = 1,
};

// Appends the item fields of one group (AE_DUMP_IN or AE_DUMP_OUT) to the record line and
// serialises its items.
void ae_if_dump_data(ae_if_dump_handle* handle, int32_t kind, uint32_t id, int32_t direction,
                     const ae_algo_item_group* group);

// The serialised size of the item for (kind, id, group, item type), 0 when it has none (the item
// is then dumped as its own bytes). With a buffer of at least that size, also writes the
// serialised form. Only the bytes the item declares are read from its record; what it leaves out
// reads as zero, and a pointer it cuts as null.
uint32_t ae_if_dump_item_size(void* buffer, uint32_t buffer_size, int32_t kind, uint32_t id, int32_t direction,
                              const ae_algo_item* item);

// Formats into the buffer, cut to its size; returns the length written.
int ae_if_dump_snprintf(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Closes the record file; the caller frees the handle.
void ae_if_dump_uninit(ae_if_dump_handle* handle);

// Creates (or empties) the file `name` inside `folder`, which the library creates for itself
// (mode 0700) when missing. Refused, with null: a name that holds a path separator or is "." or
// "..", a folder that is not a directory of this user writable by nobody else, a symbolic link at
// either place, or a file that is not a regular file of this user.
FILE* ae_dump_create_file(const char* folder, const char* name);
