// The API dump context: its states, the per-(API, item) nodes that name the data files, and the
// composition of one record line.
#include "v7_0/awb_api_dump.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "toolbox/awb_toolbox.h"

// One node per API index and item index that carried a data item since the last open. Its
// offset is where the item's data would go in its data file; nothing is written, so it stays 0.
struct awb_param_node {
    uint32_t api;
    uint32_t item;
    int32_t offset;
    awb_param_node* next;
};

struct awb_api_dump_context {
    awb_log_flag_func log;
    awb_log_func err_log;
    int32_t sensor;
    int32_t log_level;
    int32_t state;
    char* line;       // AWB_DUMP_LINE_SIZE bytes while open or dumping
    char* folder;     // 128 bytes while open or dumping
    FILE* record_file;  // never opened: records go to the log
    char* file_name;  // AWB_DUMP_NAME_SIZE bytes while open or dumping
    uint32_t dump_count;
    int32_t time_id;  // hhmmss of the local time at open
    awb_param_node* nodes[AWB_DUMP_CHAINS];  // chain = API index modulo 64, ordered by (API, item)
};

namespace {

constexpr size_t kFolderSize = 128;
constexpr char kFolder[] = "C:\\awb_api_dump\\";

// The node search's log: the last one any sensor installed (process-wide, as the search has no
// context of its own).
awb_log_flag_func g_node_log = nullptr;

// A line of the dumper: through its log, at its level, only when both are set.
template <typename... Args>
void dump_line(const awb_api_dump_context* ctx, const char* format, Args... args) {
    if (ctx->log != nullptr && ctx->log_level != 0) ctx->log(ctx->log_level, format, args...);
}

// Appends to the record line within its 1,024 bytes; what does not fit is cut.
__attribute__((format(printf, 2, 3))) void append(awb_api_dump_context* ctx, const char* format, ...) {
    const size_t used = strnlen(ctx->line, AWB_DUMP_LINE_SIZE);
    if (used + 1 >= static_cast<size_t>(AWB_DUMP_LINE_SIZE)) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(ctx->line + used, AWB_DUMP_LINE_SIZE - used, format, args);
    va_end(args);
}

void free_nodes(awb_api_dump_context* ctx) {
    for (awb_param_node*& head : ctx->nodes) {
        while (head != nullptr) {
            awb_param_node* next = head->next;
            std::free(head);
            head = next;
        }
    }
}

bool before(uint32_t api, uint32_t item, const awb_param_node* node) {
    return api < node->api || (api == node->api && item < node->item);
}

// The node of (api, item), created in its place when the chain has none; null without memory.
// The chain stays ordered by (API, item) and is searched whole, so every pair has one node.
awb_param_node* node_search(awb_api_dump_context* ctx, uint32_t api, uint32_t item) {
    awb_param_node** at = &ctx->nodes[api % AWB_DUMP_CHAINS];
    if (*at == nullptr && g_node_log != nullptr) g_node_log(1, "[%s][%d]head is NULL\n", "awb_param_node_search", 889);
    while (*at != nullptr && !before(api, item, *at)) {
        if ((*at)->api == api && (*at)->item == item) return *at;
        at = &(*at)->next;
    }
    auto* node = static_cast<awb_param_node*>(std::calloc(1, sizeof(awb_param_node)));
    if (node == nullptr) return nullptr;
    node->api = api;
    node->item = item;
    node->next = *at;
    *at = node;
    return node;
}

// The int32 an item of value type names: the bytes the item holds of it, the rest zero.
int32_t value_of(const awb_api_dump_item& item) {
    int32_t value = 0;
    std::memcpy(&value, item.data, item.size < sizeof(value) ? item.size : sizeof(value));
    return value;
}

// One item's group of the record line, and its data step; returns the item's result.
int32_t record_item(awb_api_dump_context* ctx, uint32_t api, uint32_t index, const awb_api_dump_item& item) {
    static const char kFn[] = "awb_api_dump_api_bin_data";
    switch (item.type) {
        case AWB_DUMP_ITEM_IN_DATA:
        case AWB_DUMP_ITEM_OUT_DATA: {
            const bool in = item.type == AWB_DUMP_ITEM_IN_DATA;
            const awb_param_node* node = node_search(ctx, api, index);
            const int32_t offset = node != nullptr ? node->offset : 0;
            std::snprintf(ctx->file_name, AWB_DUMP_NAME_SIZE, in ? "awb_dump_%d_%d_in_%d.bin" : "awb_dump_%d_%d_out_%d.bin",
                          ctx->time_id, static_cast<int32_t>(api), static_cast<int32_t>(index));
            append(ctx, in ? "in%d,%d,%d,%s," : "out%d,%d,%d,%s,", static_cast<int32_t>(index), offset,
                   static_cast<int32_t>(item.size), ctx->file_name);
            if (item.data == nullptr) {
                dump_line(ctx, "[%s][%d]data is NULL\n", kFn, 614);
                return AWB_DUMP_E_NULL;
            }
            if (item.size == 0 || ctx->file_name[0] == '\0') return AWB_DUMP_E_SIZE;
            dump_line(ctx, "[%s][%d]skip, not device. %d, %p, %u, %s\n", kFn, 655, static_cast<int32_t>(ctx->dump_count),
                      item.data, item.size, ctx->file_name);
            return AWB_DUMP_OK;
        }
        case AWB_DUMP_ITEM_IN_VALUE:
        case AWB_DUMP_ITEM_OUT_VALUE:
            // A value the host did not give has nothing to record.
            if (item.data == nullptr) {
                dump_line(ctx, "[%s][%d]data is NULL\n", kFn, 614);
                return AWB_DUMP_E_NULL;
            }
            append(ctx, item.type == AWB_DUMP_ITEM_IN_VALUE ? "in%d,1,1,%d," : "out%d,1,1,%d,",
                   static_cast<int32_t>(index), value_of(item));
            return AWB_DUMP_OK;
        case AWB_DUMP_ITEM_CMD_ONLY:
            append(ctx, "cmd_only,");
            return AWB_DUMP_OK;
        default:
            return AWB_DUMP_OK;
    }
}

}  // namespace

int32_t awb_api_dump_create(awb_api_dump_context** ctx, int32_t sensor) {
    if (ctx == nullptr) return AWB_DUMP_E_NULL;
    *ctx = static_cast<awb_api_dump_context*>(std::calloc(1, sizeof(awb_api_dump_context)));
    if (*ctx == nullptr) return AWB_DUMP_E_MEMORY;
    (*ctx)->state = AWB_DUMP_CLOSED;
    (*ctx)->sensor = sensor;
    return AWB_DUMP_OK;
}

int32_t awb_api_dump_destroy(awb_api_dump_context** ctx) {
    if (ctx == nullptr) return AWB_DUMP_E_NULL;
    if (*ctx != nullptr) {
        // A context destroyed while open gives its nodes and buffers back too.
        if ((*ctx)->state != AWB_DUMP_CLOSED) awb_api_dump_close(*ctx);
        std::free(*ctx);
    }
    *ctx = nullptr;
    return AWB_DUMP_OK;
}

int32_t awb_api_dump_open(awb_api_dump_context* ctx, const awb_api_dump_config* config, int32_t size) {
    if (config == nullptr) return AWB_DUMP_E_NULL;
    if (size != static_cast<int32_t>(sizeof(awb_api_dump_config))) return AWB_DUMP_E_SIZE;
    if (ctx == nullptr) return AWB_DUMP_E_NULL;
    if (ctx->state != AWB_DUMP_CLOSED) return AWB_DUMP_E_STATE;
    if (config->log != nullptr) ctx->log = config->log;
    if (config->err_log != nullptr) ctx->err_log = config->err_log;
    ctx->log_level = config->enable != 0 ? 1 : 0;
    ctx->dump_count = 0;
    ctx->line = static_cast<char*>(std::calloc(1, AWB_DUMP_LINE_SIZE));
    ctx->file_name = static_cast<char*>(std::calloc(1, AWB_DUMP_NAME_SIZE));
    ctx->folder = static_cast<char*>(std::calloc(1, kFolderSize));
    if (ctx->line == nullptr || ctx->file_name == nullptr || ctx->folder == nullptr) {
        std::free(ctx->line);
        std::free(ctx->file_name);
        std::free(ctx->folder);
        ctx->line = ctx->file_name = ctx->folder = nullptr;
        return AWB_DUMP_E_MEMORY;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    ctx->time_id = local.tm_hour * 10000 + local.tm_min * 100 + local.tm_sec;
    std::snprintf(ctx->folder, kFolderSize, "%s", kFolder);
    ctx->record_file = nullptr;
    ctx->state = AWB_DUMP_OPEN;
    return AWB_DUMP_OK;
}

int32_t awb_api_dump_close(awb_api_dump_context* ctx) {
    if (ctx == nullptr) return AWB_DUMP_E_NULL;
    if (ctx->state == AWB_DUMP_CLOSED) return AWB_DUMP_E_STATE;
    free_nodes(ctx);
    std::free(ctx->line);
    std::free(ctx->file_name);
    std::free(ctx->folder);
    ctx->line = ctx->file_name = ctx->folder = nullptr;
    if (ctx->record_file != nullptr) std::fclose(ctx->record_file);
    ctx->record_file = nullptr;
    ctx->state = AWB_DUMP_CLOSED;
    return AWB_DUMP_OK;
}

int32_t awb_api_dump_set_enable(awb_api_dump_context* ctx, int32_t value) {
    if (ctx == nullptr) return AWB_DUMP_E_NULL;
    ctx->log_level = value;
    if (value == 0) {
        if (ctx->state == AWB_DUMP_DUMPING) ctx->state = AWB_DUMP_OPEN;
        return AWB_DUMP_OK;
    }
    if (ctx->state == AWB_DUMP_CLOSED) {
        const awb_api_dump_config config = {nullptr, nullptr, static_cast<uint32_t>(value)};
        if (awb_api_dump_open(ctx, &config, static_cast<int32_t>(sizeof(config))) != AWB_DUMP_OK) return AWB_DUMP_OK;
    }
    ctx->state = AWB_DUMP_DUMPING;
    return AWB_DUMP_OK;
}

int32_t awb_api_dump_set_ext_func(awb_api_dump_context* ctx, const awb_api_dump_print* print, int32_t size) {
    if (ctx == nullptr || print == nullptr) return AWB_DUMP_E_NULL;
    if (size != static_cast<int32_t>(sizeof(awb_api_dump_print))) return AWB_DUMP_E_SIZE;
    ctx->log = print->log;
    ctx->err_log = print->err_log;
    g_node_log = print->log;
    dump_line(ctx, "[%s][%d]set ext print function success\n", "awb_api_dump_set_ext_func", 427);
    return AWB_DUMP_OK;
}

uint32_t awb_api_dump_api_index(uint32_t command, const char* name) {
    if (command != 0) return AWB_DUMP_CTRL_BASE + command;
    if (name == nullptr) return 0;
    static const char* const kNames[] = {"AWB_ALGO_CTRL_UNKNOWN", "awb_dump_handleAWB", "tindle_GetModuleVersionString",
                                         "awb_algo_get_stat_ext", "awb_algo_init",      "awb_algo_main",
                                         "awb_algo_destroy"};
    for (uint32_t i = 0; i < sizeof(kNames) / sizeof(kNames[0]); ++i) {
        if (std::strncmp(name, kNames[i], std::strlen(kNames[i])) == 0) return i;
    }
    return 0;
}

int32_t awb_api_dump_dump_all(awb_api_dump_context* ctx, int32_t sensor, uint32_t command, const char* name,
                              const awb_api_dump_group* group) {
    if (ctx == nullptr || name == nullptr) return AWB_DUMP_E_NULL;
    if (ctx->state != AWB_DUMP_DUMPING) return AWB_DUMP_E_NOT_DUMPING;
    awb_noop(sensor, 2, 1);
    ++ctx->dump_count;
    ctx->line[0] = '\0';
    const uint32_t api = awb_api_dump_api_index(command, name);
    dump_line(ctx, "[%s][%d]dp_%d, api_idx_%d:%s\n", "awb_api_dump_dump_all", 475, static_cast<int32_t>(ctx->dump_count),
              static_cast<int32_t>(api), name);
    int32_t result = AWB_DUMP_OK;
    if (group != nullptr && group->items != nullptr) {
        for (uint32_t i = 0; i < group->count; ++i) {
            const int32_t item_result = record_item(ctx, api, i, group->items[i]);
            if (item_result != AWB_DUMP_OK) result = item_result;
        }
    }
    dump_line(ctx, "[%s][%d]skip, not device. %d, %s, %d, %s\n", "awb_api_dump_api_log", 687,
              static_cast<int32_t>(ctx->dump_count), name, static_cast<int32_t>(api), ctx->line);
    awb_noop(sensor, 2, 0);
    return result;
}

int32_t awb_api_dump_state(const awb_api_dump_context* ctx) { return ctx != nullptr ? ctx->state : 0; }

uint32_t awb_api_dump_node_count(const awb_api_dump_context* ctx) {
    if (ctx == nullptr) return 0;
    uint32_t n = 0;
    for (const awb_param_node* head : ctx->nodes) {
        for (const awb_param_node* node = head; node != nullptr; node = node->next) ++n;
    }
    return n;
}
