/*
 * Turns the results of a focus run into debug records inside the device's Main buffer. Small
 * values go onto the tagged list as id and value pairs, while arrays and structures replace the
 * contents of numbered debug items. Each entry point does nothing without a Main buffer. The AF
 * information item is filled by two of them, the step and the search recorder, which therefore
 * read it back and change only their own fields. Frame records additionally feed a search history
 * and a monitor history; the latter reaches the items only through a snapshot.
 */
#include "af_debug_recorders.h"
#include "af_device.h"

#include <stdio.h>
#include <string.h>

#include "af_db_DBHandle.h"
#include "af_debug_list.h"
#include "af_debug_pack.h"
#include "af_log.h"
#include "af_main.h"
#include "af_pointlight.h"
#include "af_search_Function.h"
#include "af_stats.h"
#include "af_table.h"
#include "af_zoomeffect.h"

namespace {

// The version words the host's tools read: the EXIF layout, the build, the base, the library's
// revision and the header.
constexpr uint32_t kExifVersion = 8;
constexpr uint32_t kBuildVersion = 2022040210;
constexpr uint32_t kBaseVersion = 20210303;
constexpr uint32_t kLibraryRevision = 6076;
constexpr uint32_t kHeaderVersion = 8042003;

// Length of a date text of the form YYYY-MM-DD hh:mm:ss, without the terminator.
constexpr int32_t kDateLength = 19;

// Replaces an item's contents. Data longer than the capacity is cut to it, and a length of 0
// empties the item, in which case bytes may be null. A negative length or an item without storage
// changes nothing. The ring start goes back to 0 because the new contents begin at the first byte.
void set_item(af_DebugItem& item, const void* bytes, int32_t length) {
    if (!item.data || length < 0) return;
    if (length > item.capacity) length = item.capacity;
    if (length > 0) memcpy(item.data, bytes, static_cast<size_t>(length));
    item.length = length;
    item.ring_start = 0;
}

// Items 2, 3, 4 and 6: one element per point of the search.
void record_points(af_DebugItem* items, const af_search_PointList& points) {
    // The count is limited to 0 up to af_search_kMaxPoints, which keeps the loop inside the local
    // arrays.
    const int32_t n = points.count < 0 ? 0 : points.count > af_search_kMaxPoints ? af_search_kMaxPoints : points.count;
    int16_t position[af_search_kMaxPoints];
    int16_t eq[af_search_kMaxPoints];
    int8_t flags[af_search_kMaxPoints];
    for (int32_t i = 0; i < n; ++i) {
        // Positions and equivalents are stored in two bytes and flags in one, so larger values
        // lose their upper bits.
        position[i] = static_cast<int16_t>(points.position[i]);
        eq[i] = static_cast<int16_t>(points.dacEq[i]);
        flags[i] = static_cast<int8_t>(points.flags[i]);
    }
    set_item(items[kAfDbgSearchPos], position, 2 * n);
    set_item(items[kAfDbgSearchEq], eq, 2 * n);
    set_item(items[kAfDbgSearchFv], points.fv, 4 * n);  // the floats' bit patterns
    set_item(items[kAfDbgSearchFlags], flags, n);
}

void record_search_items(af_DebugItem* items, const af_search_Handle* handle) {
    af_search_DebugRecord r{};
    // When the handle has no record to give, the items keep what an earlier search left in them.
    if (!af_search_getDebugRecord(handle, &r)) return;
    record_points(items, *r.points);
    set_item(items[kAfDbgSearchConfig], r.config, sizeof *r.config);
    set_item(items[kAfDbgSearchInfo], r.info, sizeof *r.info);
    set_item(items[kAfDbgSearchId], r.idText, sizeof handle->idText);
    set_item(items[kAfDbgSearchParam], r.param, sizeof *r.param);
    set_item(items[kAfDbgSearchTime], r.stamp, sizeof *r.stamp);
}

// The AF information record as item 10 holds it (zeros while absent).
af_DebugAfInfo read_af_info(const af_DebugItem& item) {
    af_DebugAfInfo info{};
    // The capacity check keeps the copy from reading past an item smaller than the record; the
    // caller then starts from zeros.
    if (item.data && item.capacity >= static_cast<int32_t>(sizeof info)) memcpy(&info, item.data, sizeof info);
    return info;
}

// Prints the record in one line, in a fixed field order. The two 64 fields are cast to int because
// the format holds only %d; the device field is stored in the record but not printed.
void log_af_info(const af_DebugAfInfo& a) {
    af_log_print("[AF][AFDyn] exif_af_AFInfo:%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,\n",
                 a.zoom_crop_w, a.zoom_crop_h, a.revision, a.inf_pos, a.macro_pos, a.hyperfocal, a.pl_step,
                 a.pl_nonsat_mean, a.pl_value16, static_cast<int>(a.pl_value64), a.step16[0], a.step16[1], a.step16[2],
                 a.step16[3], a.step16[4], a.step16[5], a.step16[6], a.step16[7], a.step32, static_cast<int>(a.step64),
                 a.step_tail16[0], a.step_tail16[1], a.step_tail16[2], a.step_tail16[3], a.step_tail8[0],
                 a.step_tail8[1], a.step_tail8[2], a.step_tail8[3]);
}

void record_af_info(af_Main_Data& main, const af_Device& dev, const afc_SearchEnd& end) {
    af_DebugItem& item = main.debug.items[kAfDbgAfInfo];
    // Starts from the stored record so that the step fields written by afc_recordStep survive;
    // building a fresh one would clear them.
    af_DebugAfInfo info = read_af_info(item);
    info.zoom_crop_w = static_cast<int16_t>(end.zoom_crop_w);
    info.zoom_crop_h = static_cast<int16_t>(end.zoom_crop_h);
    info.revision = static_cast<int32_t>(kLibraryRevision);
    // The table record in Main is read only while the device has a table; otherwise both positions
    // are written as 0.
    const bool table = dev.table != nullptr;
    info.inf_pos = table ? main.flow.table_record.inf_pos : 0;
    info.macro_pos = table ? main.flow.table_record.macro_pos : 0;
    info.hyperfocal = main.results.output.hyperfocal_pos;
    // Zero-initialised, so without the point-light module its fields are recorded as 0 instead of
    // keeping old values.
    af_PointLight_DebugValues pl{};
    if (const af_PointLight_Data* p = dev.pointlight) PointLight_GetDebugValues(p, &pl);
    info.pl_step = static_cast<uint8_t>(pl.step);
    info.pl_nonsat_mean = static_cast<uint8_t>(pl.nonsat_mean);
    info.pl_value16 = static_cast<int16_t>(pl.value16);
    info.pl_value64 = pl.value64;
    info.device = static_cast<int32_t>(dev.id);
    set_item(item, &info, sizeof info);
    // The line is printed only when the end's state frame equals the current frame number and the
    // history log is on.
    if (g_af_log.dyn_history > 0 && end.state_frame == end.frame_number) log_af_info(info);
}

// Id 91: the focus table's posture offset; a negative offset v is written as 10000 - v, and
// 99999 says there is no table.
uint32_t posture_word(const af_Device& dev) {
    constexpr int32_t kNoTable = 99999;
    constexpr int32_t kNegativeBase = 10000;
    // A missing Main buffer also gives 99999, since the table record is kept there.
    if (!dev.table || !dev.main) return static_cast<uint32_t>(kNoTable);
    const int32_t v = dev.main->flow.table_record.posture.post_comp;
    // An offset of -35 becomes 10035 and 120 stays 120. The subtraction is done unsigned, so even
    // the lowest int32_t cannot overflow.
    return v < 0 ? static_cast<uint32_t>(kNegativeBase) - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
}

}  // namespace

// Packs a date text into 8 bytes: the year in bytes 0 and 1 in the machine's byte order, then
// month, day, hour, minute and second in one byte each, and 0 in the last. On false, out has not
// been written.
bool af_debugParseDate(const char* text, uint8_t out[8]) {
    // Looks at no more than 20 characters, which is enough to tell an exact length of 19 from a
    // longer text.
    if (!text || strnlen(text, kDateLength + 1) != kDateLength) return false;
    short year = 0;
    signed char month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int used = 0;
    // sscanf accepts fewer digits than a field's width, so six converted fields alone do not prove
    // the format. The %n count must also reach 19, which rejects short fields followed by other
    // characters.
    if (sscanf(text, "%04hd-%02hhd-%02hhd %02hhd:%02hhd:%02hhd%n", &year, &month, &day, &hour, &minute, &second, &used) != 6 ||
        used != kDateLength) {
        return false;
    }
    const int16_t y = year;
    memcpy(out, &y, 2);
    const signed char rest[5] = {month, day, hour, minute, second};
    memcpy(out + 2, rest, 5);
    out[7] = 0;
    return true;
}

void afc_recordVersion(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    af_DebugInfo* list = &main->debug.list;
    af_debugAppend(list, 0, kExifVersion, 0);
    af_debugAppend(list, 1, kBuildVersion, 0);
    af_debugAppend(list, 3, kBaseVersion, 0);
    af_debugAppend(list, 4, kLibraryRevision, 0);
    af_debugAppend(list, 5, kHeaderVersion, 0);
    uint32_t revs = 0;
    // Takes the first four bytes of the tuning's revs as one word; without them id 28 is still
    // appended, with 0.
    if (main->tuning.revs) memcpy(&revs, main->tuning.revs, sizeof revs);
    af_debugAppend(list, 28, revs, 0);
}

// Records the values of one step on the list, then updates the step part of the AF information
// item. The ids are fixed numbers, so a value added here needs one that no run already covers.
void afc_recordStep(const af_Device& dev, const afc_StepValues* in) {
    af_Main_Data* main = dev.main;
    if (!main || !in) return;
    af_DebugInfo* list = &main->debug.list;
    auto put = [list](uint32_t id, int32_t value) { af_debugAppend(list, id, static_cast<uint32_t>(value), 0); };
    // Appends n values under consecutive ids: first id 39 with 5 values covers 39 to 43, and the
    // next run then starts at 44.
    auto run = [&put](uint32_t first_id, const int32_t* values, int32_t n) {
        for (int32_t i = 0; i < n; ++i) put(first_id + static_cast<uint32_t>(i), values[i]);
    };
    AF_LOG("[Speed] [AppVAFC][Step]");
    run(31, in->table_boundary, 2);
    put(37, in->zoom_effect);
    run(39, in->point_light_a, 5);
    run(44, in->point_light_b, 9);
    put(53, in->temperature);
    put(33, in->inf_pos);
    put(34, in->macro_pos);
    put(35, in->main_35);
    // These two ids are left out entirely when inactive, unlike other values here that are sent as
    // 0.
    if (in->ltc_active) run(286, in->ltc, 2);
    put(85, in->iso);
    run(92, in->main_92_94, 3);
    put(95, 0);
    put(83, in->af_mode);
    put(115, in->af_mode);
    put(101, in->face_active);
    run(97, in->zoom_crop, 4);
    run(86, in->af_area, 4);
    run(122, in->main_122_123, 2);
    put(120, 0);
    put(121, 0);
    af_DebugItem& info_item = main->debug.items[kAfDbgAfInfo];
    // Read back first, so that the fields written by record_af_info are kept; only the step fields
    // and the device change below.
    af_DebugAfInfo info = read_af_info(info_item);
    // Stays all zeros without the point-light module, which clears the step fields of the previous
    // step.
    af_PointLight_StepDebug pl{};
    if (const af_PointLight_Data* p = dev.pointlight) PointLight_GetStepDebug(p, &pl);
    for (int32_t i = 0; i < 8; ++i) info.step16[i] = static_cast<int16_t>(pl.values16[i]);
    info.step32 = pl.value32;
    info.step64 = pl.value64;
    for (int32_t i = 0; i < 4; ++i) {
        info.step_tail16[i] = static_cast<int16_t>(pl.tail16[i]);
        info.step_tail8[i] = static_cast<int8_t>(pl.tail8[i]);
    }
    info.device = static_cast<int32_t>(dev.id);
    set_item(info_item, &info, sizeof info);
    // The focus table goes to the log only, as one line of numbers, and only when logging is on
    // and a table was passed.
    if (g_af_log.level > 0 && in->table_positions) {
        for (int32_t i = 0; i < in->table_count; ++i) af_log_print("%d ", static_cast<int>(in->table_positions[i]));
        af_log_print(" \n");
    }
}

// Records the end of a search: the parameter row, the search items, the database date, the AF
// information item and the closing list entries. The parts do not depend on a search having run,
// apart from the search items and the end entries, which have their own conditions.
void afc_recordSearch(const af_Device& dev, const afc_SearchEnd* end) {
    af_Main_Data* main = dev.main;
    if (!main || !end) return;
    af_MainDebug& debug = main->debug;
    af_DebugItem* items = debug.items;
    if (main->db.row) set_item(items[kAfDbgParamMap], main->db.row, sizeof *main->db.row);
    // When the search is off, the scene is a point-light one or there is no handle, the search
    // items are not emptied and still hold the last recorded search.
    if (end->search_enabled && !end->point_light_scene && end->handle) record_search_items(items, end->handle);
    const uint8_t zeros[32] = {};
    set_item(items[kAfDbgCleared], zeros, sizeof zeros);

    // The date is taken over once. The done mark is set as soon as a text exists, even if it
    // cannot be parsed, so a malformed text is not tried on each search; without a text the next
    // call asks again.
    if (!debug.date_done && main->db.handle) {
        const char* text = af_db_getDateModified(main->db.handle);
        uint8_t date[8];
        if (text) {
            debug.date_done = 1;
            if (af_debugParseDate(text, date)) set_item(items[kAfDbgDbDate], date, sizeof date);
        }
    }

    record_af_info(*main, dev, *end);

    af_DebugInfo* list = &debug.list;
    if (end->end_flag) {
        // Exactly one of the two ids is sent with value 1: 128 when end_second is 1, 129 for any
        // other value.
        af_debugAppend(list, end->end_second == 1 ? 128 : 129, 1, 0);
        af_debugAppend(list, 127, static_cast<uint32_t>(end->best_position), 0);
    }
    af_debugAppend(list, 91, posture_word(dev), 0);
    af_PointLight_DebugValues pl{};
    if (const af_PointLight_Data* p = dev.pointlight) PointLight_GetDebugValues(p, &pl);
    constexpr uint32_t kMeanScale = 1000;
    // Two values share one word: with the module active, a mean of 120 and a search value of 7
    // give 120007. When it is inactive the word is just 7. The parts can be separated again only
    // while the search value lies between 0 and 999.
    const uint32_t id203 = static_cast<uint32_t>(pl.search[1]) +
                           (pl.active ? kMeanScale * static_cast<uint32_t>(pl.nonsat_mean) : 0u);
    af_debugAppend(list, 202, static_cast<uint32_t>(pl.search[0]), 0);
    af_debugAppend(list, 203, id203, 0);
    af_debugAppend(list, 204, static_cast<uint32_t>(pl.search[2]), 0);
    const af_ZoomEffect_Data* ze = dev.zoom_effect;
    // Asks about the ROI selection of the current output; without the zoom-effect module the id is
    // sent as 0.
    af_debugAppend(list, 107, ze ? static_cast<uint32_t>(ZoomEffect_IsEnabled(ze, main->results.output.roi_sel)) : 0u, 0);
}

// Sends the best position under two ids, and under 287 with the temperature offset taken out:
// position 500 with offset -12 gives 512. The subtraction is unsigned, so extreme inputs wrap
// around instead of overflowing.
void afc_recordPosition(const af_Device& dev, int32_t best_position, int32_t temperature_offset, int32_t hyperfocal) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    af_DebugInfo* list = &main->debug.list;
    af_debugAppend(list, 20, static_cast<uint32_t>(best_position), 0);
    af_debugAppend(list, 127, static_cast<uint32_t>(best_position), 0);
    af_debugAppend(list, 287, static_cast<uint32_t>(best_position) - static_cast<uint32_t>(temperature_offset), 0);
    af_debugAppend(list, 223, static_cast<uint32_t>(hyperfocal), 0);
}

void afc_recordStatistics(const af_Device& dev, int32_t point_light_scene) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    af_DebugInfo* list = &main->debug.list;
    // The windows of the frame's statistics record.
    const int32_t* words = main->flow.stats_record.debug_words;
    for (uint32_t i = 0; i < 4; ++i) af_debugAppend(list, 116 + i, static_cast<uint32_t>(words[i]), 0);
    const af_PointLight_Data* pl = dev.pointlight;
    // Needs all three: the module present, its max flag set and a point-light scene. Otherwise id
    // 24 is sent as 0.
    const bool max_scene = pl && PointLight_GetMaxFlag(pl) && point_light_scene;
    af_debugAppend(list, 24, max_scene ? 1u : 0u, 0);
}

// Appends windows as four consecutive ids each. Ids 180 to 183 carry the second hybrid window for
// a touch ROI with hybrid enabled, or the face window for a valid face; in other cases they are
// not sent.
void afc_recordHybridWindow(const af_Device& dev, const afc_HybridWindows* in) {
    af_Main_Data* main = dev.main;
    if (!main || !in) return;
    af_DebugInfo* list = &main->debug.list;
    auto four = [list](uint32_t first_id, const int32_t* values) {
        for (uint32_t i = 0; i < 4; ++i) af_debugAppend(list, first_id + i, static_cast<uint32_t>(values[i]), 0);
    };
    constexpr int32_t kRoiTouch = 1;
    constexpr int32_t kRoiFace = 3;
    if (in->hybrid_enabled && in->roi_sel == kRoiTouch) {
        four(116, in->hybrid_first);
        four(180, in->hybrid_second);
    } else if (in->roi_sel == kRoiFace && in->face_valid) {
        four(180, in->face_window);
    }
    // The AF area is appended under 116 to 119 in every case, after the first hybrid window when
    // that has been put there.
    four(116, in->af_area);
}

// Maps the kinds to small codes because they do not fit in 8 bits: a plain cast would turn both
// 256 and 512 into 0. Any other kind becomes 9.
int8_t af_debugListKindCode(int32_t kind) {
    switch (kind) {
        case 256: return 1;
        case 512: return 2;
        case 513: return 3;
        default: return 9;
    }
}

// Stores the frame as the current frame item, then feeds the histories: the search history only
// while a search runs or its countdown lasts, the monitor history on every call.
void afc_recordDebugFrame(const af_Device& dev, const af_DebugFrame* frame, const afc_FrameSources* sources) {
    af_Main_Data* main = dev.main;
    if (!main || !frame || !sources) return;
    af_MainDebug& debug = main->debug;
    set_item(debug.items[kAfDbgFrame], frame, sizeof *frame);
    // States 0 and 7 are the idle states: no search runs.
    bool search = frame->state != 0 && frame->state != 7;
    // The countdown keeps recording after a search has ended. It is used up only by idle frames,
    // so with 3 left the next three idle frames are still recorded and the fourth is not.
    if (!search && debug.search_countdown > 0) {
        --debug.search_countdown;
        search = true;
    }
    if (search) af_debugRecordSearchFrame(debug.items, frame, &debug.search_frames);
    af_debugRecordMonitorFrame(&debug.monitor, frame);
    // Done after the recording, which works on the same items: emptying first would let this
    // frame's sample for an absent source remain.
    if (!sources->hybrid_pd) af_debugEmptyHistories(debug.items, kAfDebugHistPd);
    if (!sources->host_item) af_debugEmptyHistories(debug.items, kAfDebugHistHost);
    if (!sources->scene) af_debugEmptyHistories(debug.items, kAfDebugHistScene);
}

// Sets how many idle frames afc_recordDebugFrame still treats as search frames; 0 or a negative
// number means none.
void afc_setDebugSearchCountdown(const af_Device& dev, int32_t frames) {
    af_Main_Data* main = dev.main;
    if (main) main->debug.search_countdown = frames;
}

void afc_clearSearchFrames(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    AF_LOG("Clear search frame info. EXIF.\n");
    // Only the count is reset; the history items keep their bytes and lengths here.
    main->debug.search_frames.count = 0;
}

void afc_clearMonitorFrames(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    AF_LOG("Clear monitor frame info. EXIF.\n");
    // Count and full mark belong together and are reset together; the samples themselves are not
    // erased.
    main->debug.monitor.count = 0;
    main->debug.monitor.full = 0;
}

// The monitor history is kept apart from the items while frames are recorded, so it must be copied
// into them before packing; afc_getDebugInfo does this on each request.
void afc_snapshotMonitorFrames(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    AF_LOG("Snapshot monitor frame info. EXIF %d.\n", static_cast<int>(main->debug.monitor.count));
    af_debugSnapshotMonitor(main->debug.items, &main->debug.monitor);
}

void afc_recordHybridLists(const af_Device& dev, const afc_HybridList* first, const afc_HybridList* second) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    af_DebugItem* items = main->debug.items;
    // Emptied before the null check, so a call with a missing list leaves no lists of an earlier
    // frame behind.
    for (int32_t i = 98; i <= 102; ++i) set_item(items[i], nullptr, 0);
    if (!first || !second) return;
    auto kept = [](const afc_HybridList* list) {
        return list->count < 0 ? 0 : list->count > kAfDebugHybridListMax ? kAfDebugHybridListMax : list->count;
    };
    // Each list has its own limited count, and an item must use the count of the list it is taken
    // from: 98, 100 and 102 come from the first, 99 and 101 from the second.
    const int32_t n1 = kept(first), n2 = kept(second);
    set_item(items[98], first->first8, n1);
    set_item(items[99], second->value16, 2 * n2);
    set_item(items[100], first->value16, 2 * n1);
    set_item(items[101], second->first8, n2);
    set_item(items[102], first->second8, n1);
}

void afc_recordRoi(const af_Device& dev, int32_t roi_sel, const afc_RoiWindows* windows) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    af_DebugItem* items = main->debug.items;
    // Emptied for every selection, so windows of an earlier face ROI do not remain once the ROI is
    // something else.
    for (int32_t i = 117; i <= 122; ++i) set_item(items[i], nullptr, 0);
    constexpr int32_t kRoiFace = 3;
    if (roi_sel != kRoiFace || !windows) return;
    // The limited count applies to the kinds and to all four value rows, so entry i of items 117
    // to 121 describes the same window.
    const int32_t n = windows->count < 0 ? 0 : windows->count > kAfDebugFaceWindowMax ? kAfDebugFaceWindowMax : windows->count;
    set_item(items[117], windows->kind, n);
    for (int32_t v = 0; v < 4; ++v) set_item(items[118 + v], windows->values[v], 2 * n);
    set_item(items[122], windows->summary, sizeof windows->summary);
    constexpr int32_t kFaceStateFollowing = 2;
    if (windows->face_state != kFaceStateFollowing) return;
    const uint32_t codes[4] = {3, 5, 6, 8};
    for (int32_t i = 0; i < 4; ++i) {
        // The code under 326 comes directly before its value under 325. Only this order ties the
        // two together, as the same two ids are used four times.
        af_debugAppend(&main->debug.list, 326, codes[i], 0);
        af_debugAppend(&main->debug.list, 325, static_cast<uint32_t>(windows->code_values[i]), 0);
    }
}

void afc_recordHybridStep(const af_Device& dev, int32_t step, const af_DebugStep* values) {
    af_Main_Data* main = dev.main;
    if (main) af_debugRecordStep(main->debug.items, step, values);
}

// Updates the per-frame words of the summary that afc_getAfInfo copies out; its other fields are
// not touched. Most values are narrowed to 16 or 8 bits, so a position outside -32768 to 32767
// would not be kept intact.
void afc_recordAfInfoFrame(const af_Device& dev, const afc_AfInfoFrame* frame) {
    af_Main_Data* main = dev.main;
    if (!main || !frame) return;
    af_AfInfoSummary& s = main->debug.summary;
    s.dac_curr = static_cast<int16_t>(frame->dac_curr);
    s.frame_word_25 = static_cast<int8_t>(frame->frame_word_25);
    s.af_mode = static_cast<int8_t>(frame->af_mode);
    s.frame_word_27 = static_cast<int8_t>(frame->frame_word_27);
    s.win_stat = frame->win_stat;
    s.frame_word_32 = static_cast<int16_t>(frame->frame_word_32);
    s.output_words[0] = static_cast<int16_t>(frame->output_words[0]);
    s.output_words[1] = static_cast<int16_t>(frame->output_words[1]);
}
