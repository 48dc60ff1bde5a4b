#include "ae_api_dump.h"

#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "ae_algo_data.h"
#include "ae_ctrl_items.h"
#include "ae_ext_func.h"
#include "ae_init_items.h"
#include "ae_item_address.h"
#include "ae_log.h"
#include "share_path.h"

namespace {

// ---- Records that the serialised forms read. Byte positions are those of the 64-bit library.

// A statistics block: n bytes at data.
struct dump_block_record {
    uint32_t n;
    const void* data;
};

// The device information and the gain table of a sensor mode.
struct dump_pair_record {
    const void* device_info;  // kDeviceInfoSize bytes
    const void* gain_table;   // kGainTableSize bytes
};

// A w x h table of 32-bit values behind a 24-byte record.
struct dump_grid24_record {
    uint32_t head;
    uint32_t w;
    uint32_t h;
    const void* data;
};

// A w x h table of 32-bit values behind a 16-byte record.
struct dump_grid16_record {
    uint32_t w;
    uint32_t h;
    const void* data;
};

constexpr uint32_t kDeviceInfoSize = 84;
constexpr uint32_t kGainTableSize = 4100;
constexpr uint32_t kTableSize = AE_AI_TABLE_MAX;

#if UINTPTR_MAX > 0xFFFFFFFFu
static_assert(sizeof(dump_block_record) == 16 && offsetof(dump_block_record, data) == 8, "block record");
static_assert(sizeof(dump_pair_record) == 16, "pair record");
static_assert(sizeof(dump_grid24_record) == 24 && offsetof(dump_grid24_record, w) == 4 &&
              offsetof(dump_grid24_record, h) == 8 && offsetof(dump_grid24_record, data) == 16, "grid24 record");
static_assert(sizeof(dump_grid16_record) == 16 && offsetof(dump_grid16_record, data) == 8, "grid16 record");
#endif

enum dump_form : int32_t { kKey, kBlock, kPair, kGrid24, kGrid16, kSa, kFa };

struct dump_form_row {
    int32_t kind;
    uint32_t id;
    int32_t direction;
    uint32_t type;
    dump_form form;
};

// Items that are dumped in a serialised form; every other item is dumped as its own bytes. A form
// follows the pointers of a record, so it belongs to the one group whose receiver reads that
// record: an item of the same type in the other group is whatever the host put there. The output
// descriptor of AE_ALGO_CTRL_DBG_INFO is dumped as its own bytes: after the call its size is the
// library's answer (the ring size, also when the host's buffer is smaller), not the host's claim.
const dump_form_row kForms[] = {
    {AE_DUMP_KIND_INIT, 0, AE_DUMP_IN, 3, kKey},
    {AE_DUMP_KIND_MAIN, 0, AE_DUMP_IN, 1, kBlock},
    {AE_DUMP_KIND_MAIN, 0, AE_DUMP_IN, 4, kBlock},
    {AE_DUMP_KIND_MAIN, 0, AE_DUMP_IN, 6, kBlock},
    {AE_DUMP_KIND_CTRL, AE_ALGO_CTRL_DBG_INFO, AE_DUMP_IN, 1, kBlock},
    {AE_DUMP_KIND_CTRL, AE_ALGO_CTRL_SET_RUN_TIME_INFO, AE_DUMP_IN, 2, kPair},
    {AE_DUMP_KIND_CTRL, AE_ALGO_CTRL_SET_RUN_TIME_INFO, AE_DUMP_IN, 8, kGrid24},
    {AE_DUMP_KIND_CTRL, AE_ALGO_CTRL_SET_VSYNC_INFO, AE_DUMP_IN, 10, kGrid16},
    {AE_DUMP_KIND_CTRL, AE_ALGO_CTRL_SET_VSYNC_INFO, AE_DUMP_IN, 12, kSa},
    {AE_DUMP_KIND_CTRL, AE_ALGO_CTRL_SET_VSYNC_INFO, AE_DUMP_IN, 13, kFa},
    {AE_DUMP_KIND_EXT, AE_EXT_CTRL_GET_AAHO_CFG, AE_DUMP_IN, 0, kKey},
    {AE_DUMP_KIND_EXT, AE_EXT_CTRL_GET_PARA_INFO, AE_DUMP_IN, 1, kKey},
    {AE_DUMP_KIND_EXT, AE_EXT_CTRL_GET_PARA_INFO, AE_DUMP_IN, 8, kPair},
    {AE_DUMP_KIND_EXT, AE_EXT_CTRL_GET_EXP_SETTING, AE_DUMP_IN, 2, kPair},
    {AE_DUMP_KIND_EXT, AE_EXT_CTRL_GET_MSHOT_SETTING, AE_DUMP_IN, 1, kKey},
    {AE_DUMP_KIND_EXT, AE_EXT_CTRL_GET_MSHOT_SETTING, AE_DUMP_IN, 2, kPair},
};

struct dump_id_row {
    int32_t kind;
    uint32_t id;
    const char* name;
};

// The calls that are recorded; other control and ext ids are not.
const dump_id_row kRecordedIds[] = {
    {AE_DUMP_KIND_INIT, 0, ""},
    {AE_DUMP_KIND_MAIN, 0, ""},
    {AE_DUMP_KIND_CTRL, AE_ALGO_CTRL_SET_VSYNC_INFO, "AE_ALGO_CTRL_SET_VSYNC_INFO"},
    {AE_DUMP_KIND_CTRL, AE_ALGO_CTRL_SET_RUN_TIME_INFO, "AE_ALGO_CTRL_SET_RUN_TIME_INFO"},
    {AE_DUMP_KIND_CTRL, AE_ALGO_CTRL_SET_LAST_RESULT, "AE_ALGO_CTRL_SET_LAST_RESULT"},
    {AE_DUMP_KIND_CTRL, AE_ALGO_CTRL_GET_AE_INFO, "AE_ALGO_CTRL_GET_AE_INFO"},
    {AE_DUMP_KIND_CTRL, AE_ALGO_CTRL_GET_EXIF_DATA, "AE_ALGO_CTRL_GET_EXIF_DATA"},
    {AE_DUMP_KIND_CTRL, AE_ALGO_CTRL_DBG_INFO, "AE_ALGO_CTRL_DBG_INFO"},
    {AE_DUMP_KIND_EXT, AE_EXT_CTRL_GET_AAHO_CFG, "AE_EXT_CTRL_GET_AAHO_CFG"},
    {AE_DUMP_KIND_EXT, AE_EXT_CTRL_GET_PARA_INFO, "AE_EXT_CTRL_GET_PARA_INFO"},
    {AE_DUMP_KIND_EXT, AE_EXT_CTRL_GET_EXP_SETTING, "AE_EXT_CTRL_GET_EXP_SETTING"},
    {AE_DUMP_KIND_EXT, AE_EXT_CTRL_SET_FUNC, "AE_EXT_CTRL_SET_FUNC"},
    {AE_DUMP_KIND_EXT, AE_EXT_CTRL_GET_MSHOT_SETTING, "AE_EXT_CTRL_GET_MSHOT_SETTING"},
};

// Name of the folder, under the temporary folder, that the library creates for its dumps.
constexpr const char* kDumpFolderName = "merrow_ae_dump";

const char* recorded_id_name(int32_t kind, uint32_t id) {
    for (const dump_id_row& row : kRecordedIds) {
        if (row.kind == kind && row.id == id) return row.name;
    }
    return nullptr;
}

bool has_items(const ae_algo_item_group* group) { return group && group->count > 0 && group->items; }

// The first bytes of the item's record, as many as the item declares; the rest reads as zero.
// covered: how many bytes came from the item, for the address rule.
template <typename Record>
Record read_record(const ae_algo_item* item, size_t* covered = nullptr) {
    Record record;
    memset(&record, 0, sizeof record);
    const size_t n = ae_item_covered(*item, sizeof record);
    if (n) memcpy(&record, item->data, n);
    if (covered) *covered = n;
    return record;
}

// Serialised sizes are printed as int: anything larger has no serialised form.
uint32_t form_size(uint64_t size) { return size > INT32_MAX ? 0 : static_cast<uint32_t>(size); }

// A record followed by n bytes from the host's pointer `from` (nothing when it is null), in a
// form of `size` bytes; returns the size, 0 when it cannot be printed.
template <typename Record>
uint32_t record_then_bytes(const Record& r, const void* from, uint64_t n, uint64_t size, uint8_t* out) {
    const uint32_t printable = form_size(size);
    if (out && printable) {
        memcpy(out, &r, sizeof r);
        if (from && n > 0) memcpy(out + sizeof r, from, static_cast<size_t>(n));
    }
    return printable;
}

// A record followed by a table of w x h 32-bit values.
template <typename Record>
uint32_t record_then_grid(const ae_algo_item* item, uint8_t* out) {
    size_t covered;
    Record r = read_record<Record>(item, &covered);
    ae_item_keep_address(r, r.data, covered);
    const uint64_t n = r.data ? 4ull * r.w * r.h : 0;  // no table behind a null pointer
    return record_then_bytes(r, r.data, n, sizeof r + n, out);
}

// A record followed by its table in a fixed room; the table holds table_size bytes, never more
// are read.
template <typename Record>
uint32_t record_then_table(const ae_algo_item* item, uint8_t* out) {
    size_t covered;
    Record r = read_record<Record>(item, &covered);
    ae_item_keep_address(r, r.table_size, covered);
    ae_item_keep_address(r, r.table, covered);
    const uint64_t n = r.table_size < kTableSize ? r.table_size : kTableSize;
    return record_then_bytes(r, r.table, n, sizeof r + kTableSize, out);
}

// The size of one form and, with out, its bytes. out is zeroed and at least that size.
uint32_t serialise(dump_form form, const ae_algo_item* item, uint8_t* out) {
    switch (form) {
        case kKey: {
            // The scenario key with the database paths: host pointers, dumped as 0.
            ae_scenario_key r = read_record<ae_scenario_key>(item);
            r.map_path = nullptr;
            r.param_path = nullptr;
            return record_then_bytes(r, nullptr, 0, sizeof r, out);
        }
        case kBlock: {
            size_t covered;
            dump_block_record r = read_record<dump_block_record>(item, &covered);
            ae_item_keep_address(r, r.n, covered);
            ae_item_keep_address(r, r.data, covered);
            const uint64_t n = r.data ? r.n : 0;  // no block behind a null pointer
            return record_then_bytes(r, r.data, n, sizeof r + n, out);
        }
        case kPair: {
            // Two blocks behind one record: the record, then each block in its fixed room.
            size_t covered;
            dump_pair_record r = read_record<dump_pair_record>(item, &covered);
            ae_item_keep_address(r, r.device_info, covered);
            ae_item_keep_address(r, r.gain_table, covered);
            const uint64_t size = sizeof r + kDeviceInfoSize + kGainTableSize;
            record_then_bytes(r, r.device_info, kDeviceInfoSize, size, out);
            if (out && r.gain_table) memcpy(out + sizeof r + kDeviceInfoSize, r.gain_table, kGainTableSize);
            return static_cast<uint32_t>(size);
        }
        case kGrid24: return record_then_grid<dump_grid24_record>(item, out);
        case kGrid16: return record_then_grid<dump_grid16_record>(item, out);
        case kSa: return record_then_table<ae_vsync_sa_item>(item, out);
        case kFa: return record_then_table<ae_vsync_fa_item>(item, out);
    }
    return 0;
}

size_t line_length(const ae_if_dump_handle* handle) { return strnlen(handle->line, sizeof handle->line); }

// Opens the record file; 1 when it was created.
int ae_if_dump_init(ae_if_dump_handle* handle) {
    const time_t now = time(nullptr);
    struct tm local;
    memset(&local, 0, sizeof local);
    localtime_r(&now, &local);
    handle->time_id = local.tm_hour * 10000 + local.tm_min * 100 + local.tm_sec;

    char path[AE_DUMP_FOLDER_SIZE] = {};
    const int folder_length = snprintf(handle->folder, sizeof handle->folder, "%s/%s", share_getTempDir(), kDumpFolderName);
    const int path_length = snprintf(path, sizeof path, "%s\\ae_process_%d.csv", handle->folder, handle->time_id);
    // The backslash parts the folder from the file name, as in the record form the tools know.
    if (folder_length > 0 && static_cast<size_t>(folder_length) < sizeof handle->folder && path_length > 0 &&
        static_cast<size_t>(path_length) < sizeof path) {
        path[folder_length] = '\0';
        handle->file = ae_dump_create_file(path, path + folder_length + 1);
        path[folder_length] = '\\';
    }
    if (!handle->file) AE_LOG("[%s] Error, can not create record file %s\n", "ae_if_dump_init", path);
    AE_LOGI("[%s] init dump %d. id %d\n", "ae_if_dump_init", handle->file ? 1 : 0, handle->time_id);
    return handle->file ? 1 : 0;
}

}  // namespace

FILE* ae_dump_create_file(const char* folder, const char* name) {
    if (!folder || !name || name[0] == '\0' || strchr(name, '/') || strcmp(name, ".") == 0 || strcmp(name, "..") == 0) {
        return nullptr;
    }
    if (mkdir(folder, 0700) != 0 && errno != EEXIST) return nullptr;
    const int dir = open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) return nullptr;
    struct stat st;
    const bool folder_ok = fstat(dir, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
                           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    const int fd = folder_ok ? openat(dir, name, O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600) : -1;
    close(dir);
    if (fd < 0) return nullptr;
    // Only a file of our own is emptied: never one that someone placed there.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || ftruncate(fd, 0) != 0) {
        close(fd);
        return nullptr;
    }
    FILE* file = fdopen(fd, "w");
    if (!file) close(fd);
    return file;
}

int ae_if_dump_snprintf(char* buffer, size_t size, const char* format, ...) {
    if (!buffer || size == 0) return 0;
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(buffer, size, format, args);
    va_end(args);
    if (n < 0) {
        buffer[0] = '\0';
        return 0;
    }
    return static_cast<size_t>(n) < size ? n : static_cast<int>(size - 1);
}

uint32_t ae_if_dump_item_size(void* buffer, uint32_t buffer_size, int32_t kind, uint32_t id, int32_t direction,
                              const ae_algo_item* item) {
    if (!item || !item->data) return 0;
    for (const dump_form_row& row : kForms) {
        if (row.kind != kind || row.id != id || row.direction != direction || row.type != item->type) continue;
        const uint32_t size = serialise(row.form, item, nullptr);
        if (buffer && size && buffer_size >= size) {
            memset(buffer, 0, size);
            serialise(row.form, item, static_cast<uint8_t*>(buffer));
        }
        return size;
    }
    return 0;
}

void ae_if_dump_data(ae_if_dump_handle* handle, int32_t kind, uint32_t id, int32_t direction,
                     const ae_algo_item_group* group) {
    uint32_t offset = 0;
    for (uint32_t i = 0; i < group->count; ++i) {
        const ae_algo_item* item = &group->items[i];
        uint32_t size = ae_if_dump_item_size(nullptr, 0, kind, id, direction, item);
        if (size != 0) {
            void* buffer = calloc(1, size);
            if (!buffer) return;
            ae_if_dump_item_size(buffer, size, kind, id, direction, item);
            AE_LOGI("[%s] skip, not device. %d, %p, %d, %s\n", "ae_if_dump_data", handle->seq, buffer, size,
                    handle->name);
            free(buffer);
        } else {
            size = item->size;
            AE_LOGI("[%s] skip, not device. %d, %p, %d, %s\n", "ae_if_dump_data", handle->seq, item->data, size,
                    handle->name);
        }
        const size_t length = line_length(handle);
        ae_if_dump_snprintf(handle->line + length, sizeof handle->line - length, "sn%d,%d,%d,%d,", i, item->type,
                            offset, size);
        offset += size;  // u32 offsets of the dump file, as the record states them
    }
}

void ae_if_dump_all(ae_if_dump_handle* handle, int32_t req_num, int32_t kind, const char* export_name, uint32_t id,
                    const char* id_name, const ae_algo_item_group* input, const ae_algo_item_group* output) {
    ++handle->seq;
    AE_LOGI("[%s] in/out sn:%d\n", "ae_if_dump_all", handle->seq);
    handle->line[0] = '\0';
    if (has_items(input)) {
        ae_if_dump_snprintf(handle->name, sizeof handle->name, "aed_%d_%d_%d_in_%d.bin", handle->time_id, kind, id,
                            handle->seq);
        ae_if_dump_snprintf(handle->line, sizeof handle->line, "in,%d,%s,", input->count, handle->name);
        ae_if_dump_data(handle, kind, id, AE_DUMP_IN, input);
    }
    if (has_items(output)) {
        ae_if_dump_snprintf(handle->name, sizeof handle->name, "aed_%d_%d_%d_out_%d.bin", handle->time_id, kind, id,
                            handle->seq);
        const size_t length = line_length(handle);
        ae_if_dump_snprintf(handle->line + length, sizeof handle->line - length, "out,%d,%s,", output->count,
                            handle->name);
        ae_if_dump_data(handle, kind, id, AE_DUMP_OUT, output);
    }
    AE_LOGI("[%s] skip, not device. %d,%d,%s,%d,%s,%d,%s\n", "ae_if_dump_log", handle->seq, req_num, export_name, kind,
            id_name, id, handle->line);
}

void ae_if_dump_uninit(ae_if_dump_handle* handle) {
    if (!handle) {
        AE_LOG("[%s] Error, dump handle is NULL.\n", "ae_if_dump_uninit");
        return;
    }
    AE_LOGI("[%s] uninit dump. id %d\n", "ae_if_dump_uninit", handle->time_id);
    if (handle->file) fclose(handle->file);
    handle->file = nullptr;
}

void ae_dump_allocte(ae_algo_data* instance) {
    instance->dump_enable = ae_get_prop_int("vendor.debug.ae.if.dump.enable", 0);
    if (instance->dump_enable == 0 || instance->dump_handle) return;

    ae_if_dump_handle* handle = static_cast<ae_if_dump_handle*>(calloc(1, sizeof(ae_if_dump_handle)));
    if (!handle) {
        instance->dump_enable = 0;
        AE_LOG("[%s][%d] Error, create dump handle failed\n", "ae_dump_allocte", instance->sensor_id);
        return;
    }
    if (!ae_if_dump_init(handle)) {
        free(handle);
        instance->dump_handle = nullptr;
        instance->dump_enable = 0;
        AE_LOG("[%s][%d] Error, init dump failed\n", "ae_dump_allocte", instance->sensor_id);
        return;
    }
    instance->dump_handle = handle;

    // The platform comes first in every dump: a replay must select it before anything else.
    ae_algo_item platform = {0, sizeof(int32_t), &instance->platform_id};
    const ae_algo_item_group input = {1, &platform};
    ae_if_dump_all(handle, instance->req_num, AE_DUMP_KIND_EXT, "ae_algo_ext", AE_EXT_CTRL_SET_PLATFORM,
                   "AE_EXT_CTRL_SET_PLATFORM", &input, nullptr);
}

namespace {

// A side of a call as the item group it claims to be: only when its size is a group's, the rule the
// platforms apply before they read one. Anything else (a fixed record, a short buffer) would have
// its words followed as an item list.
const ae_algo_item_group* as_group(const void* side, uint32_t size) {
    return size == sizeof(ae_algo_item_group) ? static_cast<const ae_algo_item_group*>(side) : nullptr;
}

// The recording step common to the four hooks. Recorded ids take item groups on both sides.
void dump_call(const char* hook, ae_algo_data* instance, int32_t kind, const char* export_name, uint32_t id,
               const void* input, uint32_t input_size, const void* output, uint32_t output_size) {
    if (!instance) {
        AE_LOG("[%s] error, algo data invalid\n", hook);
        return;
    }
    if (!instance->dump_enable || !instance->dump_handle) return;
    const char* id_name = recorded_id_name(kind, id);
    const ae_algo_item_group* in = as_group(input, input_size);
    const ae_algo_item_group* out = as_group(output, output_size);
    if (!id_name || (!has_items(in) && !has_items(out))) return;
    ae_if_dump_all(instance->dump_handle, instance->req_num, kind, export_name, id, id_name, in, out);
}

// Platform v6_s takes fixed records where the other platforms take item groups: its init, main
// and own controls carry nothing the dump could read as items (a record's words would be followed
// as an item list). An instance without platform entries runs none of these calls and will run
// v6_s once initialised, so its calls are taken as records too.
bool carries_records(const ae_algo_data* instance) {
    return instance && (!instance->func.init || instance->func.init == ae_platform_row_v6_s.init);
}

}  // namespace

void ae_dump_init(ae_algo_data* instance, const ae_algo_item_group* input, uint32_t input_size) {
    if (carries_records(instance)) return;
    dump_call("ae_dump_init", instance, AE_DUMP_KIND_INIT, "ae_algo_init", 0, input, input_size, nullptr, 0);
}

void ae_dump_main(ae_algo_data* instance, const ae_algo_item_group* input, uint32_t input_size,
                  const ae_algo_item_group* output, uint32_t output_size) {
    if (carries_records(instance)) return;
    dump_call("ae_dump_main", instance, AE_DUMP_KIND_MAIN, "ae_algo_main", 0, input, input_size, output, output_size);
}

void ae_dump_ctrl(ae_algo_data* instance, uint32_t ctrl_id, const void* input, uint32_t input_size,
                  const void* output, uint32_t output_size) {
    const bool front_item = ctrl_id == AE_ALGO_CTRL_SET_EXT || ctrl_id == AE_ALGO_CTRL_SET_PLATFORM;
    if (!front_item && carries_records(instance)) return;
    dump_call("ae_dump_ctrl", instance, AE_DUMP_KIND_CTRL, "ae_algo_ctrl", ctrl_id, input, input_size, output,
              output_size);
}

void ae_dump_ext(ae_algo_data* instance, uint32_t ext_id, const void* input, uint32_t input_size,
                 const void* output, uint32_t output_size) {
    dump_call("ae_dump_ext", instance, AE_DUMP_KIND_EXT, "ae_algo_ext", ext_id, input, input_size, output,
              output_size);
}

void ae_dump_reset(ae_algo_data* instance) {
    if (!instance) {
        AE_LOG("[%s] error, algo data invalid\n", "ae_dump_reset");
        return;
    }
    if (!instance->dump_handle) {
        AE_LOGI("[%s][%d] dump handle is NULL\n", "ae_dump_reset", instance->sensor_id);
        return;
    }
    ae_if_dump_uninit(instance->dump_handle);
    free(instance->dump_handle);
    instance->dump_handle = nullptr;
}
