/*
 * Writes a device's debug records into its Main buffer by two routes: single values are appended
 * to the debug list under numeric ids, while whole structures are copied into debug items with a
 * length bounded by the item. The search record draws on the parameter row and database handle
 * kept in Main and on the search handle its caller passes in. A flag in Main stops the database
 * date from being read again once a text has been found.
 */
#include "af_debug_recorders.h"

#include <stdio.h>
#include <string.h>

#include "af_db_DBHandle.h"
#include "af_debug_list.h"
#include "af_debug_pack.h"
#include "af_main.h"
#include "af_search_Function.h"

namespace {

// The version words the host's tools read: the EXIF layout, the build, the base, the library's
// revision and the header.
constexpr uint32_t kExifVersion = 8;
constexpr uint32_t kBuildVersion = 2022040210;
constexpr uint32_t kBaseVersion = 20210303;
constexpr uint32_t kLibraryRevision = 6076;
constexpr uint32_t kHeaderVersion = 8042003;

constexpr int32_t kDateLength = 19;

// Cuts a source longer than the item's capacity and keeps the length really copied: 40 bytes into
// a 32-byte item leave a length of 32. An item without storage, or a negative length, changes
// nothing; a length of 0 empties the item.
void set_item(af_DebugItem& item, const void* bytes, int32_t length) {
    if (!item.data || length < 0) return;
    if (length > item.capacity) length = item.capacity;
    if (length > 0) memcpy(item.data, bytes, static_cast<size_t>(length));
    item.length = length;
    item.ring_start = 0;
}

// Items 2, 3, 4 and 6: one element per point of the search.
void record_points(af_DebugItem* items, const af_search_PointList& points) {
    // The arrays below have room for af_search_kMaxPoints entries, so a count outside that range
    // is held to it before the loop writes to them.
    const int32_t n = points.count < 0 ? 0 : points.count > af_search_kMaxPoints ? af_search_kMaxPoints : points.count;
    int16_t position[af_search_kMaxPoints];
    int16_t eq[af_search_kMaxPoints];
    int8_t flags[af_search_kMaxPoints];
    for (int32_t i = 0; i < n; ++i) {
        position[i] = static_cast<int16_t>(points.position[i]);
        eq[i] = static_cast<int16_t>(points.dacEq[i]);
        flags[i] = static_cast<int8_t>(points.flags[i]);
    }
    // Lengths are in bytes, not points: 10 points give 20 bytes each for the two 16-bit items, 40
    // for the floats and 10 for the flags.
    set_item(items[kAfDbgSearchPos], position, 2 * n);
    set_item(items[kAfDbgSearchEq], eq, 2 * n);
    set_item(items[kAfDbgSearchFv], points.fv, 4 * n);  // the floats' bit patterns
    set_item(items[kAfDbgSearchFlags], flags, n);
}

void record_search_items(af_DebugItem* items, const af_search_Handle* handle) {
    const af_search_PointList* points = af_search_getStateRecord(handle);
    const af_search_Config* config = af_search_getConfig(handle);
    const af_search_Info* info = af_search_getInfo(handle);
    const char* id_text = af_search_getIdText(handle);
    const af_search_SearchParam* param = af_search_getSearchParam(handle);
    const af_search_State* state = af_search_getState(handle);
    // One missing part is enough to write none of these items, so the points of this search do not
    // end up beside the parameters of an earlier one.
    if (!points || !config || !info || !id_text || !param || !state) return;
    record_points(items, *points);
    set_item(items[kAfDbgSearchConfig], config, sizeof *config);
    set_item(items[kAfDbgSearchInfo], info, sizeof *info);
    set_item(items[kAfDbgSearchId], id_text, sizeof handle->idText);
    set_item(items[kAfDbgSearchParam], param, sizeof *param);
    set_item(items[kAfDbgSearchTime], &state->stamp, sizeof state->stamp);
}

}  // namespace

bool af_debugParseDate(const char* text, uint8_t out[8]) {
    // strnlen looks at no more than 20 bytes, so an overlong text is refused without reading to
    // its end.
    if (!text || strnlen(text, kDateLength + 1) != kDateLength) return false;
    short year = 0;
    signed char month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int used = 0;
    // Six converted fields are not enough; %n must also report all 19 characters as used.
    // "2022-04-02 10:15:3x" has the right length and converts six fields, but stops after 18
    // characters and is refused.
    if (sscanf(text, "%04hd-%02hhd-%02hhd %02hhd:%02hhd:%02hhd%n", &year, &month, &day, &hour, &minute, &second, &used) != 6 ||
        used != kDateLength) {
        return false;
    }
    const int16_t y = year;
    // The year takes bytes 0 and 1 in the machine's own byte order, the five small fields bytes 2
    // to 6, and byte 7 stays zero.
    memcpy(out, &y, 2);
    const signed char rest[5] = {month, day, hour, minute, second};
    memcpy(out + 2, rest, 5);
    out[7] = 0;
    return true;
}

void afc_recordVersion(uint32_t device) {
    af_Main_Data* main = AF_GetBuf_Main(device);
    if (!main) return;
    af_DebugInfo* list = &main->debug.list;
    af_debugAppend(list, 0, kExifVersion, 0);
    af_debugAppend(list, 1, kBuildVersion, 0);
    af_debugAppend(list, 3, kBaseVersion, 0);
    af_debugAppend(list, 4, kLibraryRevision, 0);
    af_debugAppend(list, 5, kHeaderVersion, 0);
    uint32_t revs = 0;
    // Copying the word with memcpy asks no alignment of the tuning block.
    if (main->tuning.revs) memcpy(&revs, main->tuning.revs, sizeof revs);
    af_debugAppend(list, 28, revs, 0);
}

void afc_recordSearch(uint32_t device, const afc_SearchEnd* end) {
    af_Main_Data* main = AF_GetBuf_Main(device);
    if (!main || !end) return;
    af_MainDebug& debug = main->debug;
    af_DebugItem* items = debug.items;
    if (main->db.row) set_item(items[kAfDbgParamMap], main->db.row, sizeof *main->db.row);
    if (end->search_enabled && !end->point_light_scene && end->handle) record_search_items(items, end->handle);
    const uint8_t zeros[32] = {};
    set_item(items[kAfDbgCleared], zeros, sizeof zeros);

    // A text that is there sets date_done even when it does not parse, so a malformed date is
    // tried once. A null text leaves the flag alone, and the next search record asks again.
    if (!debug.date_done && main->db.handle) {
        const char* text = af_db_getDateModified(main->db.handle);
        uint8_t date[8];
        if (text) {
            debug.date_done = 1;
            if (af_debugParseDate(text, date)) set_item(items[kAfDbgDbDate], date, sizeof date);
        }
    }

    if (end->end_flag) {
        // An end_second other than 1 is recorded under id 129, not just 0.
        af_debugAppend(&debug.list, end->end_second == 1 ? 128 : 129, 1, 0);
        af_debugAppend(&debug.list, 127, static_cast<uint32_t>(end->best_position), 0);
    }
}

void afc_recordPosition(uint32_t device, int32_t best_position, int32_t temperature_offset, int32_t hyperfocal) {
    af_Main_Data* main = AF_GetBuf_Main(device);
    if (!main) return;
    af_DebugInfo* list = &main->debug.list;
    af_debugAppend(list, 20, static_cast<uint32_t>(best_position), 0);
    af_debugAppend(list, 127, static_cast<uint32_t>(best_position), 0);
    // The unsigned subtraction is defined for every pair of inputs and wraps: 100 less 130 is
    // stored as 0xFFFFFFE2, the bit pattern of -30.
    af_debugAppend(list, 287, static_cast<uint32_t>(best_position) - static_cast<uint32_t>(temperature_offset), 0);
    af_debugAppend(list, 223, static_cast<uint32_t>(hyperfocal), 0);
}
