// Text forms of row fields and the column bindings built from them.
//
// The parameter-database layer moves every value as a text: integers as decimal texts, sets of
// integers as blank-separated decimal texts, records as the raw bytes of a BLOB. A binding
// (vaultrix::Pointer) ties one column to one field through a read converter (text to field) and
// a write converter (field to text).
//
// No converter fails, reports or throws: a text that is not a well-formed number is absorbed
// (leading number, 0, or the nearest int32 limit), and a converter that cannot allocate leaves
// its target as it was. The layer calls the converters from its own library, so nothing may
// escape them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <type_traits>
#include <utility>

#include "vaultrix/vaultrix.h"

// Reads `text` as one decimal integer from its start: leading white space skipped, an optional
// sign, digits up to the first other character. An empty or all-blank text leaves *value as it
// was; a text without a leading number stores 0; a number beyond int32 stores the nearest limit.
// Only decimal: "0x1F" reads 0.
void db_textToInt(const std::string& text, int32_t* value) noexcept;

// Replaces `text` by the decimal form of *value ("-15", "0", "-2147483648").
void db_intToText(const int32_t* value, std::string& text) noexcept;
// The decimal form of `value`, as above (the form every id and key condition holds).
std::string db_intToText(int32_t value);

// Replaces *values by the set of the white-space separated words of `text`, each read by
// db_textToInt from 0 ("x 5" gives {0, 5}, "1,2" gives {1}); an empty text gives the empty set.
void db_textToIntSet(const std::string& text, std::set<int32_t>* values) noexcept;

// Replaces `text` by the values of *values in ascending order separated by single blanks
// ("1 3 5"); the empty set gives the empty text.
void db_intSetToText(const std::set<int32_t>* values, std::string& text) noexcept;

// Copies the first min(text size, size) bytes of `text` to the start of the record; an empty
// text changes nothing, and bytes of the record past the text keep their values.
void db_textToRecord(const std::string& text, void* record, size_t size) noexcept;
// Replaces `text` by exactly the `size` bytes of the record, zero bytes included.
void db_recordToText(const void* record, size_t size, std::string& text) noexcept;

// Bindings of the four kinds. Each holds the field's address, so the field must not move while
// the binding exists. The empty binding is a default-made vaultrix::Pointer.
vaultrix::Pointer db_intPointer(int32_t* field);
vaultrix::Pointer db_intSetPointer(std::set<int32_t>* field);

// A fixed-size record read from and written to a BLOB as its in-memory image (the layer's record
// binding: a lookup copies the BLOB into the record once, as db_textToRecord would copy its text).
// `notice`, when given, hears of every value whose size is not the record's (after the copy).
template <class R>
vaultrix::Pointer db_recordPointer(R* record, vaultrix::Pointer::SizeNotice notice = {}) {
    static_assert(std::is_trivially_copyable<R>::value, "a BLOB record is a plain byte image");
    return vaultrix::Pointer::record(record, sizeof(R), std::move(notice));
}

// Puts `binding` under `name` in the column map, replacing a binding of the same name.
void db_bindColumn(vaultrix::ColumnMap& columnMap, const std::string& name,
                   vaultrix::Pointer binding);
