// What the API dump records of each call: the hooks of init, main, the control switch and the
// statistic copy, with one row per control command saying which items describe its call.
#include <cstring>

#include "base/awb_slot.h"
#include "core/awb_core_data.h"
#include "v7_0/awb_api_dump.h"
#include "v7_0/awb_stat_config.h"
#include "v7_0/awb_v7_0.h"

namespace {

// Where an item's bytes come from.
enum class Form : uint8_t {
    None,
    Value,      // the side's int32 (input or output value)
    Data,       // the side's bytes, the size passed (or `n` when it is not 0)
    Ptr,        // the buffer at the side's pointer at `at`, `n` bytes
    PtrSized,   // the buffer at the side's pointer at `at`, n x the int32 at `size_at` bytes
    PtrRows,    // the buffer at the side's pointer at `at`, the int32 at `size_at` x the window height
    CmdOnly,    // no data
    InputStat,  // the statistic of the awb_input_t the side's first pointer names
    SeBlocks,   // the side's bytes, the size of the core's short-exposure block statistic
};

enum class Side : uint8_t { In, Out };

struct Item {
    Side side;
    Form form;
    uint16_t at;
    uint16_t size_at;
    uint32_t n;
};

constexpr Item in_value() { return {Side::In, Form::Value, 0, 0, 0}; }
constexpr Item out_value() { return {Side::Out, Form::Value, 0, 0, 0}; }
constexpr Item in_data() { return {Side::In, Form::Data, 0, 0, 0}; }
constexpr Item out_data(uint32_t n = 0) { return {Side::Out, Form::Data, 0, 0, n}; }
constexpr Item in_ptr(uint16_t at, uint32_t n) { return {Side::In, Form::Ptr, at, 0, n}; }
constexpr Item out_ptr(uint16_t at, uint32_t n) { return {Side::Out, Form::Ptr, at, 0, n}; }
constexpr Item in_ptr_sized(uint16_t at, uint16_t size_at, uint32_t n = 1) { return {Side::In, Form::PtrSized, at, size_at, n}; }
constexpr Item out_ptr_sized(uint16_t at, uint16_t size_at) { return {Side::Out, Form::PtrSized, at, size_at, 1}; }
constexpr Item in_ptr_rows(uint16_t at, uint16_t size_at) { return {Side::In, Form::PtrRows, at, size_at, 0}; }
constexpr Item cmd_only() { return {Side::In, Form::CmdOnly, 0, 0, 0}; }

struct Row {
    uint8_t first;  // commands first..last share the items
    uint8_t last;
    Item items[AWB_DUMP_MAX_ITEMS];
};

// One row per command or range of commands; a command without a row records no items.
const Row kRows[] = {
    {1, 1, {in_value()}},
    {3, 3, {in_value()}},
    {5, 5, {in_value()}},
    {18, 18, {in_value()}},
    {20, 20, {in_value()}},
    {37, 37, {in_value()}},
    {66, 66, {in_value()}},
    {2, 2, {in_data(), in_ptr(0, 340)}},
    {4, 4, {in_data()}},
    {6, 6, {in_data()}},
    {32, 32, {in_data()}},
    {34, 34, {in_data()}},
    {38, 42, {in_data()}},
    {44, 44, {in_data()}},
    {46, 46, {in_data()}},
    {57, 57, {in_data()}},
    {62, 62, {in_data()}},
    {68, 68, {in_data()}},
    {7, 8, {out_value()}},
    {15, 15, {out_value()}},
    {53, 53, {out_value()}},
    {59, 59, {out_value()}},
    {61, 61, {out_value()}},
    {9, 9, {out_data()}},
    {12, 12, {out_data()}},
    {14, 14, {out_data()}},
    {16, 16, {out_data()}},
    {22, 22, {out_data()}},
    {24, 27, {out_data()}},
    {47, 47, {out_data()}},
    {50, 51, {out_data()}},
    {56, 56, {out_data()}},
    {60, 60, {out_data()}},
    {10, 10, {out_data(), out_ptr(0, 28), out_ptr(8, 4), out_ptr(16, 4)}},
    {11, 11, {in_value(), out_data(16)}},
    {13, 13, {out_data(), out_ptr(0, 7960), out_ptr(8, 6236)}},
    {17, 17, {in_data(), out_data()}},
    {28, 28, {in_data(), out_data()}},
    {45, 45, {in_data(), out_data()}},
    {65, 65, {in_data(), out_data()}},
    {19, 19, {in_data(), in_ptr_sized(16, 24)}},
    {21, 21, {in_data(), in_ptr_sized(8, 16)}},
    {23, 23, {in_data(), in_ptr(0, sizeof(awb_input_t)), {Side::In, Form::InputStat, 0, 0, 0}, out_data()}},
    {29, 30, {cmd_only()}},
    {35, 36, {cmd_only()}},
    {67, 67, {cmd_only()}},
    {31, 31, {in_data(), in_ptr_rows(8, 16), out_data()}},
    {33, 33, {in_data(), in_ptr_rows(8, 16)}},
    {43, 43, {in_data(), in_ptr(0, 14416), in_ptr(8, 22344), in_ptr(16, 88), in_ptr(24, 4336), in_ptr(32, 8008)}},
    {48, 48, {out_data(), out_ptr(0, sizeof(awb_output_t)), out_ptr(8, 12), out_ptr(16, 12), out_ptr(24, 12)}},
    {49, 49, {out_data(), out_ptr_sized(8, 16)}},
    {52, 52, {out_data(), out_ptr_sized(0, 8)}},
    {54, 54, {in_data(), in_ptr_sized(0, 8), in_ptr_sized(16, 24)}},
    {55, 55, {in_data(), in_ptr_sized(8, 16, 4)}},
    {58, 58, {{Side::Out, Form::SeBlocks, 0, 0, 0}}},
    {64, 64, {in_data(), in_ptr_sized(8, 16), in_ptr_sized(16 * 76, 16 * 76 + 8)}},
};
static_assert(16 * 76 == 1216, "the AIFA record's second pointer");

const Row* row_of(uint32_t command) {
    for (const Row& row : kRows) {
        if (command >= row.first && command <= row.last) return &row;
    }
    return nullptr;
}

// The two sides of a call as the host gave them.
struct Call {
    const uint8_t* in;
    uint32_t in_size;
    const uint8_t* out;
    uint32_t out_size;
};

// A field the side holds whole, else zero: a host address or size the record does not cover is
// taken as absent.
template <typename T>
T field(const uint8_t* side, uint32_t size, uint32_t at) {
    T value{};
    if (side != nullptr && size >= at && size - at >= sizeof(T)) std::memcpy(&value, side + at, sizeof(T));
    return value;
}

// A size taken from the host's records: only printed, so a product is capped rather than wrapped.
uint32_t size_of(int64_t a, int64_t b) {
    if (a <= 0 || b <= 0) return 0;
    const long double product = static_cast<long double>(a) * static_cast<long double>(b);
    return product >= 4294967295.0L ? UINT32_MAX : static_cast<uint32_t>(a * b);
}

int32_t window_height(const awb_core_data* core) { return core->stat.conf.win_num[1]; }

// The dump context of a sensor that is dumping; the hook's result otherwise.
int32_t dumping_context(int32_t sensor, awb_core_data** core, awb_api_dump_context** ctx) {
    *core = awb_get_core_data(sensor);
    if (*core == nullptr || (*core)->api_dump == nullptr) return AWB_E_NO_CONTEXT;
    *ctx = (*core)->api_dump;
    return awb_api_dump_state(*ctx) == AWB_DUMP_DUMPING ? AWB_OK : AWB_E_NOT_SUPPORTED;
}

uint32_t phase_of(int32_t kind) { return kind == AWB_DUMP_BEFORE ? AWB_DUMP_PHASE_BEFORE : AWB_DUMP_PHASE_AFTER; }

// Fills the item slots of a control call from its row; items read from inside a side come only
// when that side was given.
void ctrl_items(const awb_core_data* core, const Row& row, const Call& c, awb_api_dump_item items[]) {
    for (uint32_t i = 0; i < AWB_DUMP_MAX_ITEMS; ++i) {
        const Item& spec = row.items[i];
        if (spec.form == Form::None) continue;
        const bool in = spec.side == Side::In;
        const uint8_t* side = in ? c.in : c.out;
        const uint32_t side_size = in ? c.in_size : c.out_size;
        const uint32_t data_type = in ? AWB_DUMP_ITEM_IN_DATA : AWB_DUMP_ITEM_OUT_DATA;
        awb_api_dump_item& item = items[i];
        switch (spec.form) {
            case Form::Value:
                item = {in ? AWB_DUMP_ITEM_IN_VALUE : AWB_DUMP_ITEM_OUT_VALUE, side, side_size};
                break;
            case Form::Data:
                item = {data_type, side, spec.n != 0 ? spec.n : side_size};
                break;
            case Form::CmdOnly:
                item = {AWB_DUMP_ITEM_CMD_ONLY, nullptr, 0};
                break;
            case Form::SeBlocks: {
                const int64_t bytes = awb_se_cb_bytes(core);
                item = {data_type, side, size_of(bytes, 1)};
                break;
            }
            default: {
                if (side == nullptr) break;
                const void* ptr = field<const void*>(side, side_size, spec.at);
                uint32_t size = spec.n;
                if (spec.form == Form::PtrSized) size = size_of(field<int32_t>(side, side_size, spec.size_at), spec.n);
                if (spec.form == Form::PtrRows) {
                    size = size_of(field<int32_t>(side, side_size, spec.size_at), window_height(core));
                }
                if (spec.form == Form::InputStat) {
                    // The statistic of the record the first pointer names: its own pointer and line size.
                    const auto* record = static_cast<const uint8_t*>(ptr);
                    ptr = field<const void*>(record, sizeof(awb_input_t), offsetof(awb_input_t, stat));
                    size = size_of(field<int32_t>(record, sizeof(awb_input_t), offsetof(awb_input_t, stat_line_size)),
                                   window_height(core));
                }
                // The AI-map information's map is optional: without one there is nothing to describe.
                if (ptr == nullptr && row.first == AWB_ALGO_CTRL_SET_MA_INFO) break;
                item = {data_type, ptr, size};
                break;
            }
        }
    }
}

// The name a control record takes: the command's, with 78 and above as AWB_ALGO_CTRL_MAX_NUM.
uint32_t clamp_command(uint32_t command) {
    return command > AWB_ALGO_CTRL_MAX_NUM ? static_cast<uint32_t>(AWB_ALGO_CTRL_MAX_NUM) : command;
}

int32_t record_snapshot(int32_t sensor, awb_core_data* core, awb_api_dump_context* ctx) {
    awb_api_dump_item items[3] = {};
    items[0] = {AWB_DUMP_ITEM_IN_DATA, &core->shared_info, sizeof(core->shared_info)};
    const awb_api_dump_group group = {3, items, AWB_DUMP_PHASE_SINGLE};
    awb_api_dump_dump_all(ctx, sensor, 0, "awb_dump_handleAWB", &group);
    return AWB_OK;
}

}  // namespace

int32_t awb_dump_init(int32_t sensor, const awb_init_input_t* in, const awb_init_output_t* out, int32_t kind) {
    if (in == nullptr || out == nullptr) return AWB_E_NO_CONTEXT;
    awb_core_data* core;
    awb_api_dump_context* ctx;
    const int32_t ready = dumping_context(sensor, &core, &ctx);
    if (ready != AWB_OK) return ready;
    awb_api_dump_item items[AWB_DUMP_MAX_ITEMS] = {};
    items[0] = {AWB_DUMP_ITEM_IN_DATA, in, sizeof(*in)};
    items[1] = {AWB_DUMP_ITEM_OUT_DATA, out, sizeof(*out)};
    items[2] = {AWB_DUMP_ITEM_OUT_DATA, out->output, sizeof(awb_output_t)};
    for (int i = 0; i < 3; ++i) items[3 + i] = {AWB_DUMP_ITEM_OUT_DATA, out->post_gain[i], sizeof(awb_gain_t)};
    const awb_api_dump_group group = {AWB_DUMP_MAX_ITEMS, items, phase_of(kind)};
    awb_api_dump_dump_all(ctx, sensor, 0, "awb_algo_init", &group);
    return AWB_OK;
}

int32_t awb_dump_main(int32_t sensor, const awb_input_t* in, const awb_output_t* out, int32_t kind) {
    if (in == nullptr || out == nullptr) return AWB_E_NO_CONTEXT;
    awb_core_data* core;
    awb_api_dump_context* ctx;
    const int32_t ready = dumping_context(sensor, &core, &ctx);
    if (ready != AWB_OK) return ready;
    awb_api_dump_item items[3] = {};
    items[0] = {AWB_DUMP_ITEM_IN_DATA, in, sizeof(*in)};
    items[1] = {AWB_DUMP_ITEM_IN_DATA, in->stat, size_of(in->stat_line_size, window_height(core))};
    items[2] = {AWB_DUMP_ITEM_OUT_DATA, out, sizeof(*out)};
    const awb_api_dump_group group = {3, items, phase_of(kind)};
    awb_api_dump_dump_all(ctx, sensor, 0, "awb_algo_main", &group);
    return AWB_OK;
}

int32_t awb_dump_get_stat_ext(int32_t sensor, const awb_input_t* record, uint32_t value, int32_t width,
                              int32_t height, const void* out, int32_t kind) {
    if (record == nullptr || out == nullptr) return AWB_E_NO_CONTEXT;
    awb_core_data* core;
    awb_api_dump_context* ctx;
    const int32_t ready = dumping_context(sensor, &core, &ctx);
    if (ready != AWB_OK) return ready;
    const int64_t blocks = static_cast<int64_t>(width) * (height > 0 ? height : 0);
    awb_api_dump_item items[AWB_DUMP_MAX_ITEMS] = {};
    items[0] = {AWB_DUMP_ITEM_IN_DATA, record, sizeof(*record)};
    items[1] = {AWB_DUMP_ITEM_IN_DATA, record->stat, size_of(blocks, 32)};
    items[2] = {AWB_DUMP_ITEM_IN_VALUE, &value, sizeof(value)};
    items[3] = {AWB_DUMP_ITEM_IN_VALUE, &width, sizeof(width)};
    items[4] = {AWB_DUMP_ITEM_IN_VALUE, &height, sizeof(height)};
    items[5] = {AWB_DUMP_ITEM_OUT_DATA, out, size_of(blocks, 24)};
    const awb_api_dump_group group = {AWB_DUMP_MAX_ITEMS, items, phase_of(kind)};
    awb_api_dump_dump_all(ctx, sensor, 0, "awb_algo_get_stat_ext", &group);
    return AWB_OK;
}

int32_t awb_dump_handleAWB(int32_t sensor) {
    awb_core_data* core;
    awb_api_dump_context* ctx;
    const int32_t ready = dumping_context(sensor, &core, &ctx);
    if (ready != AWB_OK) return ready;
    return record_snapshot(sensor, core, ctx);
}

int32_t awb_dump_ctrl(int32_t sensor, uint32_t command, const void* in, uint32_t in_size, const void* out,
                      uint32_t out_size, int32_t kind) {
    awb_core_data* core;
    awb_api_dump_context* ctx;
    const int32_t ready = dumping_context(sensor, &core, &ctx);
    if (ready != AWB_OK) return ready;
    // A call without output has one record, made after it.
    if (kind != AWB_DUMP_AFTER && !(kind == AWB_DUMP_BEFORE && out != nullptr)) return AWB_OK;
    const uint32_t phase = kind == AWB_DUMP_BEFORE ? AWB_DUMP_PHASE_BEFORE
                           : out != nullptr        ? AWB_DUMP_PHASE_AFTER
                                                   : AWB_DUMP_PHASE_SINGLE;
    const uint32_t clamped = clamp_command(command);
    awb_api_dump_item items[AWB_DUMP_MAX_ITEMS] = {};
    const Row* row = row_of(clamped);
    if (row == nullptr) {
        core->log(core->log_enable, "[%d]Not supported ctrl enum (%d)\n", sensor, static_cast<int32_t>(command));
    } else {
        const Call call = {static_cast<const uint8_t*>(in), in_size, static_cast<const uint8_t*>(out), out_size};
        ctrl_items(core, *row, call, items);
    }
    if (clamped == AWB_ALGO_CTRL_SET_DUMP_START_POINT) record_snapshot(sensor, core, ctx);
    const awb_api_dump_group group = {AWB_DUMP_MAX_ITEMS, items, phase};
    awb_api_dump_dump_all(ctx, sensor, clamped, awb_algo_ctrl_name(clamped), &group);
    if (clamped == AWB_ALGO_CTRL_FREE_WORKING_BUF && kind == AWB_DUMP_AFTER) awb_api_dump_close(ctx);
    return AWB_OK;
}
