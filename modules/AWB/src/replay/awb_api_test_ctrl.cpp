// The replay of control commands: one row per command says which record kind it needs, the
// sizes its items must have, how the call's input and output are rebuilt from them and what the
// output is compared with.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/awb_slot.h"
#include "core/awb_core_data.h"
#include "replay/awb_api_test.h"
#include "v7_0/awb_stat_config.h"

namespace {

enum class Kind : uint8_t { Single, Pair, Any };
enum class Rel : uint8_t { None, Eq, Le, Ge, EqOrAbsent };
// Where a required size comes from: a fixed number, or a word of another item.
enum class From : uint8_t {
    Fixed,
    WordAt,       // the int32 at `at` of in `of`
    WordRows,     // the int32 at `at` of in `of` x the statistic window height
    AfterWordAt,  // the int32 at `at` of after `of`
    SeBlocks,     // the core's short-exposure block statistic
};

struct Need {
    int8_t item;  // -1: none; 8 + k: after k
    Rel rel;
    From from;
    uint32_t n;
    uint8_t of;
    uint16_t at;
};

// Where a pointer of a rebuilt record points.
enum class Src : uint8_t {
    None,
    Item,
    InputStat,
    Log,
    ErrLog,
    GetProp,
    SetProp,
    MapPath,
    ParamPath,
    SaBuf,
    MaBuf,
    HlsBuf0,
    HlsBuf1,
    AifaBuf0,
    AifaBuf1,
    Null
};
struct Ptr {
    uint16_t at;
    Src src;
    uint8_t k;         // Item: in k (the input record) or after k (the expected record) alike
    uint32_t room;     // output side: the copy is at least this large (the comparison reads that much)
    uint16_t room_at;  // output side, when not 0: also as large as the int32 the record holds there
};

struct Row {
    uint8_t first, last;
    Kind kind;
    Need need[6];
    int8_t in;         // the item the input is built from; -1 none
    uint16_t in_room;  // the input record is at least this large (0: its item's size)
    int8_t out;        // the item the output is built from; -1 none
    Ptr in_ptr[5];
    Ptr out_ptr[4];     // on the output and on the expected record alike
    uint8_t pass_size;  // 1: the input is passed with its record's room, not the item's size
};

constexpr Need eq(int8_t item, uint32_t n) { return {item, Rel::Eq, From::Fixed, n, 0, 0}; }
constexpr Need le(int8_t item, uint32_t n) { return {item, Rel::Le, From::Fixed, n, 0, 0}; }
constexpr Need ge(int8_t item, uint32_t n) { return {item, Rel::Ge, From::Fixed, n, 0, 0}; }
constexpr Need word(int8_t item, uint8_t of, uint16_t at) { return {item, Rel::Eq, From::WordAt, 0, of, at}; }
constexpr Need rows(int8_t item, uint8_t of, uint16_t at) { return {item, Rel::Eq, From::WordRows, 0, of, at}; }
constexpr int8_t kAfter = 8;
// The PB statistic a GET_PB_STAT call may write: the whole store, whatever the recording kept.
constexpr uint32_t kPbStoreBytes = AWB_PB_STORE_ROWS * AWB_PB_STORE_COLS * AWB_PB_STAT_BYTES;
constexpr Ptr src_ptr(uint16_t at, Src src, uint8_t k) { return {at, src, k, 0, 0}; }
constexpr Ptr item_ptr(uint16_t at, uint8_t k, uint32_t room = 0, uint16_t room_at = 0) {
    return {at, Src::Item, k, room, room_at};
}

// clang-format off
const Row kRows[] = {
    {1, 1, Kind::Single, {eq(0, 4)}, 0, 0, -1, {}, {}, 0},
    {3, 3, Kind::Single, {eq(0, 4)}, 0, 0, -1, {}, {}, 0},
    {5, 5, Kind::Single, {eq(0, 4)}, 0, 0, -1, {}, {}, 0},
    {18, 18, Kind::Single, {eq(0, 4)}, 0, 0, -1, {}, {}, 0},
    {20, 20, Kind::Single, {eq(0, 4)}, 0, 0, -1, {}, {}, 0},
    {37, 37, Kind::Single, {eq(0, 4)}, 0, 0, -1, {}, {}, 0},
    {66, 66, Kind::Single, {eq(0, 4)}, 0, 0, -1, {}, {}, 0},
    {68, 68, Kind::Single, {eq(0, 4)}, 0, 0, -1, {}, {}, 0},
    {2, 2, Kind::Single, {eq(0, 16), eq(1, 340)}, 0, 0, -1, {item_ptr(0, 1)}, {}, 0},
    {4, 4, Kind::Single, {le(0, 3292)}, 0, 0, -1, {}, {}, 0},
    {6, 6, Kind::Single, {eq(0, sizeof(awb_init_input_t))}, 0, 0, -1,
     {src_ptr(offsetof(awb_init_input_t, host_log), Src::Log, 0), src_ptr(offsetof(awb_init_input_t, host_err_log), Src::ErrLog, 0)}, {}, 0},
    {7, 8, Kind::Pair, {eq(0, 4)}, -1, 0, 0, {}, {}, 0},
    {15, 15, Kind::Pair, {eq(0, 4)}, -1, 0, 0, {}, {}, 0},
    {53, 53, Kind::Pair, {eq(0, 4)}, -1, 0, 0, {}, {}, 0},
    {59, 59, Kind::Pair, {eq(0, 4)}, -1, 0, 0, {}, {}, 0},
    {61, 61, Kind::Pair, {eq(0, 4)}, -1, 0, 0, {}, {}, 0},
    {9, 9, Kind::Pair, {eq(0, 28)}, -1, 0, 0, {}, {}, 0},
    {24, 24, Kind::Pair, {eq(0, 28)}, -1, 0, 0, {}, {}, 0},
    {27, 27, Kind::Pair, {eq(0, 28)}, -1, 0, 0, {}, {}, 0},
    {10, 10, Kind::Pair, {eq(0, 24), eq(1, 28), eq(2, 4), eq(3, 4)}, -1, 0, 0, {},
     {item_ptr(0, 1, kPbStoreBytes), item_ptr(8, 2, 4), item_ptr(16, 3, 4)}, 0},
    {11, 11, Kind::Pair, {eq(0, 4), eq(1, 16)}, 0, 0, 1, {}, {}, 0},
    {12, 12, Kind::Pair, {eq(0, 224)}, -1, 0, 0, {}, {}, 0},
    {13, 13, Kind::Pair, {eq(0, 16), eq(1, 7960), eq(2, 6236)}, -1, 0, 0, {}, {item_ptr(0, 1, 7960), item_ptr(8, 2, 6236)}, 0},
    {14, 14, Kind::Pair, {eq(0, 220)}, -1, 0, 0, {}, {}, 0},
    {16, 16, Kind::Pair, {ge(0, 21)}, -1, 0, 0, {}, {}, 0},
    {17, 17, Kind::Pair, {eq(0, 256), eq(1, 12)}, 0, 0, 1, {}, {}, 0},
    {19, 19, Kind::Single, {eq(0, 64), word(1, 0, 24)}, 0, 0, -1, {src_ptr(16, Src::SaBuf, 1)}, {}, 0},
    // The AI map is optional: a record without one has no second item.
    {21, 21, Kind::Single, {eq(0, 32), {1, Rel::EqOrAbsent, From::WordAt, 0, 0, 16}}, 0, 0, -1,
     {src_ptr(8, Src::MaBuf, 1)}, {}, 0},
    {22, 22, Kind::Pair, {eq(0, 112)}, -1, 0, 0, {}, {}, 0},
    {23, 23, Kind::Pair, {eq(0, 16), eq(1, 128), eq(3, 24), rows(2, 1, 8)}, 0, 0, 3, {{0, Src::InputStat, 1, 0, 0}}, {}, 0},
    {25, 25, Kind::Pair, {eq(0, 516)}, -1, 0, 0, {}, {}, 0},
    {26, 26, Kind::Pair, {eq(0, 24)}, -1, 0, 0, {}, {}, 0},
    {28, 28, Kind::Pair, {eq(0, 12), eq(1, sizeof(awb_output_t))}, 0, 0, 1, {}, {}, 0},
    {29, 30, Kind::Any, {}, -1, 0, -1, {}, {}, 0},
    {35, 36, Kind::Any, {}, -1, 0, -1, {}, {}, 0},
    {63, 63, Kind::Any, {}, -1, 0, -1, {}, {}, 0},
    {67, 67, Kind::Any, {}, -1, 0, -1, {}, {}, 0},
    {31, 31, Kind::Pair, {eq(0, 48), eq(2, 131072), rows(1, 0, 16)}, 0, 0, 2, {item_ptr(8, 1)}, {}, 0},
    {32, 32, Kind::Single, {le(0, sizeof(awb_ext_func))}, 0, 0, -1, {}, {}, 0},
    {33, 33, Kind::Single, {eq(0, 48), rows(1, 0, 16)}, 0, 0, -1, {item_ptr(8, 1)}, {}, 0},
    {34, 34, Kind::Single, {eq(0, 8)}, 0, 0, -1, {}, {}, 0},
    {57, 57, Kind::Single, {eq(0, 8)}, 0, 0, -1, {}, {}, 0},
    {38, 38, Kind::Single, {eq(0, 60)}, 0, 0, -1, {}, {}, 0},
    {39, 39, Kind::Single, {}, 0, 40, -1, {src_ptr(24, Src::MapPath, 0), src_ptr(32, Src::ParamPath, 0)}, {}, 1},
    {40, 40, Kind::Single, {eq(0, 28)}, 0, 0, -1, {}, {}, 0},
    // The pipeline record's address is the recording host's: replayed as none.
    {41, 41, Kind::Single, {eq(0, 12)}, 0, 0, -1, {src_ptr(0, Src::Null, 0)}, {}, 0},
    {42, 42, Kind::Single, {eq(0, 76)}, 0, 0, -1, {}, {}, 0},
    {43, 43, Kind::Single, {eq(0, 40), eq(1, 14416), eq(2, 22344), eq(3, 88), eq(4, 4336), eq(5, 8008)}, 0, 0, -1,
     {item_ptr(0, 1), item_ptr(8, 2), item_ptr(16, 3), item_ptr(24, 4), item_ptr(32, 5)}, {}, 0},
    {44, 44, Kind::Single, {eq(0, 16)}, 0, 0, -1, {src_ptr(0, Src::MapPath, 0), src_ptr(8, Src::ParamPath, 0)}, {}, 0},
    {45, 45, Kind::Pair, {le(0, 52), le(1, 12)}, 0, 0, 1, {}, {}, 0},
    {46, 46, Kind::Single, {eq(0, 6)}, 0, 0, -1, {}, {}, 0},
    {47, 47, Kind::Pair, {eq(0, 36)}, -1, 0, 0, {}, {}, 0},
    {48, 48, Kind::Pair, {le(0, 32), le(1, sizeof(awb_output_t)), le(2, 12), le(3, 12), le(4, 12)}, -1, 0, 0, {},
     {item_ptr(0, 1, sizeof(awb_output_t)), item_ptr(8, 2, 12), item_ptr(16, 3, 12), item_ptr(24, 4, 12)}, 0},
    {49, 49, Kind::Pair, {eq(0, 24), eq(kAfter + 0, 24), {kAfter + 1, Rel::Eq, From::AfterWordAt, 0, 0, 16}}, -1, 0, 0, {},
     {item_ptr(8, 1, 0, 16)}, 0},
    {50, 50, Kind::Pair, {eq(0, 340)}, -1, 0, 0, {}, {}, 0},
    {51, 51, Kind::Pair, {eq(0, 20)}, -1, 0, 0, {}, {}, 0},
    {52, 52, Kind::Pair, {eq(0, 24), {1, Rel::Eq, From::AfterWordAt, 0, 0, 8}}, -1, 0, 0, {}, {item_ptr(0, 1, 0, 8)}, 0},
    {54, 54, Kind::Single, {le(0, 72), word(1, 0, 8), word(2, 0, 24)}, 0, 72, -1,
     {src_ptr(0, Src::HlsBuf0, 1), src_ptr(16, Src::HlsBuf1, 2)}, {}, 0},
    // The curve is read whole: as many values as the record's bin count.
    {55, 55, Kind::Single, {eq(0, 32), {1, Rel::Eq, From::WordAt, 4, 0, 16}}, 0, 0, -1, {item_ptr(8, 1)}, {}, 0},
    {56, 56, Kind::Pair, {eq(0, 184)}, -1, 0, 0, {}, {}, 0},
    {58, 58, Kind::Pair, {{0, Rel::Eq, From::SeBlocks, 0, 0, 0}}, -1, 0, 0, {}, {}, 0},
    {60, 60, Kind::Pair, {eq(0, 16)}, -1, 0, 0, {}, {}, 0},
    {62, 62, Kind::Single, {le(0, 4)}, 0, 0, -1, {}, {}, 0},
    {64, 64, Kind::Single, {le(0, 4528), word(1, 0, 16), word(2, 0, 1224)}, 0, 4528, -1,
     {src_ptr(8, Src::AifaBuf0, 1), src_ptr(1216, Src::AifaBuf1, 2)}, {}, 0},
    {65, 65, Kind::Pair, {le(0, 12), le(1, 1048)}, 0, 0, 1, {}, {}, 0},
    {69, 78, Kind::Any, {}, -1, 0, -1, {}, {}, 0},
};
// clang-format on

const Row* row_of(uint32_t command) {
    for (const Row& row : kRows) {
        if (command >= row.first && command <= row.last) return &row;
    }
    return nullptr;
}

int32_t word_of(const awb_api_dump_item& item, uint16_t at) {
    int32_t v = 0;
    if (item.data != nullptr && item.size >= at + sizeof(v))
        std::memcpy(&v, static_cast<const uint8_t*>(item.data) + at, sizeof(v));
    return v;
}

const awb_api_dump_item& slot_of(const awb_api_test_slots* a, const awb_api_test_slots* b, int8_t item) {
    static const awb_api_dump_item kNone = {0, nullptr, 0};
    if (item >= kAfter) return b != nullptr ? b->item[item - kAfter] : kNone;
    return a->item[item];
}

bool meets(const Need& need, const awb_api_test_slots* a, const awb_api_test_slots* b, const awb_core_data* core) {
    if (need.rel == Rel::None) return true;
    const awb_api_dump_item& item = slot_of(a, b, need.item);
    int64_t n = need.n;
    switch (need.from) {
        case From::Fixed: break;
        case From::WordAt:
            n = static_cast<int64_t>(word_of(a->item[need.of], need.at)) * (need.n != 0 ? need.n : 1);
            break;
        case From::WordRows:
            n = static_cast<int64_t>(word_of(a->item[need.of], need.at)) *
                (core != nullptr ? core->stat.conf.win_num[1] : 0);
            break;
        case From::AfterWordAt: n = b != nullptr ? word_of(b->item[need.of], need.at) : -1; break;
        case From::SeBlocks: n = core != nullptr ? awb_se_cb_bytes(core) : -1; break;
    }
    // A size of 0 names nothing to replay: the item must be there.
    const int64_t size = item.data != nullptr ? item.size : -1;
    switch (need.rel) {
        case Rel::Eq: return size == n;
        case Rel::Le: return size >= 0 && size <= n;
        case Rel::Ge: return size >= n;
        case Rel::EqOrAbsent: return size == -1 || size == n;
        default: return true;
    }
}

// A copy of a replay buffer's data that persists: the first record sizes it; a later one of
// another size is refused.
int32_t keep(awb_api_test_buffer& buffer, const awb_api_dump_item& item, const void** out) {
    *out = nullptr;
    if (item.data == nullptr) return 0;
    if (buffer.data == nullptr) {
        buffer.data = std::calloc(1, item.size);
        if (buffer.data == nullptr) return AWB_TEST_E_MEMORY;
        buffer.size = item.size;
    } else if (buffer.size != item.size) {
        return AWB_TEST_ERROR;
    }
    std::memcpy(buffer.data, item.data, item.size);
    *out = buffer.data;
    return 0;
}

// A rebuilt record: its bytes (at least `room`) and the size passed.
struct Record {
    uint8_t* data;
    uint32_t size;
};

Record copy_of(const awb_api_dump_item& item, uint32_t room) {
    const uint32_t size = item.data != nullptr ? item.size : 0;
    const uint32_t alloc = size > room ? size : room;
    auto* data = static_cast<uint8_t*>(std::calloc(1, alloc > 0 ? alloc : 1));
    if (data != nullptr && size > 0) std::memcpy(data, item.data, size);
    return {data, size};
}

template <typename T>
void put(uint8_t* record, uint32_t room, uint16_t at, T value) {
    if (record != nullptr && at + sizeof(T) <= room) std::memcpy(record + at, &value, sizeof(T));
}

// ---- comparisons

bool equal_items(const void* out, uint32_t size, const void* expected, uint32_t expected_size) {
    if (out == nullptr || expected == nullptr) return out == nullptr && expected == nullptr;
    return size == expected_size && std::memcmp(out, expected, size) == 0;
}

const void* ptr_at(const void* record, uint32_t size, uint32_t at) {
    const void* p = nullptr;
    if (record != nullptr && size >= at + sizeof(p))
        std::memcpy(&p, static_cast<const uint8_t*>(record) + at, sizeof(p));
    return p;
}

int32_t word_at(const void* record, uint32_t size, uint32_t at) {
    int32_t v = 0;
    if (record != nullptr && size >= at + sizeof(v))
        std::memcpy(&v, static_cast<const uint8_t*>(record) + at, sizeof(v));
    return v;
}

// Two buffers that records point at, `n` bytes each (missing on both sides is equal).
bool equal_at(const void* out, uint32_t size, const void* expected, uint32_t expected_size, uint32_t at, size_t n) {
    const void* x = ptr_at(out, size, at);
    const void* y = ptr_at(expected, expected_size, at);
    if (x == nullptr || y == nullptr) return x == nullptr && y == nullptr;
    return std::memcmp(x, y, n) == 0;
}

int32_t compare_exif(awb_api_test_context* ctx, const void* out, uint32_t size, const void* expected,
                     uint32_t expected_size) {
    const auto* x = static_cast<const uint8_t*>(ptr_at(out, size, 0));
    const auto* y = static_cast<const uint8_t*>(ptr_at(expected, expected_size, 0));
    if (x == nullptr || y == nullptr) return x == nullptr && y == nullptr ? AWB_TEST_PASS : AWB_TEST_FAIL;
    bool reported = false;
    for (uint32_t w = 0; w < 1980; ++w) {
        int32_t a = 0, b = 0;
        std::memcpy(&a, x + 4 * w, sizeof(a));
        std::memcpy(&b, y + 4 * w, sizeof(b));
        if (a == b || awb_api_test_exif_skipped(w)) continue;
        awb_api_test_main_log(ctx, "[AWB_ALGO_CTRL_GET_DBG_INFO] Exif tag %d not match(algo_out/dump_out): %d/ %d\n",
                              static_cast<int32_t>(w), a, b);
        if (w == 0) {
            awb_api_test_main_log(ctx, "[AWB_ALGO_CTRL_GET_DBG_INFO] Exif version mismatch, skipped comparison\n");
            return AWB_TEST_SKIP;
        }
        reported = true;
    }
    return !reported && equal_at(out, size, expected, expected_size, 8, 6236) ? AWB_TEST_PASS : AWB_TEST_FAIL;
}

}  // namespace

int32_t awb_api_test_compare_ctrl(awb_api_test_context* ctx, uint32_t command, const char* name, const void* out,
                                  uint32_t size, const void* expected, uint32_t expected_size) {
    if (ctx == nullptr || name == nullptr) return AWB_TEST_ERROR;
    if (command < 1 || command > 68) return AWB_TEST_FAIL;
    auto verdict = [](bool equal) { return equal ? AWB_TEST_PASS : AWB_TEST_FAIL; };
    switch (command) {
        case 7:
        case 8:
        case 9:
        case 11:
        case 12:
        case 14:
        case 15:
        case 16:
        case 17:
        case 18:
        case 22:
        case 23:
        case 24:
        case 25:
        case 26:
        case 27:
        case 28:
        case 31:
        case 34:
        case 45:
        case 47:
        case 50:
        case 51:
        case 53:
        case 56:
        case 58:
        case 59:
        case 60:
        case 61:
        case 65: return verdict(equal_items(out, size, expected, expected_size));
        case 10:
            return verdict(equal_at(out, size, expected, expected_size, 8, 4) &&
                           equal_at(out, size, expected, expected_size, 16, 4) &&
                           equal_at(out, size, expected, expected_size, 0, 28));
        case 13: return compare_exif(ctx, out, size, expected, expected_size);
        case 48:
            if (!equal_at(out, size, expected, expected_size, 0, sizeof(awb_output_t))) {
                awb_api_test_main_log(
                    ctx, "[AWB_ALGO_CTRL_INIT_DONE] output struct awb_init_output_t/awb_output_t failed\n");
                return AWB_TEST_FAIL;
            }
            return verdict(equal_at(out, size, expected, expected_size, 8, 12) &&
                           equal_at(out, size, expected, expected_size, 16, 12) &&
                           equal_at(out, size, expected, expected_size, 24, 12));
        case 49: {
            const int32_t n = word_at(out, size, 16);
            return verdict(word_at(out, size, 0) == word_at(expected, expected_size, 0) &&
                           n == word_at(expected, expected_size, 16) && n >= 0 &&
                           equal_at(out, size, expected, expected_size, 8, static_cast<size_t>(n)));
        }
        case 52: {
            const int32_t n = word_at(out, size, 8);
            return verdict(n == word_at(expected, expected_size, 8) &&
                           word_at(out, size, 12) == word_at(expected, expected_size, 12) &&
                           word_at(out, size, 16) == word_at(expected, expected_size, 16) && n >= 0 &&
                           equal_at(out, size, expected, expected_size, 0, static_cast<size_t>(n)));
        }
        case 62:
        case 63: return AWB_TEST_FAIL;
        default: return AWB_TEST_PASS;
    }
}

namespace {

// Calls the control with the rebuilt records and compares what it wrote.
int32_t replay_call(awb_api_test_context* ctx, uint32_t cam, uint32_t command, const char* name, const Record& in,
                    const Record& out, const Record& expected, uint32_t used, const uint32_t sizes[4]) {
    const int32_t call = awb_algo_ctrl(static_cast<int32_t>(cam), command, in.data, in.size, out.data, out.size);
    if (call != 0) awb_api_test_main_log(ctx, "algo return error(%s): %u\n", name, static_cast<unsigned>(call));
    const uint32_t compare_size =
        command == AWB_ALGO_CTRL_INIT_DONE ? static_cast<uint32_t>(sizeof(awb_init_output_t)) : out.size;
    const uint32_t expected_size = command == AWB_ALGO_CTRL_INIT_DONE && expected.data != nullptr
                                       ? static_cast<uint32_t>(sizeof(awb_init_output_t))
                                       : expected.size;
    bool beyond = false;
    // The size GET_PARAM and GET_CB_STAT keep in their records says how much is compared: never
    // more than the buffers behind them hold.
    if ((command == AWB_ALGO_CTRL_GET_PARAM || command == AWB_ALGO_CTRL_GET_CB_STAT) && used > 0) {
        const int32_t n = word_at(out.data, out.size, command == AWB_ALGO_CTRL_GET_PARAM ? 16 : 8);
        beyond = n < 0 || static_cast<uint32_t>(n) > sizes[0];
    }
    const int32_t result =
        beyond ? AWB_TEST_FAIL
               : awb_api_test_compare_ctrl(ctx, command, name, out.data, compare_size, expected.data, expected_size);
    if (result == AWB_TEST_ERROR || result == AWB_TEST_FAIL || result == AWB_TEST_PASS) {
        awb_api_test_main_log(ctx, "test result(%s): %s\n", name,
                              result == AWB_TEST_ERROR  ? "Error"
                              : result == AWB_TEST_FAIL ? "Fail"
                                                        : "Pass");
    }
    if (command == AWB_ALGO_CTRL_FREE_WORKING_BUF) {
        int32_t off = 0;
        awb_algo_ctrl(static_cast<int32_t>(cam), AWB_ALGO_CTRL_SET_TEST_MODE, &off, sizeof(off), nullptr, 0);
    }
    return result;
}

}  // namespace

int32_t awb_api_test_ctrl_cmd(awb_api_test_context* ctx, uint32_t cam, uint32_t command, const char* name,
                              const awb_api_test_slots* a, const awb_api_test_slots* b) {
    if (ctx == nullptr || a == nullptr || name == nullptr) return AWB_TEST_E_NULL;
    const bool pair = a->state == AWB_DUMP_PHASE_BEFORE && b != nullptr && b->state == AWB_DUMP_PHASE_AFTER;
    if (pair) {
        for (uint32_t k = 0; k < AWB_TEST_ITEMS; ++k) {
            if (a->item[k].type != b->item[k].type || a->item[k].size != b->item[k].size) return AWB_TEST_E_MISMATCH;
        }
    }
    const Row* row = row_of(command);
    const awb_core_data* core = awb_get_core_data(static_cast<int32_t>(cam));
    bool fits = row != nullptr;
    if (fits && row->kind == Kind::Single) fits = a->state == AWB_DUMP_PHASE_SINGLE;
    if (fits && row->kind == Kind::Pair) fits = pair;
    for (int i = 0; fits && i < 6; ++i) fits = meets(row->need[i], a, pair ? b : nullptr, core);
    if (!fits && command == AWB_ALGO_CTRL_CAL_AWB_INFO) {
        // Outside its row the command is called without buffers.
        const int32_t call = awb_algo_ctrl(static_cast<int32_t>(cam), command, nullptr, 0, nullptr, 0);
        if (call != 0) awb_api_test_main_log(ctx, "algo return error(%s): %u\n", name, static_cast<unsigned>(call));
        const int32_t verdict = awb_api_test_compare_ctrl(ctx, command, name, nullptr, 0, nullptr, 0);
        awb_api_test_main_log(ctx, "test result(%s): %s\n", name, verdict == AWB_TEST_PASS ? "Pass" : "Fail");
        return verdict;
    }
    if (!fits) {
        if (command == AWB_ALGO_CTRL_GET_DBG_INFO) {
            awb_api_test_main_log(ctx, "Skip comparison, %s\n", name);
            return AWB_TEST_SKIP;
        }
        awb_api_test_main_log(ctx, "wrong file size, %s\n", name);
        return AWB_TEST_ERROR;
    }

    // The input: a copy of its item, its pointers set to the harness's own buffers and callbacks.
    Record in = {nullptr, 0};
    uint32_t in_room = 0;
    int32_t result = 0;
    void* owned[2][5] = {};  // copies of the items the pointers name (input, then output side)
    if (row->in >= 0) {
        in_room = row->in_room;
        in = copy_of(a->item[row->in], in_room);
        if (in.data == nullptr) return AWB_TEST_E_MEMORY;
        if (in_room < in.size) in_room = in.size;
        for (const Ptr& p : row->in_ptr) {
            const void* target = nullptr;
            switch (p.src) {
                case Src::None: continue;
                case Src::Item: target = a->item[p.k].data; break;
                case Src::InputStat: {
                    // A copy of the recorded awb_input_t whose statistic is the next item.
                    Record record = copy_of(a->item[p.k], sizeof(awb_input_t));
                    owned[0][4] = record.data;
                    put(record.data, sizeof(awb_input_t), 0, a->item[p.k + 1].data);
                    target = record.data;
                    break;
                }
                case Src::Log: target = reinterpret_cast<const void*>(ctx->log); break;
                case Src::ErrLog: target = reinterpret_cast<const void*>(ctx->err_log); break;
                case Src::MapPath: target = ctx->map_db_path; break;
                case Src::ParamPath: target = ctx->param_db_path; break;
                case Src::SaBuf: result = keep(ctx->sa, a->item[p.k], &target); break;
                case Src::MaBuf: result = keep(ctx->ma, a->item[p.k], &target); break;
                case Src::HlsBuf0: result = keep(ctx->hls[0], a->item[p.k], &target); break;
                case Src::HlsBuf1: result = keep(ctx->hls[1], a->item[p.k], &target); break;
                case Src::AifaBuf0: result = keep(ctx->aifa[0], a->item[p.k], &target); break;
                case Src::AifaBuf1: result = keep(ctx->aifa[1], a->item[p.k], &target); break;
                default: break;
            }
            if (result != 0) break;
            put(in.data, in_room, p.at, target);
        }
        if (row->pass_size != 0) in.size = row->in_room;
    }
    if (command == AWB_ALGO_CTRL_SET_EXTERNAL_FUNCTION && in.data != nullptr) {
        // The harness's own four callbacks, never a recorded address; logi stays the default.
        awb_ext_func table = {ctx->log, ctx->err_log, ctx->get_prop, ctx->set_prop, nullptr};
        std::free(in.data);
        in.data = static_cast<uint8_t*>(std::calloc(1, sizeof(table)));
        if (in.data == nullptr) return AWB_TEST_E_MEMORY;
        std::memcpy(in.data, &table, sizeof(table));
        in.size = a->item[0].size;
    }
    if (result != 0) {
        std::free(in.data);
        if (result == AWB_TEST_ERROR) {
            awb_api_test_main_log(
                ctx, command == AWB_ALGO_CTRL_SET_HLS_BUF ? "wrong buffer size, %s\n" : "wrong file size, %s\n", name);
        }
        return result;
    }

    // The output and the record it is compared with: copies whose pointers name copies of the
    // items behind them (the output's of the before-record, the expected one's of the after-record).
    Record out = {nullptr, 0}, expected = {nullptr, 0};
    uint32_t used = 0;
    bool beyond = false;     // a size the records name that no buffer may have
    uint32_t sizes[4] = {};  // of the buffers behind the output's pointers, as both records hold them
    if (row->out >= 0) {
        const uint32_t room = command == AWB_ALGO_CTRL_INIT_DONE ? static_cast<uint32_t>(sizeof(awb_init_output_t)) : 0;
        out = copy_of(a->item[row->out], room);
        expected = pair ? copy_of(b->item[row->out], room) : Record{nullptr, 0};
        for (const Ptr& p : row->out_ptr) {
            if (p.src != Src::Item || used >= 4) continue;
            // What the library may write there: at least the size the record itself asks for.
            int64_t need = p.room;
            if (p.room_at != 0) {
                need = std::max<int64_t>(need, word_at(a->item[row->out].data, a->item[row->out].size, p.room_at));
            }
            if (need > AWB_TEST_MAX_ITEM_BYTES) {
                beyond = true;
                break;
            }
            const auto at_least = static_cast<uint32_t>(need);
            owned[0][used] = copy_of(a->item[p.k], at_least).data;
            owned[1][used] = pair ? copy_of(b->item[p.k], at_least).data : nullptr;
            sizes[used] = std::max(at_least, std::min(a->item[p.k].size, pair ? b->item[p.k].size : a->item[p.k].size));
            put(out.data, out.size > room ? out.size : room, p.at, owned[0][used]);
            if (pair) put(expected.data, expected.size > room ? expected.size : room, p.at, owned[1][used]);
            ++used;
        }
        if (command == AWB_ALGO_CTRL_INIT_DONE) out.size = a->item[0].size;
    }

    if (beyond || (row->out >= 0 && out.data == nullptr) || (pair && row->out >= 0 && expected.data == nullptr)) {
        // Never call with a record whose pointers are not all the harness's own.
        awb_api_test_main_log(ctx, "wrong file size, %s\n", name);
        result = AWB_TEST_ERROR;
    } else {
        result = replay_call(ctx, cam, command, name, in, out, expected, used, sizes);
    }
    std::free(in.data);
    std::free(out.data);
    std::free(expected.data);
    for (auto& side : owned) {
        for (void* p : side) std::free(p);
    }
    return result;
}
