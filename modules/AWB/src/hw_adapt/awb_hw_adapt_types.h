// Records of the statistic adaptor that live in the core context. Types only: fixed-width
// records, so that the base can hold them without calling the adaptor.
#ifndef AWB_HW_ADAPT_TYPES_H
#define AWB_HW_ADAPT_TYPES_H

#include <cstddef>
#include <cstdint>

#include "toolbox/awb_toolbox.h"
#include "tindle.h"

// Platform id, sensor index and loggers of the adaptor (24 bytes).
struct awb_hw_adapt_print {
    int32_t platform;  // statistic platform id 1..7
    int32_t sensor;    // the sensor index the adaptor's lines print
    awb_log_flag_func log;
    awb_log_func err_log;
};

// Statistic configuration (17 words): vgamma, count threshold, illuminant calibration, pre-gains.
struct awb_stat_config {
    int32_t vgamma_enable;
    int32_t count_threshold_enable;
    int32_t count_threshold;  // 1/256 of the block's pixel count; negative: no threshold
    int32_t hw_3ill;
    int32_t num_3ill;
    int32_t apply_pregain;    // low byte
    int32_t pregain[3];       // R, G, B, Q9
    int32_t cal_gain_a[3];    // Q9
    int32_t cal_gain_b[3];    // Q9
    int32_t mask_a;           // upper 16 bits: light-source codes of set A
    int32_t mask_b;           // lower 16 bits: light-source codes of set B
};
static_assert(sizeof(awb_stat_config) == 68, "the configuration is handed on as 68 bytes");

// Statistic layout (54 words): rotation pair, light-source boxes and the block grid.
struct awb_stat_layout {
    int32_t word[54];
};
static_assert(sizeof(awb_stat_layout) == 216, "the layout is handed on as 216 bytes");

// A new AAO statistic.
struct awb_aao_request {
    int32_t log_gate;
    int32_t multi_exposure;
    const void* aao;
    int32_t row_pitch;
    int32_t size;
    int32_t hdr_ratio;  // 100 = 1x
    int32_t hdr_mode;   // 0 and 8: no HDR
};
static_assert(sizeof(void*) != 8 || sizeof(awb_aao_request) == 32, "the AAO request is 32 bytes");

// The HLS-to-algorithm conversion.
struct awb_hls_request {
    int32_t log_gate;
    int32_t vgamma_debug_enable;
    int32_t result_flags;  // bit 0 single-exposure HLS, bit 1 multi-exposure HLS
    int32_t sw_3ill;
    int32_t high_bit;      // 1: values carry 18 bits
    int32_t calibration;
    const void* hls;
    int32_t size[2];
    int32_t vgamma_tp;
    int32_t reserved_44;
    int32_t vgamma_ct;
    int32_t reserved_52;
};
static_assert(sizeof(void*) != 8 || sizeof(awb_hls_request) == 56, "the HLS request is 56 bytes");

// The HLS buffer that a parser writes.
struct awb_hls_desc {
    int32_t flags;  // bit 0 single, bit 1 multi exposure
    void* hls;
    int32_t size[2];
};
static_assert(sizeof(void*) != 8 || sizeof(awb_hls_desc) == 24, "the HLS descriptor is 24 bytes");

// The algorithm-statistic buffers that the conversion writes.
struct awb_algo_stat_desc {
    int32_t flags;  // bit 3: conversion requested
    void* le;
    void* unused;
    void* se;
    intptr_t last;  // callers set 0
};
static_assert(sizeof(void*) != 8 || sizeof(awb_algo_stat_desc) == 40, "the algorithm descriptor is 40 bytes");

// Results of the last parse (90 words).
struct awb_parse_result {
    int32_t kind;  // 0 not parsed, 1 single-exposure HLS, 2 multi-exposure HLS
    int32_t word[89];
};
static_assert(sizeof(awb_parse_result) == 360, "the parse result is 360 bytes");

// The compact HDR white-balance record the per-frame main hands the adaptor,
// which expands it into the host's 100-word record: the LE and SE gains (the two ends of the SE
// ramp), the node range between them and the slopes over it.
struct awb_hdr_wb_compact {
    int32_t valid;             // 1 when the SE path ran this frame
    int32_t protect_flag;      // 1 when the SE gain was limited against the LE gain
    awb_gain_triple le_gain;   // the LE output gain
    awb_gain_triple se_gain;   // the SE output gain after the protection
    int32_t n1;                // start and stop node of the SE range (0..4095)
    int32_t n2;
    awb_gain_triple se_raw;    // the SE gain without the raw pregain
    int32_t slope[3];          // per channel, Q10 of a gain unit per brightness level
    awb_gain_triple se_target; // the SE target gain
};
static_assert(sizeof(awb_hdr_wb_compact) == 76, "the compact HDR record is 76 bytes");
static_assert(offsetof(awb_hdr_wb_compact, le_gain) == 8 && offsetof(awb_hdr_wb_compact, se_gain) == 20,
              "the adaptor reads the two gains at words 2 and 5");
static_assert(offsetof(awb_hdr_wb_compact, n1) == 32 && offsetof(awb_hdr_wb_compact, slope) == 52,
              "the adaptor reads the range at words 8 and 9 and writes the slopes from word 13");

// The host's HDR white-balance record (100 words) that the compact record expands into.
struct awb_hdr_wb_record {
    int32_t word[100];
};
static_assert(sizeof(awb_hdr_wb_record) == 400, "the HDR white-balance record is 400 bytes");

// The remap's input: the host's record in statistic units, the HDR ratio (100 = 1x), the
// statistic's bit depth and the debug record the remap marks.
struct awb_hdr_wb_remap_input {
    awb_hdr_wb_record record;
    int32_t hdr_ratio;
    int32_t bit_depth;
    int32_t* debug_record;
};
static_assert(sizeof(void*) != 8 || sizeof(awb_hdr_wb_remap_input) == 416, "the remap input is 416 bytes");
static_assert(offsetof(awb_hdr_wb_remap_input, hdr_ratio) == 400 && offsetof(awb_hdr_wb_remap_input, bit_depth) == 404,
              "the ratio and the bit depth follow the record");
static_assert(sizeof(void*) != 8 || offsetof(awb_hdr_wb_remap_input, debug_record) == 408, "the debug record");

// A parse whose block walk waits until something reads its blocks: the walk's inputs as the
// parse fixed them, over a copy of the AAO bytes the walk reads. The parse itself (checks, header,
// log line, result and configuration words) has run.
struct awb_hls_pending {
    int32_t valid;    // 1 while the walk waits
    int32_t walker;   // the statistic format's walker
    int32_t kind;     // the parse's result kind: 1 single, 2 multi exposure
    int32_t reserved;
    const void* aao;  // the copy of the AAO bytes
    void* hls;        // the HLS buffer the parse named
    int64_t row_step;
    int32_t grid[3];  // blocks per row, rows, block count
    int32_t block_w;
    int32_t block_h;
    int32_t coverage_shift;
    uint32_t limit[2];  // average and sum limits
};
// The deferred parse's request: an AAO request and the store its bytes may be copied into.
struct awb_aao_deferred_request {
    awb_aao_request aao;
    void* store;
    int32_t capacity;
};
// The deferred parse's output: the HLS buffer (read) and the waiting walk.
struct awb_hls_deferred_desc {
    awb_hls_desc hls;
    awb_hls_pending pending;
};
// The conversion of a waiting walk.
struct awb_pending_request {
    awb_hls_request hls;
    awb_hls_pending pending;
};

// The frame statistic's cells gathered by a conversion as it writes the algorithm statistic, so
// that the cell pass need not read the blocks again: per cell (pw x ph cells of fw x fh blocks
// from the grid's first block) and per kind of block (light classes 0..7, 8 for the other codes,
// 9 for error blocks, code 14) the channel sums and the block count.
constexpr int32_t AWB_CELL_SUM_COLS = 32;
constexpr int32_t AWB_CELL_SUM_ROWS = 24;
constexpr int32_t AWB_CELL_SUM_KINDS = 10;
constexpr int32_t AWB_CELL_SUM_ERROR = 9;
struct awb_cell_sum {
    int32_t r;
    int32_t g;
    int32_t b;
    int32_t n;
};
struct awb_cell_sums {
    int32_t valid;     // 1 when the last conversion into `stat` gathered every cell
    int32_t grid[6];   // pw, ph, fw, fh, and the statistic's blocks per row and rows
    const void* stat;  // the algorithm statistic the sums describe
    awb_cell_sum cell[AWB_CELL_SUM_ROWS][AWB_CELL_SUM_COLS][AWB_CELL_SUM_KINDS];
};
// Where the conversions gather their cells, and the cells' grid (pw, ph, fw, fh).
struct awb_cell_request {
    awb_cell_sums* sums;
    int32_t grid[4];
};

struct awb_stat_parser;  // the parser operations of one statistic platform
struct awb_hls_run_sink;  // where a parser hands its runs instead of the planes

struct awb_hw_adapt_ctx {
    int32_t sensor;
    awb_log_flag_func log;
    awb_log_func err_log;
    int32_t platform;
    awb_stat_config config;
    awb_stat_layout layout;
    void* local_buf;          // the adaptor's own HLS buffer
    int32_t local_buf_size[2];
    awb_aao_request aao_req;
    awb_hls_request hls_req;
    awb_parse_result result;
    awb_hls_desc hls_desc;
    awb_algo_stat_desc algo_desc;
    // Bound per context, so that sensors of different platforms each parse their own format.
    const awb_stat_parser* parser;
    // 1 when nothing reads the adaptor's own HLS planes: the per-frame path then converts straight
    // from the parser's runs and leaves the planes unwritten.
    int32_t hls_image_unread;
    awb_hls_run_sink* run_sink;  // bound for one parse
    // Bound for one deferred parse: the store the AAO bytes are copied into instead of walking
    // them, and the walk left waiting.
    const awb_aao_deferred_request* defer;
    awb_hls_pending* pending;
    // Where the conversions gather the cells, or null.
    awb_cell_request cells;
    // The box search of the conversion as table lookups, made again when the layout's boxes or
    // rotation change.
    awb_box_axes box_axes;
};

#endif  // AWB_HW_ADAPT_TYPES_H
