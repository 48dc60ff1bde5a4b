// Records of the sub-module registry that live in the core context. Types only.
#ifndef AWB_SUBMODULE_TYPES_H
#define AWB_SUBMODULE_TYPES_H

#include <cstddef>
#include <cstdint>

#include "toolbox/awb_toolbox.h"

struct awb_core_data;

// The five operations of a registry entry, each on the sensor's context; a missing one is null.
struct awb_submodule_ops {
    int32_t (*constr)(awb_core_data* core);
    int32_t (*init)(awb_core_data* core);
    int32_t (*uninit)(awb_core_data* core);
    int32_t (*set_param)(awb_core_data* core);
    int32_t (*notify)(awb_core_data* core, int32_t event);
};

constexpr int32_t AWB_SUBMODULE_COUNT = 6;

// The entries in registration order: face, SA, MA, panel damping, PWB, CS. Dispatch goes by
// entry position; the identifiers are kept for the debug information only.
struct awb_submodule_registry {
    uint8_t count;
    uint8_t id[AWB_SUBMODULE_COUNT];
    awb_submodule_ops ops[AWB_SUBMODULE_COUNT];
};

// What the sub-modules read of the core without a call (132 bytes).
struct awb_submodule_shared_info {
    int32_t lv;
    int32_t lv2;  // the frame's second light-value word
    int32_t cct;
    awb_gain_triple asd_d65;
    awb_gain_triple asd_cwf;
    awb_gain_triple asd_frame;
    int32_t asd_status;
    uint8_t result_state[72];
    awb_xy_point default_white;
};
static_assert(sizeof(awb_submodule_shared_info) == 132, "the shared information is 132 bytes");

// The face-preference result: the 152-byte record (the gains derived from the face module's
// prediction, then the 60-byte prediction itself from byte 92), followed by the face gain.
struct awb_face_pref_result {
    uint8_t prediction[152];
    awb_gain_triple face_gain;
};
static_assert(offsetof(awb_face_pref_result, face_gain) == 152, "the face gain follows the 152-byte record");

#endif  // AWB_SUBMODULE_TYPES_H
