// The module-slot pattern every AF module follows: a process-wide table of 20 device slots, a
// working buffer allocated zeroed at create and freed at delete, and the module's log lines. A
// module's slot file holds its table, its texts and its four operations (AF_Create_<Module>,
// AF_Delete_<Module>, AF_GetBuf_<Module>, AF_GetState_<Module>), each a call of the functions
// below with the module's description.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Device ids are 0..19; the id is the slot's index.
inline constexpr uint32_t kAfDeviceCount = 20;

// One device's slot: state 0 never created, 1 created, -1 deleted.
struct af_ModuleSlot {
    int32_t id;
    int32_t state;
    void* buf;
};

// The five ways the modules word their create and delete lines.
//   A   whole lines; create failure and success print id, state, buffer (and size)
//   B   a head "dev %d." and a continuation, printed as two lines' pieces; id, state, buffer
//   B1  as B without the id in the create failure and success lines
//   C   whole lines; state set before allocating and -1 when that fails; delete resets the slot
//       whenever it was created and says so only when it freed a buffer
//   D   as B1, the head and the continuation formatted into one text first
enum af_SlotStyle { kAfSlotA, kAfSlotB, kAfSlotB1, kAfSlotC, kAfSlotD };

// A module's texts. Head texts take the device id; for styles A and C they are null.
struct af_SlotTexts {
    const char* create_head;
    const char* create_bad_id;   // (20)
    const char* create_again;    // (1)
    const char* create_fail;     // A, B, C: (id, state, null); B1, D: (state, null)
    const char* create_ok;       // A, B, C: (id, state, buffer, size); B1, D: (state, buffer, size)
    const char* delete_head;
    const char* delete_bad_id;   // (20)
    const char* delete_ok;       // A: (device); others: none
    const char* delete_missing;  // (state)
};

struct af_SlotKind {
    af_SlotStyle style;
    uint32_t size;                               // bytes of the working buffer
    const af_SlotTexts* texts;
    void (*stamp)(void* buf, uint32_t device);   // stores the device id into a new buffer; may be null
    void (*release)(void* buf);                  // frees what the buffer points to; may be null
};

typedef af_ModuleSlot af_SlotTable[kAfDeviceCount];

// 0, or -1 for an id of 20 or more or a failed allocation; a created slot is left as it is.
int32_t af_slot_create(const af_SlotKind& kind, af_SlotTable& table, uint32_t device);
// 0, or -1 for an id of 20 or more; a slot not created is left as it is.
int32_t af_slot_delete(const af_SlotKind& kind, af_SlotTable& table, uint32_t device);
// The buffer of a created slot, else null.
void* af_slot_buf(const af_SlotTable& table, uint32_t device);
// The slot's state, or -1 for an id of 20 or more.
int32_t af_slot_state(const af_SlotTable& table, uint32_t device);
