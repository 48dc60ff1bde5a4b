// The recorders of the AF core: each writes one record of the device's debug information (list
// entries and debug items) when its moment in the flow comes. They only record: nothing they do
// changes how the device focuses.
#pragma once

#include <stdint.h>

struct af_search_Handle;

// The version record: ids 0, 1, 3, 4, 5 (the version words) and 28 (the first word of the
// revisions tuning block in use, 0 without one).
void afc_recordVersion(uint32_t device);

// What the state machine knows of the search that just ended.
struct afc_SearchEnd {
    const af_search_Handle* handle;  // the device's contrast search; null: none
    int32_t search_enabled;          // the contrast search is in use
    int32_t point_light_scene;       // the scene is a point-light scene
    int32_t end_flag;                // the search-end flag
    int32_t end_second;              // the second search-end flag: 1 records id 128, 0 id 129
    int32_t best_position;           // the search's best position, DAC
};

// The search record: the parameter-map row into item 0 when the database has one; the search's
// points, config, info, id text, parameters and time tag into items 1 .. 9 while the contrast
// search is in use outside a point-light scene (else those items keep what they held); item 12
// as 32 zero bytes; the database date into item 125 (once per device); then, with the end flag,
// id 128 or 129 (1) and 127 (the best position).
void afc_recordSearch(uint32_t device, const afc_SearchEnd* end);

// The position record: ids 20 and 127 (the best position), 287 (the best position less the
// temperature compensation), 223 (the hyperfocal position).
void afc_recordPosition(uint32_t device, int32_t best_position, int32_t temperature_offset, int32_t hyperfocal);

// The database's modification date "YYYY-MM-DD hh:mm:ss" as item 125 holds it: int16 year, then
// month, day, hour, minute, second as int8. False (and `out` untouched) for a null text or one of
// another length or form.
bool af_debugParseDate(const char* text, uint8_t out[8]);
