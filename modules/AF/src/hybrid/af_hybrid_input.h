// The hybrid input stage's records: the PD results of one window kind as the module keeps them,
// the face records, and the PD reception block with the lists, ages, wait counts and source choices.
#pragma once

#include <stdint.h>

#include "af_hw_items.h"
#include "af_pd_result.h"

// PD window kinds of the request and of the result lists.
enum {
    kPdKindAp = 1,
    kPdKindOt = 2,
    kPdKindF1 = 3,
    kPdKindCen = 4,
    kPdKindCorner = 5,
    kPdKindSpot = 6,
    kPdKindAp2 = 7,
    kPdKindMdOt = 8,
    kPdKindF2 = 9,
    kPdKindF3 = 10,
    kPdKindMd3x3 = 11,
    kPdKindF4 = 12,
};

// Source ids of the lists: 256 list A's kind of result, 512 and 513 list B's.
inline constexpr int32_t kPdSourceA = 256;
inline bool Hybrid_IsSourceB(int32_t id) { return id == 512 || id == 513; }


// One face window of one list.
struct af_FacePdRecord {
    int32_t confidence, dac, pd_value, saturation;
    int32_t rx_frame;  // frame number it last arrived in
    int32_t rx_count;  // windows of its kind this frame
    int32_t used;      // its result was used this frame
    int32_t x, y, w, h, tag;
};

// The last result of a single-window kind (spot, AP, AP2, OT).
struct af_PdKindRecord {
    int32_t win[5];  // x, y, w, h, tag
    int32_t dac, confidence, pd_value, saturation, ext_curve_range, curve_range;
};

inline constexpr int32_t kHbPdListMax = 25;     // entries a kept list holds
inline constexpr int32_t kHbPdWindows = 36;     // windows of a result list
inline constexpr int32_t kHbFramePeriod = 9999;

// Received counters of a frame, by kind.
enum {
    kRxCen = 0, kRxF1, kRxAp, kRxCorner, kRxSpot, kRxAp2, kRxF2, kRxF3, kRxOt, kRxOtm, kRxMd3x3, kRxF4, kRxCount
};
// Source-choice slots: centre, AP, face, corner (the order of the tuning's mode digits).
enum { kChoiceCen = 0, kChoiceAp, kChoiceFd, kChoiceCor };

struct af_PdReception {
    int32_t device;
    af_WinStatBuf list[2];        // this frame's copies of list A and list B (B remapped)
    int32_t age[2];               // frames since each list was last valid
    int32_t rx[kRxCount];
    af_PdWindowResult cen[kHbPdListMax], cen_prev[kHbPdListMax];
    af_PdWindowResult md[kHbPdListMax], md_prev[9];
    af_PdWindowResult corner[kHbPdListMax];
    int32_t cen_count, md_count, corner_count;
    af_PdKindRecord spot, ap, ap2, ot;
    int32_t ot_kind;              // 2, or 8 when it came from the AF input
    af_FacePdRecord face[2][4];   // [list][kinds 3, 9, 10, 12]
    af_FacePdRecord face_slot[4];
    af_FacePdRecord face_result;
    int32_t rx_frame_cen, rx_frame_md, rx_frame_ap, rx_frame_ap2, rx_frame_ot;
    int32_t wait_cen, wait_spot, wait_ap, wait_ap2, wait_fd, wait_ot, wait_cor;
    int32_t cor_rx_count;
    int32_t choice[4];            // 1 list A, 2 list B
    int32_t src_spot, src_ap, src_ot, src_fd, src_cen, src_cor;
    int32_t cen_dac, cen_conf, cen_pd;  // centre result of the chosen list
    int32_t merged[2][3];         // per list: merged centre DAC, confidence, PD value
    int32_t cen_conf_l[2], cor_conf_l[2], face_conf[2], face_dac[2], ap_conf[2], ap_dac[2];
    int32_t ap_mode, ap_mode_prev, ap_hold, ap_chg;
    int32_t mode_prev, cen_src_prev;
    int32_t md3x3_mode;
    int32_t pd_dac, pd_conf, pd_value, pd_curve, sub_index, pd_src, cen_stat, ms_change;
    int32_t ld_dac, ld_conf, ld_dist, ld_conf49, ld_inf;
    int32_t abnormal_count, customer_word;
};
