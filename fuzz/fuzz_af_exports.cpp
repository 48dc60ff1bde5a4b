// Fuzz target over libcorvin's entry points: the input is a program of calls (properties set,
// af_Init, af_Finalize, af_Process with any command, the callbacks installed) for devices 0..21
// and any other id, in one process, against a fixed tuning database
// (fuzz_af_exports_program.h says how the bytes are read). Create records, params, item lists,
// sizes and bytes are the fuzzer's, including sizes that disagree with the records. What the
// fuzzer does not choose is the truth of the host's own buffers: a buffer is at least the size
// declared for it (an address item declared without a size, 0, is as long as the command table
// says the library reads there), an item list holds the number of items its param says, and an
// address inside a record (a path, a callback) is real or null.
//
// At the end of an input every device it initialised is finalised, so each input starts without
// module buffers; the per-device database handles are process-wide by design.
#include <sanitizer/asan_interface.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "af_command_table.h"
#include "af_customer_items.h"
#include "af_db_DBHandle.h"
#include "af_frame_items.h"
#include "af_hw_items.h"
#include "af_v1_items.h"
#include "af_init_items.h"
#include "af_afo_camera.h"
#include "af_lens.h"
#include "af_sync_items.h"
#include "af_tuning.h"
#include "corvin.h"
#include "db_handle_fixture.h"
#include "fuzz_af_exports_program.h"
#include "fuzz_af_exports_render.h"
#include "fuzz_ae_host.h"
#include "fuzz_ae_scene.h"
#include "fuzz_input.h"
#include "fuzz_targets.h"

namespace fuzz_af {
namespace {

using fuzz_ae::Arena;
using fuzz_ae::kHostFunctions;
using fuzz_ae::properties;

// Declared sizes above this get no buffer.
constexpr int32_t kMaxBuffer = 70000;
// The table op's items may be as large as the largest defined size (the customer statistics).
constexpr int32_t kMaxTableBuffer = 1400000;

// The fixed tuning: a map and a parameter database with sets 0 and 1, built once per process.
struct Tuning {
    // Declared first because members are initialised in declaration order, and the three paths
    // below call dir.file(). Moving it after them would use the directory before it is
    // constructed.
    cam3a_test::ScratchDir dir;
    std::string map = dir.file("ParameterDB.db");
    std::string param = dir.file("ParameterDB_af.db");
    // No statement creates this file. pick_path hands the name out, so af_Init also meets a path
    // that is well formed but has nothing behind it.
    std::string missing = dir.file("missing.db");
    Tuning() {
        // The chain stops at the first step that fails, and the order matters: the parameter
        // database has to exist before its group table is added. The single map row holds 10 in
        // each of its af_db_kNumOfKeys key columns and the value 1, while the group table is given
        // the ids 0 and 1.
        const bool made =
            cam3a_test::createMapDatabase(map, af_tuning::afMapLayout(), {{std::vector<int32_t>(af_db_kNumOfKeys, 10), {1}}}) &&
            cam3a_test::createDatabase(param, {}) &&
            cam3a_test::createGroupTable(param, "af_group_Param", cam3a_test::boundColumns(af_param_mapPointers), {0, 1});
        if (!made) abort();  // without its database the target would test nothing it claims to
    }
};

// The function-local static is built on the first call and kept until the process exits, so the
// c_str() pointers that pick_path takes from it outlive the af_Init call they are passed to. The
// entry point calls this before it reads input, which puts the cost of building and a possible
// abort ahead of the first op.
Tuning& tuning() {
    static Tuning t;
    return t;
}

// A choice below kAfDirectDevices is itself the device id; a higher one costs four more input
// bytes and can name any 32-bit id. The small ids therefore come up often enough for several calls
// of one input to meet on the same device.
uint32_t read_device(FuzzInput& in) {
    const uint32_t choice = in.below(kAfDeviceChoices);
    return choice < kAfDirectDevices ? choice : in.u32();
}

// kAfFromInput in a size table is a marker, not a size: it is replaced here by a value from 0 to
// 8191. Callers use this for list counts as well as byte sizes. Tables read with in.pick()
// directly have to handle the marker themselves, as run_sync does with a full 32-bit word.
template <size_t N>
int32_t pick_size(FuzzInput& in, const int32_t (&sizes)[N]) {
    const int32_t v = in.pick(sizes);
    return v == kAfFromInput ? static_cast<int32_t>(in.below(8192)) : v;
}

// A buffer of the declared size (at least `min` bytes), or null for sizes the host would not
// allocate.
uint8_t* buffer(Arena& arena, int32_t size, size_t min = 0) {
    // The limit is tested on the declared size, before `min` is considered. Below it the larger of
    // the two wins: a declared 4 with a `min` of 16 gives 16 bytes, a declared 100 gives 100, and
    // a negative size counts as 0 and gives just `min`.
    if (size > kMaxBuffer) return nullptr;
    const size_t n = size > 0 ? static_cast<size_t>(size) : 0;
    uint8_t* p = static_cast<uint8_t*>(arena.alloc(n > min ? n : min));
    // The bytes are zeroed so that the parts a caller leaves unwritten have a fixed value, and a
    // run depends on the input rather than on what the memory held before.
    memset(p, 0, n > min ? n : min);
    return p;
}

// A path of the create record: `file` for the fixed tuning.
const char* pick_path(FuzzInput& in, const std::string& file) {
    // The choice is consumed whatever `file` is. Values without a case of their own give a null
    // path. The returned pointers refer to the strings held by tuning() or to a literal, so the
    // caller has nothing to free.
    switch (in.below(kAfPathChoices)) {
        case kAfPathTuning: return file.c_str();
        case kAfPathEmpty: return "";
        case kAfPathMissing: return tuning().missing.c_str();
        default: return nullptr;
    }
}

// The host's log for libcorvin. The library formats its lines itself and hands each over as "%s"
// with the text, which needs no second formatting; the contrast search's lines come with their own
// format and arguments and are formatted, as fuzz_ae's host does, so that a mismatch is caught.
// CAM3A_FUZZ_ECHO set in the environment prints them.
int af_host_log(const char* format, ...) {
    // The environment is consulted once, at the first log line of the process; changing the
    // variable later has no effect.
    static const bool echo = getenv("CAM3A_FUZZ_ECHO") != nullptr;
    va_list args;
    va_start(args, format);
    int n = 0;
    // Both branches return what the printf family would: the length of the text. Here that is
    // strlen of the one argument, which therefore has to be a terminated, non-null string.
    if (strcmp(format, "%s") == 0) {
        const char* text = va_arg(args, const char*);
        n = static_cast<int>(strlen(text));
        if (echo) fputs(text, stderr);
    } else {
        char text[2048];
        // vsnprintf cuts the text to 2047 characters and a terminator but returns the full length,
        // so a line of 3000 characters is echoed shortened and still reported as 3000.
        n = vsnprintf(text, sizeof text, format, args);
        if (echo) fputs(text, stderr);
    }
    // Both branches have to reach this line, since every va_start needs its va_end; an early
    // return added above would break that.
    va_end(args);
    return n;
}

// The initialiser is positional: log, get_prop, set_prop, logi. The two log slots share one
// function, so lines sent through either are counted and echoed alike.
ext_func_common host_functions() {
    return {af_host_log, kHostFunctions.get_prop, kHostFunctions.set_prop, af_host_log};
}

// The low four bits of one byte decide which callbacks are present: a mask of 5 keeps log and
// set_prop and leaves get_prop and logi null. The upper four bits are ignored. What is present is
// always the real host function, so the library is never given an invented address to call.
ext_func_common pick_functions(FuzzInput& in) {
    const uint8_t mask = in.byte();
    const ext_func_common all = host_functions();
    return {(mask & 1) ? all.log : nullptr, (mask & 2) ? all.get_prop : nullptr, (mask & 4) ? all.set_prop : nullptr,
            (mask & 8) ? all.logi : nullptr};
}

// The bytes a host gives for item `index` of `command` that states no size (0): the length the
// command table gives an address item, nothing for the others.
size_t unstated_length(uint32_t command, uint32_t index) {
    // Command ids may be any 32-bit value, so this test has to come before the table is indexed.
    if (command >= AF_COMMAND_COUNT) return 0;
    const af_CommandSpec& spec = af_CommandTable[command];
    // A row marked AF_EVERY_ITEM describes all its items with entry 0. Its item_count is then a
    // marker rather than a number, which is why it is kept out of the comparison with `index`
    // below.
    const bool every = spec.item_count == AF_EVERY_ITEM;
    if (!every && static_cast<int32_t>(index) >= spec.item_count) return 0;
    const af_ItemSpec& item = spec.items[every ? 0 : index];
    return (item.use & AF_ITEM_ADDRESS) && item.size > 0 ? static_cast<size_t>(item.size) : 0;
}

// A param with an item list for `command`; its buffers live in the arena.
af_ProcessParam* build_list(FuzzInput& in, Arena& arena, uint32_t command, int32_t* size) {
    // Drawn first but acted on at the end: the list is built and its bytes are consumed even when
    // the param turns out to be null. The input therefore keeps the same layout in both cases, and
    // flipping this one choice doesn't shift what later calls read.
    const bool present = in.below(8) != 0;
    *size = pick_size(in, kAfParamSizes);
    // Zero to five items. An empty list is passed as a null pointer with a count of 0.
    const uint32_t count = in.below(6);
    af_ProcessItem* items = count ? static_cast<af_ProcessItem*>(arena.alloc(count * sizeof(af_ProcessItem))) : nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        // Braced initialisers are evaluated from left to right, so the item's type byte is read
        // before its size. Writing this as a function call with two arguments would leave that
        // order to the compiler and could change what an existing input means.
        items[i] = {in.byte(), 0, nullptr, pick_size(in, kAfItemSizes), 0};
        const bool data = in.below(8) != 0;
        // The table's length is used as the minimum only for a declared size of 0. For other sizes
        // the buffer is exactly as long as declared, so that a read past the declared end is
        // caught.
        uint8_t* p = data ? buffer(arena, items[i].size, items[i].size == 0 ? unstated_length(command, i) : 0) : nullptr;
        // Sixteen bytes are read for each item even when it has no buffer, to keep the input
        // layout fixed. At most the first 16 bytes of a buffer come from the input, so a size of 6
        // takes 6 of them and a size of 100 is followed by 84 zero bytes. A buffer declared with
        // size 0 stays all zero.
        uint8_t head[16];
        in.bytes(head, sizeof head);
        if (p && items[i].size > 0) memcpy(p, head, items[i].size < 16 ? static_cast<size_t>(items[i].size) : 16);
        items[i].addr = p;
    }
    if (!present) return nullptr;
    // The param buffer is the size declared for it, and at least the record.
    af_ProcessParam* param = reinterpret_cast<af_ProcessParam*>(buffer(arena, *size, sizeof(af_ProcessParam)));
    *param = {static_cast<int32_t>(count), 0, items};
    return param;
}

// The create call: a param with up to two items, each a create record with its own declared size.
// The device is remembered in `devices` whatever af_Init makes of the arguments.
void run_init(FuzzInput& in, std::set<uint32_t>* devices) {
    Arena arena;
    const uint32_t device = read_device(in);
    const bool has_param = in.below(8) != 0;
    const int32_t in_size = pick_size(in, kAfParamSizes);
    const uint32_t count = in.below(3);
    // The vector is sized once and not grown afterwards, because the param keeps its data()
    // pointer until af_Init returns.
    std::vector<af_ProcessItem> items(count);
    for (uint32_t i = 0; i < count; ++i) {
        const bool data = in.below(8) != 0;
        const int32_t size = pick_size(in, kAfCreateSizes);
        af_CreateInfo info;
        // The record is filled from the input first and the two path pointers are set afterwards.
        // The reverse order would leave fuzzed bytes where the library expects an address.
        in.bytes(&info, sizeof info);
        info.map_db_path = pick_path(in, tuning().map);
        info.param_db_path = pick_path(in, tuning().param);
        uint8_t* p = data ? buffer(arena, size) : nullptr;
        // The copy stops at the smaller of the declared size and the record. A longer buffer keeps
        // the zeros that buffer() wrote after the record; a shorter one holds just its beginning.
        if (p && size > 0) memcpy(p, &info, size < static_cast<int32_t>(sizeof info) ? static_cast<size_t>(size) : sizeof info);
        items[i] = {0, 0, p, size, 0};
    }
    af_ProcessParam* param = nullptr;
    if (has_param) {
        param = reinterpret_cast<af_ProcessParam*>(buffer(arena, in_size, sizeof(af_ProcessParam)));
        *param = {static_cast<int32_t>(count), 0, count ? items.data() : nullptr};
    }
    uint32_t out_size = 64;
    const bool with_out = in.below(2) != 0;
    // The size parameter is unsigned, so a negative choice would arrive as a very large number: -1
    // becomes 4294967295.
    af_Init(device, param, static_cast<uint32_t>(in_size), nullptr, with_out ? &out_size : nullptr);
    // The set holds a device once however often it is initialised. The finalise op doesn't remove
    // it again, so the cleanup at the end of the input may finalise a device a second time.
    devices->insert(device);
}

// The raw flag is looked up on the first item of the row; for such a command the param pointer is
// the data itself and not an item list. The range test comes first so that an unknown id doesn't
// index the table.
bool is_raw(uint32_t command) {
    return command < AF_COMMAND_COUNT && (af_CommandTable[command].items[0].use & AF_ITEM_RAW) != 0;
}

// The param of a command as its host builds it: a callback table, a batch, raw bytes or an item
// list. A batch's items are built the same way, but a batch inside it gets an item list.
af_ProcessParam* build_param(FuzzInput& in, Arena& arena, uint32_t command, bool top, int32_t* size) {
    if (command == AF_SET_EXTERNAL_FUNCTION_SET) {
        *size = pick_size(in, kAfRawSizes);
        // The callbacks are read after the size and before the buffer is allocated, so a size that
        // gets no buffer still consumes the mask byte.
        const ext_func_common functions = pick_functions(in);
        uint8_t* p = buffer(arena, *size);
        // Four pointers take 32 bytes on a 64-bit target. A declared size of 16 therefore copies
        // log and get_prop alone, into a buffer that ends there; from 32 upwards the whole table
        // is copied.
        if (p && *size > 0) memcpy(p, &functions, *size < 32 ? static_cast<size_t>(*size) : sizeof functions);
        return reinterpret_cast<af_ProcessParam*>(p);
    }
    // `top` ends the recursion: the items are built with it false, so a batch found inside a batch
    // skips this branch. The nesting is at most two levels deep, whatever the input says.
    if (command == AF_PROCESS_BATCH && top) {
        *size = pick_size(in, kAfParamSizes);
        const uint32_t count = in.below(4);
        af_ProcessItem* items = count ? static_cast<af_ProcessItem*>(arena.alloc(count * sizeof(af_ProcessItem))) : nullptr;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t inner = in.pick(kAfBatchCommands);
            int32_t inner_size = 0;
            af_ProcessParam* inner_param = build_param(in, arena, inner, false, &inner_size);
            // In a batch the item's type is the command to run, its address is that command's own
            // param and its size is the param's size. Everything lives in the caller's arena, so
            // the inner params last as long as the outer one.
            items[i] = {inner, 0, inner_param, inner_size, 0};
        }
        af_ProcessParam* param = reinterpret_cast<af_ProcessParam*>(buffer(arena, *size, sizeof(af_ProcessParam)));
        *param = {static_cast<int32_t>(count), 0, items};
        return param;
    }
    if (is_raw(command)) {
        *size = static_cast<int32_t>(in.below(64));
        // At most 63 bytes, all from the input, in a buffer of exactly that length.
        uint8_t* p = buffer(arena, *size);
        in.bytes(p, static_cast<size_t>(*size));
        return reinterpret_cast<af_ProcessParam*>(p);
    }
    return build_list(in, arena, command, size);
}

void run_process(FuzzInput& in) {
    Arena arena;
    const uint32_t device = read_device(in);
    const uint8_t b = in.byte();
    // 240 is five times 48, so the byte values 0 to 239 cover commands 0 to 47 evenly: 100 gives
    // command 4. The 16 values from 240 up read a full word instead, which can be any id, known or
    // not.
    const uint32_t command = b < 240 ? b % 48 : in.u32();
    int32_t size = 0;
    af_ProcessParam* param = build_param(in, arena, command, true, &size);
    // Nothing is compared after the call. The target looks for crashes and sanitizer reports, and
    // the size passed is the one build_param chose, which may disagree with the record.
    af_Process(device, command, param, size);
}

// Buffers of kPooledBlockBytes or more for one call. Each is exactly its size as far as the
// sanitizer tells: it ends where a pooled block ends (the block's redzone follows) and the bytes of
// the block before it are poisoned. The blocks come in eight sizes (by the buffer's size modulo 8,
// so that a buffer starts on an 8-byte granule), so the pool holds them between calls: buffers of
// any size no longer map and unmap memory (whose shadow the sanitizer then gives back to the
// system) at every call.
class LargeBuffers {
public:
    // 1400000 is already a multiple of 8, so this comes to 1400008: the largest table buffer plus
    // one granule. The spare granule keeps a poisoned stretch in front of even the largest buffer.
    static constexpr size_t kBlockBytes = static_cast<size_t>(kMaxTableBuffer) / 8 * 8 + 8;
    ~LargeBuffers() {
        // Releases the block starts, not the addresses alloc() returned. This runs when the op's
        // scope ends, after the library call that used the buffers.
        for (void* p : blocks_) cam3a_fuzz::pool_release(p);
    }
    // For n = 100003 the remainder is 3, the block has 1400011 bytes and the buffer starts at
    // offset 1300008, a multiple of 8, so it ends exactly where the block ends. The caller has to
    // keep n at or below kMaxTableBuffer, otherwise block - n would wrap; sized_item tests this
    // before it calls.
    uint8_t* alloc(size_t n) {
        const size_t block = kBlockBytes + n % 8;
        uint8_t* p = static_cast<uint8_t*>(cam3a_fuzz::pool_alloc(block, false));
        if (!p) abort();
        blocks_.push_back(p);
        // The sanitizer tracks memory in granules of 8 bytes. Because the buffer starts on a
        // granule, the poison can stop right before its first byte, and a read one byte too early
        // is reported.
        ASAN_POISON_MEMORY_REGION(p, block - n);
        return p + (block - n);
    }

private:
    std::vector<void*> blocks_;
};

// A `sized` item around `defined` bytes. An address item the host gives without a size (0) is
// still a buffer of the length the library reads there: the host's side of the rule.
af_ProcessItem sized_item(FuzzInput& in, Arena& arena, LargeBuffers& large, int32_t defined, const af_ItemSpec* spec) {
    // Around a defined size of 100 the choices give 100, 99, 101, 0, -1, 50, a value up to 8191,
    // 164, or any value up to 1999999. The item's type is always 0. Its stated size is kept even
    // when it gets no buffer, so the library also sees a null address with a non-zero size.
    int32_t size = defined;
    switch (in.below(kAfSizeChoices)) {
        case kAfSizeDefined: break;
        case kAfSizeLess: size = defined - 1; break;
        case kAfSizeMore: size = defined + 1; break;
        case kAfSizeZero: size = 0; break;
        case kAfSizeNegative: size = -1; break;
        case kAfSizeHalf: size = defined / 2; break;
        case kAfSizeSmall: size = static_cast<int32_t>(in.below(8192)); break;
        case kAfSizeMuchMore: size = defined + 64; break;
        default: size = static_cast<int32_t>(in.u32() % 2000000); break;
    }
    const bool data = in.below(8) != 0;
    const uint8_t fill = in.byte();
    int32_t length = size;
    // Only the allocation grows here. The item still states 0, which is the case the library has
    // to resolve from its own knowledge of the length.
    if (spec && (spec->use & AF_ITEM_ADDRESS) && size == 0) length = spec->size;
    uint8_t* p = nullptr;
    // The last size choice can exceed kMaxTableBuffer; such an item is passed with a null address
    // instead of a huge allocation.
    if (data && length <= kMaxTableBuffer) {
        const size_t n = length > 0 ? static_cast<size_t>(length) : 0;
        // Buffers from kPooledBlockBytes upwards come from `large`, smaller ones from the arena.
        // Both are owned by the caller's scope, so the item may be used until that scope ends.
        p = n >= cam3a_fuzz::kPooledBlockBytes ? large.alloc(n) : static_cast<uint8_t*>(arena.alloc(n));
        memset(p, fill, n);
    }
    return {0, 0, p, size, 0};
}

// The size a `sized` item is chosen around: the table's defined size, or for an address item
// that states none, the sizes that matter to the command.
int32_t nominal_size(uint32_t command, uint32_t index, const af_ItemSpec* item) {
    // Without a table row, as for an item beyond the defined ones, the sizes are chosen around 64.
    // For AF_GET_DGB_INFO the first item is the list and the later ones are the room for its
    // stream, with fixed sizes in place of the table's.
    if (!item) return 64;
    if (command == AF_GET_DGB_INFO) return index == 0 ? kAfDebugListBytes : kAfDebugStreamRoom;
    return item->size;
}

// The customer records carry a host address (the statistics of AF_CUSTOMER_HANDLE, the AFO buffer
// of AF_CUSTOMER_PARSE_HW_STATS) that the library must follow: a host fills it with a real buffer
// or null, never with the fill bytes of the rest of the record, so a filled one is made null.
void clear_record_address(uint32_t command, uint32_t index, const af_ProcessItem& item) {
    // Only the first item of the two customer commands holds such an address. This has to run
    // after sized_item has written its fill byte over the buffer and before the call.
    if (index != 0 || !item.addr) return;
    size_t offset = 0;
    if (command == AF_CUSTOMER_HANDLE) offset = offsetof(af_CusHandleInput, stats);
    else if (command == AF_CUSTOMER_PARSE_HW_STATS) offset = offsetof(af_CusStatsInput, afo);
    else return;
    // As sized_item allocates: an address item of size 0 gets the table's size.
    const af_ItemSpec& spec = af_CommandTable[command].items[0];
    int32_t length = item.size;
    if ((spec.use & AF_ITEM_ADDRESS) && length == 0) length = spec.size;
    // The address is cleared when all eight of its bytes lie inside the buffer: at an offset of 16
    // the length has to be at least 24. For a shorter buffer nothing is written, since the memset
    // would run past the end.
    if (length > 0 && static_cast<size_t>(length) >= offset + sizeof(uint64_t))
        memset(static_cast<uint8_t*>(item.addr) + offset, 0, sizeof(uint64_t));
}

// A command with the items its table row defines, at and around their sizes.
void run_table_command(FuzzInput& in) {
    Arena arena;
    // Both owners are declared before the items are built and stay in scope until the function
    // returns, on each of its return paths, so the buffers are valid during the library call.
    LargeBuffers large;
    const uint32_t device = read_device(in);
    const uint8_t b = in.byte();
    // Values below 250 wrap around the table, so the known commands come up nearly always. The six
    // values from 250 to 255 are used as they stand and go through the `known` test, which leaves
    // `spec` null for an id beyond the table.
    const uint32_t command = b < 250 ? b % AF_COMMAND_COUNT : b;
    const bool known = command < AF_COMMAND_COUNT;
    const af_CommandSpec* spec = known ? &af_CommandTable[command] : nullptr;
    if (command == AF_PROCESS_BATCH || command == AF_SET_EXTERNAL_FUNCTION_SET) {
        // Their params hold addresses (items, callbacks): built as the host builds them.
        int32_t size = 0;
        af_ProcessParam* param = build_param(in, arena, command, true, &size);
        af_Process(device, command, param, size);
        return;
    }
    // For a raw command the item's buffer is itself the param, passed with the item's size. It may
    // be null while the size is not 0.
    if (spec && (spec->items[0].use & AF_ITEM_RAW)) {
        const af_ProcessItem raw = sized_item(in, arena, large, spec->items[0].size, &spec->items[0]);
        af_Process(device, command, static_cast<af_ProcessParam*>(raw.addr), raw.size);
        return;
    }
    const bool present = in.below(8) != 0;
    uint32_t count = 0;
    if (spec && spec->item_count == AF_EVERY_ITEM) {
        count = in.below(7);
    } else {
        const int32_t defined = spec ? spec->item_count : 1;
        // One item fewer than the row defines, the exact number, or one more: a row of 3 gives 2,
        // 3 or 4. A row of 0 would give -1, which the next line turns into 0. An unknown command
        // is treated as if it had one item.
        const int32_t n = defined + static_cast<int32_t>(in.below(3)) - 1;
        count = n > 0 ? static_cast<uint32_t>(n) : 0;
    }
    af_ProcessItem* items = count ? static_cast<af_ProcessItem*>(arena.alloc(count * sizeof(af_ProcessItem))) : nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        const bool every = spec && spec->item_count == AF_EVERY_ITEM;
        // An item past the end of the row has no spec. It still gets a size and a buffer, so the
        // library is offered more items than it defines.
        const bool defined = spec && (every || static_cast<int32_t>(i) < spec->item_count);
        const af_ItemSpec* item = defined ? &spec->items[every ? 0 : i] : nullptr;
        items[i] = sized_item(in, arena, large, nominal_size(command, i, item), item);
        clear_record_address(command, i, items[i]);
        if (command == AF_GET_TUNING_PARAM) {
            // The query type is drawn for each item, with or without a buffer, which keeps the
            // input layout independent of the sizes. The record carries a null address and is
            // copied over the fill bytes that sized_item wrote.
            af_TuningQuery query = {in.pick(kAfTuningTypes), 0, nullptr, 0, 0};
            const bool whole = items[i].size == 0 || items[i].size >= static_cast<int32_t>(sizeof query);
            if (items[i].addr && whole) memcpy(items[i].addr, &query, sizeof query);
        }
    }
    // The null param is sent after the items have been built, so this choice doesn't change how
    // many bytes the op consumes.
    if (!present) {
        af_Process(device, command, nullptr, 0);
        return;
    }
    af_ProcessParam* param = static_cast<af_ProcessParam*>(arena.alloc(sizeof(af_ProcessParam)));
    *param = {static_cast<int32_t>(count), 0, items};
    // Here the param itself is always well formed and its size exact; the variation lies in the
    // items. build_list covers params whose stated size is wrong.
    af_Process(device, command, param, sizeof *param);
}

// Fuzzed words over a builder's record of `bytes` bytes.
void overwrite_words(FuzzInput& in, void* record, size_t bytes) {
    // Each round replaces one aligned 32-bit word; a word hit twice keeps the later value. The
    // index is below bytes / 4, so a record of 10 bytes has words 0 and 1 and its last two bytes
    // are not reached. It can land on any field, addresses included, which is why run_v1cus sets
    // the customer records' addresses after calling this. The record has to hold at least one
    // whole word.
    const uint32_t count = in.below(kAfTuningMaxWords);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t index = in.below(static_cast<uint32_t>(bytes / 4));
        const uint32_t value = in.u32();
        memcpy(static_cast<uint8_t*>(record) + 4 * index, &value, sizeof value);
    }
}

// AF_INIT_V2, AF_SET_NVRAM_DATA and AF_SET_PARAM_MAP_KEY_ORG with the records a host builds from
// its tuning (the test builders'), some of their words the fuzzer's.
void run_tuning_command(FuzzInput& in) {
    const uint32_t device = read_device(in);
    switch (in.below(kAfTuningChoices)) {
        case kAfTuningInit: {
            // One bit per item, in list order: a mask of 11 (8 + 2 + 1) leaves out the tuning
            // block alone. An absent item keeps its stated size and has a null address.
            const uint8_t mask = in.byte();
            af_InitInput record = af_tuning::initInput();
            overwrite_words(in, &record, sizeof record);
            af_tuning::NvramBlock block;
            overwrite_words(in, block.get(), sizeof(af_NvramData));
            af_HwConfig hw;
            memset(&hw, in.byte(), sizeof hw);
            af_InitOutput out = {};
            af_ProcessItem items[4] = {{0, 0, (mask & 1) ? &record : nullptr, sizeof record, 0},
                                       {1, 0, (mask & 2) ? &hw : nullptr, sizeof hw, 0},
                                       {2, 0, (mask & 4) ? block.get() : nullptr, sizeof(af_NvramData), 0},
                                       {3, 0, (mask & 8) ? &out : nullptr, sizeof out, 0}};
            af_ProcessParam param = {4, 0, items};
            af_Process(device, AF_INIT_V2, &param, sizeof param);
            break;
        }
        case kAfTuningNvram: {
            af_tuning::NvramBlock block;
            overwrite_words(in, block.get(), sizeof(af_NvramData));
            af_ProcessItem items[1] = {{0, 0, block.get(), sizeof(af_NvramData), 0}};
            af_ProcessParam param = {1, 0, items};
            af_Process(device, AF_SET_NVRAM_DATA, &param, sizeof param);
            break;
        }
        default: {
            // The size is chosen apart from the key's contents, so the library sees keys that are
            // cut short as well as whole ones.
            const int32_t size = static_cast<int32_t>(in.below(kAfTuningKeySizes));
            // Nine ids and a zero word: a size up to 40 stays inside the buffer.
            int32_t key[10] = {};
            for (int32_t i = 0; i < 9; ++i) key[i] = static_cast<int32_t>(in.below(kAfTuningKeyIds));
            // This command takes its key as the param pointer directly, with no item list around
            // it.
            af_Process(device, AF_SET_PARAM_MAP_KEY_ORG, reinterpret_cast<af_ProcessParam*>(key), size);
            break;
        }
    }
}

// ---- The frame op: the records a host builds for its frames, some of their words the fuzzer's.

// A statistics geometry of 4000 x 3000 blocks of 48 bytes, far beyond any grid the hardware makes.
af_AfoConfig frame_geometry() {
    // Fields not set below are zero. The stride of 20 is far below the 4000 blocks a row claims,
    // so the record doesn't describe a real buffer: the set-up calls that use it pass no
    // statistics, and the customer parse passes a buffer whose size was stated to the device
    // separately.
    af_AfoConfig c = {};
    c.blk_num_x = 4000;
    c.blk_num_y = 3000;
    c.afo_stride = 20;
    c.blk_sz_x = 200;
    c.blk_sz_y = 250;
    c.af_mode = 1;
    c.afo_blk_sz_byte = 48;
    c.config_number = 1;
    return c;
}

// The geometry of the simulated lens's statistics (16 x 12 blocks of 8 x 8 pixels, 48 bytes each).
af_AfoConfig lens_geometry() { return cam3a_camera::af_lens::AfoCamera{}.config(); }

void run_frame_command(FuzzInput& in, uint32_t device) {
    // This addresses five consecutive command ids starting at AF_TRIGGER, so it depends on the
    // enum keeping them together. All but AF_SET_MODE are sent without a param.
    const uint32_t which = AF_TRIGGER + in.below(5);
    if (which != AF_SET_MODE) {
        af_Process(device, which, nullptr, 0);
        return;
    }
    const uint32_t choice = in.below(kAfFrameModes);
    // The choices below the last are the mode itself; the last one reads a full word, so modes
    // outside the known range are tried too.
    uint32_t mode = choice == kAfFrameModes - 1 ? in.u32() : choice;
    af_ProcessItem items[1] = {{0, 0, &mode, sizeof mode, 0}};
    // Mode 12 goes out with a count of 0 although the item list is there. The library is then
    // asked to set a mode with a param that states no item.
    af_ProcessParam param = {mode == 12 ? 0 : 1, 0, items};
    af_Process(device, AF_SET_MODE, &param, sizeof param);
}

void run_frame_setup(FuzzInput& in, uint32_t device) {
    // One draw selects between the first-generation set-up, with a single frame record, and the V2
    // form with five items.
    if (in.below(2) == 1) {
        af_V1FrameInput v1 = {};
        v1.config = frame_geometry();
        overwrite_words(in, &v1, sizeof v1);
        af_ProcessItem items[1] = {{0, 0, &v1, sizeof v1, 0}};
        af_ProcessParam param = {1, 0, items};
        af_Process(device, AF_SETUP_AFO, &param, sizeof param);
        return;
    }
    af_AfoSetupInfo info = {};
    info.config = frame_geometry();
    overwrite_words(in, &info, sizeof info);
    const uint8_t mask = in.byte();
    af_WinStatBuf lists[2] = {};
    lists[0].count = pick_size(in, kAfFrameListCounts);
    const uint8_t kind = in.byte();
    // All 36 entries get the same kind byte, 0 to 255, and their own index as r_words. The second
    // list gets a count and otherwise stays zero, so a count can claim entries that hold nothing.
    for (int32_t i = 0; i < 36; ++i) {
        lists[0].kind[i] = kind;
        lists[0].r_words[i] = i;
    }
    lists[1].count = pick_size(in, kAfFrameListCounts);
    af_AfoFrameRecord record = {};
    record.slot_count = static_cast<int32_t>(in.below(16));
    // The statistics item is null here, so this op exercises the geometry, the lists and the
    // record without a buffer to read. The mask removes the last three items one by one; a removed
    // item still states its size.
    af_ProcessItem items[5] = {{0, 0, &info, sizeof info, 0},
                               {1, 0, nullptr, 0, 0},
                               {2, 0, (mask & 1) ? &lists[0] : nullptr, sizeof lists[0], 0},
                               {3, 0, (mask & 2) ? &lists[1] : nullptr, sizeof lists[1], 0},
                               {4, 0, (mask & 4) ? &record : nullptr, sizeof record, 0}};
    af_ProcessParam param = {5, 0, items};
    af_Process(device, AF_SETUP_AFO_V2, &param, sizeof param);
}

void run_frame_handle(FuzzInput& in, uint32_t device) {
    af_HandleInput frame = af_tuning::frameInput();
    // The fuzzed words are laid over a complete frame record. The frame usually stays plausible
    // enough to get past early checks, with a few fields far out of range.
    overwrite_words(in, &frame, sizeof frame);
    // The output item states this size instead of the record's own, so the library meets hosts
    // with a different idea of the output length.
    const int32_t out_size = pick_size(in, kAfFrameOutSizes);
    const uint8_t mask = in.byte();
    af_HandleOutput out = {};
    af_HwConfig hw = {};
    uint8_t ai_map[256] = {};
    af_WinValueList values = {};
    af_AisegInfo aiseg = {};
    af_ProcessItem items[6] = {{0, 0, &frame, sizeof frame, 0},
                               {1, 0, (mask & 1) ? &out : nullptr, out_size, 0},
                               {2, 0, (mask & 2) ? &hw : nullptr, sizeof hw, 0},
                               {3, 0, (mask & 4) ? ai_map : nullptr, sizeof ai_map, 0},
                               {4, 0, (mask & 8) ? &values : nullptr, sizeof values, 0},
                               {5, 0, (mask & 16) ? &aiseg : nullptr, sizeof aiseg, 0}};
    af_ProcessParam param = {6, 0, items};
    af_Process(device, AF_HANDLE_V2, &param, sizeof param);
}

void run_frame_pd(FuzzInput& in, uint32_t device) {
    if (in.below(2) == 0) {
        af_PdBlockRequest request = {};
        request.count = 3;
        // Three windows over the same area, whose first fields are 1, 2 and 3. overwrite_words may
        // then change the count and the windows alike.
        for (int32_t i = 0; i < 3; ++i) request.windows[i] = {1 + i, 100, 100, 400, 300, 0};
        overwrite_words(in, &request, sizeof request);
        af_PdBlockAnswer answer = {};
        af_ProcessItem items[2] = {{0, 0, &request, sizeof request, 0}, {1, 0, &answer, sizeof answer, 0}};
        af_ProcessParam param = {2, 0, items};
        af_Process(device, AF_GET_PD_BLOCKS_V2, &param, sizeof param);
        return;
    }
    // Always below kAfFramePdMaxWindows, so the size stated for the list never exceeds the array.
    // All entries are filled in, but only this many are declared.
    const uint32_t windows = in.below(kAfFramePdMaxWindows);
    af_PdWindow list[kAfFramePdMaxWindows] = {};
    // The count handed to the library is an independent word and can disagree with the list's size
    // by any amount. Neither of the two may be taken as the truth on its own.
    uint32_t count = in.u32();
    const uint8_t width = in.byte();
    // The first field cycles through 1, 2, 3, 4. The width is one input byte and can be 0.
    for (uint32_t i = 0; i < kAfFramePdMaxWindows; ++i) list[i] = {1 + static_cast<int32_t>(i % 4), 10, 10, width, 80, 0};
    uint32_t word = 0, out_count = 0;
    uint8_t record[124] = {};
    af_PdWindow out_windows[36] = {};
    int32_t flags[36] = {}, serials[36] = {};
    const int32_t size4 = pick_size(in, kAfFramePdOutSizes);
    const int32_t size5 = pick_size(in, kAfFramePdCountSizes);
    const uint32_t more = in.below(4);
    af_ProcessItem items[8] = {
        {0, 0, list, windows == 0 ? 0 : static_cast<int32_t>(windows * sizeof(af_PdWindow)), 0},
        {1, 0, &count, 4, 0},
        {2, 0, &word, 4, 0},
        {3, 0, record, sizeof record, 0},
        {4, 0, out_windows, size4, 0},
        {5, 0, &out_count, size5, 0},
        {6, 0, (more & 1) ? flags : nullptr, sizeof flags, 0},
        {7, 0, (more & 2) ? serials : nullptr, sizeof serials, 0}};
    af_ProcessParam param = {8, 0, items};
    af_Process(device, AF_GET_PD_BLOCKS, &param, sizeof param);
}

// An AFO buffer of the grid the fuzzer chose, packed as the simulated lens packs one, handed over
// by AF_SETUP_AFO_V2, AF_DO_FULL_AFO or bank by bank with the size the host states.
void run_frame_afo(FuzzInput& in, uint32_t device) {
    namespace lens = cam3a_camera::af_lens;
    const uint32_t command = in.below(kAfAfoCommands);
    lens::AfoLayout lay;
    lay.blk_num_x = 1 + static_cast<int32_t>(in.below(kAfAfoMaxX));
    lay.blk_num_y = 1 + static_cast<int32_t>(in.below(kAfAfoMaxY));
    // The stride is the width plus zero to three blocks of padding, so rows are not always packed
    // end to end.
    lay.stride = lay.blk_num_x + static_cast<int32_t>(in.below(4));
    af_AfoSetupInfo info = {};
    info.frame_number = 1;
    info.config.blk_num_x = lay.blk_num_x;
    info.config.blk_num_y = lay.blk_num_y;
    info.config.afo_stride = lay.stride;
    info.config.blk_sz_x = 16;
    info.config.blk_sz_y = 8;
    info.config.af_mode = static_cast<int32_t>(in.below(4));
    info.config.afo_blk_sz_byte = in.pick(kAfAfoBlockBytes);
    info.config.config_number = 1;
    info.setup_mode = static_cast<int32_t>(in.below(8));
    // A short buffer is packed with one row fewer than the configuration states. With a grid of
    // one row nothing is left, and `data` below becomes null.
    const bool short_one = in.below(2) == 1;
    const uint32_t size_choice = in.below(kAfAfoSizeChoices);
    const uint8_t seed = in.byte();
    std::vector<lens::AfoValues> values(static_cast<size_t>(lay.blk_num_x) * static_cast<size_t>(lay.blk_num_y));
    for (size_t k = 0; k < values.size(); ++k) {
        // Unsigned arithmetic wraps, so one seed byte gives a repeatable spread of values over the
        // whole grid. For k = 0 and a seed of 64, v is 64 and the first four values are 4, 8, 16
        // and 2, the others 0.
        const uint32_t v = static_cast<uint32_t>(k) * 2654435761u + seed;
        values[k] = {v >> 4, v >> 3, v >> 2, v >> 5, v >> 8, v >> 9, v >> 10, v >> 12, v >> 11, static_cast<uint16_t>(v & 63)};
    }
    const std::vector<uint8_t> packed = lens::pack_afo(values, lay, short_one ? lay.blk_num_y - 1 : lay.blk_num_y);
    // The buffer at its exact length, so a read past it shows.
    std::vector<uint8_t> buffer(packed);
    const int32_t length = static_cast<int32_t>(buffer.size());
    // The stated size is one byte short, absent (0) or exact. The buffer itself doesn't change, so
    // a library that trusts the grid over the stated size is caught at the vector's end.
    const int32_t size = size_choice == 1 ? length - 1 : (size_choice == 2 ? 0 : length);
    uint8_t* data = buffer.empty() ? nullptr : buffer.data();

    // Only command 0 hands the statistics over with the set-up. The other two give a null address
    // here, still with the size, and deliver the data afterwards, once the device knows the
    // geometry.
    af_ProcessItem setup_items[2] = {{0, 0, &info, sizeof info, 0}, {1, 0, command == 0 ? data : nullptr, size, 0}};
    af_ProcessParam setup = {2, 0, setup_items};
    af_Process(device, AF_SETUP_AFO_V2, &setup, sizeof setup);
    if (command == 1) {
        af_ProcessItem items[1] = {{0, 0, data, size, 0}};
        af_ProcessParam param = {1, 0, items};
        af_Process(device, AF_DO_FULL_AFO, &param, sizeof param);
    } else if (command == 2) {
        // A bank states its width without the padding, while its start advances by the full
        // stride. With 10 blocks and a stride of 12, bank 2 starts at byte 1152 and states 480
        // bytes.
        const int32_t bank_bytes = lay.blk_num_x * 48;
        for (int32_t b = 0; b < lay.blk_num_y; ++b) {
            const int64_t at = static_cast<int64_t>(b) * lay.stride * 48;
            // What remains from the bank's start to the end of the buffer, not the length of one
            // row. With a short buffer the last bank starts at or past the end: `left` is 0 and
            // the address null, and the bank is still sent.
            const int32_t left = static_cast<int32_t>(at < length ? length - at : 0);
            uint32_t index = static_cast<uint32_t>(b), bytes = static_cast<uint32_t>(bank_bytes);
            af_ProcessItem items[3] = {{0, 0, left > 0 ? data + at : nullptr, size_choice == 2 ? 0 : left, 0},
                                       {1, 0, &index, 4, 0},
                                       {2, 0, &bytes, 4, 0}};
            af_ProcessParam param = {3, 0, items};
            af_Process(device, AF_DO_BANK_AFO, &param, sizeof param);
        }
    }
}

// A point light seen through the statistics: a disc that saturates the sensor on a dark scene,
// rendered out of focus as the 16 x 12 blocks of 8 x 8 pixels the simulated lens packs.
void run_frame_spot(FuzzInput& in, uint32_t device) {
    // The position covers the picture behind the statistics: 16 blocks of 8 pixels are 128 across,
    // 12 blocks of 8 are 96 down. Near an edge the disc can reach beyond the picture.
    const int32_t cx = static_cast<int32_t>(in.below(128)), cy = static_cast<int32_t>(in.below(96));
    const int32_t radius = static_cast<int32_t>(in.below(kAfSpotMaxRadius));
    // The lowest six bits keep the background between 0 and 63, dark next to the saturated disc.
    const uint8_t background = in.byte() & 63;
    const int32_t defocus = static_cast<int32_t>(in.below(kAfSpotMaxDefocus));
    std::vector<uint8_t> buffer = spot_afo(cx, cy, radius, background, defocus);
    af_AfoSetupInfo info = {};
    info.frame_number = 1;
    info.config = lens_geometry();
    af_ProcessItem items[2] = {{0, 0, &info, sizeof info, 0},
                               {1, 0, buffer.data(), static_cast<int32_t>(buffer.size()), 0}};
    af_ProcessParam param = {2, 0, items};
    af_Process(device, AF_SETUP_AFO_V2, &param, sizeof param);
}

// The statistics hardware configuration commands with the host's records, fuzzed words over a
// consistent configuration (af_tuning::hwConfig).
void run_frame_hwconfig(FuzzInput& in, uint32_t device) {
    const af_HwConfig base = af_tuning::hwConfig();
    // The V2 command gets request, host configuration and output as three items; the
    // first-generation one gets a single record with the request inside. Both start from the same
    // base, so a difference in behaviour comes from the path and the fuzzed words.
    if (in.below(2) == 0) {
        af_HwConfigRequest q = {};
        q.afo_version = 2;
        // The request is altered before the host's configuration, and each takes its own number of
        // words from the input. Swapping the two would change the meaning of existing inputs.
        overwrite_words(in, &q, sizeof q);
        af_HwConfig host = base;
        overwrite_words(in, &host, sizeof host);
        af_HwConfig out = {};
        af_ProcessItem items[3] = {{0, 0, &q, sizeof q, 0}, {1, 0, &host, sizeof host, 0}, {2, 0, &out, sizeof out, 0}};
        af_ProcessParam param = {3, 0, items};
        af_Process(device, AF_INIT_HW_CONFIG_V2, &param, sizeof param);
        return;
    }
    af_V1HwConfigIn v1 = {};
    v1.record.request = af_tuning::v1Request(base);
    overwrite_words(in, &v1, sizeof v1);
    af_V1HwConfigOut out = {};
    af_ProcessItem items[2] = {{0, 0, &v1, sizeof v1, 0}, {1, 0, &out, sizeof out, 0}};
    af_ProcessParam param = {2, 0, items};
    af_Process(device, AF_INIT_HW_CONFIG, &param, sizeof param);
}

void run_frame(FuzzInput& in) {
    // The device is read before the choice, so an input byte keeps its role as the device
    // whichever helper follows.
    const uint32_t device = read_device(in);
    switch (in.below(kAfFrameChoices)) {
        case kAfFrameCommand: run_frame_command(in, device); break;
        case kAfFrameSetup: run_frame_setup(in, device); break;
        case kAfFrameHandle: run_frame_handle(in, device); break;
        case kAfFrameAfo: run_frame_afo(in, device); break;
        case kAfFrameHwConfig: run_frame_hwconfig(in, device); break;
        case kAfFrameSpot: run_frame_spot(in, device); break;
        default: run_frame_pd(in, device); break;
    }
}

// ---- The sync op: one record carried between two devices through the sync commands.

void run_sync(FuzzInput& in) {
    // Braces fix the order of the two reads. The ids may be equal, in which case one device talks
    // to itself.
    const uint32_t devices[2] = {read_device(in), read_device(in)};
    // The record outlives the steps: what one device writes into it is what the next command,
    // perhaps on the other device, finds there, with some words replaced in between.
    af_SyncRecord record = {};
    const uint32_t steps = in.below(kAfSyncMaxSteps);
    for (uint32_t s = 0; s < steps; ++s) {
        const uint32_t device = devices[in.below(2)];
        const uint32_t command = in.pick(kAfSyncCommands);
        if (command == AF_SET_SYNC_MANUAL_MODE) {
            const int32_t choice = in.pick(kAfSyncModes);
            uint32_t mode = choice == kAfFromInput ? in.u32() : static_cast<uint32_t>(choice);
            af_ProcessItem items[1] = {{0, 0, &mode, sizeof mode, 0}};
            af_ProcessParam param = {1, 0, items};
            af_Process(device, command, &param, sizeof param);
            continue;
        }
        if (command == AF_SET_OTP_INFO) {
            // The stated size is chosen from a table, while the array has the fixed room
            // kAfSyncOtpRoom. A size added to the table must not exceed that room.
            const int32_t size = in.pick(kAfSyncOtpSizes);
            uint8_t otp[kAfSyncOtpRoom] = {};
            // The quantity starts as a small value, then the fuzzed words are laid over the record
            // and may replace it. Sizes and contents vary independently.
            otp[offsetof(af_SyncOtpInfo, qty)] = static_cast<uint8_t>(in.below(kAfSyncQty));
            overwrite_words(in, otp, sizeof(af_SyncOtpInfo));
            af_ProcessItem items[1] = {{0, 0, otp, size, 0}};
            af_ProcessParam param = {1, 0, items};
            af_Process(device, command, &param, sizeof param);
            continue;
        }
        const int32_t word = in.pick(kAfSyncModeWords);
        // The mode word is set again at each step, replacing what a device may have stored there,
        // and overwrite_words may change it once more.
        record.sync_mode = word == kAfFromInput ? static_cast<int32_t>(in.u32()) : word;
        overwrite_words(in, &record, sizeof record);
        int32_t second = 0;
        bool with_second = false;
        // AF_GET_SYNC_IO is tried with and without the second item, AF_SYNC_AF always has it, and
        // the remaining commands get the record alone. For AF_SYNC_AF the flag is 0, 1 or an
        // arbitrary word.
        if (command == AF_GET_SYNC_IO) {
            with_second = in.below(2) != 0;
        } else if (command == AF_SYNC_AF) {
            with_second = true;
            const uint32_t flag = in.below(3);
            second = flag == 2 ? static_cast<int32_t>(in.u32()) : static_cast<int32_t>(flag);
        }
        af_ProcessItem items[2] = {{0, 0, &record, sizeof record, 0}, {1, 0, &second, sizeof second, 0}};
        af_ProcessParam param = {with_second ? 2 : 1, 0, items};
        af_Process(device, command, &param, sizeof param);
    }
}

// ---- The pdlists op: PD result lists of every kind, valid and stale, through set-up and frame.

void fill_pd_list(FuzzInput& in, af_WinStatBuf* l) {
    l->valid = static_cast<int32_t>(in.below(2));
    // The count is chosen apart from the 36 entries filled below and isn't limited to them here,
    // so the library has to bound it itself.
    l->count = pick_size(in, kAfPdListCounts);
    const uint32_t kind = in.byte();
    const int32_t source = in.pick(kAfPdListSources);
    l->source_id = source == kAfFromInput ? static_cast<int32_t>(in.u32()) : source;
    const uint32_t seed = in.byte();
    for (uint32_t i = 0; i < 36; ++i) {
        // A byte below 13 gives all entries that kind; a higher one mixes the kinds. With 20,
        // entry 0 has kind 7 and entry 6 has kind 0.
        l->kind[i] = static_cast<int32_t>(kind < 13 ? kind : (i + kind) % 13);
        l->windows[i] = af_WinStatWindow{static_cast<int32_t>(40 * i), static_cast<int32_t>(30 * (i % 6)), 200, 150,
                                         static_cast<int32_t>(i)};
        // Targets run from 0 to 1099 and so go past 1023, the highest position the loops here
        // accept. A seed of 10 gives entry 10 the value 1340 % 1100 = 240. Confidence is kept
        // between 0 and 120.
        l->target_dac[i] = static_cast<uint16_t>((seed * 97u + i * 37u) % 1100u);
        l->confidence[i] = static_cast<uint16_t>((seed + 11u * i) % 121u);
        l->saturation[i] = static_cast<int32_t>((seed * 3u + i) % 130u);
        l->ext_curve_range[i] = static_cast<int32_t>(i % 3);
        // The subtraction is done after the conversion to a signed type, so small products come
        // out negative: the range is -500 to 8425.
        l->pd_value[i] = static_cast<int32_t>(i * seed) - 500;
        l->curve_range[i] = static_cast<int32_t>(i);
    }
    overwrite_words(in, l, sizeof *l);
}

// AF_SETUP_AFO_V2 with the PD lists and the depth-map record given (null: not given), then
// AF_HANDLE_V2 on `frame`.
void setup_then_handle(uint32_t device, int32_t setup_mode, af_WinStatBuf* list_a, af_WinStatBuf* list_b,
                       af_md_Values* record, af_HandleInput* frame) {
    af_AfoSetupInfo info = {};
    info.config = frame_geometry();
    info.setup_mode = setup_mode;
    // sizeof does not evaluate its operand, so sizeof *list_a is valid when the pointer is null.
    // An absent list is therefore passed as a null address with the full size.
    af_ProcessItem items[5] = {{0, 0, &info, sizeof info, 0},
                               {1, 0, nullptr, 0, 0},
                               {2, 0, list_a, sizeof *list_a, 0},
                               {3, 0, list_b, sizeof *list_b, 0},
                               {4, 0, record, sizeof *record, 0}};
    af_ProcessParam param = {5, 0, items};
    // The set-up goes first, so the frame call that follows runs with the lists and the record
    // given for this frame. Reversing the two would pair each frame with the data of the one
    // before.
    af_Process(device, AF_SETUP_AFO_V2, &param, sizeof param);
    af_HandleOutput out = {};
    af_HwConfig hw = {};
    af_ProcessItem h[3] = {{0, 0, frame, sizeof *frame, 0}, {1, 0, &out, sizeof out, 0}, {2, 0, &hw, sizeof hw, 0}};
    af_ProcessParam hp = {3, 0, h};
    af_Process(device, AF_HANDLE_V2, &hp, sizeof hp);
}

void run_pd_lists(FuzzInput& in) {
    const uint32_t device = read_device(in);
    const int32_t setup_mode = static_cast<int32_t>(in.below(16));
    const uint32_t frames = in.below(kAfPdListFrames) + 1;
    // One frame record is kept over the loop, so the frame number builds on the previous round.
    af_HandleInput frame = af_tuning::frameInput();
    for (uint32_t f = 0; f < frames && !in.empty(); ++f) {
        af_WinStatBuf lists[2] = {};
        bool given[2] = {false, false};
        for (int32_t k = 0; k < 2; ++k) {
            given[k] = in.below(2) != 0;
            // The list is filled even when it will not be given, so the choice above doesn't shift
            // the rest of the input.
            fill_pd_list(in, &lists[k]);
        }
        const uint32_t step = in.below(3);
        // The number moves on by one, repeats, or jumps to 9998, from where later steps can carry
        // it to 9999 and 10000. Repeats and jumps make results look stale or out of order to the
        // device.
        frame.frame_number = step == 0 ? frame.frame_number + 1 : (step == 1 ? frame.frame_number : 9998);
        setup_then_handle(device, setup_mode, given[0] ? &lists[0] : nullptr, given[1] ? &lists[1] : nullptr,
                          nullptr, &frame);
    }
}

// ---- The v1cus op: the first-generation and customer commands as their hosts build them.

void v1cus_run(uint32_t device, uint32_t command, void* in, int32_t in_size, void* out, int32_t out_size,
               uint32_t out_kind) {
    af_ProcessItem items[2] = {{0, 0, in, in_size, 0}, {1, 0, out, out_size, 0}};
    // This variant caps the stated output size at 1000 bytes, and an output of 600 keeps its 600.
    // The real buffer stays whole, so the statement is never larger than the memory.
    if (out_kind == kAfV1CusOut1000) items[1].size = out_size < 1000 ? out_size : 1000;
    if (out_kind == kAfV1CusOutZero) items[1].size = 0;
    // Without an output the second item is still in the array but isn't counted.
    af_ProcessParam param = {out && out_kind != kAfV1CusOutAbsent ? 2 : 1, 0, items};
    af_Process(device, command, &param, sizeof param);
}

// The AFO buffer of a parse, its size stated to the device first.
std::vector<uint8_t> v1cus_afo(FuzzInput& in, uint32_t device) {
    std::vector<uint8_t> afo(static_cast<size_t>(in.pick(kAfV1CusAfoSizes)), in.byte());
    // This command carries its value in the item's size field; the address stays null.
    af_ProcessItem size_item = {0, 0, nullptr, static_cast<int32_t>(afo.size()), 0};
    af_ProcessParam size_param = {1, 0, &size_item};
    af_Process(device, AF_SET_AFO_BUFFER_SIZE, &size_param, sizeof size_param);
    return afo;
}

void run_v1cus(FuzzInput& in, std::set<uint32_t>* devices) {
    const uint32_t device = read_device(in);
    static const char* const kLevels[] = {"0", "1", "2"};
    // The properties are set before af_Init below, so that anything read at initialisation already
    // sees this input's values.
    properties()["vendor.debug.af.cus_algo"] = in.below(2) ? "1" : "0";
    properties()["vendor.debug.af.dumpif"] = kLevels[in.below(3)];
    const uint32_t dev = in.below(3);
    // The device filter is absent, names this device, or names its neighbour, so the dump setting
    // is tried both where it applies and where it doesn't.
    if (dev == 0) properties().erase("vendor.debug.af.dumpif_dev");
    else properties()["vendor.debug.af.dumpif_dev"] = std::to_string(dev == 1 ? device : device + 1);
    properties()["vendor.debug.af.log.enable"] = kLevels[in.below(3)];
    uint32_t out_size = 0;
    // Initialised without a param: the commands of this op have to work on a device that was given
    // no database paths.
    af_Init(device, nullptr, 0, nullptr, &out_size);
    devices->insert(device);

    // Static, so that a parse's output is still there for a later AF_CUSTOMER_HANDLE. Unlike the
    // input records below, it isn't reset before use.
    static af_CusStatsOutput stats;
    const af_HandleInput still = af_tuning::frameInput();
    int32_t frame = 0;
    const uint32_t steps = in.below(kAfV1CusMaxSteps);
    for (uint32_t s = 0; s < steps && !in.empty(); ++s) {
        const uint32_t command = in.pick(kAfV1CusCommands);
        // Read at each step, also for commands that have no output, so the number of bytes before
        // the command's own data is the same for all.
        const uint32_t out_kind = in.below(kAfV1CusOutChoices);
        switch (command) {
            case AF_INIT: {
                static af_V1InitInput v1;
                static af_tuning::NvramBlock block;
                const af_InitInput record = af_tuning::initInput();
                v1 = af_V1InitInput{};
                v1.otp_inf_pos = record.otp_inf_pos;
                v1.otp_macro_pos = record.otp_macro_pos;
                v1.lens_pos = record.lens_pos;
                v1.lens_max = record.lens_max;
                v1.lens_min = record.lens_min;
                v1.focus_area = record.focus_area;
                v1.hw_config.request = af_tuning::v1Request(af_tuning::hwConfig());
                v1.nvram = block.data();
                overwrite_words(in, &v1, sizeof v1);
                af_V1InitOutput o = {};
                v1cus_run(device, command, &v1, sizeof v1, &o, sizeof o, out_kind);
                break;
            }
            case AF_HANDLE: {
                static af_V1HandleInput v1;
                static af_V1FrameOutput o;
                v1 = af_V1HandleInput{};
                // AF_HANDLE and AF_CUSTOMER_HANDLE share this counter, so the frame number rises
                // through both. AF_SETUP_AFO uses the current value without advancing it.
                v1.frame_number = ++frame;
                v1.cur_pos = still.cur_pos;
                v1.lens_max = still.lens_max;
                v1.focus_area = still.focus_area;
                v1.iso = still.iso;
                v1.lv = still.lv;
                v1.stat_width = still.stat_width;
                v1.stat_height = still.stat_height;
                overwrite_words(in, &v1, sizeof v1);
                // Set after the fuzzed words so that it stays 0 or 1, and both states come up
                // often.
                v1.ae_stable = static_cast<int32_t>(in.below(2));
                v1cus_run(device, command, &v1, sizeof v1, &o, sizeof o, out_kind);
                break;
            }
            case AF_SETUP_AFO: {
                static af_V1FrameInput v1;
                v1 = af_V1FrameInput{};
                v1.frame_number = frame;
                v1.config = frame_geometry();
                overwrite_words(in, &v1, sizeof v1);
                v1cus_run(device, command, &v1, sizeof v1, nullptr, 0, kAfV1CusOutAbsent);
                break;
            }
            case AF_DO_FULL_AFO: {
                std::vector<uint8_t> afo = v1cus_afo(in, device);
                v1cus_run(device, command, afo.data(), static_cast<int32_t>(afo.size()), nullptr, 0, kAfV1CusOutAbsent);
                break;
            }
            case AF_CUSTOMER_PARSE_HW_STATS: {
                std::vector<uint8_t> afo = v1cus_afo(in, device);
                af_CusStatsInput p = {};
                p.config = frame_geometry();
                overwrite_words(in, &p, sizeof p);
                // The address is set after overwrite_words, which may have hit it. Moving these
                // two lines up would let the library follow a fuzzed pointer.
                p.afo.word = 0;
                p.afo.ptr = afo.empty() ? nullptr : afo.data();
                v1cus_run(device, command, &p, sizeof p, &stats, sizeof stats, out_kind);
                break;
            }
            case AF_INIT_HW_CONFIG:
            case AF_CUSTOMER_INIT_HW_CONFIG: {
                static af_V1HwConfigIn hw_in;
                static af_V1HwConfigOut hw_out;
                hw_in = af_V1HwConfigIn{};
                hw_in.record.request = af_tuning::v1Request(af_tuning::hwConfig());
                overwrite_words(in, &hw_in, sizeof hw_in);
                v1cus_run(device, command, &hw_in, sizeof hw_in, &hw_out, sizeof hw_out, out_kind);
                break;
            }
            case AF_GET_HW_CONFIG:
            case AF_CUSTOMER_TARANS_HW_CONFIG: {
                af_CusHwConfig c = {};
                overwrite_words(in, &c, sizeof c);
                static af_CusHwConfigOut o;
                // AF_GET_HW_CONFIG goes out with its input record alone; the customer command gets
                // the output in the form `out_kind` selects.
                v1cus_run(device, command, &c, sizeof c, command == AF_GET_HW_CONFIG ? nullptr : &o, sizeof o,
                          command == AF_GET_HW_CONFIG ? kAfV1CusOutAbsent : out_kind);
                break;
            }
            case AF_CUSTOMER_HANDLE: {
                af_CusHandleInput h = {};
                h.frame_number = ++frame;
                h.pos = still.cur_pos;
                overwrite_words(in, &h, sizeof h);
                h.stats.word = 0;
                // Half of the frames come without statistics. As in the parse, the address is set
                // after the fuzzed words.
                h.stats.ptr = in.below(2) ? &stats : nullptr;
                // Only the first kAfV1CusStatsWords words are altered; the rest keeps what an
                // earlier parse left. The words are consumed even when the address above is null.
                overwrite_words(in, &stats, kAfV1CusStatsWords * 4);
                static af_V1FrameOutput o;
                v1cus_run(device, command, &h, sizeof h, &o, sizeof o, out_kind);
                break;
            }
            case AF_SET_MODE: {
                uint32_t mode = in.below(13);
                v1cus_run(device, command, &mode, sizeof mode, nullptr, 0, kAfV1CusOutAbsent);
                break;
            }
            default: af_Process(device, command, nullptr, 0); break;
        }
    }
}

// ---- The aiseg op: the host AI engine's maps, frame by frame, on a device with a face.

void run_aiseg(FuzzInput& in) {
    const uint32_t device = read_device(in);
    const uint32_t frames = in.below(kAfAisegFrames) + 1;
    const bool face = in.below(2) != 0;
    af_HandleInput frame = af_tuning::frameInput();
    frame.sensor_width = 4000;
    frame.sensor_height = 3000;
    int32_t sequence = 0;
    for (uint32_t f = 0; f < frames && !in.empty(); ++f) {
        // The maps reach the device in one of two ways: inside an info record with its own sizes
        // and versions (item 5), or as a bare buffer (item 3). The choice is made per frame, so a
        // device sees the two mixed.
        const bool record = in.below(2) != 0;
        af_AisegInfo info = {};
        std::vector<uint8_t> scene, portrait;
        if (record) {
            info.valid = static_cast<int32_t>(in.below(2));
            info.map_size = pick_size(in, kAfAisegSizes);
            // The grid is 128 x 96, 96 x 128 or 120 x 90, which is 12288, 12288 or 10800 cells.
            // The map's size was chosen before and independently, so it may not match the cells.
            const uint32_t cells = in.below(3);
            info.map_width = cells == 0 ? 128 : (cells == 1 ? 96 : 120);
            info.map_height = cells == 0 ? 96 : (cells == 1 ? 128 : 90);
            info.crop = af_Rect{0, 0, 4000, 3000};
            info.scene_version = 3;
            info.portrait_version = 2;
            // The buffer follows the stated size, with nothing allocated for a negative one. The
            // portrait map is either absent or equally long, as the record has one size for both.
            scene.resize(info.map_size > 0 ? static_cast<size_t>(info.map_size) : 0);
            if (in.below(2) != 0) portrait.resize(scene.size());
        } else {
            scene.resize(static_cast<size_t>(pick_size(in, kAfAisegSizes)));
            frame.ai_words[2] = pick_size(in, kAfAisegOrientations);
        }
        // The sequence number advances in only some of the frames, so new map contents also arrive
        // under a number the device has seen before.
        if (in.below(2) != 0) ++sequence;
        frame.ai_words[1] = sequence;
        info.sequence = sequence;
        const uint8_t label = in.byte(), prob = in.byte();
        const uint32_t pattern = in.below(kAfAisegPatterns);
        fill_ai_map(&scene, label, prob, pattern);
        // The portrait map takes the same pattern with its label reduced to 0 to 7.
        fill_ai_map(&portrait, static_cast<uint8_t>(label % 8), prob, pattern);
        info.scene_map = scene.empty() ? nullptr : scene.data();
        info.portrait_map = portrait.empty() ? nullptr : portrait.data();
        frame.lv = in.pick(kAfAisegLvs);
        frame.frame_number += 1;

        af_AfoSetupInfo setup = {};
        setup.config = frame_geometry();
        if (face) {
            setup.fd_block.valid = 1;
            setup.fd_block.count = 1;
            const int32_t rect[4] = {1800, 1200, 400, 400};
            memcpy(setup.fd_block.rect, rect, sizeof rect);
            setup.fd_block.cv = 80;
        }
        af_ProcessItem s_items[1] = {{0, 0, &setup, sizeof setup, 0}};
        af_ProcessParam s_param = {1, 0, s_items};
        af_Process(device, AF_SETUP_AFO_V2, &s_param, sizeof s_param);

        af_HandleOutput out = {};
        af_HwConfig hw = {};
        af_WinValueList values = {};
        // Null when the record carries the maps, so one frame never delivers them in both ways;
        // the item's size is then 0 as well.
        uint8_t* map = record || scene.empty() ? nullptr : scene.data();
        af_ProcessItem items[6] = {{0, 0, &frame, sizeof frame, 0},
                                   {1, 0, &out, sizeof out, 0},
                                   {2, 0, &hw, sizeof hw, 0},
                                   {3, 0, map, map ? static_cast<int32_t>(scene.size()) : 0, 0},
                                   {4, 0, &values, sizeof values, 0},
                                   {5, 0, record ? &info : nullptr, sizeof info, 0}};
        // The info item counts only when it is used; otherwise the list ends one item earlier.
        af_ProcessParam param = {record ? 6 : 5, 0, items};
        af_Process(device, AF_HANDLE_V2, &param, sizeof param);

        af_PdBlockRequest request = {};
        request.count = 1;
        // The same rectangle as the face given in the set-up. The request follows the frame call,
        // so it is answered from the state that frame left.
        request.windows[0] = {3, 1800, 1200, 400, 400, 0};
        af_PdBlockAnswer answer = {};
        af_ProcessItem pd_items[2] = {{0, 0, &request, sizeof request, 0}, {1, 0, &answer, sizeof answer, 0}};
        af_ProcessParam pd_param = {2, 0, pd_items};
        af_Process(device, AF_GET_PD_BLOCKS_V2, &pd_param, sizeof pd_param);
    }
}

// ---- The depthmap op: the depth map's record and an external tracker, frame by frame.

void fill_md_record(FuzzInput& in, af_md_Values* r) {
    r->slot_count = in.pick(kAfMdSlotCounts);
    if (r->slot_count == kAfFromInput) r->slot_count = static_cast<int32_t>(in.u32());
    const uint32_t index = in.below(kAfMdIndexChoices);
    for (int32_t k = 0; k < 8; ++k) {
        // The list entries are addressed from 100 up. A list has 36 entries, so 100 + k lies
        // inside it, while 136 + k is the first index past the end and beyond. The third choice
        // takes arbitrary words.
        if (index == kAfMdIndexInList) r->slot_pd_index[k] = 100 + k;
        else if (index == kAfMdIndexBeyond) r->slot_pd_index[k] = 136 + k;
        else r->slot_pd_index[k] = static_cast<int32_t>(in.u32());
    }
    const uint32_t seed = in.byte();
    // One column count and one row count serve all eight slots. Either may be an arbitrary word,
    // so the grid can be far larger than the mask that holds it.
    int32_t grid[2];
    for (int32_t& g : grid) {
        g = in.pick(kAfMdGrids);
        if (g == kAfFromInput) g = static_cast<int32_t>(in.u32());
    }
    const uint8_t fill = in.byte();
    const uint32_t valid = in.byte();
    for (uint32_t k = 0; k < 8; ++k) {
        // The values derive from one seed byte to keep inputs short. A seed of 10 gives slot 1 the
        // foreground position 1381 % 1100 = 281. Positions reach 1099, confidences 120.
        r->fg[k][0] = static_cast<int32_t>((seed * 131u + k * 71u) % 1100u);
        r->fg[k][1] = static_cast<int32_t>((seed + 13u * k) % 121u);
        r->bg[k][0] = static_cast<int32_t>((seed * 29u + k * 53u) % 1100u);
        r->bg[k][1] = static_cast<int32_t>((seed + 7u * k) % 121u);
        memset(r->map[k].mask, fill, sizeof r->map[k].mask);
        r->map[k].columns = grid[0];
        r->map[k].rows = grid[1];
        // Each bit of the byte is one slot's flag: a value of 5 makes slots 0 and 2 valid.
        r->slot_valid[k] = static_cast<int32_t>((valid >> k) & 1u);
    }
    r->map[0].word_10 = static_cast<int32_t>(in.u32());
}

void run_depth_map(FuzzInput& in) {
    const uint32_t device = read_device(in);
    const uint32_t frames = in.below(kAfMdFrames) + 1;
    // Kept over the frames, so a tracker field that is set again each round changes against the
    // background of an otherwise steady frame.
    af_HandleInput frame = af_tuning::frameInput();
    for (uint32_t f = 0; f < frames && !in.empty(); ++f) {
        af_WinStatBuf list = {};
        fill_pd_list(in, &list);
        af_md_Values record = {};
        fill_md_record(in, &record);
        frame.ext_track_source = static_cast<int32_t>(in.below(2));
        // The flag is 0, 1 or an arbitrary word, since a host's flag need not be limited to the
        // first two.
        const uint32_t updated = in.below(3);
        frame.ot_valid = updated == 2 ? static_cast<int32_t>(in.u32()) : static_cast<int32_t>(updated);
        frame.ext_track_valid = static_cast<int32_t>(in.below(2));
        // An invalid tracker comes with an empty rectangle. The three words below are drawn in
        // either case, so the tracker may be invalid and still carry a position and a confidence.
        frame.ot_rect = frame.ext_track_valid ? af_Rect{1800, 1300, 400, 400} : af_Rect{0, 0, 0, 0};
        frame.ext_track_words[0] = static_cast<int32_t>(in.below(1001));
        frame.ext_track_words[1] = static_cast<int32_t>(in.below(1100));
        frame.ext_track_words[2] = static_cast<int32_t>(in.below(101));
        // The trigger is sent ahead of the frame, so a search it starts already sees this frame's
        // lists and record.
        if (in.below(2) != 0) af_Process(device, AF_TRIGGER, nullptr, 0);
        ++frame.frame_number;
        setup_then_handle(device, 0, &list, nullptr, &record, &frame);
    }
}

void install_host_functions() {
    // Called at the start of an input, because an earlier one may have left callbacks null, and
    // again before the devices are finalised.
    ext_func_common functions = host_functions();
    af_Process(0, AF_SET_EXTERNAL_FUNCTION_SET, reinterpret_cast<af_ProcessParam*>(&functions), sizeof functions);
}

// ---- The channel op: camera-debug lines written to the device's input property, each served by
// a still frame.

void run_channel(FuzzInput& in) {
    const uint32_t device = read_device(in);
    const std::string suffix = std::to_string(device);
    properties()["vendor.debug.af.enable." + suffix] = "1";
    const uint32_t lines = in.below(kAfChannelLines) + 1;
    for (uint32_t l = 0; l < lines; ++l) {
        const int32_t id = in.pick(kAfChannelIds);
        // The line has the form "id value value ...", as in "3 0 1", with numbers in decimal. It
        // may have no values at all.
        std::string line = std::to_string(id == kAfFromInput ? static_cast<int32_t>(in.u32()) : id);
        const uint32_t count = in.below(kAfChannelMaxValues + 1);
        for (uint32_t k = 0; k < count; ++k) {
            const int32_t v = in.pick(kAfChannelValues);
            line += " " + std::to_string(v == kAfFromInput ? static_cast<int32_t>(in.u32()) : v);
        }
        // Two endings the parser has to cope with: a token that is not a number, and one that does
        // not fit in 32 bits.
        const uint32_t tail = in.below(3);
        if (tail == 1) line += " x7";
        if (tail == 2) line += " 99999999999";
        properties()["vendor.debug.af.input." + suffix] = line;
        // Built afresh for each line, so the frame number and the lens position don't change; only
        // the property differs from one call to the next.
        af_HandleInput frame = af_tuning::frameInput();
        af_HandleOutput out = {};
        af_HwConfig hw = {};
        af_ProcessItem items[3] = {{0, 0, &frame, sizeof frame, 0}, {1, 0, &out, sizeof out, 0}, {2, 0, &hw, sizeof hw, 0}};
        af_ProcessParam param = {3, 0, items};
        af_Process(device, AF_HANDLE_V2, &param, sizeof param);
    }
}

// ---- The afoscene op: a scene's statistics at the lens position the device asks for.

int32_t scene_word(FuzzInput& in, int32_t choice) { return choice == kAfFromInput ? static_cast<int32_t>(in.u32()) : choice; }

// One frame of the per-frame call with the lens at `lens`; the position the device asks for, or
// `last` when it asks for none within the DAC range.
int32_t handle_frame(int32_t device, af_HandleInput& frame, int32_t lens, int32_t last) {
    // The number is advanced in the caller's record, so successive calls form a sequence without
    // the callers counting.
    ++frame.frame_number;
    frame.cur_pos = lens;
    af_HandleOutput out = {};
    af_HwConfig hw = {};
    af_ProcessItem items[3] = {{0, 0, &frame, sizeof frame, 0}, {1, 0, &out, sizeof out, 0}, {2, 0, &hw, sizeof hw, 0}};
    af_ProcessParam param = {3, 0, items};
    af_Process(device, AF_HANDLE_V2, &param, sizeof param);
    // 0 and 1023 are both accepted. An answer of -1 or 1024 leaves the lens where `last` says, so
    // a caller never moves it out of range.
    return out.focus_pos >= 0 && out.focus_pos <= 1023 ? out.focus_pos : last;
}

void run_afo_scene(FuzzInput& in) {
    namespace lens = cam3a_camera::af_lens;
    const uint32_t device = read_device(in);
    const fuzz_ae::Scene scene = fuzz_ae::read_scene(in, kAfSceneHead);
    af_AfoSetupInfo info = {};
    info.config.blk_num_x = scene_word(in, in.pick(kAfSceneBlocks));
    info.config.blk_num_y = scene_word(in, in.pick(kAfSceneBlocks));
    const int32_t stride_more = scene_word(in, in.pick(kAfSceneStrides));
    // The addition is done unsigned because both terms may be arbitrary words; a signed overflow
    // would be undefined and would be reported against the fuzzer instead of the library.
    info.config.afo_stride = static_cast<int32_t>(static_cast<uint32_t>(info.config.blk_num_x) + static_cast<uint32_t>(stride_more));
    info.config.afo_blk_sz_byte = in.pick(kAfSceneBlockBytes);
    info.config.af_mode = static_cast<int32_t>(in.below(3));
    info.config.blk_sz_x = 16;
    info.config.blk_sz_y = 8;
    info.config.config_number = 1;
    lens::AfoLayout lay;
    lay.v3 = in.below(2) == 1;
    const uint32_t frames = in.below(kAfSceneFrames) + 1;
    const int32_t sharpest = static_cast<int32_t>(in.below(1024));
    // The grid the buffer truly holds: the declared one where it is sound.
    const af_AfoConfig& c = info.config;
    // The declared grid is used for the buffer only within these bounds, which also limits the
    // allocation. Otherwise the layout keeps its defaults, and the configuration claims a grid the
    // buffer doesn't have, which the library has to notice from the buffer's size.
    if (c.blk_num_x >= 1 && c.blk_num_x <= kAfSceneMaxX && c.blk_num_y >= 1 && c.blk_num_y <= kAfSceneMaxY &&
        c.afo_stride >= c.blk_num_x && c.afo_stride <= 2 * kAfSceneMaxX) {
        lay.blk_num_x = c.blk_num_x;
        lay.blk_num_y = c.blk_num_y;
        lay.stride = c.afo_stride;
    }
    af_HandleInput frame = af_tuning::frameInput();
    int32_t at = frame.cur_pos;
    for (uint32_t f = 0; f < frames; ++f) {
        // The distance from the sharpest position decides how far out of focus the scene is
        // rendered; it is the same on either side.
        const int32_t off = at > sharpest ? at - sharpest : sharpest - at;
        std::vector<uint8_t> buffer = scene_afo(scene, lay, off);
        info.frame_number = static_cast<int32_t>(f + 1);
        af_ProcessItem setup_items[2] = {{0, 0, &info, sizeof info, 0},
                                         {1, 0, buffer.data(), static_cast<int32_t>(buffer.size()), 0}};
        af_ProcessParam setup = {2, 0, setup_items};
        af_Process(device, AF_SETUP_AFO_V2, &setup, sizeof setup);
        // The position asked for is where the lens stands in the next frame, without delay, so the
        // statistics react to the device's decision at once. run_loop has the slower lens.
        at = handle_frame(device, frame, at, at);
    }
}

// ---- The loop op: a camera whose lens follows what the device decides, late and at its speed.

// The loop's PD list A: one window over the focus area or a 3 x 3 grid around it, each giving the
// sharpest position off by `error`, with the host's confidence.
void fill_loop_pd(af_WinStatBuf* l, uint32_t windows, int32_t kind, uint16_t confidence, int32_t target, int32_t pos) {
    *l = af_WinStatBuf{};
    l->valid = 1;
    l->count = static_cast<int32_t>(windows);
    l->source_id = 256;
    for (uint32_t i = 0; i < windows; ++i) {
        // A single window takes the middle cell of the grid, 1800, 1300, which is the focus area
        // run_loop asks for. Of nine, window 5 is column 2, row 1 and starts at 2200, 1300.
        // Callers pass 1 or 9.
        const int32_t col = windows == 1 ? 1 : static_cast<int32_t>(i % 3), row = windows == 1 ? 1 : static_cast<int32_t>(i / 3);
        l->windows[i] = af_WinStatWindow{1400 + 400 * col, 900 + 400 * row, 400, 400, static_cast<int32_t>(i)};
        l->kind[i] = kind;
        // Clamped before the conversion to 16 bits: a target of -8 would otherwise become 65528.
        const int32_t t = target < 0 ? 0 : (target > 1023 ? 1023 : target);
        l->target_dac[i] = static_cast<uint16_t>(t);
        l->confidence[i] = confidence;
        // Signed, four units per position step: a target of 520 seen from 500 gives 80, seen from
        // 540 it gives -80.
        l->pd_value[i] = (t - pos) * 4;
        l->curve_range[i] = 1;
    }
}

void run_loop(FuzzInput& in) {
    const uint32_t device = read_device(in);
    // Half of the loops set the device up with the search tuning first; the others run on whatever
    // state earlier calls of the input left.
    if (in.below(2) != 0) {
        af_InitInput record = af_tuning::initInput();
        af_tuning::NvramBlock block;
        // The search tuning goes in before the fuzzed words. In the other order it could write
        // over them and cancel what the input asked for.
        cam3a_camera::af_lens::loop_search_tuning(block.get());
        overwrite_words(in, block.get(), sizeof(af_NvramData));
        af_HwConfig hw = af_tuning::hwConfig();
        af_InitOutput out = {};
        af_ProcessItem items[4] = {{0, 0, &record, sizeof record, 0},
                                   {1, 0, &hw, sizeof hw, 0},
                                   {2, 0, block.get(), sizeof(af_NvramData), 0},
                                   {3, 0, &out, sizeof out, 0}};
        af_ProcessParam param = {4, 0, items};
        af_Process(device, AF_INIT_V2, &param, sizeof param);
    }
    uint32_t mode = in.below(13);
    af_ProcessItem mode_item = {0, 0, &mode, sizeof mode, 0};
    af_ProcessParam mode_param = {1, 0, &mode_item};
    af_Process(device, AF_SET_MODE, &mode_param, sizeof mode_param);
    const uint32_t scene = in.below(kAfLoopScenes);
    int32_t sharpest = in.pick(kAfLoopSharpest);
    const uint32_t lag = in.below(kAfLoopLags);
    const int32_t speed = in.pick(kAfLoopSpeeds);
    const uint32_t face = in.below(3);
    const uint32_t pd = in.below(3);
    const int32_t kind = in.pick(kAfLoopPdKinds);
    // Kept between 0 and 120: a byte of 250 gives 8.
    const uint16_t confidence = in.byte() % 121;
    const int32_t error = in.pick(kAfLoopPdErrors);
    af_HandleInput frame = af_tuning::frameInput();
    frame.lv = in.pick(kAfLoopLvs);
    frame.iso = in.pick(kAfLoopIsos);
    frame.state_word = static_cast<int32_t>(in.below(2));
    const uint32_t trigger = in.below(4);
    const uint32_t frames = in.below(kAfLoopFrames) + 1;
    const bool moves = in.below(2) != 0;

    af_AfoSetupInfo setup = {};
    setup.config = lens_geometry();
    setup.setup_mode = pd ? 2 : 0;
    // The lens's true positions, newest first; it reports the one `lag` frames back.
    int32_t pos = frame.cur_pos, target = pos;
    // The initialiser names three entries. If kAfLoopLags grows, the additional ones start at 0,
    // and a lag that reaches them reports a lens at 0 during the first frames.
    int32_t history[kAfLoopLags] = {pos, pos, pos};
    // The loop never reaches UINT32_MAX, so the first choice means no trigger. The others trigger
    // at frame 0, 2 or 6, provided the loop is that long.
    const uint32_t trigger_frame[4] = {UINT32_MAX, 0, 2, 6};
    for (uint32_t f = 0; f < frames; ++f) {
        // Halfway through, the subject moves to another distance: from table entry 0 to entry 3,
        // and from any other position to entry 0. With 20 frames this happens at frame 10, and
        // frames 10 to 12 count as settling.
        if (moves && f == frames / 2) sharpest = kAfLoopSharpest[0] == sharpest ? kAfLoopSharpest[3] : kAfLoopSharpest[0];
        // The host's AE follows the new scene for three frames.
        const bool settling = moves && f >= frames / 2 && f < frames / 2 + 3;
        frame.ae_stable = settling ? 0 : 1;
        frame.lv_diff_large = settling ? 1 : 0;
        if (f == trigger_frame[trigger]) af_Process(device, AF_TRIGGER, nullptr, 0);
        // Rendered at the lens's true position, not the one reported to the device. With a lag the
        // two differ while the lens moves, and the device has to cope with that.
        std::vector<uint8_t> afo = loop_afo(scene, pos - sharpest);
        af_FdInputBlock& fd = setup.fd_block;
        fd = af_FdInputBlock{};
        if (face) {
            // Choice 2 moves the face by 40 each frame, so at frame 5 it starts at 2000. Choice 1
            // keeps it in place.
            const int32_t shift = face == 2 ? static_cast<int32_t>(f) * 40 : 0;
            fd.valid = 1;
            fd.count = 1;
            fd.rect[0] = 1800 + shift;
            fd.rect[1] = 1300;
            fd.rect[2] = 400;
            fd.rect[3] = 400;
            fd.cv = 80;
        }
        ++setup.frame_number;
        af_WinStatBuf list = {};
        // The target is the sharpest position off by `error`, and the PD value is taken from the
        // newest position. One window or the grid of nine is used.
        if (pd) fill_loop_pd(&list, pd == 1 ? 1 : 9, kind, confidence, sharpest + error, history[0]);
        af_ProcessItem s_items[3] = {{0, 0, &setup, sizeof setup, 0},
                                     {1, 0, afo.data(), static_cast<int32_t>(afo.size()), 0},
                                     {2, 0, pd ? &list : nullptr, sizeof list, 0}};
        af_ProcessParam s_param = {3, 0, s_items};
        af_Process(device, AF_SETUP_AFO_V2, &s_param, sizeof s_param);
        if (pd || face) {
            // The host asks for the windows it gives PD results of: the focus area of the PD
            // windows' kind, the face.
            af_PdBlockRequest request = {};
            // The count is both the index and the number of windows so far. With PD and a face the
            // request has two entries, with only one of them a single entry at index 0.
            if (pd) request.windows[request.count++] = {kind, 1800, 1300, 400, 400, 0};
            if (face) request.windows[request.count++] = {3, fd.rect[0], fd.rect[1], fd.rect[2], fd.rect[3], 0};
            af_PdBlockAnswer answer = {};
            af_ProcessItem pd_items[2] = {{0, 0, &request, sizeof request, 0}, {1, 0, &answer, sizeof answer, 0}};
            af_ProcessParam pd_param = {2, 0, pd_items};
            af_Process(device, AF_GET_PD_BLOCKS_V2, &pd_param, sizeof pd_param);
        }
        // The device is told where the lens was `lag` frames ago. The previous target goes in as
        // the fallback, so without a new decision the lens keeps heading for the old one.
        target = handle_frame(device, frame, history[lag], target);
        // The lens moves toward the target by at most `speed` and never past it: from 300 to 520
        // at speed 100 it stands at 400, 500 and then 520. At the target the step is 0.
        pos += target > pos ? std::min(speed, target - pos) : -std::min(speed, pos - target);
        // Shifted from the oldest entry down, so each value is copied before it is replaced. Going
        // upward would spread the newest position over the whole history.
        for (uint32_t k = kAfLoopLags - 1; k > 0; --k) history[k] = history[k - 1];
        history[0] = pos;
    }
}

void run_call(FuzzInput& in, std::set<uint32_t>* devices) {
    switch (in.below(kAfOpCount)) {
        case kAfOpProperty: {
            const char* name = kAfPropertyNames[in.below(kAfPropertyNameCount)];
            // The values below kAfPropertyValueCount select a listed string, the next one removes
            // the property, and the last one stores text from the input. Removal matters because
            // an absent property and an empty one are different cases for a reader.
            const uint32_t value = in.below(kAfPropertyValueCount + 2);
            if (value < kAfPropertyValueCount) properties()[name] = kAfPropertyValues[value];
            else if (value == kAfPropertyValueCount) properties().erase(name);
            else properties()[name] = in.text(16);
            break;
        }
        case kAfOpInit: run_init(in, devices); break;
        case kAfOpFinalize: {
            const uint32_t device = read_device(in);
            uint32_t out_size = 0;
            // The output size is optional, and the device need not have been initialised. It stays
            // in `devices`, so it is finalised again at the end if an op of this input initialised
            // it.
            af_Finalize(device, nullptr, 0, nullptr, in.below(2) ? &out_size : nullptr);
            break;
        }
        case kAfOpProcess: run_process(in); break;
        case kAfOpTable: run_table_command(in); break;
        case kAfOpTuning: run_tuning_command(in); break;
        case kAfOpFrame: run_frame(in); break;
        case kAfOpSync: run_sync(in); break;
        case kAfOpPdLists: run_pd_lists(in); break;
        case kAfOpV1Cus: run_v1cus(in, devices); break;
        case kAfOpAiseg: run_aiseg(in); break;
        case kAfOpDepthMap: run_depth_map(in); break;
        case kAfOpChannel: run_channel(in); break;
        case kAfOpAfoScene: run_afo_scene(in); break;
        case kAfOpLoop: run_loop(in); break;
        case kAfOpCallbacks:
        default: {
            // Callbacks left out here stay null for the following calls, until another such op or
            // the next install_host_functions().
            ext_func_common functions = pick_functions(in);
            af_Process(0, AF_SET_EXTERNAL_FUNCTION_SET, reinterpret_cast<af_ProcessParam*>(&functions), sizeof functions);
            break;
        }
    }
}

}  // namespace
}  // namespace fuzz_af

int cam3a_fuzz_af_exports(const uint8_t* data, size_t size) {
    using namespace fuzz_af;
    // Builds the databases before the first input is run, so a failure shows as an abort here and
    // not in the middle of an op.
    tuning();
    // Properties and callbacks outlive an input, so both are put back to a known state first.
    // Without this a crash could depend on the inputs that ran before it and would not reproduce
    // from its own file.
    properties().clear();
    install_host_functions();
    FuzzInput in(data, size);
    std::set<uint32_t> devices;
    // Two limits: the number of calls and the end of the input. The test is made between calls, so
    // an op that has begun still runs through when the bytes give out.
    for (int call = 0; call < kAfMaxCalls && !in.empty(); ++call) run_call(in, &devices);
    properties().clear();
    // The last callbacks op may have left some of them null. The full set is put back before the
    // devices are finalised, so the cleanup runs under the same conditions for each input.
    install_host_functions();
    for (const uint32_t device : devices) af_Finalize(device, nullptr, 0, nullptr, nullptr);
    return 0;
}
