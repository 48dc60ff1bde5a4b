// The tables the tuning dump prints a record by: per module its group records, per group its
// member records, per member the view the libraries read it through, per view its fields. The
// tables are written by gen_tuning_fields.py from the views' own headers (tuning_fields.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

// The element of a field: a little-endian integer of a width and sign, or a nested view.
enum tuning_Kind : int32_t {
    tuning_I8,
    tuning_U8,
    tuning_I16,
    tuning_U16,
    tuning_I32,
    tuning_U32,
    tuning_Record,
};

struct tuning_View;

// One field of a view: a scalar, a record or an array of up to three extents (unused ones are 1).
struct tuning_Field {
    const char* name;
    size_t offset;  // bytes from the start of the view
    size_t size;    // bytes of the whole field
    int32_t kind;   // tuning_Kind of one element
    int32_t dims;   // 0 for a scalar or a record, else the number of extents
    int32_t extent[3];
    const tuning_View* record;  // the element's view when kind is tuning_Record
};

// A view: its fields in order, end to end from byte 0 to its size.
struct tuning_View {
    const char* name;
    size_t size;
    const tuning_Field* fields;
    size_t count;
};

// A member record of a group record and the view it is read through; without a view (null) it
// is printed as numbered 32-bit words ("word_<n>", n counting words from the member's start).
struct tuning_Member {
    const char* name;
    size_t offset;  // bytes from the start of the group record
    size_t size;
    const tuning_View* view;
};

// A group record: one row of its group table.
struct tuning_Group {
    const char* name;
    size_t size;
    const tuning_Member* members;
    size_t count;
};

struct tuning_Module {
    const char* name;
    const tuning_Group* groups;
    size_t count;
};

// Auto exposure ("group", "grouppline"), white balance (the six groups in handout order) and
// auto focus ("group").
extern const tuning_Module tuning_k_ae;
extern const tuning_Module tuning_k_awb;
extern const tuning_Module tuning_k_af;
