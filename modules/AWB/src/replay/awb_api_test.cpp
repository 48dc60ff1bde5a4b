// The replay harness's context, its logs, the csv list and data files, the pairing of before- and
// after-records and the replays of the calls that are not controls.
#include "replay/awb_api_test.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "base/awb_default_func.h"
#include "base/awb_slot.h"
#include "core/awb_core_data.h"
#include "share_log.h"

namespace {

constexpr size_t kReadSize = 1024;  // a csv line is read in pieces of at most 1,023 characters
// Tokens 0 to 12 are the head, and items follow in groups of four. At most 64 tokens leave room
// for twelve full groups (tokens 13 to 60) and a thirteenth without its fourth token (61 to 63).
constexpr int32_t kMaxTokens = 64;
// The head is read up to tokens[11], the state, so a line with fewer than 12 tokens yields an
// empty record.
constexpr int32_t kHeadTokens = 12;
constexpr int32_t kFirstGroup = 13;
constexpr uint32_t kCtrlBase = AWB_DUMP_CTRL_BASE;

// The Exif words that no comparison looks at; process-wide, marked at every open.
constexpr uint32_t kExifWords = 1980;
bool g_exif_skipped[kExifWords] = {};
// The context whose main log the node deletion writes to: the most recently opened one.
awb_api_test_context* g_last_opened = nullptr;

// Indexed by the result minus AWB_TEST_PASS, so the words must stay in the order of the
// consecutive result codes from AWB_TEST_PASS to AWB_TEST_ERROR.
const char* const kResultWords[] = {"Pass", "Fail", "Skip", "Error"};

const char* result_word(int32_t result) {
    return result >= AWB_TEST_PASS && result <= AWB_TEST_ERROR ? kResultWords[result - AWB_TEST_PASS] : "Unknown";
}

// Formats into the context's own line buffer, cutting text that does not fit, then writes that to
// the file. Without a buffer nothing is written; without a file the text still stays in the
// buffer, where awb_api_test_log picks it up for the shared log.
void vformat(char* line, FILE* file, const char* format, va_list args) {
    if (line == nullptr) return;
    std::vsnprintf(line, AWB_TEST_LINE_SIZE, format, args);
    if (file != nullptr) std::fputs(line, file);
}

char* zeroed(size_t size) { return static_cast<char*>(std::calloc(1, size)); }

// Takes the pointer by reference and nulls it, so freeing the same member a second time does
// nothing.
void free_text(char*& p) {
    std::free(p);
    p = nullptr;
}

bool is_tag_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Creates a log file in the current folder: never through a link someone placed at the name.
FILE* create_log(const char* name) {
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0640);
    if (fd < 0) return nullptr;
    FILE* file = fdopen(fd, "w");
    // On success the stream owns the descriptor and fclose closes it; only when fdopen fails must
    // it be closed here.
    if (file == nullptr) ::close(fd);
    return file;
}

// A data-file name the records may give: a plain name inside the data folder.
bool is_plain_name(const char* name) {
    return name[0] != '\0' && std::strchr(name, '/') == nullptr && std::strchr(name, '\\') == nullptr &&
           std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

// Accepts regular files only. On Linux a directory can be opened for reading too, and read_item
// needs a file whose length can be found by seeking.
FILE* open_data_file(const char* path) {
    FILE* file = std::fopen(path, "rb");
    struct stat st;
    if (file != nullptr && (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode))) {
        std::fclose(file);
        file = nullptr;
    }
    return file;
}

// Finds the node for an API and item number, or appends a new zeroed one. The chain depends on the
// API alone, so all items of one API share a chain. `at` points to the link itself, so at the end
// of the walk it is the null link where the new node is hung. Returns null when there is no
// memory.
awb_api_test_file_node* find_node(awb_api_test_context* ctx, uint32_t api, uint32_t item) {
    awb_api_test_file_node** at = &ctx->file_nodes[api % AWB_TEST_CHAINS];
    for (; *at != nullptr; at = &(*at)->next) {
        if ((*at)->api == api && (*at)->item == item) return *at;
    }
    auto* node = static_cast<awb_api_test_file_node*>(std::calloc(1, sizeof(awb_api_test_file_node)));
    if (node == nullptr) return nullptr;
    node->api = api;
    node->item = item;
    *at = node;
    return node;
}

// Empties each chain, closing the files the nodes hold. The loop works on the chain head by
// reference, so the heads are null afterwards. Items of parsed records only borrow these files, so
// their file pointers are dead after this.
void delete_nodes(awb_api_test_context* ctx) {
    for (awb_api_test_file_node*& head : ctx->file_nodes) {
        while (head != nullptr) {
            awb_api_test_file_node* node = head;
            // The head moves on before the node is freed, because the link to the rest of the
            // chain lives in the node.
            head = node->next;
            if (node->file != nullptr) {
                if (g_last_opened != nullptr) {
                    awb_api_test_main_log(g_last_opened, "[%s][%d]api(%u)_param(%u):close file(%s)\n",
                                          "api_test_file_node_delete", 4687, node->api, node->item, node->name);
                }
                std::fclose(node->file);
            }
            std::free(node);
        }
    }
}

void free_buffer(awb_api_test_buffer& b) {
    std::free(b.data);
    // Clearing the whole struct also resets its other members, so none of them describes memory
    // that is gone.
    b = {};
}

// Splits the line at commas in place; empty tokens do not count.
int32_t split(char* line, char* tokens[kMaxTokens]) {
    // strtok_r treats a run of commas as one separator. In "in0,,16" the tokens are "in0" and
    // "16", so an empty field moves the later ones one place forward.
    int32_t n = 0;
    char* save = nullptr;
    for (char* tok = strtok_r(line, ",", &save); tok != nullptr && n < kMaxTokens;
         tok = strtok_r(nullptr, ",", &save)) {
        tokens[n++] = tok;
    }
    return n;
}

// Text that does not start with a number gives 0, as does null. Digits followed by other text give
// the leading number, and values out of range stop at the limits of long long.
int64_t number(const char* text) { return text != nullptr ? std::strtoll(text, nullptr, 10) : 0; }

// Reads an item's data: a zeroed buffer of its size filled from its file at its offset. 0, or the
// failure: -1 no memory, -2 a size of 0 or beyond the cap, -3 no data file, -5 the seek, -4 a short
// read (the item reaches past the end of its file).
int32_t read_item(const awb_api_test_item& item, awb_api_dump_item* slot, void** owned) {
    *slot = {item.kind, nullptr, 0};
    // These checks come before the allocation, so a size taken from the csv cannot ask for more
    // than the cap. On -2 and -1 the slot stays without data.
    if (item.size == 0 || item.size > AWB_TEST_MAX_ITEM_BYTES) return -2;
    void* data = std::calloc(1, item.size);
    if (data == nullptr) return -1;
    *owned = data;
    *slot = {item.kind, data, item.size};
    // From here on the slot already holds the zeroed buffer, so a failure of -3, -4 or -5 still
    // leaves the replay an item of the recorded size, and the caller must free it.
    if (item.file == nullptr) return -3;
    if (item.offset < 0 || std::fseek(item.file, 0, SEEK_END) != 0) return -5;
    const long length = std::ftell(item.file);
    if (length < 0 || std::fseek(item.file, static_cast<long>(item.offset), SEEK_SET) != 0) return -5;
    // Compares with what remains after the offset. With a file of 140 bytes, offset 100 and size
    // 50, 50 is more than the remaining 40 and the result is -4 with nothing read.
    if (item.offset > length || static_cast<int64_t>(item.size) > length - item.offset) return -4;
    return std::fread(data, 1, item.size, item.file) == item.size ? 0 : -4;
}

// Turns a record's items into replay slots; the caller frees `owned`.
void load_slots(awb_api_test_context* ctx, const awb_api_test_record& r, awb_api_test_slots* slots,
                void* owned[AWB_TEST_ITEMS], const awb_api_test_record* before) {
    for (uint32_t i = 0; i < AWB_TEST_ITEMS; ++i) {
        const awb_api_test_item& item = r.items[i];
        awb_api_dump_item& slot = slots->item[i];
        // Each slot starts out empty, so those past the record's count, of a command or other
        // kind, or out of memory have null data and size 0. The replays rely on this when they
        // test for null.
        slot = {item.kind, nullptr, 0};
        if (i >= r.count) continue;
        // For an after-record, an item is loaded only where the before-record has one of the same
        // kind at the same place; otherwise its slot stays empty and a comparison sees no expected
        // data.
        if (before != nullptr && (i >= before->count || before->items[i].kind != item.kind)) continue;
        if (item.kind == AWB_TEST_KIND_IN_VALUE || item.kind == AWB_TEST_KIND_OUT_VALUE) {
            // Values get a buffer of their own, so the replays read values and file data alike
            // through a pointer and a size.
            owned[i] = std::malloc(sizeof(int32_t));
            if (owned[i] != nullptr) {
                std::memcpy(owned[i], &item.value, sizeof(int32_t));
                slot = {item.kind, owned[i], sizeof(int32_t)};
            }
        } else if (item.kind == AWB_TEST_KIND_IN_DATA || item.kind == AWB_TEST_KIND_OUT_DATA) {
            const int32_t result = read_item(item, &slot, &owned[i]);
            if (result != 0) {
                // A failed read is only logged. The replay goes on with whatever the slot holds
                // and judges by null data or a wrong size.
                awb_api_test_main_log(ctx, "Read binary data from file(%s) failed(%d)\n", item.name, result);
            }
        }
    }
    slots->state = r.state;
}

// ---- replays of the calls that are not controls

// Returns item k's data when it holds at least `size` bytes, else null.
const awb_api_dump_item* item_at_least(const awb_api_test_slots* s, uint32_t k, uint32_t size) {
    if (s == nullptr || s->item[k].data == nullptr || s->item[k].size < size) return nullptr;
    return &s->item[k];
}

bool same_bytes(const void* a, uint32_t a_size, const awb_api_dump_item& expected) {
    // Two missing items count as equal, one missing item does not. The test also keeps memcmp from
    // getting a null pointer.
    if (a == nullptr || expected.data == nullptr) return a == nullptr && expected.data == nullptr;
    return a_size == expected.size && std::memcmp(a, expected.data, a_size) == 0;
}

// The after-record's slot k, or an empty one.
awb_api_dump_item after_item(const awb_api_test_slots* b, uint32_t k) {
    // Callers can pass a null after-record: the empty item returned has null data, which
    // same_bytes reports as different from any real output.
    if (b == nullptr || b->state != AWB_DUMP_PHASE_AFTER) return {0, nullptr, 0};
    return b->item[k];
}

int32_t replay_handle_awb(awb_api_test_context* ctx, uint32_t cam, const awb_api_test_slots* a,
                          const awb_api_test_slots*) {
    // An absent snapshot and one that is too small give different codes; awb_api_test_dispatch
    // turns only the size code into an error with a log line.
    if (a->item[0].data == nullptr) return AWB_TEST_E_NO_DATA;
    const awb_api_dump_item* snapshot = item_at_least(a, 0, sizeof(awb_submodule_shared_info));
    if (snapshot == nullptr) return AWB_TEST_E_SIZE;
    awb_core_data* core = awb_get_core_data(static_cast<int32_t>(cam));
    if (core == nullptr) {
        awb_api_test_main_log(ctx, "[%s] no instance for sensor %u\n", "awb_api_test_handleAWB", cam);
        return AWB_TEST_ERROR;
    }
    // The reverse of the snapshot: the core's words it was taken from.
    awb_submodule_shared_info info;
    // Copied into a local struct first, since the slot holds plain bytes; the members are then
    // read from the typed copy.
    std::memcpy(&info, snapshot->data, sizeof(info));
    core->shared_info = info;
    core->scene_lv[0] = info.lv;
    core->scene_lv[1] = info.lv2;
    core->cct[3] = info.cct;
    core->common.asd_d65 = info.asd_d65;
    core->common.asd_cwf = info.asd_cwf;
    core->ref_xy[2] = info.default_white;
    // The core gets the context's callbacks, so what it logs and the properties it reads or sets
    // during the replay go through the harness.
    core->log = ctx->log;
    core->err_log = ctx->err_log;
    core->get_prop = ctx->get_prop;
    core->set_prop = ctx->set_prop;
    // Test mode is switched on last, after the core's state is restored, and the answer of this
    // call alone decides between pass and E_CALL.
    int32_t on = 1;
    return awb_algo_ctrl(static_cast<int32_t>(cam), AWB_ALGO_CTRL_SET_TEST_MODE, &on, sizeof(on), nullptr, 0) == 0
               ? AWB_TEST_PASS
               : AWB_TEST_E_CALL;
}

// Item 0 is the input record, 1 the statistic, 2 to 4 are three values of which the last two are
// width and height, and 5 is the output. The output is computed into a fresh buffer and compared
// with item 5 of the after-record.
int32_t replay_get_stat_ext(awb_api_test_context*, uint32_t, const awb_api_test_slots* a, const awb_api_test_slots* b) {
    const awb_api_dump_item* rec = item_at_least(a, 0, sizeof(awb_input_t));
    if (rec == nullptr || rec->size != sizeof(awb_input_t)) return AWB_TEST_E_SIZE;
    int32_t words[3] = {};
    for (int i = 0; i < 3; ++i) {
        if (a->item[2 + i].data == nullptr) return AWB_TEST_E_SIZE;
        std::memcpy(&words[i], a->item[2 + i].data, sizeof(int32_t));
    }
    const int32_t width = words[1], height = words[2];
    const int64_t out_size = static_cast<int64_t>(width) * height * 24;
    const int64_t in_size = static_cast<int64_t>(width) * height * 32;
    // The output takes 24 bytes per window and must match exactly; the input takes 32 and may be
    // larger. For 64 by 48 windows, 3,072 in all, item 5 must have 73,728 bytes and item 1 at
    // least 98,304.
    if (width < 0 || height < 0 || out_size != a->item[5].size || in_size > a->item[1].size) return AWB_TEST_E_SIZE;
    awb_input_t record;
    std::memcpy(&record, rec->data, sizeof(record));
    // The pointer in the recorded struct belongs to the process that recorded it, so it is
    // replaced with the loaded statistic before the call.
    record.stat = a->item[1].data;
    // At least one byte is requested, because calloc may return null for a size of 0 and that
    // would look like a lack of memory.
    void* out = std::calloc(1, out_size > 0 ? static_cast<size_t>(out_size) : 1);
    if (out == nullptr) return AWB_TEST_E_MEMORY;
    // The buffer starts with the contents recorded before the call, so bytes the algorithm leaves
    // alone can still match the after-record.
    if (a->item[5].data != nullptr) std::memcpy(out, a->item[5].data, static_cast<size_t>(out_size));
    awb_algo_get_stat_ext(&record, static_cast<uint32_t>(words[0]), width, height, out);
    const bool equal = same_bytes(out, static_cast<uint32_t>(out_size), after_item(b, 5));
    std::free(out);
    return equal ? AWB_TEST_PASS : AWB_TEST_FAIL;
}

int32_t replay_init(awb_api_test_context* ctx, uint32_t cam, const awb_api_test_slots* a, const awb_api_test_slots* b) {
    // The expected sizes of items 0 to 5: the input, the output's pointer struct, the main output
    // and three gains of 12 bytes. Each must match exactly, as the copies below take whole
    // structs.
    const uint32_t sizes[6] = {sizeof(awb_init_input_t), sizeof(awb_init_output_t), sizeof(awb_output_t), 12, 12, 12};
    for (uint32_t k = 0; k < 6; ++k) {
        if (a->item[k].data == nullptr || a->item[k].size != sizes[k]) return AWB_TEST_E_SIZE;
    }
    auto* in = static_cast<awb_init_input_t*>(std::malloc(sizeof(awb_init_input_t)));
    auto* output = static_cast<awb_output_t*>(std::malloc(sizeof(awb_output_t)));
    if (in == nullptr || output == nullptr) {
        std::free(in);
        std::free(output);
        return AWB_TEST_E_MEMORY;
    }
    std::memcpy(in, a->item[0].data, sizeof(*in));
    // Function pointers in the recorded input are addresses from the recording process; calling
    // them here would crash, so the context's own are put in.
    in->host_log = ctx->log;
    in->host_err_log = ctx->err_log;
    std::memcpy(output, a->item[2].data, sizeof(*output));
    awb_gain_t post[3];
    for (int i = 0; i < 3; ++i) std::memcpy(&post[i], a->item[3 + i].data, sizeof(post[i]));
    // Item 1 is checked for its size only. The struct holds pointers, so a new one is built around
    // the local output and gains.
    awb_init_output_t out = {output, {&post[0], &post[1], &post[2]}};
    const int32_t result = awb_algo_init(static_cast<int32_t>(cam), in, &out);
    // An error code is logged but does not decide the result; that comes from comparing the
    // outputs below.
    if (result != 0)
        awb_api_test_main_log(ctx, "algo return error(%s): %u\n", "awb_algo_init", static_cast<unsigned>(result));
    // Without an after-record each expected item is empty, so the comparison fails and the replay
    // cannot pass.
    bool equal = same_bytes(output, sizeof(*output), after_item(b, 2));
    for (int i = 0; i < 3; ++i) equal = equal && same_bytes(&post[i], sizeof(post[i]), after_item(b, 3 + i));
    std::free(in);
    std::free(output);
    return equal ? AWB_TEST_PASS : AWB_TEST_FAIL;
}

// The members of the main's output as the comparison names them, after awb_info.
struct member {
    const char* name;
    size_t offset;
    size_t size;
};
#define AWB_MEMBER(m) \
    { #m, offsetof(awb_output_t, m), sizeof(awb_output_t::m) }
// Used only to name differences in the main log. awb_info is left out because replay_main tests it
// on its own, and of private_info just the first 400 bytes are compared.
const member kMembers[] = {
    AWB_MEMBER(pv_awb_gain),
    AWB_MEMBER(pv_strobe_awb_gain),
    AWB_MEMBER(pv_full_wb_gain),
    AWB_MEMBER(cp_awb_gain),
    AWB_MEMBER(cp_full_wb_gain),
    AWB_MEMBER(pv_raw_pregain2),
    AWB_MEMBER(pv_strobe_raw_pregain2),
    AWB_MEMBER(awb_sync_input_n3d),
    AWB_MEMBER(awb_sync_output_n3d),
    {"private_info[0]", offsetof(awb_output_t, private_info), 400},
    AWB_MEMBER(cache_result),
    AWB_MEMBER(req_num_awb_main),
    AWB_MEMBER(req_num_aisa_info),
    AWB_MEMBER(req_num_aima_info),
    AWB_MEMBER(req_num_aifa_info),
    AWB_MEMBER(req_num_fd_info),
    AWB_MEMBER(stt_num_awb),
    AWB_MEMBER(stt_num_aifa),
    AWB_MEMBER(stt_num_fdmap),
};
#undef AWB_MEMBER

int32_t replay_main(awb_api_test_context* ctx, uint32_t cam, const awb_api_test_slots* a, const awb_api_test_slots* b) {
    // Items may be shorter than the structs, and the rest then stays zero, but a longer one would
    // overrun the copies below.
    if (a->item[0].size > sizeof(awb_input_t) || a->item[2].size > sizeof(awb_output_t)) return AWB_TEST_E_SIZE;
    awb_core_data* core = awb_get_core_data(static_cast<int32_t>(cam));
    if (core == nullptr) return AWB_TEST_E_NULL;
    awb_input_t in = {};
    if (a->item[0].data != nullptr) std::memcpy(&in, a->item[0].data, a->item[0].size);
    in.stat = nullptr;  // the recorded statistic address is the recording host's
    // The statistic must have one line per window row of the core's configuration. With a line
    // size of 1,000 bytes and 90 rows, item 1 must have exactly 90,000 bytes.
    const int64_t stat_size = static_cast<int64_t>(in.stat_line_size) * core->stat.conf.win_num[1];
    if (stat_size != static_cast<int64_t>(a->item[1].size)) return AWB_TEST_E_SIZE;
    // Zeroed buffers give the bytes that no record fills, padding included, the same value on both
    // sides of the memcmp.
    auto* out = static_cast<uint8_t*>(std::calloc(1, sizeof(awb_output_t)));
    auto* expected = static_cast<uint8_t*>(std::calloc(1, sizeof(awb_output_t)));
    if (out == nullptr || expected == nullptr) {
        std::free(out);
        std::free(expected);
        return AWB_TEST_E_MEMORY;
    }
    // The output starts from its recorded state before the call, so members the algorithm does not
    // write keep the values they had when recorded.
    if (a->item[2].data != nullptr) std::memcpy(out, a->item[2].data, a->item[2].size);
    const awb_api_dump_item want = after_item(b, 2);
    if (want.data != nullptr)
        std::memcpy(expected, want.data, want.size < sizeof(awb_output_t) ? want.size : sizeof(awb_output_t));
    const int32_t call = awb_algo_main(static_cast<int32_t>(cam), &in, reinterpret_cast<awb_output_t*>(out));
    if (call != 0)
        awb_api_test_main_log(ctx, "algo return error(%s): %u\n", "awb_algo_main", static_cast<unsigned>(call));
    int32_t result = AWB_TEST_PASS;
    // A pass needs an after-record of the full size and equality in every byte. With a missing or
    // shorter one the result is at best a skip, as the comparison below runs against zeros.
    if (want.data == nullptr || want.size != sizeof(awb_output_t) ||
        std::memcmp(out, expected, sizeof(awb_output_t)) != 0) {
        const size_t info_at = offsetof(awb_output_t, awb_info);
        // awb_info alone separates a fail from a skip: a difference there fails the test, while
        // differences elsewhere only skip it.
        if (std::memcmp(out + info_at, expected + info_at, sizeof(awb_info_t)) != 0) {
            awb_api_test_main_log(ctx, "member awb_info is not the same\n");
            result = AWB_TEST_FAIL;
        } else {
            awb_api_test_main_log(ctx, "awb gain is the same, but other info is not match\n");
            result = AWB_TEST_SKIP;
        }
        for (const member& m : kMembers) {
            if (std::memcmp(out + m.offset, expected + m.offset, m.size) != 0) {
                awb_api_test_main_log(ctx, "member %s is not the same\n", m.name);
            }
        }
    }
    awb_api_test_main_log(ctx, "test result(awb_algo_main): %s\n", result_word(result));
    std::free(out);
    std::free(expected);
    return result;
}

using replay_fn = int32_t (*)(awb_api_test_context*, uint32_t, const awb_api_test_slots*, const awb_api_test_slots*);

// By API index: 1 handleAWB, 3 get_stat_ext, 4 init, 5 main; 0, 2 and 6 have none.
const replay_fn awb_api_test_replay_table[7] = {nullptr,     replay_handle_awb, nullptr, replay_get_stat_ext,
                                                replay_init, replay_main,       nullptr};

}  // namespace

void awb_api_test_main_log(awb_api_test_context* ctx, const char* format, ...) {
    if (ctx == nullptr) return;
    va_list args;
    va_start(args, format);
    vformat(ctx->main_line, ctx->main_log, format, args);
    va_end(args);
}

void awb_api_test_log(awb_api_test_context* ctx, int32_t level, const char* format, ...) {
    if (ctx == nullptr || ctx->test_line == nullptr) return;
    va_list args;
    va_start(args, format);
    vformat(ctx->test_line, ctx->test_log, format, args);
    va_end(args);
    // Level 0 and below also goes to the shared log. awb_api_test_run uses 0 for its summary and 1
    // for the line of each test, which stays in the test log.
    if (level <= 0) share_log_print("%s", ctx->test_line);
}

// The range is tested first, so a word number of 1,980 or more is simply not skipped instead of
// reading past the array.
bool awb_api_test_exif_skipped(uint32_t word) { return word < kExifWords && g_exif_skipped[word]; }

void awb_api_test_mark_exif_skipped() {
    for (uint32_t w : {5u, 6u, 1389u, 1398u, 1399u, 1400u, 1401u, 1402u, 1584u, 1585u, 1586u}) g_exif_skipped[w] = true;
}

int32_t awb_api_test_context_create(awb_api_test_context** ctx) {
    if (ctx == nullptr) return AWB_TEST_E_NULL;
    *ctx = static_cast<awb_api_test_context*>(std::calloc(1, sizeof(awb_api_test_context)));
    return *ctx != nullptr ? 0 : AWB_TEST_E_MEMORY;
}

int32_t awb_api_test_context_destroy(awb_api_test_context** ctx) {
    if (ctx == nullptr) return AWB_TEST_E_NULL;
    // Closing first returns the files, logs and buffers the context owns; freeing the context
    // alone would lose them. The caller's pointer ends up null, so destroying it twice is
    // harmless.
    if (*ctx != nullptr) awb_api_test_close(*ctx);
    std::free(*ctx);
    *ctx = nullptr;
    return 0;
}

int32_t awb_api_test_open(awb_api_test_context* ctx, const awb_api_test_config* config, int32_t size) {
    if (ctx == nullptr || config == nullptr) return AWB_TEST_E_NULL;
    // The caller passes the size of its config struct, so a caller built with a different layout
    // is refused before any member is read.
    if (size != static_cast<int32_t>(sizeof(awb_api_test_config))) return AWB_TEST_E_MISMATCH;
    // A context opened again gives back what its last opening held.
    if (ctx->open != 0) awb_api_test_close(ctx);
    // Null callbacks are replaced with the defaults here, so the core always receives usable ones
    // from the replays.
    ctx->log = config->log != nullptr ? config->log : awb_default_print_flag;
    ctx->err_log = config->err_log != nullptr ? config->err_log : awb_default_print;
    ctx->get_prop = config->get_prop != nullptr ? config->get_prop : awb_default_property_get;
    ctx->set_prop = config->set_prop != nullptr ? config->set_prop : awb_default_property_set;
    g_last_opened = ctx;
    ctx->map_db_path = zeroed(AWB_TEST_PATH_SIZE);
    ctx->param_db_path = zeroed(AWB_TEST_PATH_SIZE);
    ctx->test_log_name = zeroed(AWB_TEST_LOG_NAME_SIZE);
    ctx->test_line = zeroed(AWB_TEST_LINE_SIZE);
    ctx->main_log_name = zeroed(AWB_TEST_LOG_NAME_SIZE);
    ctx->main_line = zeroed(AWB_TEST_LINE_SIZE);
    ctx->data_folder = zeroed(AWB_TEST_PATH_SIZE);
    ctx->csv_path = zeroed(AWB_TEST_PATH_SIZE);
    // Set before the allocations are checked, because awb_api_test_close returns at once for a
    // context that is not open and would leave the buffers that did succeed.
    ctx->open = 1;
    if (!ctx->map_db_path || !ctx->param_db_path || !ctx->test_log_name || !ctx->test_line || !ctx->main_log_name ||
        !ctx->main_line || !ctx->data_folder || !ctx->csv_path) {
        awb_api_test_close(ctx);
        return AWB_TEST_E_MEMORY;
    }
    std::memset(ctx->file_nodes, 0, sizeof(ctx->file_nodes));
    // A path that does not fit is dropped, not cut, and the member stays an empty string. The
    // terminator comes from the zeroed buffer, as memcpy copies only the characters.
    if (config->data_folder != nullptr && config->data_length < AWB_TEST_PATH_SIZE) {
        std::memcpy(ctx->data_folder, config->data_folder, strnlen(config->data_folder, config->data_length));
    }
    if (config->csv_path != nullptr && config->csv_length < AWB_TEST_PATH_SIZE) {
        std::memcpy(ctx->csv_path, config->csv_path, strnlen(config->csv_path, config->csv_length));
    }
    awb_api_test_mark_exif_skipped();
    ctx->create_pending = 0;

    // Two characters before a four-character extension tell the runs of one folder apart; only
    // name characters, so that the log names stay in the current folder.
    char tag[3] = "xx";
    const size_t length = std::strlen(ctx->csv_path);
    // For "run_07.csv", 10 characters long, places 4 and 5 give the tag "07". A path shorter than
    // six characters, or with another sort of character there, keeps "xx".
    if (length >= 6 && is_tag_char(ctx->csv_path[length - 6]) && is_tag_char(ctx->csv_path[length - 5])) {
        tag[0] = ctx->csv_path[length - 6];
        tag[1] = ctx->csv_path[length - 5];
    }
    const std::time_t now = std::time(nullptr);
    std::tm t = {};
    localtime_r(&now, &t);
    const int year = t.tm_year + 1900, month = t.tm_mon + 1;
    std::snprintf(ctx->test_log_name, AWB_TEST_LOG_NAME_SIZE, "test_log_%d_%02d%02d_%02d%02d%02d_%s", year, month,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, tag);
    std::snprintf(ctx->main_log_name, AWB_TEST_LOG_NAME_SIZE, "main_log_%d_%02d%02d_%02d%02d%02d_%s", year, month,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, tag);
    ctx->test_log = create_log(ctx->test_log_name);
    ctx->main_log = create_log(ctx->main_log_name);
    // When a log cannot be created the context stays open with its buffers, so the caller still
    // has to close or destroy it; messages for the missing log are dropped in vformat.
    return ctx->test_log != nullptr && ctx->main_log != nullptr ? 0 : AWB_TEST_E_LOG;
}

int32_t awb_api_test_close(awb_api_test_context* ctx) {
    if (ctx == nullptr) return AWB_TEST_E_NULL;
    // Makes a second close, or one on a context that was never opened, do nothing.
    if (ctx->open == 0) return 0;
    for (uint32_t chain = 0; chain < AWB_TEST_CHAINS; ++chain) {
        for (const awb_api_test_file_node* n = ctx->file_nodes[chain]; n != nullptr; n = n->next) {
            awb_api_test_main_log(ctx, "api_test_file_ht[%u]_node_%u_%u_file_name = %s\n", chain, n->api, n->item,
                                  n->name);
        }
    }
    // Must come before the main log is closed and the line buffers are freed, since deleting the
    // nodes writes to the main log of the last opened context, often this one.
    delete_nodes(ctx);
    if (ctx->test_log != nullptr) std::fclose(ctx->test_log);
    if (ctx->main_log != nullptr) std::fclose(ctx->main_log);
    ctx->test_log = ctx->main_log = nullptr;
    for (char** p : {&ctx->map_db_path, &ctx->param_db_path, &ctx->test_log_name, &ctx->test_line, &ctx->main_log_name,
                     &ctx->main_line, &ctx->data_folder, &ctx->csv_path}) {
        free_text(*p);
    }
    for (awb_api_test_buffer* b : {&ctx->hls[0], &ctx->hls[1], &ctx->ma, &ctx->sa, &ctx->aifa[0], &ctx->aifa[1]}) {
        free_buffer(*b);
    }
    // Cleared so that closing another context later does not log through this one after it has
    // been freed.
    if (g_last_opened == ctx) g_last_opened = nullptr;
    ctx->open = 0;
    return 0;
}

int32_t awb_api_test_set_db_path(awb_api_test_context* ctx, const char* const paths[2], int32_t size) {
    if (ctx == nullptr || paths == nullptr || paths[0] == nullptr || paths[1] == nullptr) return AWB_TEST_E_NULL;
    if (ctx->open == 0) return AWB_TEST_E_NULL;  // the paths live with an open context
    if (size != static_cast<int32_t>(2 * sizeof(const char*))) return AWB_TEST_E_MISMATCH;
    // A length of AWB_TEST_PATH_SIZE means that no terminator was found within the limit, and such
    // a path is refused. Both paths are checked before either is copied, so a failure leaves the
    // stored ones as they were.
    const size_t map = strnlen(paths[0], AWB_TEST_PATH_SIZE);
    const size_t param = strnlen(paths[1], AWB_TEST_PATH_SIZE);
    if (map == 0 || param == 0 || map >= AWB_TEST_PATH_SIZE || param >= AWB_TEST_PATH_SIZE) return AWB_TEST_E_MISMATCH;
    std::memcpy(ctx->map_db_path, paths[0], map + 1);
    std::memcpy(ctx->param_db_path, paths[1], param + 1);
    return 0;
}

int32_t awb_api_test_parse_line(awb_api_test_context* ctx, const char* line, awb_api_test_record* r) {
    *r = awb_api_test_record{};
    if (line == nullptr || line[0] == '\0') return 0;
    char text[kReadSize];
    // Works on a copy because strtok_r writes terminators into the text, while the caller's line
    // is const.
    std::snprintf(text, sizeof(text), "%s", line);
    char* end = std::strchr(text, '\n');
    if (end != nullptr) *end = '\0';
    char* tokens[kMaxTokens];
    const int32_t n = split(text, tokens);
    if (n < kHeadTokens) return 0;
    r->cam = static_cast<uint32_t>(number(tokens[1]));
    r->tid = number(tokens[3]);
    r->dp = static_cast<uint32_t>(number(tokens[5]));
    r->frm = static_cast<uint32_t>(number(tokens[7]));
    r->api = static_cast<uint32_t>(number(tokens[9]));
    r->state = static_cast<int32_t>(number(tokens[11]));
    // The name follows "api_"; a shorter token has none.
    if (std::strlen(tokens[8]) >= 4) std::snprintf(r->name, sizeof(r->name), "%s", tokens[8] + 4);
    // Each group is a kind, an offset, a size and a fourth token that is a file name or a value.
    // Missing tokens at the end of the line count as 0 or an empty text.
    for (int32_t at = kFirstGroup; at < n && r->count < AWB_TEST_ITEMS; at += 4) {
        awb_api_test_item& item = r->items[r->count];
        const uint32_t group = r->count++;
        const char* kind = tokens[at];
        // The kind is found by substring, "in" before "out": "in0" is an input, "out2" an output
        // and "cmd_only" a command. The ".bin" in the fourth token then separates data from a
        // plain value.
        const bool in = std::strstr(kind, "in") != nullptr;
        const bool out = !in && std::strstr(kind, "out") != nullptr;
        const char* fourth = at + 3 < n ? tokens[at + 3] : "";
        const bool data = std::strstr(fourth, ".bin") != nullptr;
        item.kind = in                                    ? (data ? AWB_TEST_KIND_IN_DATA : AWB_TEST_KIND_IN_VALUE)
                    : out                                 ? (data ? AWB_TEST_KIND_OUT_DATA : AWB_TEST_KIND_OUT_VALUE)
                    : std::strstr(kind, "cmd") != nullptr ? AWB_TEST_KIND_CMD
                                                          : AWB_TEST_KIND_OTHER;
        item.offset = at + 1 < n ? number(tokens[at + 1]) : 0;
        const int64_t size = at + 2 < n ? number(tokens[at + 2]) : 0;
        // A size the u32 field cannot hold is one no item can have.
        item.size = size < 0 || size > static_cast<int64_t>(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(size);
        item.from_file = data ? 1 : 0;
        if (!data) item.value = static_cast<int32_t>(number(fourth));
        awb_api_test_file_node* node = find_node(ctx, r->api, group);
        // The item has already been counted, so without a node it keeps its kind, offset and size
        // but has no file, and the items after it keep their numbers.
        if (node == nullptr) continue;
        // The first name seen for this API and item is kept for the log lines written at closing.
        if (node->name[0] == '\0' && std::strlen(fourth) < AWB_TEST_NAME_SIZE) {
            std::snprintf(node->name, sizeof(node->name), "%s", fourth);
        }
        if (data) {
            std::snprintf(item.name, sizeof(item.name), "%s", fourth);
            // Plain names inside the data folder only; anything else has no data file.
            if (node->file == nullptr && is_plain_name(fourth) && ctx->data_folder[0] != '\0') {
                char path[AWB_TEST_PATH_SIZE + AWB_TEST_NAME_SIZE + 2];
                std::snprintf(path, sizeof(path), "%s/%s", ctx->data_folder, fourth);
                // Opened once per API and item and kept open until the context is closed. Later
                // records of the same pair share the file and find their data by their own
                // offsets.
                node->file = open_data_file(path);
            }
            if (is_plain_name(fourth)) item.file = node->file;
        }
    }
    return 0;
}

int32_t awb_api_test_dispatch(awb_api_test_context* ctx, uint32_t cam, uint32_t command, const char* name,
                              const awb_api_test_slots* a, const awb_api_test_slots* b) {
    // Creates the algorithm just before the first replay of a run, for that record's sensor. The
    // flag is cleared before the attempt, so a failure is reported once and not retried for the
    // next record.
    if (ctx->create_pending == 1) {
        ctx->create_pending = 0;
        if (awb_algo_create(static_cast<int32_t>(cam)) != 0) {
            awb_api_test_main_log(ctx, "[%s][%d]awb algo create failed\n", "awb_api_test_algo_create", 879);
            return AWB_TEST_E_CALL;
        }
    }
    if (command != 0) return awb_api_test_ctrl_cmd(ctx, cam, command, name, a, b);
    static const char* const kNames[] = {"AWB_ALGO_CTRL_UNKNOWN", "awb_dump_handleAWB", "tindle_GetModuleVersionString",
                                         "awb_algo_get_stat_ext", "awb_algo_init",      "awb_algo_main",
                                         "awb_algo_destroy"};
    // Matches by prefix, so a recorded name may carry more text after the known one. The position
    // found is also the index into the replay table, so both arrays must keep the same order and
    // length.
    for (uint32_t i = 0; i < sizeof(kNames) / sizeof(kNames[0]); ++i) {
        if (std::strncmp(name, kNames[i], std::strlen(kNames[i])) != 0) continue;
        // A known call without a replay returns 0, just like a name that is not in the list.
        if (awb_api_test_replay_table[i] == nullptr) return 0;
        int32_t result = awb_api_test_replay_table[i](ctx, cam, a, b);
        if (result == AWB_TEST_E_SIZE) {
            awb_api_test_main_log(ctx, "wrong file size, %s\n", name);
            result = AWB_TEST_ERROR;
        }
        return result;
    }
    return 0;
}

int32_t awb_api_test_replay_record(awb_api_test_context* ctx, const awb_api_test_record* a,
                                   const awb_api_test_record* b) {
    // APIs above the base are controls: base + 5 gives command 5. The base itself and anything
    // below give 0, which sends the record to the lookup by name.
    const uint32_t command = a->api > kCtrlBase ? a->api - kCtrlBase : 0;
    awb_api_test_slots sa = {}, sb = {};
    void* owned_a[AWB_TEST_ITEMS] = {};
    void* owned_b[AWB_TEST_ITEMS] = {};
    load_slots(ctx, *a, &sa, owned_a, nullptr);
    // Only a before-record followed by an after-record makes a pair; in all other cases the replay
    // gets null for the expected side.
    const bool pair = a->state == AWB_DUMP_PHASE_BEFORE && b != nullptr && b->state == AWB_DUMP_PHASE_AFTER;
    if (pair) load_slots(ctx, *b, &sb, owned_b, a);
    const int32_t result = awb_api_test_dispatch(ctx, a->cam, command, a->name, &sa, pair ? &sb : nullptr);
    // The slots point into these buffers, so they are freed only after the dispatch. Entries that
    // were not loaded are null, which free ignores.
    for (uint32_t i = 0; i < AWB_TEST_ITEMS; ++i) {
        std::free(owned_a[i]);
        std::free(owned_b[i]);
    }
    return result;
}

namespace {

// The main log's copy of a record: its head, its items, and for a before-record its after-record.
// Appends to a record line that may already be full; `used` stays what snprintf reports.
__attribute__((format(printf, 4, 5))) void append_line(char* line, size_t size, int* used, const char* format, ...) {
    // vsnprintf reports the length it wanted, not what it wrote. If 10 bytes are left and 25
    // characters are wanted, `used` passes the size, the line stays cut with its terminator, and
    // later calls return here before size - used can wrap.
    if (*used < 0 || static_cast<size_t>(*used) >= size) return;
    va_list args;
    va_start(args, format);
    *used += std::vsnprintf(line + *used, size - *used, format, args);
    va_end(args);
}

void log_record(awb_api_test_context* ctx, const awb_api_test_record& a, const awb_api_test_record* b) {
    char line[AWB_TEST_LINE_SIZE];
    int used = std::snprintf(line, sizeof(line), "cam,%u,tid,%llu,dp,%u,frm,%u,api_%s,%u,state,%d,log,", a.cam,
                             static_cast<unsigned long long>(a.tid), a.dp, a.frm, a.name, a.api, a.state);
    for (uint32_t i = 0; i < a.count; ++i) {
        const awb_api_test_item& item = a.items[i];
        if (item.kind == AWB_TEST_KIND_CMD) {
            append_line(line, sizeof(line), &used, "cmd_only,");
            continue;
        }
        // Each kind that is neither an input nor a command is written as "out", including the kind
        // the parser did not recognise.
        const bool in = item.kind == AWB_TEST_KIND_IN_DATA || item.kind == AWB_TEST_KIND_IN_VALUE;
        append_line(line, sizeof(line), &used, in ? "in%d," : "out%d,", static_cast<int32_t>(i));
        // Printed as a signed number, so a size the parser set to UINT32_MAX shows as -1.
        append_line(line, sizeof(line), &used, "%ld,%d,", static_cast<long>(item.offset),
                    static_cast<int32_t>(item.size));
        if (item.from_file != 0) {
            append_line(line, sizeof(line), &used, "%s,", item.name);
        } else {
            append_line(line, sizeof(line), &used, "%d,", item.value);
        }
    }
    if (a.state == AWB_DUMP_PHASE_BEFORE) {
        append_line(line, sizeof(line), &used, "final dp,%d,", b != nullptr ? static_cast<int32_t>(b->dp) : 0);
    }
    awb_api_test_main_log(ctx, "%s\n", line);
}

// Reads the next piece of the list: a line up to its break, at most 1,023 characters.
bool next_piece(FILE* list, char* piece) { return std::fgets(piece, kReadSize, list) != nullptr; }

}  // namespace

// Reads the list twice: once to count its pieces, then to replay them. Each unused before-record
// is paired with the first later after-record that matches it. The return value is the result of
// the last record replayed, or 0 if there was none; the totals are in the summary line.
int32_t awb_api_test_run(awb_api_test_context* ctx) {
    if (ctx == nullptr) return AWB_TEST_E_NULL;
    if (ctx->open == 0 || ctx->csv_path == nullptr || ctx->csv_path[0] == '\0') return AWB_TEST_E_NO_LIST;
    FILE* list = std::fopen(ctx->csv_path, "r");
    if (list == nullptr) return AWB_TEST_E_NO_LIST;
    // The lines are counted as the reader will read them, so that every piece has its flag.
    char piece[kReadSize];
    size_t pieces = 0, breaks = 0;
    while (next_piece(list, piece)) {
        ++pieces;
        if (std::strchr(piece, '\n') != nullptr) ++breaks;
    }
    std::fclose(list);
    // A list without a single line break is refused, which covers the empty file as well, so the
    // flag array below has at least one entry.
    if (breaks == 0) return AWB_TEST_E_NO_LIST;
    // One flag per piece, set when an after-record has been used as the expected side of an
    // earlier before-record, so that it is neither paired again nor replayed on its own.
    auto* consumed = static_cast<uint8_t*>(std::calloc(pieces, 1));
    if (consumed == nullptr) return AWB_TEST_E_MEMORY;
    list = std::fopen(ctx->csv_path, "r");
    if (list == nullptr) {
        awb_api_test_main_log(ctx, "Open dump file %s error\n", ctx->csv_path);
        std::free(consumed);
        return AWB_TEST_E_LOG;
    }
    const std::clock_t start = std::clock();
    ctx->create_pending = 1;
    int32_t result = 0;
    int32_t tests = 0;
    int32_t counts[5] = {};  // pass, fail, skip, error, unknown
    // Both records share one heap block, with `b` as its second element, so freeing `a` releases
    // them together.
    auto* a = static_cast<awb_api_test_record*>(std::calloc(2, sizeof(awb_api_test_record)));
    if (a == nullptr) {
        std::fclose(list);
        std::free(consumed);
        return AWB_TEST_E_MEMORY;
    }
    awb_api_test_record* b = a + 1;
    for (size_t i = 0; i < pieces && next_piece(list, piece); ++i) {
        awb_api_test_parse_line(ctx, piece, a);
        *b = awb_api_test_record{};
        bool has_after = false;
        if (consumed[i] == 0 && a->state == AWB_DUMP_PHASE_BEFORE) {
            // The search for the after-record reads ahead in the same stream, so the position is
            // kept and restored below; otherwise the outer loop would miss the pieces in between
            // and `i` would no longer match the flags.
            const long resume = std::ftell(list);
            char later[kReadSize];
            for (size_t j = i + 1; j < pieces && next_piece(list, later); ++j) {
                if (consumed[j] != 0) continue;
                awb_api_test_parse_line(ctx, later, b);
                // API and thread must both agree, so calls from several threads that overlap in
                // the list still find their own ends.
                if (b->api == a->api && b->tid == a->tid && b->state == AWB_DUMP_PHASE_AFTER) {
                    consumed[j] = 1;
                    has_after = true;
                    break;
                }
            }
            // The search parses each candidate into `b`, so after a failed search it holds an
            // unrelated record and is cleared.
            if (!has_after) *b = awb_api_test_record{};
            if (resume < 0 || std::fseek(list, resume, SEEK_SET) != 0) awb_api_test_main_log(ctx, "fseek failed\n");
        }
        log_record(ctx, *a, has_after ? b : nullptr);
        // A used after-record still appears in the main log but is not counted as a test. One that
        // was not paired is replayed alone, without an expected side.
        if (consumed[i] != 0) continue;
        result = awb_api_test_replay_record(ctx, a, has_after ? b : nullptr);
        ++tests;
        // Results outside the range from pass to error, such as other error codes, go to the fifth
        // counter, unknown.
        ++counts[result >= AWB_TEST_PASS && result <= AWB_TEST_ERROR ? result - AWB_TEST_PASS : 4];
        awb_api_test_log(ctx, 1, "Test #%d %s %s\n", tests, a->name, result_word(result));
    }
    awb_api_test_main_log(ctx, "csv file total line: %lu\n", static_cast<unsigned long>(pieces));
    std::fclose(list);
    std::free(a);
    std::free(consumed);
    // std::clock measures processor time, so waiting for files is not included. At 1,000,000 ticks
    // per second, 250,000 ticks give 250 ms.
    const int ms = static_cast<int>(static_cast<double>(std::clock() - start) * 1000.0 / CLOCKS_PER_SEC);
    awb_api_test_log(ctx, 0,
                     "\n<dict>{ 'test data':r'%s', 'time':%d, 'total test api':%d, 'pass':%d, 'fail':%d, 'skip':%d, "
                     "'error':%d, 'unknown':%d, 'log':r'%s'}</dict>\n",
                     ctx->csv_path, ms, tests, counts[0], counts[1], counts[2], counts[3], counts[4],
                     ctx->test_log_name);
    awb_api_test_log(ctx, 1, "log file %s\n", ctx->test_log_name);
    return result;
}
