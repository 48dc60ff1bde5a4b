// Records of the face sub-module that live in the core context. Types only.
#ifndef AWB_FACE_TYPES_H
#define AWB_FACE_TYPES_H

#include <cstdint>

#include "tindle.h"

// Configuration given at construction (72 bytes).
struct face_ast_config {
    awb_log_flag_func log;
    awb_log_func log2;
    int32_t log_enable;
    int32_t constant[10];
    int32_t filter_blocks;  // filter width times filter height
    int32_t test_mode;
};
static_assert(sizeof(void*) != 8 || sizeof(face_ast_config) == 72, "the face configuration is 72 bytes");

struct face_ast_data {
    face_ast_config config;
    int32_t sensor;
    int32_t pref_enable;         // face preference
    int32_t avoid_area_enable;   // avoid the face area
    int32_t assist_enable;       // face assist
    int32_t aifa_enable;
};

#endif  // AWB_FACE_TYPES_H
