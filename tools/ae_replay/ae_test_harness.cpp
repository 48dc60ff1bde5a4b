#include "ae_test_harness.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <math.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <initializer_list>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ae_algo_interface.h"
#include "ae_init_items.h"
#include "ae_pline_types.h"
#include "ae_report_types.h"
#include "ae_text_args.h"
#include "input_file.h"
#include "merrow.h"
#include "one_line.h"
#include "replay_files.h"
#include "share_log.h"
#include "standard_streams.h"

namespace {

// A record line holds at most 1,023 characters; a longer one goes on as the next line.
constexpr int32_t kLineSize = 1024;
// Fields of a line that the replay reads; the rest of a line is ignored.
constexpr int32_t kMaxFields = 100;
// Splitting never runs out of room: a 1,023-character line holds at most 512 fields.
constexpr int32_t kFieldRoom = kLineSize / 2 + 1;
// A group needs its marker, count and file name, then four fields per item.
constexpr int32_t kMaxItems = (kMaxFields - 3) / 4;
// Item-file paths, "%s/bin/%s" from the bin folder and the name: as long as the system allows
// (a dump folder deep in a build or home tree easily passes a hundred characters).
constexpr size_t kBinPathSize = PATH_MAX;

// Call kinds of a record.
constexpr int32_t kKindInit = 1;
constexpr int32_t kKindMain = 2;
constexpr int32_t kKindCtrl = 3;
constexpr int32_t kKindExt = 4;

constexpr int32_t kPlatformV7S = 2;  // the platform whose results the debug log shows
constexpr uint32_t kSensorId = 0;    // the sensor the program replays for

// ---- Records inside items whose pointers the replay points at its own copies. Byte positions
// are those of the 64-bit library, whose dumps the replay reads.

struct block_record {  // n bytes at data
    uint32_t n;
    void* data;
};
struct pair_record {  // device information and gain table
    void* device_info;
    void* gain_table;
};
struct grid24_record {  // w x h 32-bit values
    uint32_t head;
    uint32_t w;
    uint32_t h;
    void* data;
};
struct grid16_record {  // w x h 32-bit values
    uint32_t w;
    uint32_t h;
    void* data;
};
struct sa_record {  // scene-analysis record and its table of table_size bytes
    uint32_t mag;
    uint32_t table_size;
    void* table;
    int32_t ev_comp;
    int32_t ev_idx;
    uint32_t value;
};
struct fa_record {  // face-analysis record and its table of table_size bytes
    uint8_t head[2064];
    uint32_t table_size;
    uint32_t unused;
    void* table;
    uint8_t tail[16];
};

#if UINTPTR_MAX > 0xFFFFFFFFu
static_assert(sizeof(block_record) == 16 && offsetof(block_record, data) == 8, "block record");
static_assert(sizeof(pair_record) == 16, "pair record");
static_assert(sizeof(grid24_record) == 24 && offsetof(grid24_record, data) == 16, "grid24 record");
static_assert(sizeof(grid16_record) == 16 && offsetof(grid16_record, data) == 8, "grid16 record");
static_assert(sizeof(sa_record) == 32 && offsetof(sa_record, table) == 8, "sa record");
static_assert(sizeof(fa_record) == 2096 && offsetof(fa_record, table) == 2072, "fa record");
#endif

constexpr uint64_t kPairFormSize = sizeof(pair_record) + AE_TEST_DEVICE_INFO_SIZE + AE_TEST_GAIN_TABLE_SIZE;

// How an item of the record is turned back into what the host passed.
enum rebuild_form : int32_t {
    kRaw,         // its bytes as recorded
    kFuncTable,   // the harness's callback table
    kKey,         // scenario key with the harness's database paths
    kMainBlock,   // block record then its n bytes
    kDbgBlock,    // block record then its n bytes, or the bare record
    kPairKept,    // pair, copied into the pair blocks and the kept copies
    kPairBlocks,  // pair, copied into the pair blocks
    kPairLocal,   // pair, pointing into the item itself
    kGrid24,
    kGrid16,
    kSa,
    kFa,
    kPlatform,  // raw; its first word is the platform the replay selects
};

constexpr int64_t kAny = -1;

struct rebuild_row {
    int32_t kind;
    int64_t id;
    int64_t type;
    bool output;  // the row belongs to the output group (else to the input group)
    rebuild_form form;
};

// The dump follows pointers only in input items (a receiver reads them); the debug-block
// descriptor also comes back as its bare record in the output group, where its pointer is the
// recording host's and must not reach the library.
const rebuild_row kRebuild[] = {
    {kKindInit, kAny, AE_INIT_ITEM_FUNC, false, kFuncTable},
    {kKindExt, AE_EXT_CTRL_SET_FUNC, kAny, false, kFuncTable},
    {kKindInit, kAny, AE_INIT_ITEM_KEY, false, kKey},
    {kKindExt, AE_EXT_CTRL_GET_AAHO_CFG, 0, false, kKey},
    {kKindExt, AE_EXT_CTRL_GET_PARA_INFO, 1, false, kKey},
    {kKindExt, AE_EXT_CTRL_GET_MSHOT_SETTING, 1, false, kKey},
    {kKindMain, kAny, 1, false, kMainBlock},
    {kKindMain, kAny, 4, false, kMainBlock},
    {kKindMain, kAny, 6, false, kMainBlock},
    {kKindCtrl, AE_ALGO_CTRL_DBG_INFO, 1, false, kDbgBlock},
    {kKindCtrl, AE_ALGO_CTRL_DBG_INFO, 2, false, kDbgBlock},
    {kKindCtrl, AE_ALGO_CTRL_DBG_INFO, 1, true, kDbgBlock},
    {kKindCtrl, AE_ALGO_CTRL_DBG_INFO, 2, true, kDbgBlock},
    {kKindCtrl, AE_ALGO_CTRL_SET_RUN_TIME_INFO, 2, false, kPairKept},
    {kKindExt, AE_EXT_CTRL_GET_PARA_INFO, 8, false, kPairBlocks},
    {kKindExt, AE_EXT_CTRL_GET_EXP_SETTING, 2, false, kPairLocal},
    {kKindExt, AE_EXT_CTRL_GET_MSHOT_SETTING, 2, false, kPairLocal},
    {kKindCtrl, AE_ALGO_CTRL_SET_RUN_TIME_INFO, 8, false, kGrid24},
    {kKindCtrl, AE_ALGO_CTRL_SET_VSYNC_INFO, 13, false, kFa},
    {kKindCtrl, AE_ALGO_CTRL_SET_VSYNC_INFO, 12, false, kSa},
    {kKindCtrl, AE_ALGO_CTRL_SET_VSYNC_INFO, 10, false, kGrid16},
    {kKindExt, AE_EXT_CTRL_SET_PLATFORM, kAny, false, kPlatform},
};

rebuild_form form_of(int32_t kind, uint32_t id, uint32_t type, bool output) {
    for (const rebuild_row& row : kRebuild) {
        if (row.kind == kind && (row.id == kAny || row.id == id) && (row.type == kAny || row.type == type) &&
            row.output == output) {
            return row.form;
        }
    }
    return kRaw;
}

// The callback table the replay installs: the library logs into the main log; the property
// functions stay the library's (null keeps the installed entry).
const ext_func_common kHarnessFuncs = {ae_test_algo_log, nullptr, nullptr, nullptr};

}  // namespace

// The run's four output files, as main_log, test_log, debug_log and pline_csv.
struct ae_test_outputs {
    replay_made_file made[4] = {};
    FILE* files[4] = {};
    // Files of a run not kept are removed, by the names recorded when they were made: nothing
    // allocated, so that a run out of memory still leaves none.
    ~ae_test_outputs() {
        for (int k = 0; k < 4; ++k) {
            if (files[k]) fclose(files[k]);
            replay_remove_made(&made[k]);
        }
    }
};

namespace {

// The context the library's logger writes through: the first live one.
ae_test_context* g_log_context = nullptr;

// One item as the record names it.
struct recorded_item {
    uint32_t type;
    int64_t offset;
    int64_t size;
};

// One group of a line: the record's view, then the items rebuilt for the library, each in a
// buffer of its own (aligned for its records, and at least as large as the records it holds).
struct replay_group {
    int32_t count;
    const char* file;
    recorded_item recorded[kMaxItems];
    ae_algo_item items[kMaxItems];
    uint8_t* data[kMaxItems];
    ae_algo_item_group group;
};

void free_group(replay_group* g) {
    for (int32_t i = 0; i < kMaxItems; ++i) {
        free(g->data[i]);
        g->data[i] = nullptr;
    }
}

const ae_algo_item_group* group_or_null(const replay_group& g) { return g.count > 0 ? &g.group : nullptr; }
uint32_t group_size_or_zero(const replay_group& g) { return g.count > 0 ? sizeof(ae_algo_item_group) : 0; }

// A decimal (base 10) or C integer literal (base 0); text that is not a number reads as 0.
int64_t field_int(const char* text, int base) {
    if (!text) return 0;
    return strtoll(text, nullptr, base);
}

int32_t clamp_int32(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Reads the group that follows the marker among the line's fields; an item whose four fields
// are not all on the line ends the group.
void ae_test_parse_group(char** fields, int32_t count, const char* marker, replay_group* g) {
    g->count = 0;
    const int32_t at = find_string_arg(count, fields, marker);
    if (at < 0 || at + 2 >= count) return;
    const int64_t wanted = field_int(fields[at + 1], 10);
    if (wanted <= 0) return;
    g->file = fields[at + 2];
    for (int64_t i = 0; i < wanted && i < kMaxItems; ++i) {
        const int32_t first = at + 3 + static_cast<int32_t>(i) * 4;  // "sn%d", type, offset, size
        if (first + 3 >= count) break;
        recorded_item* r = &g->recorded[g->count++];
        r->type = static_cast<uint32_t>(field_int(fields[first + 1], 10));
        r->offset = field_int(fields[first + 2], 10);
        r->size = field_int(fields[first + 3], 10);
    }
}

// Loads the whole item file into *buffer (grown as needed); 0, or -1 with the reason in the
// error text. Only names of the dump's own pattern are opened, inside the bin folder.
int ae_test_load_bin(ae_test_context* c, const char* name, uint8_t** buffer, size_t* capacity, size_t* length) {
    if (!ae_test_is_dump_name(name)) {
        ae_test_error(c, "item file name error: %s\n", name ? name : "");
        return -1;
    }
    char path[kBinPathSize];
    const int n = snprintf(path, sizeof path, "%s/bin/%s", c->bin_folder, name);
    if (n < 0 || static_cast<size_t>(n) >= sizeof path) {
        // Never a cut path: the folder's name, and the system's reason.
        ae_test_error(c, "open file error: %s/bin/%s: %s\n", cam3a_output::one_line(c->bin_folder).c_str(), name,
                      strerror(ENAMETOOLONG));
        return -1;
    }
    const std::string shown = cam3a_output::one_line(path);
    // Only a regular file is an item file (its items are found by offset): anything else is
    // refused before it is read, and opened without waiting, so that a FIFO nobody writes does
    // not hold the replay.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Descriptors or memory that ran out are no fault of the record: the replay cannot be done.
        if (errno == EMFILE || errno == ENFILE || errno == ENOMEM) {
            throw std::runtime_error("cannot read the item file " + shown + ": " + strerror(errno));
        }
        ae_test_error(c, "open file error: %s: %s\n", shown.c_str(), strerror(errno));
        return -1;
    }
    struct stat st;
    FILE* f = nullptr;
    const char* why = "not a regular file";
    if (fstat(fd, &st) != 0) {
        why = strerror(errno);
    } else if (S_ISREG(st.st_mode)) {
        f = fdopen(fd, "rb");
        if (!f) why = strerror(errno);
    }
    if (!f) {
        close(fd);
        ae_test_error(c, "open file error: %s: %s\n", shown.c_str(), why);
        return -1;
    }
    int result = -1;
    long size = -1;
    if (fseek(f, 0, SEEK_END) != 0 || (size = ftell(f)) < 0) {
        ae_test_error(c, "fseek error: %s: %s\n", shown.c_str(), strerror(errno));
    } else if (size > INT32_MAX) {
        // Offsets and sizes of a record are int: a larger file cannot be a dump.
        ae_test_error(c, "allocate error: %d\n", INT32_MAX);
    } else if (fseek(f, 0, SEEK_SET) != 0) {
        ae_test_error(c, "fseek error: %s: %s", shown.c_str(), strerror(errno));
    } else {
        const size_t want = static_cast<size_t>(size);
        if (want > *capacity) {
            uint8_t* grown = static_cast<uint8_t*>(realloc(*buffer, want));
            if (grown) {
                *buffer = grown;
                *capacity = want;
            }
        }
        if (want > *capacity) {
            // Memory that ran out is no fault of the record: the replay cannot be done.
            fclose(f);
            throw std::bad_alloc();
        } else {
            errno = 0;
            const size_t got = want ? fread(*buffer, 1, want, f) : 0;
            if (got != want) {
                // A read that failed, or a file cut short while it was read.
                ae_test_error(c, "Read test input data error: %s,%zd: %s", shown.c_str(), static_cast<ssize_t>(got),
                              ferror(f) && errno != 0 ? strerror(errno) : "the file ended early");
            } else {
                *length = want;
                result = 0;
            }
        }
    }
    fclose(f);
    return result;
}

template <typename Record>
Record read_record(const uint8_t* at) {
    Record r;
    memcpy(&r, at, sizeof r);
    return r;
}

template <typename Record>
void write_record(uint8_t* at, const Record& r) {
    memcpy(at, &r, sizeof r);
}

// The room an item needs for the records its form reads or writes: false when its size cannot
// hold them (the item is refused), else *room is at least its size.
bool form_room(rebuild_form form, const uint8_t* bytes, uint64_t size, uint64_t* room) {
    *room = size;
    switch (form) {
        case kRaw:
        case kPlatform: return true;
        case kFuncTable:
            if (size < sizeof(ext_func_common)) *room = sizeof(ext_func_common);
            return true;
        case kKey:
            if (size < sizeof(ae_scenario_key)) *room = sizeof(ae_scenario_key);
            return true;
        case kMainBlock:
            return size >= sizeof(block_record) && read_record<block_record>(bytes).n <= size - sizeof(block_record);
        case kDbgBlock:
            if (size <= sizeof(block_record)) {  // the bare record, its pointer to be cleared
                *room = sizeof(block_record);
                return true;
            }
            return read_record<block_record>(bytes).n <= size - sizeof(block_record);
        case kPairKept:
        case kPairBlocks:
        case kPairLocal: return size >= kPairFormSize;
        case kGrid24: {
            if (size < sizeof(grid24_record)) return false;
            const grid24_record r = read_record<grid24_record>(bytes);
            return 4ull * r.w * r.h <= size - sizeof r;
        }
        case kGrid16: {
            if (size < sizeof(grid16_record)) return false;
            const grid16_record r = read_record<grid16_record>(bytes);
            return 4ull * r.w * r.h <= size - sizeof r;
        }
        case kSa:
            return size >= sizeof(sa_record) && read_record<sa_record>(bytes).table_size <= size - sizeof(sa_record);
        case kFa:
            return size >= sizeof(fa_record) && read_record<fa_record>(bytes).table_size <= size - sizeof(fa_record);
    }
    return false;
}

uint8_t* pair_block(uint8_t** block, size_t size) {
    if (!*block) *block = static_cast<uint8_t*>(calloc(1, size));
    return *block;
}

// Points the pair at copies of its two records: the context's pair blocks (kept for the
// replay), or the item's own bytes (read within the call).
int rebuild_pair(ae_test_context* c, rebuild_form form, uint8_t* item) {
    uint8_t* device = item + sizeof(pair_record);
    uint8_t* gains = device + AE_TEST_DEVICE_INFO_SIZE;
    if (form == kPairKept) {
        memcpy(c->device_info, device, AE_TEST_DEVICE_INFO_SIZE);
        memcpy(c->gain_table, gains, AE_TEST_GAIN_TABLE_SIZE);
    }
    if (form != kPairLocal) {
        uint8_t* kept_device = pair_block(&c->pair_device_info, AE_TEST_DEVICE_INFO_SIZE);
        uint8_t* kept_gains = pair_block(&c->pair_gain_table, AE_TEST_GAIN_TABLE_SIZE);
        if (!kept_device || !kept_gains) return -1;
        memcpy(kept_device, device, AE_TEST_DEVICE_INFO_SIZE);
        memcpy(kept_gains, gains, AE_TEST_GAIN_TABLE_SIZE);
        device = kept_device;
        gains = kept_gains;
    }
    write_record(item, pair_record{device, gains});
    return 0;
}

// Points a record's pointer at the bytes that follow it in the item; the record's size is what
// the library is given.
template <typename Record, typename Pointer>
uint32_t point_past(uint8_t* item, Pointer Record::*field) {
    Record rec = read_record<Record>(item);
    rec.*field = item + sizeof rec;
    write_record(item, rec);
    return sizeof rec;
}

// Rebuilds item i of the group from the loaded file: copies its bytes into a buffer of its own,
// then points its records at the data that follows them. 0, or -1 with the reason in the error
// text: an item outside its file, or one too small for the records its form reads, is refused.
int ae_test_rebuild_item(ae_test_context* c, int32_t kind, uint32_t id, bool output, replay_group* g, int32_t i,
                         const uint8_t* file, size_t length) {
    const recorded_item& r = g->recorded[i];
    const rebuild_form form = form_of(kind, id, r.type, output);
    const bool inside = r.offset >= 0 && r.size >= 0 && static_cast<uint64_t>(r.offset) <= length &&
                        static_cast<uint64_t>(r.size) <= length - static_cast<uint64_t>(r.offset);
    const uint64_t size = static_cast<uint64_t>(r.size);
    const uint8_t* bytes = inside && size ? file + r.offset : nullptr;
    uint64_t room = 0;
    if (!inside || !form_room(form, bytes, size, &room)) {
        ae_test_error(c, "item size error: %s,%d,%u,%lld,%lld\n", g->file, i, r.type, static_cast<long long>(r.offset),
                      static_cast<long long>(r.size));
        return -1;
    }
    uint8_t* item = static_cast<uint8_t*>(calloc(1, room ? room : 1));
    if (!item) throw std::bad_alloc();
    g->data[i] = item;
    if (bytes) memcpy(item, bytes, size);
    uint32_t passed = static_cast<uint32_t>(size);
    switch (form) {
        case kRaw: break;
        case kPlatform:
            if (size >= sizeof(int32_t)) memcpy(&c->platform, item, sizeof(int32_t));
            break;
        case kFuncTable:
            write_record(item, kHarnessFuncs);
            passed = sizeof kHarnessFuncs;
            break;
        case kKey: {
            ae_scenario_key key = read_record<ae_scenario_key>(item);
            key.map_path = c->map_db_path;
            key.param_path = c->param_db_path;
            write_record(item, key);
            break;
        }
        case kMainBlock: passed = point_past(item, &block_record::data); break;
        case kDbgBlock:
            if (size > sizeof(block_record)) {
                passed = point_past(item, &block_record::data);
            } else {
                block_record b = read_record<block_record>(item);
                b.data = nullptr;
                write_record(item, b);
            }
            break;
        case kPairKept:
        case kPairBlocks:
        case kPairLocal:
            if (rebuild_pair(c, form, item) != 0) throw std::bad_alloc();
            passed = sizeof(pair_record);
            break;
        case kGrid24: passed = point_past(item, &grid24_record::data); break;
        case kGrid16: passed = point_past(item, &grid16_record::data); break;
        case kSa: passed = point_past(item, &sa_record::table); break;
        case kFa: passed = point_past(item, &fa_record::table); break;
    }
    g->items[i] = ae_algo_item{r.type, passed, item};
    return 0;
}

// Loads the group's item file and rebuilds its items; 0, or -1 when the group cannot be given
// to the library (its data is never taken from a file that did not load whole).
int load_group(ae_test_context* c, int32_t kind, uint32_t id, bool output, replay_group* g, uint8_t** buffer,
               size_t* capacity) {
    g->group = ae_algo_item_group{0, g->items};
    if (g->count <= 0) return 0;
    size_t length = 0;
    if (ae_test_load_bin(c, g->file, buffer, capacity, &length) != 0) return -1;
    for (int32_t i = 0; i < g->count; ++i) {
        if (ae_test_rebuild_item(c, kind, id, output, g, i, *buffer, length) != 0) return -1;
    }
    g->group.count = static_cast<uint32_t>(g->count);
    return 0;
}

// The last item of the type when it holds a whole record of `size` bytes, else null.
const ae_algo_item* last_item(const replay_group& g, uint32_t type, size_t size) {
    for (int32_t i = g.count - 1; i >= 0; --i) {
        if (g.items[i].type == type) return g.items[i].size >= size ? &g.items[i] : nullptr;
    }
    return nullptr;
}

// The exposure results of a main call, recorded ("in") and replayed ("out").
void ae_test_log_exp(ae_test_context* c, const replay_group& g, const char* name, const char* tag) {
    if (c->platform != kPlatformV7S) return;
    const ae_algo_item* item = last_item(g, 2, sizeof(ae_exp_setting_info));
    if (!item) return;
    ae_exp_setting_info e;
    memcpy(&e, item->data, sizeof e);
    ae_test_log(c, c->debug_log, 1, "[%s][%s]", name, tag);
    ae_test_log(c, c->debug_log, 1, "exp_cnt:%d,ful_ratio:%d,", e.exp_cnt, e.ratio.full_rto);
    for (int i = 0; i < AE_EXP_ENTRY_MAX; ++i) {
        const ae_exp_entry& x = e.entry[i].exp;
        if (x.valid) {
            ae_test_log(c, c->debug_log, 1, "ev_%d:%d,exp_%d:%ld,afe_%d:%d,isp_%d:%d,iso_%d:%d,", i, x.ev, i,
                        static_cast<long>(x.exp), i, x.afe, i, x.isp, i, x.iso);
        }
        const ae_exp_ratio_entry& r = e.ratio.entry[i];
        if (r.valid) ae_test_log(c, c->debug_log, 1, "ratio_%d:%d,dcg_gain_%d:%d,", i, r.ratio, i, r.dcg);
    }
    ae_test_log(c, c->debug_log, 1, "\n");
}

// EXIF information entries that the control log shows; entry n is at byte 8n, its value at 8n + 4.
// No entry of the block holds mt_y, which is shown as 0.
constexpr uint32_t kExifPlineId = 5;  // the exposure-table parameter-set id
constexpr uint32_t kExifBtY = 0x136;
constexpr uint32_t kExifDtY = 0x140;
constexpr uint32_t kExifDrB2D = 0x11F;
constexpr uint32_t kExifDrB2M = 0x120;
constexpr uint32_t kExifDrM2D = 0x121;

int32_t exif_value(const ae_algo_item& item, uint32_t entry) {
    const size_t at = 8u * entry + 4u;
    int32_t v = 0;
    if (item.size >= at + sizeof v) memcpy(&v, static_cast<const uint8_t*>(item.data) + at, sizeof v);
    return v;
}

// The information and EXIF results of a control call, recorded ("in") and replayed ("out").
void ae_test_log_ctrl(ae_test_context* c, uint32_t id, const replay_group& g, const char* name, const char* tag) {
    if (c->platform != kPlatformV7S) return;
    if (id == AE_ALGO_CTRL_GET_AE_INFO) {
        const ae_algo_item* item = last_item(g, 1, sizeof(ae_info_record));
        if (!item) return;
        ae_info_record r;
        memcpy(&r, item->data, sizeof r);
        ae_test_log(c, c->debug_log, 1, "[%s][%s]", name, tag);
        ae_test_log(c, c->debug_log, 1,
                    "req:%d,mag:%d,cwv:%d,avg:%d,face_y:%d,cwr:%d,ev_x1000:%d,ev_diff_x1000:%d,bv_x1000:%d,"
                    "ae_stable:%d,",
                    r.req, r.mag, r.cwv, r.avg, r.face_y, r.cwr, r.ev, r.delta_ev, r.bv, r.stable[0]);
        ae_test_log(c, c->debug_log, 1, "\n");
    } else if (id == AE_ALGO_CTRL_GET_EXIF_DATA) {
        const ae_algo_item* item = last_item(g, 1, 0);
        if (!item) return;
        ae_test_log(c, c->debug_log, 1, "[%s][%s]", name, tag);
        ae_test_log(c, c->debug_log, 1, "pline_id:%d,bt_y:%d,mt_y:%d,dt_y:%d,dr_b2d:%d,dr_b2m:%d,dr_m2d:%d",
                    exif_value(*item, kExifPlineId), exif_value(*item, kExifBtY), 0, exif_value(*item, kExifDtY),
                    exif_value(*item, kExifDrB2D), exif_value(*item, kExifDrB2M), exif_value(*item, kExifDrM2D));
        ae_test_log(c, c->debug_log, 1, "\n");
    }
}

// The word at `offset` of the last input item of the type, when that item is a record of at
// most `max` bytes that holds it.
void input_word(const replay_group& g, uint32_t type, uint32_t max, size_t offset, int32_t* word) {
    const ae_algo_item* item = last_item(g, type, offset + sizeof *word);
    if (item && item->size <= max) memcpy(word, static_cast<const uint8_t*>(item->data) + offset, sizeof *word);
}

// What the exposure-table sweep needs from the run-time information: flicker, minimum frame
// rate, and the device information and gain table.
void remember_run_time(ae_test_context* c, const replay_group& in) {
    input_word(in, 0, 32, 20, &c->flicker);
    input_word(in, 1, 16, 4, &c->min_fps);
    const ae_algo_item* pair = last_item(in, 2, sizeof(pair_record));
    if (pair && pair->size <= sizeof(pair_record)) {
        const pair_record p = read_record<pair_record>(static_cast<const uint8_t*>(pair->data));
        if (p.device_info && p.gain_table) {
            memcpy(c->device_info, p.device_info, AE_TEST_DEVICE_INFO_SIZE);
            memcpy(c->gain_table, p.gain_table, AE_TEST_GAIN_TABLE_SIZE);
        }
    }
}

// One recorded call into the library: its answer, 1 taken, 0 refused.
int replay_call(ae_test_context* c, uint32_t sensor_id, int32_t kind, uint32_t id, const char* name,
                replay_group* in, replay_group* out) {
    const uint32_t group_size = sizeof(ae_algo_item_group);
    ae_algo_item_group* out_group = group_or_null(*out) ? &out->group : nullptr;
    int answer = 1;
    switch (kind) {
        case kKindInit: answer = ae_algo_init(sensor_id, &in->group, group_size); break;
        case kKindMain:
            ae_test_log(c, c->debug_log, 1, "\n");
            ae_test_log_exp(c, *out, name, "in");
            answer = ae_algo_main(sensor_id, &in->group, group_size, &out->group, group_size);
            ae_test_log_exp(c, *out, name, "out");
            break;
        case kKindCtrl:
            ae_test_log_ctrl(c, id, *out, name, "in");
            answer = ae_algo_ctrl(id, sensor_id, group_or_null(*in), group_size_or_zero(*in), out_group,
                                  group_size_or_zero(*out));
            if (c->platform == kPlatformV7S && id == AE_ALGO_CTRL_SET_RUN_TIME_INFO) remember_run_time(c, *in);
            ae_test_log_ctrl(c, id, *out, name, "out");
            break;
        case kKindExt:
            if (id != AE_EXT_CTRL_SET_PLATFORM) {
                answer = ae_algo_ext(id, sensor_id, group_or_null(*in), group_size_or_zero(*in), out_group,
                                     group_size_or_zero(*out));
            } else {
                answer = ae_algo_ext(id, sensor_id, in->count > 0 ? &in->items[0] : nullptr, sizeof(ae_algo_item),
                                     nullptr, 0);
            }
            break;
        default: break;
    }
    return answer;
}

// Notes a call the library refused, named in its list while the list has room.
void note_refused(ae_test_context* c, long seq, const char* name) {
    ++c->refused;
    if (c->refused_named < c->refused - 1) return;  // the list is full: the rest are counted
    char entry[AE_TEST_REFUSED_SIZE];
    const int n = snprintf(entry, sizeof entry, "%s#%ld %s", c->refused > 1 ? ", " : "", seq, name);
    const size_t used = strlen(c->refused_calls);
    if (n < 0 || used + static_cast<size_t>(n) >= sizeof c->refused_calls) return;
    memcpy(c->refused_calls + used, entry, static_cast<size_t>(n) + 1);
    ++c->refused_named;
}

// EV of an exposure from its parts, x1000, to the nearest integer (halves away from zero); 0
// when a part is 0 and the EV has no value.
int32_t exposure_ev(uint32_t fno_x100, uint64_t exp_ns, uint32_t iso) {
    if (exp_ns == 0 || fno_x100 == 0 || iso == 0) return 0;
    const double ev = 1000.0 * (2.0 * log2(fno_x100 / 100.0) + log2(1e9 / static_cast<double>(exp_ns)) -
                                log2(iso / 3.125));
    return clamp_int32(llround(ev));
}

// Sweeps the replayed instance's exposure table from its brightest to its darkest EV.
void sweep_pline(ae_test_context* c, uint32_t sensor_id) {
    int32_t min_fps = c->min_fps;
    int32_t flicker = c->flicker;
    pair_record pair = {c->device_info, c->gain_table};
    ae_para_info para;
    memset(&para, 0, sizeof para);
    ae_algo_item para_in[3] = {{7, sizeof min_fps, &min_fps}, {8, sizeof pair, &pair}, {9, sizeof flicker, &flicker}};
    ae_algo_item para_out = {3, sizeof para, &para};
    const ae_algo_item_group para_in_group = {3, para_in};
    ae_algo_item_group para_out_group = {1, &para_out};
    ae_algo_ext(AE_EXT_CTRL_GET_PARA_INFO, sensor_id, &para_in_group, sizeof para_in_group, &para_out_group,
                sizeof para_out_group);
    const int32_t ev_min = para.ev_min;
    const int32_t ev_max = para.ev_max;

    ae_exp_setting_info exp;
    memset(&exp, 0, sizeof exp);
    ae_test_write(c->pline_csv,
                  "ev_index, min_fps, flicker, exp_time, sensor_gain, isp_gain, iso, ev_index(cal), raw_luma(cal)\n");
    uint32_t fno = 0;
    memcpy(&fno, c->device_info + offsetof(ae_device_info, fno), sizeof fno);

    uint8_t zeros[8] = {};
    int32_t ev_fps[2] = {0, min_fps};
    ae_para_info table;  // the anchors of the result; its EV range reads as zero
    memset(&table, 0, sizeof table);
    memcpy(&table, &para, offsetof(ae_para_info, ev_min));
    ae_algo_item exp_in[5] = {{0, sizeof zeros, zeros},
                              {1, sizeof ev_fps, ev_fps},
                              {2, sizeof pair, &pair},
                              {3, sizeof flicker, &flicker},
                              {4, sizeof table, &table}};
    ae_algo_item exp_out = {6, sizeof exp, &exp};
    const ae_algo_item_group exp_in_group = {5, exp_in};
    ae_algo_item_group exp_out_group = {1, &exp_out};
    // 64-bit steps: a table whose lowest EV lies near INT32_MIN still ends.
    for (int64_t ev = ev_max; ev >= ev_min; ev -= 10) {
        ev_fps[0] = static_cast<int32_t>(ev);
        ae_algo_ext(AE_EXT_CTRL_GET_EXP_SETTING, sensor_id, &exp_in_group, sizeof exp_in_group, &exp_out_group,
                    sizeof exp_out_group);
        const ae_exp_entry& e = exp.entry[AE_EXP_IDX_NE].exp;
        const double luma = e.exp ? static_cast<double>(e.exp) * e.afe / 1024000000.0 : 0.0;
        char row[160];
        ae_test_snprintf(row, sizeof row, "%d, %d, %d, %ld, %d, %d, %d, %d, %.3lf\n", e.ev, min_fps, flicker,
                         static_cast<long>(e.exp), e.afe, e.isp, e.iso, exposure_ev(fno, e.exp, e.iso), luma);
        ae_test_write(c->pline_csv, row);
    }
}

// Notes the first output file that failed, as "cannot write <file>: <reason>".
void output_failed(ae_test_context* c, const std::string& why) {
    if (c->output_error[0] == '\0') ae_test_snprintf(c->output_error, sizeof c->output_error, "%s", why.c_str());
}

// Creates the four output files of the run new in the current folder, under the names in `names`
// (each AE_TEST_NAME_SIZE bytes), or none: the names carry the time to the second, and one
// another run or the user took already (a file, a link, a folder, whoever made it) is left as it
// is: the four take the next counter at which all are free, and `names` receive the names
// created. Written in place as the run goes, they are kept when the run ends whole
// (close_outputs) and removed otherwise.
int open_outputs(ae_test_context* c, char* const names[4], FILE** files[4]) {
    c->outputs = new (std::nothrow) ae_test_outputs;
    if (!c->outputs) {
        output_failed(c, std::string("cannot write ") + names[0] + ": out of memory");
        return -1;
    }
    // The exposure table keeps its extension after the counter.
    char stems[4][AE_TEST_NAME_SIZE];
    const char* stem_list[4];
    const char* suffixes[4];
    for (int k = 0; k < 4; ++k) {
        ae_test_snprintf(stems[k], sizeof stems[k], "%s", names[k]);
        const size_t length = strlen(stems[k]);
        const bool csv = k == 3 && length >= 4 && strcmp(stems[k] + length - 4, ".csv") == 0;
        if (csv) stems[k][length - 4] = '\0';
        stem_list[k] = stems[k];
        suffixes[k] = csv ? ".csv" : "";
    }
    int fds[4];
    const int error = replay_create_new(4, stem_list, suffixes, c->outputs->made, fds);
    if (error != 0) {
        output_failed(c, "cannot write " + replay_create_refusal(error, 4, stem_list, suffixes, c->outputs->made));
        delete c->outputs;
        c->outputs = nullptr;
        return -1;
    }
    for (int k = 0; k < 4; ++k) {
        ae_test_snprintf(names[k], AE_TEST_NAME_SIZE, "%s", c->outputs->made[k].name);
        c->outputs->files[k] = fdopen(fds[k], "w");
        if (!c->outputs->files[k]) {
            output_failed(c, std::string("cannot write ") + names[k] + ": " + strerror(errno));
            for (int j = k; j < 4; ++j) close(fds[j]);
            delete c->outputs;  // the files made are removed
            c->outputs = nullptr;
            return -1;
        }
    }
    for (int k = 0; k < 4; ++k) *files[k] = c->outputs->files[k];
    return 0;
}

// Keeps the four files only when all of them were written whole, flushed to the disk and closed,
// and so was what the run printed; a write, flush or close that failed is noted, and then no file
// of the run is left.
void close_outputs(ae_test_context* c) {
    if (!c->outputs) return;
    // Whatever ends this (memory that runs out as the reasons are put into words), the files not
    // kept are removed.
    struct Discarded {
        ae_test_context* c;
        ~Discarded() {
            delete c->outputs;
            c->outputs = nullptr;
        }
    } discarded{c};
    c->main_log = c->test_log = c->debug_log = c->pline_csv = nullptr;
    std::string why;
    bool written = true;
    for (int k = 0; k < 4; ++k) {
        FILE*& f = c->outputs->files[k];
        bool whole = fflush(f) == 0 && !ferror(f) && fsync(fileno(f)) == 0;
        int error = errno;
        const bool closed = fclose(f) == 0;
        if (whole && !closed) error = errno;
        f = nullptr;
        if (written && !(whole && closed)) {
            why = std::string("cannot write ") + c->outputs->made[k].name + ": " + strerror(error);
            written = false;
        }
    }
    // What the run printed is part of its report: lost to a failed write, no file is kept.
    written = written && cam3a_output::reports_written(false, &why);
    if (written) {
        for (replay_made_file& m : c->outputs->made) {
            replay_keep_made(&m);
            m.name[0] = '\0';
        }
    } else {
        output_failed(c, why);
    }
}

}  // namespace

namespace {

// Formats into the buffer, cut to its size (a formatting error leaves it empty); returns the
// length written.
int format_cut(char* buffer, size_t size, const char* format, va_list args) {
    if (!buffer || size == 0) return 0;
    const int n = vsnprintf(buffer, size, format, args);
    if (n < 0) {
        buffer[0] = '\0';
        return 0;
    }
    return static_cast<size_t>(n) < size ? n : static_cast<int>(size - 1);
}

}  // namespace

int ae_test_snprintf(char* buffer, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = format_cut(buffer, size, format, args);
    va_end(args);
    return n;
}

void ae_test_write(FILE* file, const char* text) {
    if (file && text) fputs(text, file);
}

void ae_test_log(ae_test_context* context, FILE* file, int32_t echo, const char* format, ...) {
    char local[AE_TEST_TEXT_SIZE];
    char* text = context && context->log_text ? context->log_text : local;
    va_list args;
    va_start(args, format);
    format_cut(text, AE_TEST_TEXT_SIZE, format, args);
    va_end(args);
    ae_test_write(file, text);
    const bool silent = context && context->silent_pos > 0;
    if (!(echo == 1 && silent)) share_log_print("%s", text);
}

int ae_test_algo_log(const char* format, ...) {
    ae_test_context* c = g_log_context;
    if (!c) return -1;
    if (!c->algo_text) return 0;
    va_list args;
    va_start(args, format);
    format_cut(c->algo_text, AE_TEST_TEXT_SIZE, format, args);
    va_end(args);
    ae_test_write(c->main_log, c->algo_text);
    return 0;
}

void ae_test_error(ae_test_context* context, const char* format, ...) {
    if (!context) return;
    const size_t used = strnlen(context->error, sizeof context->error);
    va_list args;
    va_start(args, format);
    format_cut(context->error + used, sizeof context->error - used, format, args);
    va_end(args);
}

int ae_test_is_dump_name(const char* name) {
    if (!name || strchr(name, '/') || strstr(name, "..")) return 0;
    const char* p = name;
    const auto literal = [&p](const char* text) {
        const size_t n = strlen(text);
        if (strncmp(p, text, n) != 0) return false;
        p += n;
        return true;
    };
    const auto number = [&p]() {  // what "%d" printed for a value of 0 or more
        const char* start = p;
        while (*p >= '0' && *p <= '9') ++p;
        return p > start && p - start <= 10;
    };
    if (!literal("aed_") || !number() || !literal("_") || !number() || !literal("_") || !number() || !literal("_")) {
        return 0;
    }
    if (!literal("in_") && !literal("out_")) return 0;
    return number() && literal(".bin") && *p == '\0' ? 1 : 0;
}

int ae_test_create(ae_test_context** context) {
    if (!context) return -2;
    ae_test_context* c = static_cast<ae_test_context*>(calloc(1, sizeof(ae_test_context)));
    *context = c;
    if (!c) return -1;
    if (!g_log_context) g_log_context = c;
    return 0;
}

int ae_test_free(ae_test_context** context) {
    if (!context) return -1;
    // The library keeps the harness logger installed: it must not reach a freed context.
    if (*context && *context == g_log_context) g_log_context = nullptr;
    // Files of a run never ended by ae_test_destroy are not the user's: discarded.
    if (*context) delete (*context)->outputs;
    free(*context);
    *context = nullptr;
    return 0;
}

int ae_test_parse_args(ae_test_context* c, uint32_t sensor_id, int32_t argc, char** argv) {
    if (!c) return -1;
    if (!c->log_text) c->log_text = static_cast<char*>(calloc(1, AE_TEST_TEXT_SIZE));
    if (!c->algo_text) c->algo_text = static_cast<char*>(calloc(1, AE_TEST_TEXT_SIZE));
    // Memory that ran out is no fault of the command line: the run cannot be done.
    if (!c->log_text || !c->algo_text) throw std::bad_alloc();
    const char* options[] = {"-log", "-f", "-d", "-db"};
    const char* values[4] = {};
    for (int i = 0; i < 4; ++i) {
        const int32_t at = find_string_arg(argc, argv, options[i]);
        if (at < 0 || at + 1 >= argc || !argv[at + 1]) {
            ae_test_log(c, c->test_log, 1, "Input parameter error\n");
            return -1;
        }
        values[i] = argv[at + 1];
        // The library's default property reader takes its log switch from the environment.
        if (i == 0 && setenv("vendor.debug.ae.log.enable", values[0], 1) != 0) throw std::bad_alloc();
    }
    c->bin_folder = values[1];
    c->record_path = values[2];
    c->db_folder = values[3];
    c->silent_pos = find_string_arg(argc, argv, "--s");

    const time_t now = time(nullptr);
    struct tm t;
    memset(&t, 0, sizeof t);
    localtime_r(&now, &t);
    // Two characters of the record file's name tell the runs of one folder apart; a path
    // separator among them would lead out of the current folder, and a control character (a line
    // break) would split the lines that name the files.
    char suffix[3] = {};
    const size_t length = strlen(c->record_path);
    const auto tag_char = [](char ch) {
        const unsigned char u = static_cast<unsigned char>(ch);
        return ch == '/' || u < 32 || u == 127 ? '_' : ch;
    };
    if (length >= 6) {
        suffix[0] = tag_char(c->record_path[length - 6]);
        suffix[1] = tag_char(c->record_path[length - 5]);
    }
    const int id = static_cast<int>(sensor_id);
    const int year = t.tm_year + 1900, month = t.tm_mon + 1;
    ae_test_snprintf(c->main_log_name, sizeof c->main_log_name, "main_log_%d_%d_%02d%02d_%02d%02d%02d_%s", id, year,
                     month, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, suffix);
    ae_test_snprintf(c->test_log_name, sizeof c->test_log_name, "test_log_%d_%d_%02d%02d_%02d%02d%02d_%s", id, year,
                     month, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, suffix);
    ae_test_snprintf(c->debug_log_name, sizeof c->debug_log_name, "debug_log_%d_%d_%02d%02d_%02d%02d%02d_%s", id, year, month,
                     t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, suffix);
    ae_test_snprintf(c->pline_name, sizeof c->pline_name, "pline_%d_%d_%02d%02d_%02d%02d%02d_%s.csv", id, year, month,
                     t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, suffix);
    // The database files lie in the folder and its "ae" subfolder, joined with this system's
    // separator. A path cut at the buffer would name another file: such a path is left empty
    // (the library then opens its default databases).
    const int map = snprintf(c->map_db_path, sizeof c->map_db_path, "%s/ParameterDB.db", c->db_folder);
    if (map < 0 || static_cast<size_t>(map) >= sizeof c->map_db_path) c->map_db_path[0] = '\0';
    const int param = snprintf(c->param_db_path, sizeof c->param_db_path, "%s/ae/ParameterDB_ae.db", c->db_folder);
    if (param < 0 || static_cast<size_t>(param) >= sizeof c->param_db_path) c->param_db_path[0] = '\0';

    char* const names[4] = {c->main_log_name, c->test_log_name, c->debug_log_name, c->pline_name};
    FILE** files[4] = {&c->main_log, &c->test_log, &c->debug_log, &c->pline_csv};
    if (open_outputs(c, names, files) != 0) return -2;
    c->platform = 0;
    return 0;
}

int ae_test_run(ae_test_context* c, uint32_t sensor_id) {
    if (!c || !c->record_path) return -1;
    // A record file that is a FIFO is read as it comes; one that no program writes yet is waited
    // on with a line saying so.
    c->record_error = 0;
    FILE* record = cam3a_output::open_input(c->record_path, "the record file");
    if (!record) {
        if (errno == ENOMEM) throw std::bad_alloc();
        c->record_error = errno;
        ae_test_log(c, c->test_log, 1, "Open dump file %s error: %s\n", cam3a_output::one_line(c->record_path).c_str(),
                    strerror(c->record_error));
        return -1;
    }
    const clock_t start = clock();
    c->refused = 0;
    c->refused_named = 0;
    c->refused_calls[0] = '\0';
    int32_t total = 0;
    int32_t passed = 0;
    uint8_t* file = nullptr;  // the item file of the group being loaded, grown to the largest
    size_t capacity = 0;

    char line[kLineSize];
    while (fgets(line, sizeof line, record)) {
        c->error[0] = '\0';
        char* end = strchr(line, '\n');
        if (end) *end = '\0';
        char* fields[kFieldRoom];
        int32_t count = 0;
        split_string(line, ",", fields, &count);
        if (count > kMaxFields) count = kMaxFields;
        const auto field = [&](int32_t i) -> const char* { return i < count ? fields[i] : ""; };
        const long seq = static_cast<long>(field_int(field(0), 0));
        const char* name = field(2);
        const int32_t kind = clamp_int32(field_int(field(3), 10));
        const uint32_t id = static_cast<uint32_t>(field_int(field(5), 10));

        if (kind < kKindInit || kind > kKindExt) {
            ae_test_log(c, c->test_log, 1, "Test #%ld %s skip, unknown test ID\n", seq, name);
            continue;
        }
        replay_group in;
        replay_group out;
        memset(&in, 0, sizeof in);
        memset(&out, 0, sizeof out);
        ae_test_parse_group(fields, count, "in", &in);
        ae_test_parse_group(fields, count, "out", &out);
        ++total;
        bool loaded = false;
        try {
            loaded = load_group(c, kind, id, false, &in, &file, &capacity) == 0 &&
                     load_group(c, kind, id, true, &out, &file, &capacity) == 0;
        } catch (...) {
            // Memory ran out: the run ends, and what it holds goes.
            free_group(&in);
            free_group(&out);
            free(file);
            fclose(record);
            throw;
        }
        if (loaded) {
            if (replay_call(c, sensor_id, kind, id, name, &in, &out) == 0) note_refused(c, seq, name);
            ae_test_log(c, c->test_log, 1, "Test #%ld %s OK.\n", seq, name);
            ++passed;
        } else {
            // A call whose items did not load is not replayed: it failed.
            ae_test_log(c, c->test_log, 1, "Test #%ld %s Fail: %d. error: { %s }\n", seq, name, -1, c->error);
        }
        free_group(&in);
        free_group(&out);
    }
    free(file);

    sweep_pline(c, sensor_id);
    ae_algo_reset(sensor_id);
    fclose(record);

    c->total = total;
    c->passed = passed;
    // Passed says replayed: the record holds no answer to compare the library's with, so its
    // refusals are named here (a recording may hold calls refused when they were made).
    if (c->refused > 0) {
        ae_test_log(c, c->test_log, 0, "The library refused %d of the %d calls replayed: %s", c->refused, total,
                    c->refused_calls);
        // The first always fits: a record line is shorter than the list's room.
        if (c->refused_named < c->refused) {
            ae_test_log(c, c->test_log, 0, ", and %d more", c->refused - c->refused_named);
        }
        ae_test_log(c, c->test_log, 0, "\n");
    }
    const long elapsed_ms = static_cast<long>((clock() - start) * 1000.0 / CLOCKS_PER_SEC);
    ae_test_log(c, c->test_log, 0,
                "{ 'test data':r'%s', 'time':%d, 'total Test api':%d, 'pass':%d, 'fail':%d, 'skip':%d , "
                "'log':r'%s' }\n",
                cam3a_output::one_line(c->record_path).c_str(), static_cast<int>(elapsed_ms), total, passed,
                total - passed, 0, c->test_log_name);
    ae_test_log(c, c->test_log, 1, "log file %s\n", c->test_log_name);
    return 0;
}

void ae_test_destroy(ae_test_context* c) {
    if (!c) return;
    free(c->log_text);
    free(c->algo_text);
    free(c->pair_device_info);
    free(c->pair_gain_table);
    c->log_text = nullptr;
    c->algo_text = nullptr;
    c->pair_device_info = nullptr;
    c->pair_gain_table = nullptr;
    close_outputs(c);
}

int ae_replay_main(int argc, char** argv, ae_replay_outcome* outcome) {
    ae_test_context* c = nullptr;
    if (ae_test_create(&c) != 0) throw std::bad_alloc();
    int result = -1;
    try {
        result = ae_test_parse_args(c, kSensorId, argc, argv);
        if (result == 0) result = ae_test_run(c, kSensorId);
    } catch (...) {
        // A run that an exception ends (memory that ran out) leaves none of its files: they are
        // discarded, not put in place, and the exception goes on to the program.
        delete c->outputs;
        c->outputs = nullptr;
        ae_test_destroy(c);
        ae_test_free(&c);
        throw;
    }
    // A replay whose record file did not open replayed nothing: its files are not kept.
    if (result != 0) {
        delete c->outputs;
        c->outputs = nullptr;
    }
    ae_test_destroy(c);
    if (outcome) {
        outcome->total = c->total;
        outcome->passed = c->passed;
        outcome->record_error = c->record_error;
        memcpy(outcome->output_error, c->output_error, sizeof outcome->output_error);
    }
    ae_test_free(&c);
    return result;
}
