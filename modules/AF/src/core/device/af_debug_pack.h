// The debug block: 129 items (search records, point lists, 32-frame histories) over one data
// area, and the byte stream they are packed into for the host. A stream is a run of records,
// each a little-endian header and the item's bytes:
//   length up to 0x7fff:  u16 id, u16 length
//   longer:               u16 id, u16 0xffff, u32 length
// The id is the item's index (negated as a 16-bit value with kAfDebugNegateIds). A history is
// written oldest element first.
#pragma once

#include <stdint.h>

// The layout version: the number of items.
inline constexpr int32_t kAfDebugItemCount = 129;
// The data area every item lies in, back to back in index order.
inline constexpr int32_t kAfDebugDataSize = 6584;

// Pack and unpack flags.
inline constexpr uint32_t kAfDebugNegateIds = 1;   // ids written (and read) negated
inline constexpr uint32_t kAfDebugTerminator = 2;  // eight zero bytes close the stream

// The items the core names; the histories are reached through the frame record's fields.
enum : int32_t {
    kAfDbgParamMap = 0,      // the active parameter-map row
    kAfDbgSearchConfig = 1,  // af_search_Config
    kAfDbgSearchPos = 2,     // int16 x 64
    kAfDbgSearchEq = 3,      // int16 x 64
    kAfDbgSearchFv = 4,      // float32 x 64
    kAfDbgSearchInfo = 5,    // af_search_Info
    kAfDbgSearchFlags = 6,   // int8 x 64
    kAfDbgSearchId = 7,      // the handle's id text
    kAfDbgSearchParam = 8,   // af_search_SearchParam
    kAfDbgSearchTime = 9,    // time tag and sequence
    kAfDbgAfInfo = 10,       // the 80-byte AF information record
    kAfDbgCleared = 12,      // written as 32 zero bytes with the search items
    kAfDbgFrame = 13,        // the frame record, always present
    kAfDbgDbDate = 125,      // the database's modification date
};

// One item: where its bytes are, how many it may hold and how many it holds.
struct af_DebugItem {
    uint8_t* data;       // null: no storage
    int32_t capacity;    // bytes
    int32_t length;      // bytes held; 0 = absent
    int32_t ring_start;  // bytes; where the oldest element of a history begins
};

// Gives every item its place in `area` (kAfDebugDataSize bytes) and its capacity, all absent.
// Nothing unless both pointers are set and `count` is kAfDebugItemCount.
void af_debugLayoutInit(uint8_t* area, af_DebugItem* items, int32_t count);

// Packs the present items (length above 0, with storage) in index order into `buffer`; returns
// the bytes written. A record is written only while 8 header bytes plus its data fit in what is
// left; the first that does not ends the packing. With kAfDebugTerminator eight zero bytes
// follow when they fit. 0 for a null pointer or a count or length of 0 or less.
int32_t af_debugPack(const af_DebugItem* items, int32_t count, uint8_t* buffer, int32_t length, uint32_t flags);

// Reads a packed stream back: every length is first set to 0, then each whole record whose id
// names an item with storage fills it (at most its capacity, oldest element first). Reading
// stops at a record of length 0, a header or data running past the stream, or the stream's end;
// with kAfDebugTerminator eight zero bytes there are taken as the terminator. Returns the bytes
// consumed; 0 for a null pointer or a count or length of 0 or less.
int32_t af_debugUnpack(af_DebugItem* items, int32_t count, const uint8_t* stream, int32_t length, uint32_t flags);

// Every item absent.
void af_debugClearLengths(af_DebugItem* items, int32_t count);
