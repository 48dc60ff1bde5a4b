// Struct information: how one member of a parameter record is written as text and found again.
//
// A tuning tool's text of a record writes each member as its annotation lines followed by the
// member's body between two tags:
//
//     #<member>.comment=<annotation text>
//     #<member>.unit=<annotation text>
//     #<member>.range=<annotation text>
//     [<member>]
//     ... the member's own fields, one level deeper ...
//     [/<member>]
//
// The record-text code of each module only assembles and cuts such text; what the markers are is
// decided here, once, for every module. An annotation's value lives in the caller's value map
// under the item's key "<type>.<member>.<label>"; the type name keeps the keys of equally named
// members of different records apart in one map. Markers carry the member name behind '#', '['
// or "[/", so one member's markers never occur inside another's ("[p1]" is no part of "[hdrp1]").
//
// Annotations are written at level 0 only, the level of a record's own members; deeper levels
// carry just the tags. Some callers see the body tags as a fourth item (its prefix = open, its
// suffix = close); here they are the two texts open and close.
#pragma once

#include <cstdint>
#include <string>

#pragma GCC visibility push(default)

namespace vaultrix {

struct CStructInfoItem {
    std::string key;     // key of the annotation's value in the caller's value map
    std::string text;    // the annotation's label ("comment", "unit", "range")
    std::string prefix;  // written before the value; the value runs from here ...
    std::string suffix;  // ... to here (the end of its line)
    int32_t level = 0;   // the nesting level the annotation is written at
};

struct CStructInfo {
    CStructInfoItem items[3];
    std::string open;   // opens the member's body
    std::string close;  // closes it
};

// The struct information of member `memberName` of record type `typeName` (for example
// "awb_litesmooth_Param", "litesmooth"). Built from the two names alone; never fails. The names
// are our own identifiers: they become text markers only, never SQL or paths.
CStructInfo getCStructInfo(const std::string& typeName, const std::string& memberName);

}  // namespace vaultrix

#pragma GCC visibility pop
