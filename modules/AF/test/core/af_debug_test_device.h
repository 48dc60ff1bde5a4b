// What the debug tests of the AF core share: a device with its Main buffer and laid-out debug
// block, and list entries that compare and print.
#pragma once

#include <stdint.h>

#include <ostream>
#include <vector>

#include "af_core.h"
#include "af_main.h"

namespace af_debug_test {

// Creates the device's Main buffer and lays out its debug block.
inline af_Main_Data* made(uint32_t device) {
    AF_Create_Main(device);
    afc_initDebugBlock(af_Device(device));
    return AF_GetBuf_Main(device);
}

struct Entry {
    uint32_t tag;
    uint32_t value;
};
inline bool operator==(const Entry& a, const Entry& b) { return a.tag == b.tag && a.value == b.value; }
inline std::ostream& operator<<(std::ostream& os, const Entry& e) {
    return os << std::hex << "{0x" << e.tag << ", " << std::dec << e.value << "}";
}

// The list's counted entries.
inline std::vector<Entry> entries(const af_DebugInfo& list) {
    std::vector<Entry> out;
    for (int32_t i = 0; i < list.count; ++i) out.push_back({list.entries[i].tag, list.entries[i].value});
    return out;
}

}  // namespace af_debug_test
