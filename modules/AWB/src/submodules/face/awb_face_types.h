// Records of the face sub-module that live in the core context. Types only.
#ifndef AWB_FACE_TYPES_H
#define AWB_FACE_TYPES_H

#include <cstddef>
#include <cstdint>

#include "awb_param_Records.h"
#include "tindle.h"

constexpr int32_t FACE_MAX = 16;
// Statistic planes hold 128 x 128 blocks: a larger grid would read past them.
constexpr int32_t FACE_MAX_GRID_BLOCKS = 16384;

// Configuration given at construction (72 bytes).
struct face_ast_config {
    awb_log_flag_func log;
    awb_log_func log2;
    int32_t log_enable;
    int32_t constant[10];
    int32_t filter_blocks;  // filter width times filter height, kept as given
    int32_t test_mode;
};
static_assert(sizeof(void*) != 8 || sizeof(face_ast_config) == 72, "the face configuration is 72 bytes");

// The face parameters the registry builds from the working tuning and face_set_param reads: the
// three face member records end to end, then bytes no one reads (5,520 bytes in all).
constexpr int32_t FACE_PARAM_BYTES = 5520;
struct awb_face_param {
    awb_faceast_Param faceast;
    awb_facecmn_Param facecmn;
    awb_facepref_Param facepref;
    uint8_t reserved[FACE_PARAM_BYTES - sizeof(awb_faceast_Param) - sizeof(awb_facecmn_Param) -
                     sizeof(awb_facepref_Param)];
};
static_assert(sizeof(awb_face_param) == FACE_PARAM_BYTES, "the face parameters are 5,520 bytes");

// One face as the face detector reports it (184 bytes, 46 words). Coordinates are in the face
// domain -1000..1000, x to the right, y downwards.
struct face_fd_face {
    int32_t box[4];           // left, top, right, bottom
    int32_t word4;
    int32_t word5;
    int32_t values[4];        // words 6..9, kept for the face assist
    int32_t left_eye[4];      // left, top, right, bottom
    int32_t unused14[4];
    int32_t right_eye[4];
    int32_t unused22[4];
    int32_t mouth[4];
    int32_t unused30[4];
    int32_t nose[2];          // x, y
    int32_t unused36[6];
    int32_t confidence;       // 0..100
    int32_t pair[2];          // words 43, 44
    int32_t type;             // 2 marks a face for the face assist
};
static_assert(sizeof(face_fd_face) == 184, "an FD face is 184 bytes");

// The face-detection information of SET_FD_AREA (3,292 bytes).
struct face_fd_info {
    face_fd_face face[FACE_MAX];
    int32_t count;
    int32_t extra_flag;
    int32_t extra_value;
    float extra[2];
    uint8_t kept[8];
    int32_t race[FACE_MAX];              // -1 none, else 0..3
    int32_t race_confidence[FACE_MAX][4];
};
static_assert(sizeof(face_fd_info) == 3292, "the FD information is 3,292 bytes");
static_assert(offsetof(face_fd_info, count) == 2944, "FD count offset");
static_assert(offsetof(face_fd_info, race) == 2972, "FD race offset");

// A face's window in statistic blocks (112 bytes). The first four words are the inclusive block
// bounds the frame statistic reads.
struct face_window {
    int32_t left, right, top, bottom;
    int32_t word4;
    int32_t values[4];
    int32_t confidence;
    int32_t pair[2];          // FD words 44 and 43, in that order
    int32_t left_eye[4];      // block left, right, top, bottom
    int32_t right_eye[4];
    int32_t mouth[4];
    int32_t nose[2];
    int32_t spare[2];
};
static_assert(sizeof(face_window) == 112, "a face window is 112 bytes");

// The list of statistic windows control 6 hands to the frame statistic (1,796 bytes).
struct face_window_list {
    int32_t count;            // only byte 0 is read
    face_window window[FACE_MAX];
};
static_assert(sizeof(face_window_list) == 1796, "the face window list is 1,796 bytes");

// The per-frame input (nine words); word 1 is 1 when the strobe may be the light.
struct face_input {
    int32_t word[9];
};

// One AI face analysis record (148 bytes): an inclusive block rectangle of the statistic grid.
struct face_aifa_record {
    int16_t valid;            // 1 = valid
    int16_t index;            // face index 0..15
    int32_t x0, y0, x1, y1;
    uint8_t kept[128];
};
static_assert(sizeof(face_aifa_record) == 148, "an AIFA record is 148 bytes");

constexpr int32_t FACE_AIFA_RECORDS_IN = 8;

// The AI face information of SET_AIFA_INFO (4,528 bytes). The skin map holds two planes of
// W x H bytes: per-block confidence, then per-block label.
struct face_aifa_info {
    int32_t magic;
    int32_t orientation;      // 0 expected
    const uint8_t* skin_map;  // 8 bytes: the library is built 64-bit only
    int32_t skin_map_bytes;   // 2 x W x H
    int32_t aifa_count;
    int32_t kept24;
    face_aifa_record record[FACE_AIFA_RECORDS_IN];
    int32_t stat_magic;
    const uint8_t* stat;      // R, G, B planes of 16,384 uint32 at 8, 65,544 and 131,080
    int32_t stat_bytes;       // 1,212,424
    face_fd_info fd;
    int32_t map_version;      // 0 or 2: version 1; 4: version 2
    int32_t unused;
};
static_assert(sizeof(void*) != 8 || sizeof(face_aifa_info) == 4528, "the AIFA information is 4,528 bytes");
static_assert(sizeof(void*) != 8 || offsetof(face_aifa_info, stat_magic) == 1212, "AIFA statistic magic offset");
static_assert(sizeof(void*) != 8 || offsetof(face_aifa_info, fd) == 1228, "AIFA FD offset");

// One block of the AIFA buffer (20 bytes).
struct face_aifa_entry {
    int32_t label;            // 1 = skin
    uint8_t confidence;
    uint8_t unused[3];
    int32_t r, g, b;
};
static_assert(sizeof(face_aifa_entry) == 20, "an AIFA entry is 20 bytes");

struct face_ast_data {
    face_ast_config config;
    int32_t sensor;
    awb_face_param param;
    face_input input;
    int32_t first_light;         // 0 on strobe frames
    int32_t blocks_x, blocks_y;  // statistic geometry
    int32_t xy_conv[2];
    int32_t face_limit;          // 1..16
    int32_t penalty_mode, penalty_factor;
    int32_t pref_enable;         // face preference
    int32_t avoid_area_enable;   // avoid the face area
    int32_t assist_enable;       // face assist
    int32_t landmark_flag;
    face_fd_info fd;
    int32_t fd_extra[4];
    int32_t assist_face_flag;
    // Statistic-window settings; set_param leaves them at 0 (ratio 100, no weights) until the
    // face parameter fields are named.
    int32_t cfg_window_ratio, cfg_central_weight, cfg_landmark_weight;
    int32_t cfg_aifa_switch;     // 0 keeps AIFA off; on until the field is named
    face_window win[FACE_MAX];
    face_window stat_win[FACE_MAX];
    int32_t face_size[FACE_MAX];
    int32_t total_size;
    int32_t face_count;
    int32_t window_ratio;
    int32_t whole_weight[FACE_MAX], central_weight[FACE_MAX], landmark_weight[FACE_MAX];
    int32_t aifa_enable;
    int32_t aifa_valid;
    int32_t aifa_status;
    face_aifa_entry* aifa_buf;   // owned; one entry a block
    int32_t aifa_buf_bytes;
    int32_t aifa_magic, aifa_stat_magic, aifa_orientation;
    int32_t aifa_record_count, aifa_count, aifa_kept24, aifa_map_version;
    face_aifa_record aifa_rec[FACE_MAX];
    face_fd_info aifa_fd;
    int32_t aifa_label_map[8];   // version-2 label of each skin-map byte value
};

#endif  // AWB_FACE_TYPES_H
