/*
 * Decides, item by item, whether a command works on the host's memory or on a library-owned copy.
 * The command table drives it: slots are numbered from the table once, binding picks or fills a
 * buffer for each item, and the copy back returns what the command wrote to local copies. The
 * copies live in the IF buffer and are reused by later calls. A bound set keeps a pointer to the
 * host's list, so that list must outlive the copy back.
 */
#include "af_items.h"

#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "af_log.h"

namespace {

// Items copied into a local buffer: those with a defined size that are neither used at the
// host's address nor a raw param, a size value or a list entry.
bool is_copied(const af_ItemSpec& spec) {
    return spec.size > 0 && (spec.use & (AF_ITEM_ADDRESS | AF_ITEM_RAW | AF_ITEM_SIZE | AF_ITEM_ENTRY)) == 0;
}

// The command whose slots a command uses: 33 shares 7's, which have the same sizes.
uint32_t slot_owner(uint32_t command) {
    // Sharing is possible only while the sizes agree, because a slot's buffer is allocated once,
    // at the size first asked for.
    return command == AF_CUSTOMER_INIT_HW_CONFIG ? static_cast<uint32_t>(AF_INIT_HW_CONFIG) : command;
}

// First slot of each command, and the total, counted once from the table.
struct SlotBases {
    int32_t base[AF_COMMAND_COUNT];
    int32_t total;
    SlotBases() : base(), total(0) {
        // If commands 0, 1 and 2 have 2, 0 and 3 copied items, their bases are 0, 2 and 2 and the
        // total is 5. A command that borrows slots adds nothing.
        for (uint32_t c = 0; c < AF_COMMAND_COUNT; ++c) {
            base[c] = total;
            if (slot_owner(c) != c) continue;
            const af_CommandSpec& spec = af_CommandTable[c];
            for (int32_t i = 0; i < spec.item_count; ++i) total += is_copied(spec.items[i]) ? 1 : 0;
        }
    }
};

const SlotBases& slot_bases() {
    static const SlotBases bases;
    return bases;
}

size_t copy_size(int32_t host, int32_t defined) {
    // Zero or negative sizes give 0, so no negative value reaches memcpy as a huge count.
    if (host <= 0 || defined <= 0) return 0;
    return static_cast<size_t>(host < defined ? host : defined);
}

}  // namespace

af_ProcessParam af_bind_param(const af_ProcessParam* param, int32_t size) {
    af_ProcessParam bound = {};
    if (!param || size <= 0) return bound;
    const size_t bytes = static_cast<size_t>(size) < sizeof bound ? static_cast<size_t>(size) : sizeof bound;
    memcpy(&bound, param, bytes);
    // With 8-byte pointers `items` fills bytes 8 to 15, so a size of 12 brings half an address and
    // gives an empty list. Callers can rely on a count above 0 meaning non-null items.
    if (bytes < offsetof(af_ProcessParam, items) + sizeof bound.items || bound.number < 1 || !bound.items) {
        bound.number = 0;
        bound.items = nullptr;
    }
    return bound;
}

bool af_is_raw(uint32_t command) {
    return command < AF_COMMAND_COUNT && (af_CommandTable[command].items[0].use & AF_ITEM_RAW) != 0;
}

const af_CommandSpec& af_command_spec(uint32_t command) { return af_CommandTable[command]; }

int32_t af_item_slot(uint32_t command, int32_t index) {
    if (command >= AF_COMMAND_COUNT) return -1;
    const uint32_t owner = slot_owner(command);
    const af_CommandSpec& spec = af_CommandTable[owner];
    if (index < 0 || index >= spec.item_count || !is_copied(spec.items[index])) return -1;
    // With base 5 and items copied, address, copied, index 2 gets slot 6: only copied items before
    // it count.
    int32_t slot = slot_bases().base[owner];
    for (int32_t i = 0; i < index; ++i) slot += is_copied(spec.items[i]) ? 1 : 0;
    return slot;
}

// The total is the first number past the table's own slots, so it must stay below
// kAfLocalItemSlots or afc_process refuses it.
int32_t af_win_stat_slot() { return slot_bases().total; }

void* afc_process(af_IF_Data* iface, const af_ProcessParam& list, int32_t index, int32_t slot, int32_t defined,
                  const char* name) {
    if (index < 0 || index >= list.number || !list.items[index].addr) return nullptr;
    const af_ProcessItem& item = list.items[index];
    const bool log = g_af_log.level > 0 && iface->frame_number <= 9;
    // Only an exact match is used in place; a larger host item is copied too. Writes then land
    // directly in the host's memory and need no copy back.
    if (item.size == defined) {
        if (log) {
            af_log_print("[afc_process][%s][%d] size(input, define)(%d, %d). use input buffer\n", name,
                         static_cast<int>(index), static_cast<int>(item.size), static_cast<int>(defined));
        }
        return item.addr;
    }
    if (slot < 0 || slot >= kAfLocalItemSlots) return nullptr;
    if (!iface->local_items[slot]) {
        // The buffer is never resized, so each use of a slot must pass the same `defined`.
        iface->local_items[slot] = calloc(1, static_cast<size_t>(defined));
        if (!iface->local_items[slot]) {
            if (log) af_log_print("[afc_process][%s][%d] allocate local buffer fail.\n", name, static_cast<int>(index));
            return nullptr;
        }
        if (log) {
            af_log_print("[afc_process][%s][%d] allocate local buffer. size %d\n", name, static_cast<int>(index),
                         static_cast<int>(defined));
        }
    }
    // With 40 host bytes for a defined 64, bytes 40 to 63 keep what the slot held before.
    memcpy(iface->local_items[slot], item.addr, copy_size(item.size, defined));
    if (log) {
        af_log_print("[afc_process][%s][%d] size(input, define)(%d, %d). copy to local buffer\n", name,
                     static_cast<int>(index), static_cast<int>(item.size), static_cast<int>(defined));
    }
    return iface->local_items[slot];
}

void* afc_process_address(const af_ProcessParam& list, int32_t index, int32_t need, const char* name) {
    if (index < 0 || index >= list.number || !list.items[index].addr) return nullptr;
    const af_ProcessItem& item = list.items[index];
    // For a need of 64, sizes 0, 64 and 80 pass, while 40 and -1 are refused.
    if (item.size < 0 || (item.size > 0 && item.size < need)) {
        AF_LOG("[afc_process][%s][%d] fail! size %d below %d. skip item\n", name, static_cast<int>(index),
               static_cast<int>(item.size), static_cast<int>(need));
        return nullptr;
    }
    return item.addr;
}

void af_bind_items(af_IF_Data* iface, uint32_t command, const af_ProcessParam& list, af_BoundItems* bound) {
    *bound = {};
    bound->command = command;
    bound->list = &list;
    if (command >= AF_COMMAND_COUNT) return;
    const af_CommandSpec& spec = af_CommandTable[command];
    for (int32_t i = 0; i < spec.item_count; ++i) {
        const af_ItemSpec& item = spec.items[i];
        if (item.use & AF_ITEM_ADDRESS) {
            bound->data[i] = afc_process_address(list, i, item.size, spec.name);
        } else if (is_copied(item)) {
            bound->data[i] = afc_process(iface, list, i, af_item_slot(command, i), item.size, spec.name);
            // A non-null buffer proves that entry i exists, so the host's address is read only
            // after that test.
            bound->local[i] = bound->data[i] && bound->data[i] != list.items[i].addr;
        }
    }
}

void af_copy_back(const af_BoundItems& bound) {
    if (bound.command >= AF_COMMAND_COUNT) return;
    const af_CommandSpec& spec = af_CommandTable[bound.command];
    for (int32_t i = 0; i < spec.item_count; ++i) {
        if (!bound.local[i] || !(spec.items[i].use & AF_ITEM_OUT)) continue;
        const af_ProcessItem& item = bound.list->items[i];
        // The `local` flag implies a host item with an address. For a host size of 80 and a
        // defined 64, the last 16 host bytes stay untouched.
        memcpy(item.addr, bound.data[i], copy_size(item.size, spec.items[i].size));
    }
}
