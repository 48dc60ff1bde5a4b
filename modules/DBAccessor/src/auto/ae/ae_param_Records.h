// The auto-exposure tuning records as they travel in the parameter database.
//
// Each sub-record is the exact in-memory image of its BLOB column (little-endian, every byte
// included, no header). Its fields belong to the algorithm that reads it; until that algorithm
// defines them, a sub-record is an opaque block of its fixed size. Whoever adds fields must keep
// the size (and may use no field wider than 4 bytes in ae_iris_Param and ae_prior_Param, which
// start at offsets that are not multiples of 8): the asserts below hold the layout to the
// database's BLOBs, in the 64-bit and the 32-bit libraries alike.
#pragma once

#include <cstddef>
#include <cstdint>

struct ae_hw_Param { uint8_t raw[280]; };
struct ae_hist_Param { uint8_t raw[280]; };
struct ae_flow_Param { uint8_t raw[632]; };
struct ae_flowft_Param { uint8_t raw[3488]; };
struct ae_meter_Param { uint8_t raw[15384]; };
struct ae_face_Param { uint8_t raw[40984]; };
struct ae_smooth_Param { uint8_t raw[4120]; };
struct ae_sync_Param { uint8_t raw[4120]; };
struct ae_hdr_Param { uint8_t raw[4120]; };
struct ae_rsv_Param { uint8_t raw[4120]; };
struct ae_mshot_Param { uint8_t raw[1304]; };

struct ae_pline_Param { uint8_t raw[492]; };
struct ae_iris_Param { uint8_t raw[248]; };
struct ae_prior_Param { uint8_t raw[128]; };

namespace config {

// One row of "ae_group_Param": the sub-records end to end, in this order, with no gap. The
// member order is the record's own ("sync" before "hdr", "mshot" last), not the submodule order.
struct ae_group_Param {
    ae_hw_Param hw;
    ae_hist_Param hist;
    ae_flow_Param flow;
    ae_flowft_Param flowft;
    ae_meter_Param meter;
    ae_face_Param face;
    ae_smooth_Param smooth;
    ae_sync_Param sync;
    ae_hdr_Param hdr;
    ae_rsv_Param rsv;
    ae_mshot_Param mshot;
};

// One row of "ae_grouppline_Param": the exposure-table tuning.
struct ae_grouppline_Param {
    ae_pline_Param pline;
    ae_iris_Param iris;
    ae_prior_Param prior;
};

}  // namespace config

static_assert(sizeof(ae_hw_Param) == 280, "ae_hw_Param is 280 bytes");
static_assert(sizeof(ae_hist_Param) == 280, "ae_hist_Param is 280 bytes");
static_assert(sizeof(ae_flow_Param) == 632, "ae_flow_Param is 632 bytes");
static_assert(sizeof(ae_flowft_Param) == 3488, "ae_flowft_Param is 3,488 bytes");
static_assert(sizeof(ae_meter_Param) == 15384, "ae_meter_Param is 15,384 bytes");
static_assert(sizeof(ae_face_Param) == 40984, "ae_face_Param is 40,984 bytes");
static_assert(sizeof(ae_smooth_Param) == 4120, "ae_smooth_Param is 4,120 bytes");
static_assert(sizeof(ae_sync_Param) == 4120, "ae_sync_Param is 4,120 bytes");
static_assert(sizeof(ae_hdr_Param) == 4120, "ae_hdr_Param is 4,120 bytes");
static_assert(sizeof(ae_rsv_Param) == 4120, "ae_rsv_Param is 4,120 bytes");
static_assert(sizeof(ae_mshot_Param) == 1304, "ae_mshot_Param is 1,304 bytes");
static_assert(sizeof(ae_pline_Param) == 492, "ae_pline_Param is 492 bytes");
static_assert(sizeof(ae_iris_Param) == 248, "ae_iris_Param is 248 bytes");
static_assert(sizeof(ae_prior_Param) == 128, "ae_prior_Param is 128 bytes");

static_assert(sizeof(config::ae_group_Param) == 78832, "ae_group_Param is 78,832 bytes");
static_assert(offsetof(config::ae_group_Param, hw) == 0, "hw at 0");
static_assert(offsetof(config::ae_group_Param, hist) == 280, "hist at 280");
static_assert(offsetof(config::ae_group_Param, flow) == 560, "flow at 560");
static_assert(offsetof(config::ae_group_Param, flowft) == 1192, "flowft at 1,192");
static_assert(offsetof(config::ae_group_Param, meter) == 4680, "meter at 4,680");
static_assert(offsetof(config::ae_group_Param, face) == 20064, "face at 20,064");
static_assert(offsetof(config::ae_group_Param, smooth) == 61048, "smooth at 61,048");
static_assert(offsetof(config::ae_group_Param, sync) == 65168, "sync at 65,168");
static_assert(offsetof(config::ae_group_Param, hdr) == 69288, "hdr at 69,288");
static_assert(offsetof(config::ae_group_Param, rsv) == 73408, "rsv at 73,408");
static_assert(offsetof(config::ae_group_Param, mshot) == 77528, "mshot at 77,528");

static_assert(sizeof(config::ae_grouppline_Param) == 868, "ae_grouppline_Param is 868 bytes");
static_assert(offsetof(config::ae_grouppline_Param, pline) == 0, "pline at 0");
static_assert(offsetof(config::ae_grouppline_Param, iris) == 492, "iris at 492");
static_assert(offsetof(config::ae_grouppline_Param, prior) == 740, "prior at 740");
