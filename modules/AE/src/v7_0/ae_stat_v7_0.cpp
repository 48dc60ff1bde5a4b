#include "ae_stat_v7_0.h"

#include <limits.h>
#include <math.h>
#include <string.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ae_default_tuning_v7_0.h"
#include "ae_ev_comp_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_platform_policy.h"

bool ae_stat_plain_kernels = false;

namespace {

constexpr uint32_t kYSaturated = AE_STAT_Y_MAX;
constexpr uint32_t kLMax = 65535;
constexpr int64_t kDelayWindow = 100;  // requests this far ahead of the statistics are on time
constexpr uint32_t kDgnUnity = 4096;
constexpr uint32_t kAwbUnity = 512;
constexpr uint32_t kAwbDefault[3] = {820, 512, 1290};
constexpr uint32_t kBinSumMax = 0x3ffff;  // above this a bin mean reads as saturated
constexpr uint32_t kBinBlocks = AE_BIN_SIDE * AE_BIN_SIDE;
constexpr uint32_t kBinsPerRow = 16;

// Statistics are host buffers read at byte offsets: nothing is assumed about alignment.
uint32_t load_u32(const uint8_t* block, size_t offset) {
    uint32_t v;
    memcpy(&v, block + offset, sizeof v);
    return v;
}

int32_t load_i32(const uint8_t* block, size_t offset) {
    int32_t v;
    memcpy(&v, block + offset, sizeof v);
    return v;
}

int32_t clamp_i32(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// The window held to the grid; false when no block of it lies inside.
bool window_in_grid(const ae_meter_window& in, uint32_t w, uint32_t h, ae_meter_window* out) {
    out->x_lo = in.x_lo < 0 ? 0 : in.x_lo;
    out->y_lo = in.y_lo < 0 ? 0 : in.y_lo;
    out->x_hi = in.x_hi > static_cast<int32_t>(w) - 1 ? static_cast<int32_t>(w) - 1 : in.x_hi;
    out->y_hi = in.y_hi > static_cast<int32_t>(h) - 1 ? static_cast<int32_t>(h) - 1 : in.y_hi;
    return out->x_lo <= out->x_hi && out->y_lo <= out->y_hi;
}

ae_stat_regions regions_of(uint8_t* buffer) {
    ae_stat_regions r;
    r.aao = buffer + AE_STAT_AAO_OFFSET;
    r.hist = buffer + AE_STAT_HIST_OFFSET;
    r.map = buffer + AE_STAT_MAP_OFFSET;
    r.ext[0] = buffer + AE_STAT_EXT0_OFFSET;
    r.ext[1] = buffer + AE_STAT_EXT1_OFFSET;
    return r;
}

// The three regions the metering reads, copied into the instance; the further blocks stay the host's.
void take_copy(ae_stat_regions* r, ae_stat_copy* copy) {
    memcpy(copy->aao, r->aao, sizeof copy->aao);
    memcpy(copy->hist, r->hist, sizeof copy->hist);
    memcpy(copy->map, r->map, sizeof copy->map);
    r->aao = copy->aao;
    r->hist = copy->hist;
    r->map = copy->map;
}

// Size and grid of a statistics buffer the library may read: the whole layout must be there.
bool usable_buffer(const char* tag, const ae_stat_desc* stat) {
    if (stat->size > AE_STAT_BUFFER_SIZE) {
        AE_LOG("[%s] warning, invalid stat size:%d/%d\n", tag, stat->size, AE_STAT_BUFFER_SIZE);
    } else if (stat->size < AE_STAT_BUFFER_SIZE) {
        AE_LOG("[%s] error, stat too small, size:%d/%d\n", tag, stat->size, AE_STAT_BUFFER_SIZE);
        return false;
    }
    const uint8_t* aao = stat->data + AE_STAT_AAO_OFFSET;
    uint32_t w, h;
    if (!ae_aao_grid(aao, &w, &h)) {
        AE_LOG("[%s] error, invalid stat grid, w/h:%d/%d\n", tag, aao[AE_AAO_GRID_W], aao[AE_AAO_GRID_H]);
        return false;
    }
    return true;
}

// Steps shared by the two main checks: the regions (copied under EV-compensation restore), a map
// that does not match the grid disabled for the frame, the further blocks. False when unusable.
bool point_main_regions(ae_algo_data* instance, const char* tag, const ae_stat_desc* stat) {
    ae_v7_0_state* s = v7_0_state(instance);
    if (!stat || !stat->data) {
        AE_LOG("[%s] error, invalid null stat\n", tag);
        return false;
    }
    if (!usable_buffer(tag, stat)) return false;
    ae_stat_regions r = regions_of(stat->data);
    const bool restore = check_evc_restore_v7_0(instance) != 0;
    if (restore) {
        take_copy(&r, &s->stat_links.main_copy);
        AE_LOGI("[%s] backup stat for evc restore\n", tag);
    }
    uint32_t w, h;
    ae_aao_grid(r.aao, &w, &h);
    const int32_t map_w = load_i32(r.map, AE_MAP_W);
    const int32_t map_h = load_i32(r.map, AE_MAP_H);
    const uint8_t en = r.map[AE_MAP_ENABLE];
    if (en && (map_w != static_cast<int32_t>(w) || map_h != static_cast<int32_t>(h))) {
        AE_LOG("[%s] warning, invalid map w/h:%d/%d, stat w/h:%d/%d, en:%d\n", tag, map_w, map_h, w, h, en);
        // The map is disabled in the instance's copy; the host's buffer stays as it came.
        if (!restore) {
            memcpy(s->stat_links.main_copy.map, r.map, sizeof s->stat_links.main_copy.map);
            r.map = s->stat_links.main_copy.map;
        }
        r.map[AE_MAP_ENABLE] = 0;
    }
    s->stat_links.main = r;
    s->links.aao_stat = r.aao;
    s->links.aaho_stat = r.hist;
    return true;
}

// The last of the main checks: the twelve histogram counts; 1 when none is 0.
int32_t take_hist_counts(ae_algo_data* instance, const char* tag) {
    ae_v7_0_stat_check* check = &v7_0_state(instance)->metering.check;
    const uint8_t* hist = v7_0_state(instance)->stat_links.main.hist;
    uint32_t* c = check->hist_cnt;
    bool zero = false;
    for (uint32_t i = 0; i < AE_HIST_COUNT; ++i) {
        c[i] = load_u32(hist, AE_HIST_COUNTS + 4u * i);
        zero = zero || c[i] == 0;
    }
    if (zero) {
        AE_LOG("[%s] warning, hist data with zero, r=%d/%d, g=%d/%d, b=%d/%d, mix=%d/%d, y=%d/%d, cen_y=%d/%d\n", tag,
               c[0], c[6], c[1], c[7], c[2], c[8], c[3], c[9], c[4], c[10], c[5], c[11]);
    }
    return zero ? 0 : 1;
}

// The frame check and bookkeeping of is_stat_ready_v7_0. False: the request is
// older than the statistics.
bool check_frame(ae_algo_data* instance) {
    ae_v7_0_common_state* c = &v7_0_state(instance)->common;
    ae_v7_0_stat_check* check = &v7_0_state(instance)->metering.check;
    const int32_t req = instance->req_num;
    const int32_t key = c->mag_num;
    if (req != 0 && req < key) {
        AE_LOG("[is_stat_ready_v7_0] error, invalid frame, req:%d, key:%d\n", req, key);
        return false;
    }
    const int32_t last = c->stat_mag;  // the key of the statistics seen last
    if (key != 0 && static_cast<int64_t>(req) - key <= kDelayWindow) {
        c->delay = 0;
    } else {
        const int64_t gap = static_cast<int64_t>(last) - key;
        c->delay = gap == 0 ? 0 : clamp_i32((gap < 0 ? -gap : gap) - 1);
        AE_LOGI("[is_stat_ready_v7_0][%d] delay:%d, req:%d, mag:%d/%d\n", instance->sensor_id, c->delay, req, key, last);
    }
    c->stat_mag = key;

    if (check->dump_frame) {
        check->dump_frame = 0;
        c->stat_key = key;
        c->stat_req = req;
        AE_LOGI("[is_stat_ready_v7_0] dump frame, req:%d, mag:%d, key:%d, en:%d\n", req, key, c->stat_key, 1);
    } else if (c->stat_key == AE_STAT_CHECKED_NONE || key < 0) {
        AE_LOGI("[is_stat_ready_v7_0] initial frame, req:%d, mag:%d, key:%d\n", req, key, c->stat_key);
        c->stat_key = key;
        c->stat_req = req;
    } else if (c->stat_req < req && c->stat_key < key) {
        AE_LOGI("[is_stat_ready_v7_0] check frame, req:%d, mag:%d, req_ori:%d, key:%d, delay:%d\n", req, key, c->stat_req,
                c->stat_key, c->delay);
        c->stat_key = key;
        c->stat_req = req;
    } else {
        AE_LOGI("[is_stat_ready_v7_0] skip frame, req:%d/%d, key:%d/%d, cal:%d\n", req, c->stat_req, key, c->stat_key,
                check->calc);
        c->stat_req = req;
        check->calc = 0;
    }
    return true;
}

// The face and AI-face checks: a usable buffer's regions, else none.
bool take_side_regions(const char* tag, const ae_stat_desc* stat, ae_stat_regions* out) {
    memset(out, 0, sizeof *out);
    if (!usable_buffer(tag, stat)) return false;
    *out = regions_of(stat->data);
    return true;
}

uint32_t plane_at(const uint8_t* aao, uint32_t plane, uint32_t idx) { return load_u32(aao, plane + 4u * idx); }

// The statistics a face-type result is measured on: those of the frame it was found on when they
// arrived (1), else the current frame's (0). The current index is the statistics' EV index with
// their compensation; the result's index is its own when matched, else the current one.
int32_t take_face_source(const ae_algo_data* instance, ae_stat_regions* regions, int32_t own_idx, int32_t* cur_idx,
                         int32_t* idx) {
    const ae_v7_0_state& s = *v7_0_state(instance);
    *cur_idx = static_cast<int32_t>(static_cast<uint32_t>(s.metering.in.ev_idx_stat) +
                                    static_cast<uint32_t>(s.common.evc.ev_comp_stat));
    if (regions->aao && own_idx != 0) {
        *idx = own_idx;
        return 1;
    }
    *idx = *cur_idx;
    *regions = s.stat_links.main;
    return 0;
}

}  // namespace

int32_t ae_aao_grid(const uint8_t* aao, uint32_t* w, uint32_t* h) {
    *w = aao[AE_AAO_GRID_W];
    *h = aao[AE_AAO_GRID_H];
    return *w >= 1 && *w <= AE_AAO_GRID_MAX && *h >= 1 && *h <= AE_AAO_GRID_MAX ? 1 : 0;
}

int32_t is_stat_ready_v7_0(ae_algo_data* instance, const ae_stat_desc* stat) { return is_stat_ready_v7(instance, stat, "is_stat_ready_v7_0"); }

int32_t is_stat_ready_v7(ae_algo_data* instance, const ae_stat_desc* stat, const char* kTag) {
    if (!point_main_regions(instance, kTag, stat)) return 0;
    if (!check_frame(instance)) return 0;
    v7_0_state(instance)->metering.check.hist_valid = take_hist_counts(instance, kTag);
    return 1;
}

int32_t is_main_ready_v7_0(ae_algo_data* instance, const ae_stat_desc* stat) { return is_main_ready_v7(instance, stat, "is_main_ready_v7_0"); }

int32_t is_main_ready_v7(ae_algo_data* instance, const ae_stat_desc* stat, const char* kTag) {
    if (!point_main_regions(instance, kTag, stat)) return 0;
    take_hist_counts(instance, kTag);
    return 1;
}

int32_t is_face_ready_v7_0(ae_algo_data* instance, const ae_stat_desc* stat) { return is_face_ready_v7(instance, stat, "is_face_ready_v7_0"); }

int32_t is_face_ready_v7(ae_algo_data* instance, const ae_stat_desc* stat, const char* kTag) {
    ae_v7_0_state* s = v7_0_state(instance);
    ae_stat_regions* r = &s->metering.fd.regions;
    memset(r, 0, sizeof *r);
    if (s->face.fd_num == 0) return 1;
    if (!stat || !stat->data) {
        AE_LOG("[%s] warning, no match face aa, fd_num:%d\n", kTag, s->face.fd_num);
        return 1;
    }
    if (!take_side_regions(kTag, stat, r)) return 1;
    if (check_evc_restore_v7_0(instance)) {
        take_copy(r, &s->stat_links.face_copy);
        AE_LOGI("[%s] backup stat for evc restore\n", kTag);
    }
    return 1;
}

int32_t is_aifa_ready_v7_0(ae_algo_data* instance, const ae_stat_desc* stat) {
    return is_aifa_ready_v7(instance, stat, "is_aifa_ready_v7_0", 0);
}

int32_t is_aifa_ready_v7(ae_algo_data* instance, const ae_stat_desc* stat, const char* tag, uint32_t warn_mask) {
    ae_v7_0_state* s = v7_0_state(instance);
    ae_stat_regions* r = &s->metering.aifa.regions;
    memset(r, 0, sizeof *r);
    if (s->face.fd_num == 0) return 1;
    if (!stat || !stat->data) {
        if (warn_mask == 0 || (ae_log_mask & warn_mask)) {
            AE_LOG("[%s] warning, no match aifa aao, mag:%d, fd_num:%d\n", tag, s->aifa.fa_mag, s->face.fd_num);
        }
        return 1;
    }
    take_side_regions(tag, stat, r);
    return 1;
}

int32_t is_aisa_ready_v7_0(ae_algo_data* instance, const ae_stat_desc* stat) {
    return is_aisa_ready_v7(instance, stat, "is_aisa_ready_v7_0", 0);
}

int32_t is_aisa_ready_v7(ae_algo_data* instance, const ae_stat_desc* stat, const char* tag, uint32_t warn_mask) {
    ae_v7_0_state* s = v7_0_state(instance);
    ae_stat_regions* r = &s->stat_links.aisa;
    memset(r, 0, sizeof *r);
    if (!stat || !stat->data) {
        if (warn_mask == 0 || (ae_log_mask & warn_mask)) {
            AE_LOG("[%s] warning, no match aisa aao, mag:%d\n", tag, s->aisa.sa_mag);
        }
        return 1;
    }
    take_side_regions(tag, stat, r);
    return 1;
}

void get_weighting_table_v7_0(ae_weighting_table* table, const ae_meter_window* window, const uint8_t* aao) {
    get_weighting_table_v7(table, window, aao, ae_policy_v7_0, false);
}

void get_weighting_table_v7(ae_weighting_table* table, const ae_meter_window* window, const uint8_t* aao,
                            const ae_platform_policy& p, bool row_sigma_product) {
    if (!table->update) return;
    table->update = 0;
    memset(table->weight, 0, sizeof table->weight);

    // The window is held to the grid; only a window with no block inside it is refused.
    uint32_t aao_w = 0, aao_h = 0;
    ae_meter_window win;
    if (!ae_aao_grid(aao, &aao_w, &aao_h) || !window_in_grid(*window, aao_w, aao_h, &win)) {
        AE_LOG("[get_gau_table] error, invalid parameter, table:%p, offset x/y:%d/%d, w/h:%d/%d\n",
               static_cast<void*>(table->weight), window->x_lo, window->y_lo,
               clamp_i32(static_cast<int64_t>(window->x_hi) - window->x_lo + 1),
               clamp_i32(static_cast<int64_t>(window->y_hi) - window->y_lo + 1));
        return;
    }
    const int32_t e = win.x_hi - win.x_lo + 1;
    const int32_t g = win.y_hi - win.y_lo + 1;
    const int32_t mean_w = (e + 1) / 2;
    const int32_t mean_h = (g + 1) / 2;
    const double sigma_w = mean_w / 2.0;
    const double sigma_h = mean_h / 2.0;
    AE_LOGI("[get_gau_table] offset_x/offset_y:%d/%d, width/height:%d/%d\n", win.x_lo, win.y_lo, e, g);
    AE_LOGI("[get_gau_table] mean_w/mean_h:%d/%d, sigma_w/sigma_h:%d/%d\n", mean_w, mean_h,
            static_cast<int32_t>(sigma_w), static_cast<int32_t>(sigma_h));

    // One side of each axis from the Gaussian, the other side its mirror image.
    uint32_t wx[AE_AAO_GRID_MAX] = {0};
    uint32_t wy[AE_AAO_GRID_MAX] = {0};
    for (int32_t i = 0; i < mean_w; ++i) {
        const double d = i + 1 - mean_w;
        wx[win.x_lo + i] = static_cast<uint32_t>(floor(64.0 * exp(-(d * d) / (2.0 * sigma_w * sigma_w))));
    }
    for (int32_t i = 0; i < e - mean_w; ++i) wx[win.x_hi - i] = wx[win.x_lo + i];
    const double row_var = row_sigma_product ? sigma_w * sigma_h : sigma_h * sigma_h;
    for (int32_t i = 0; i < mean_h; ++i) {
        const double d = i + 1 - mean_h;
        wy[win.y_lo + i] = static_cast<uint32_t>(floor(64.0 * exp(-(d * d) / (2.0 * row_var))));
    }
    for (int32_t i = 0; i < g - mean_h; ++i) wy[win.y_hi - i] = wy[win.y_lo + i];
    for (int32_t y = win.y_lo; y <= win.y_hi; ++y) {
        for (int32_t x = win.x_lo; x <= win.x_hi; ++x) table->weight[y * aao_w + x] = wy[y] * wx[x];
    }

    const int32_t xc = win.x_lo + mean_w - 1;
    const int32_t rows[3] = {win.y_lo, win.y_lo + mean_h - 1, win.y_hi};
    for (int32_t y : rows) {
        AE_LOGI("[get_gau_table] [%d][%d]%d, [%d][%d]%d, [%d][%d]%d \n", y, win.x_lo, table->weight[y * aao_w + win.x_lo],
                y, xc, table->weight[y * aao_w + xc], y, win.x_hi, table->weight[y * aao_w + win.x_hi]);
    }
    AE_LOGI("[get_weighting_table_%s] update weight table, offset x/y:%d/%d, w/h:%d/%d, aao x/y:%d/%d\n", p.name,
            win.x_lo, win.y_lo, e, g, aao_w, aao_h);
}

void calc_binning_map_idx(ae_binning_map* map, const uint8_t* aao) {
    uint32_t w, h;
    if (!ae_aao_grid(aao, &w, &h)) return;
    if (static_cast<int32_t>(w) == map->aao_w && static_cast<int32_t>(h) == map->aao_h) return;
    AE_LOGI("[calc_binning_map_idx] re-calc binning_map_idx , org aao w/h:%d/%d, org aao w/h:%d/%d\n", map->aao_w,
            map->aao_h, w, h);
    map->aao_w = static_cast<int32_t>(w);
    map->aao_h = static_cast<int32_t>(h);
    map->bin_w = static_cast<int32_t>(w / AE_BIN_SIDE);
    map->bin_h = static_cast<int32_t>(h / AE_BIN_SIDE);
    for (uint32_t i = 0; i < h; ++i) {
        for (uint32_t j = 0; j < w; ++j) {
            map->idx[i * w + j] = static_cast<int32_t>(kBinsPerRow * (i / AE_BIN_SIDE) + j / AE_BIN_SIDE);
        }
    }
}

void get_aai_table_v7_0(const ae_algo_data* instance, uint8_t* table, uint32_t aao_w, uint32_t aao_h) {
    get_aai_table_v7(instance, table, aao_w, aao_h, ae_policy_v7_0);
}

void get_aai_table_v7(const ae_algo_data* instance, uint8_t* table, uint32_t aao_w, uint32_t aao_h,
                      const ae_platform_policy& p) {
    const ae_meter_Param& meter = ae_tuning_group_v7_0(instance)->meter;
    if (!meter.aai_en) return;
    // A table side below 2 is one entry; a side beyond the table's room is held to it.
    const int64_t c = meter.aai_w < 2 ? 1 : meter.aai_w > static_cast<int32_t>(AE_AAI_TUNING_MAX) ? AE_AAI_TUNING_MAX
                                                                                                 : meter.aai_w;
    const int64_t d = meter.aai_h < 2 ? 1 : meter.aai_h > static_cast<int32_t>(AE_AAI_TUNING_MAX) ? AE_AAI_TUNING_MAX
                                                                                                 : meter.aai_h;
    if (!table || aao_w == 0 || aao_h == 0 || aao_w > AE_AAO_GRID_MAX || aao_h > AE_AAO_GRID_MAX) {
        AE_LOG("[get_aai_tbl] error, invalid parameter, array:%p/%p, aao_w/h:%d/%d, ftbl_w/h:%d/%d\n",
               static_cast<void*>(table), static_cast<const void*>(meter.aai), aao_w, aao_h, meter.aai_w, meter.aai_h);
        return;
    }
    if (aao_w % c != 0 || aao_h % d != 0) {
        AE_LOGI("[get_aai_tbl] table can't divide aao_w/h:%d/%d, ftbl_w/h:%d/%d\n", aao_w, aao_h, meter.aai_w,
                meter.aai_h);
    }
    const int64_t e = aao_w / c > 1 ? aao_w / c : 1;
    const int64_t f = aao_h / d > 1 ? aao_h / d : 1;
    for (uint32_t i = 0; i < aao_h; ++i) {
        for (uint32_t j = 0; j < aao_w; ++j) {
            int64_t k = (i / f) * c + j / e;
            if (k >= static_cast<int64_t>(AE_AAI_TUNING_MAX)) k = AE_AAI_TUNING_MAX - 1;
            table[i * aao_w + j] = static_cast<uint8_t>(meter.aai[k]);
        }
    }
    AE_LOGI("[get_aai_table_%s] update aai table, aao x/y:%d/%d\n", p.name, aao_w, aao_h);
}

namespace {

// Sums of a metering window, gathered row by row.
struct stat_sums {
    uint64_t sum_w, sum_y, sum_l, tot_y, tot_l, sat_l;
    uint32_t blocks, sat, map_skip;
};

// Every block counted: the mask of a window row when the metering map is off.
const uint8_t kAllBlocks[AE_AAO_GRID_MAX] = {
#define AE_ONES8 1, 1, 1, 1, 1, 1, 1, 1
#define AE_ONES32 AE_ONES8, AE_ONES8, AE_ONES8, AE_ONES8
    AE_ONES32, AE_ONES32, AE_ONES32, AE_ONES32
#undef AE_ONES32
#undef AE_ONES8
};
static_assert(AE_AAO_GRID_MAX == 128, "kAllBlocks covers one grid row");

// The map bytes of a window row as all-ones (counted) or zero words, so that the passes below
// read 32-bit lanes alone and mask with an AND; returns the blocks counted.
uint32_t row_mask_words(uint32_t* counted, const uint8_t* mask, size_t n) {
    uint32_t blocks = 0;
    for (size_t i = 0; i < n; ++i) {
        counted[i] = mask[i] != 0 ? ~0u : 0u;
        blocks += counted[i] & 1u;
    }
    return blocks;
}

// A weight below this, times a held Y (at most 4095) or a held L word (at most 4096), summed over
// a row of at most 128 blocks, stays below 2^32.
constexpr uint32_t kNarrowWeightLimit = 8192;
static_assert(AE_AAO_GRID_MAX * uint64_t{kNarrowWeightLimit - 1} * 4096u <= UINT32_MAX,
              "a row of narrow weighted sums fits 32 bits");

// A saturated block adds its L x 16 (below 2^23 summed over a row) and one count above bit 23.
constexpr uint32_t kSatCountShift = 23;
static_assert(AE_AAO_GRID_MAX * uint64_t{kLMax} < (1u << kSatCountShift) &&
                  (uint64_t{AE_AAO_GRID_MAX} << kSatCountShift) <= UINT32_MAX,
              "a row's saturated L sum and count share one word");

// The 32-bit sums of one window row, exact while every counted weight is below
// kNarrowWeightLimit: any_w, the OR of the counted weights, tells whether they were.
struct narrow_sums {
    uint32_t any_w, sum_w, sum_y, sum_l16, sum_lc, tot_y, tot_l, sat;
};

// One window row of n blocks, n at most 128, in 32-bit lanes (y, l: the row's first Y and L words;
// weight and counted: its first weight and mask word). One pass over the row that the compiler
// vectorises: the mask enters with an AND, never as a branch (kMasked false: every block counted,
// the mask not read), and the two histogram bins of each block are only noted, to be counted
// afterwards (bin_y, bin_l: n entries each).
//
// L x 16 held to 65,535 is 16 x min(L, 4096) less 1 when L reached 4096, so its weighted sum is
// 16 x (sum of weight x min(L, 4096)) less the weights of those blocks.
template <bool kMasked>
void stat_row_narrow_body(narrow_sums* s, const uint8_t* y, const uint8_t* l, const uint32_t* weight,
                          const uint32_t* counted, size_t n, uint16_t* bin_y, uint16_t* bin_l) {
    uint32_t any_w = 0, sum_w = 0, sum_y = 0, sum_l16 = 0, sum_lc = 0, tot_y = 0, tot_l = 0, sat = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t m = kMasked ? counted[i] : ~0u;
        uint32_t vy, raw_l;
        memcpy(&vy, y + 4 * i, sizeof vy);
        memcpy(&raw_l, l + 4 * i, sizeof raw_l);
        vy = vy < kYSaturated ? vy : kYSaturated;
        const uint32_t big = raw_l < 4096u ? 0u : ~0u;
        const uint32_t held_l = raw_l < 4096u ? raw_l : 4096u;
        const uint32_t vl = (held_l << 4) + big;
        const uint32_t wt = weight[i] & m;
        const uint32_t in_sat = vy == kYSaturated ? m : 0u;
        any_w |= wt;
        sum_w += wt;
        sum_y += wt * vy;
        sum_l16 += wt * held_l;
        sum_lc += wt & big;
        tot_y += vy & m;
        tot_l += vl & m;
        sat += (vl + (1u << kSatCountShift)) & in_sat;
        bin_y[i] = static_cast<uint16_t>(vy >> 2);
        bin_l[i] = static_cast<uint16_t>(vl >> 6);
    }
    s->any_w |= any_w;
    s->sum_w += sum_w;
    s->sum_y += sum_y;
    s->sum_l16 += sum_l16;
    s->sum_lc += sum_lc;
    s->tot_y += tot_y;
    s->tot_l += tot_l;
    s->sat += sat;
}

#if defined(__SSE2__)
// The narrow row on SSE2 registers, for the first n - n % 4 blocks (returns their number). The
// baseline x86-64 has no 32-bit multiply, which the compiler emulates with six instructions; the
// 16 x 16-bit multiply-add gives the same product in one when both factors are below 2^15 in the
// low half of each lane and 0 in the high half, as the held values and the weights of a narrow row
// are (a larger weight shows in any_w, and the row is summed again). The sums of the lanes are
// those of the blocks (all are below 2^32).
//
// Most blocks of a scene have Y below 4095 and L below 4096: for them nothing is held, no block
// is saturated, L x 16 is exact and no correction is owed. Eight blocks at a time are packed to
// 16-bit lanes with signed saturation, which keeps a word below 2^15 and turns any larger one
// (or one with the top bit set) into a lane of 4095 or more read as unsigned; when every Y lane is
// below 4095 and every L lane below 4096 the eight blocks take a short path on the packed lanes:
// one multiply-add gives the weighted sum of two blocks, L is summed plain and multiplied by 16
// once for the row, and the bins are the packed lanes shifted. Any other eight blocks take the
// full path, four at a time.
template <bool kMasked>
struct narrow_sse2_row {
    // The full path's sums.
    __m128i any_w, sum_w, sum_y, sum_l16, sum_lc, tot_y, tot_l, sat;

    // Four blocks of any words (wt: their weights, already masked; m: their mask words).
    __attribute__((always_inline)) void full(__m128i wt, __m128i m, __m128i raw_y, __m128i raw_l, uint16_t* bin_y,
                                             uint16_t* bin_l) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i y_max = _mm_set1_epi32(static_cast<int>(kYSaturated));
        const __m128i l_max = _mm_set1_epi32(4096);
        const __m128i sat_one = _mm_set1_epi32(1 << kSatCountShift);
        // 4096 or more: a bit above the twelfth (shifted down, no sign bit).
        const __m128i big_y = _mm_cmpgt_epi32(_mm_srli_epi32(raw_y, 12), zero);
        const __m128i big_l = _mm_cmpgt_epi32(_mm_srli_epi32(raw_l, 12), zero);
        const __m128i vy = _mm_and_si128(_mm_or_si128(raw_y, big_y), y_max);  // 4095 = twelve ones
        const __m128i held_l = _mm_or_si128(_mm_andnot_si128(big_l, raw_l), _mm_and_si128(big_l, l_max));
        const __m128i vl = _mm_add_epi32(_mm_slli_epi32(held_l, 4), big_l);  // big_l is -1
        __m128i in_sat = _mm_cmpeq_epi32(vy, y_max);
        if (kMasked) in_sat = _mm_and_si128(in_sat, m);
        any_w = _mm_or_si128(any_w, wt);
        sum_w = _mm_add_epi32(sum_w, wt);
        sum_y = _mm_add_epi32(sum_y, _mm_madd_epi16(wt, vy));
        sum_l16 = _mm_add_epi32(sum_l16, _mm_madd_epi16(wt, held_l));
        sum_lc = _mm_add_epi32(sum_lc, _mm_and_si128(big_l, wt));
        tot_y = _mm_add_epi32(tot_y, kMasked ? _mm_and_si128(vy, m) : vy);
        tot_l = _mm_add_epi32(tot_l, kMasked ? _mm_and_si128(vl, m) : vl);
        sat = _mm_add_epi32(sat, _mm_and_si128(_mm_add_epi32(vl, sat_one), in_sat));
        // Both bins are below 1024: the signed pack keeps them.
        const __m128i bins = _mm_packs_epi32(_mm_srli_epi32(vy, 2), _mm_srli_epi32(vl, 6));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(bin_y), bins);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(bin_l), _mm_unpackhi_epi64(bins, bins));
    }
};

// Four blocks of the full path from memory.
template <bool kMasked>
__attribute__((always_inline)) inline void narrow_sse2_full4(narrow_sse2_row<kMasked>* r, const uint8_t* y,
                                                             const uint8_t* l, const uint32_t* weight,
                                                             const uint32_t* counted, uint16_t* bin_y,
                                                             uint16_t* bin_l) {
    __m128i wt = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weight));
    __m128i m = _mm_setzero_si128();
    if (kMasked) {
        m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(counted));
        wt = _mm_and_si128(wt, m);
    }
    r->full(wt, m, _mm_loadu_si128(reinterpret_cast<const __m128i*>(y)),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(l)), bin_y, bin_l);
}

// Eight blocks of the full path.
template <bool kMasked>
__attribute__((always_inline)) inline void narrow_sse2_full8(narrow_sse2_row<kMasked>* r, const uint8_t* y,
                                                             const uint8_t* l, const uint32_t* weight,
                                                             const uint32_t* counted, uint16_t* bin_y,
                                                             uint16_t* bin_l) {
    narrow_sse2_full4<kMasked>(r, y, l, weight, counted, bin_y, bin_l);
    narrow_sse2_full4<kMasked>(r, y + 16, l + 16, weight + 4, counted + 4, bin_y + 4, bin_l + 4);
}

uint32_t or_lanes(__m128i v) {
    uint32_t w[4];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(w), v);
    return w[0] | w[1] | w[2] | w[3];
}

// The lane sums of a, b, c and d, in that order.
__m128i sum_lanes4(__m128i a, __m128i b, __m128i c, __m128i d) {
    const __m128i ab = _mm_add_epi32(_mm_unpacklo_epi32(a, b), _mm_unpackhi_epi32(a, b));
    const __m128i cd = _mm_add_epi32(_mm_unpacklo_epi32(c, d), _mm_unpackhi_epi32(c, d));
    return _mm_add_epi32(_mm_unpacklo_epi64(ab, cd), _mm_unpackhi_epi64(ab, cd));
}

template <bool kMasked>
size_t stat_row_narrow_sse2(narrow_sums* s, const uint8_t* y, const uint8_t* l, const uint32_t* weight,
                            const uint32_t* counted, size_t n, uint16_t* bin_y, uint16_t* bin_l) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i y_top = _mm_set1_epi16(static_cast<short>(kYSaturated - 1));
    const __m128i l_top = _mm_set1_epi16(4095);
    const __m128i ones = _mm_set1_epi16(1);
    const auto load = [](const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); };
    narrow_sse2_row<kMasked> full_sums = {zero, zero, zero, zero, zero, zero, zero, zero};
    // The full path, rare on a real scene, keeps its sums in memory (the compiler is not to
    // follow the pointer) so that the short path's sums stay in registers.
    narrow_sse2_row<kMasked>* fp = &full_sums;
    asm("" : "+r"(fp));
    const narrow_sse2_row<kMasked>& f = *fp;
    // The short path's sums. The weighted ones hold pairs of blocks per 32-bit lane; any_w16 ORs
    // the packed weights, a lane of 8192 or more (read as unsigned) standing for a weight of 8192
    // or more. The plain sums of Y and L stay in 16-bit lanes, one block of each eight per lane:
    // at most 16 times 4095 over a row of 128 blocks.
    static_assert(AE_AAO_GRID_MAX / 8 * 4095u <= UINT16_MAX, "a row's plain sums fit 16-bit lanes");
    __m128i any_w16 = zero, sum_w = zero, sum_y = zero, sum_l16 = zero, tot_y = zero, tot_l = zero;
    const size_t n8 = n - n % 8;
    size_t i = 0;
    for (; i < n8; i += 8) {
        const __m128i py = _mm_packs_epi32(load(y + 4 * i), load(y + 4 * i + 16));
        const __m128i pl = _mm_packs_epi32(load(l + 4 * i), load(l + 4 * i + 16));
        const __m128i over = _mm_or_si128(_mm_subs_epu16(py, y_top), _mm_subs_epu16(pl, l_top));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(over, zero)) != 0xffff) {
            narrow_sse2_full8<kMasked>(fp, y + 4 * i, l + 4 * i, weight + i, counted + i, bin_y + i, bin_l + i);
            continue;
        }
        __m128i pw = _mm_packs_epi32(load(weight + i), load(weight + i + 4));
        if (kMasked) {
            const __m128i pm = _mm_packs_epi32(load(counted + i), load(counted + i + 4));  // all-ones or 0
            pw = _mm_and_si128(pw, pm);
            tot_y = _mm_add_epi16(tot_y, _mm_and_si128(py, pm));
            tot_l = _mm_add_epi16(tot_l, _mm_and_si128(pl, pm));
        } else {
            tot_y = _mm_add_epi16(tot_y, py);
            tot_l = _mm_add_epi16(tot_l, pl);
        }
        any_w16 = _mm_or_si128(any_w16, pw);
        sum_w = _mm_add_epi32(sum_w, _mm_madd_epi16(pw, ones));
        sum_y = _mm_add_epi32(sum_y, _mm_madd_epi16(pw, py));
        sum_l16 = _mm_add_epi32(sum_l16, _mm_madd_epi16(pw, pl));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bin_y + i), _mm_srli_epi16(py, 2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bin_l + i), _mm_srli_epi16(pl, 2));
    }
    if (n - i >= 4) {
        narrow_sse2_full4<kMasked>(fp, y + 4 * i, l + 4 * i, weight + i, counted + i, bin_y + i, bin_l + i);
        i += 4;
    }
    // The packed weights' OR: a weight of 8192 or more leaves a bit from the fourteenth up.
    const uint32_t any16 = or_lanes(any_w16);
    s->any_w |= or_lanes(f.any_w) | (any16 & 0xffffu) | (any16 >> 16);
    // The 16-bit plain sums widened to 32-bit pairs; a row's plain L is below 2^19, times 16 it
    // stays below 2^32.
    const __m128i low = _mm_set1_epi32(0xffff);
    const __m128i plain_y = _mm_add_epi32(_mm_srli_epi32(tot_y, 16), _mm_and_si128(tot_y, low));
    const __m128i plain_l = _mm_slli_epi32(_mm_add_epi32(_mm_srli_epi32(tot_l, 16), _mm_and_si128(tot_l, low)), 4);
    uint32_t a[4], b[4];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(a),
                     sum_lanes4(_mm_add_epi32(sum_w, f.sum_w), _mm_add_epi32(sum_y, f.sum_y),
                                _mm_add_epi32(sum_l16, f.sum_l16), _mm_add_epi32(plain_y, f.tot_y)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(b),
                     sum_lanes4(f.sum_lc, _mm_add_epi32(plain_l, f.tot_l), f.sat, zero));
    s->sum_w += a[0];
    s->sum_y += a[1];
    s->sum_l16 += a[2];
    s->tot_y += a[3];
    s->sum_lc += b[0];
    s->tot_l += b[1];
    s->sat += b[2];
    return i;
}
#endif

// The narrow row: the vector form where there is one (unless the tests ask for the plain loop),
// the plain loop for the rest; added to t when every counted weight was narrow (true), else t is
// left for the 64-bit row (false; the noted bins are then rewritten by it too).
template <bool kMasked>
bool stat_row_narrow_as(stat_sums* t, const uint8_t* y, const uint8_t* l, const uint32_t* weight,
                        const uint32_t* counted, size_t n, uint16_t* bin_y, uint16_t* bin_l) {
    narrow_sums s = {};
    size_t done = 0;
#if defined(__SSE2__)
    if (!ae_stat_plain_kernels) done = stat_row_narrow_sse2<kMasked>(&s, y, l, weight, counted, n, bin_y, bin_l);
#endif
    stat_row_narrow_body<kMasked>(&s, y + 4 * done, l + 4 * done, weight + done, counted + done, n - done,
                                  bin_y + done, bin_l + done);
    if (s.any_w >= kNarrowWeightLimit) return false;
    t->sum_w += s.sum_w;
    t->sum_y += s.sum_y;
    t->sum_l += 16 * static_cast<uint64_t>(s.sum_l16) - s.sum_lc;
    t->tot_y += s.tot_y;
    t->tot_l += s.tot_l;
    t->sat_l += s.sat & ((1u << kSatCountShift) - 1);
    t->sat += s.sat >> kSatCountShift;
    return true;
}

// Kept out of line so that the sums stay in registers. counted holds n mask words; masked false:
// all of them are ones.
__attribute__((noinline)) bool stat_row_narrow(stat_sums* t, const uint8_t* y, const uint8_t* l,
                                               const uint32_t* weight, const uint32_t* counted, bool masked, size_t n,
                                               uint16_t* bin_y, uint16_t* bin_l) {
    return masked ? stat_row_narrow_as<true>(t, y, l, weight, counted, n, bin_y, bin_l)
                  : stat_row_narrow_as<false>(t, y, l, weight, counted, n, bin_y, bin_l);
}

// The same row with 64-bit weighted sums, for any weights.
__attribute__((noinline)) void stat_row_wide(stat_sums* t, const uint8_t* y, const uint8_t* l, const uint32_t* weight,
                                             const uint32_t* counted, size_t n, uint16_t* bin_y, uint16_t* bin_l) {
    // The plain sums of at most 128 held values (Y at most 4095, L x 16 at most 65,535) fit 32 bits.
    uint64_t sum_w = 0, sum_y = 0, sum_l = 0;
    uint32_t tot_y = 0, tot_l = 0, sat_l = 0, sat = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t m = counted[i];
        uint32_t vy, vl;
        memcpy(&vy, y + 4 * i, sizeof vy);
        memcpy(&vl, l + 4 * i, sizeof vl);
        vy = vy < kYSaturated ? vy : kYSaturated;
        // L x 16, held to 65,535: any word of 4096 or more reaches the limit.
        vl = vl < 4096u ? vl << 4 : kLMax;
        const uint32_t wt = weight[i] & m;
        const uint32_t in_sat = vy == kYSaturated ? m : 0u;
        sum_w += wt;
        sum_y += static_cast<uint64_t>(wt) * vy;
        sum_l += static_cast<uint64_t>(wt) * vl;
        tot_y += vy & m;
        tot_l += vl & m;
        sat_l += vl & in_sat;
        sat += in_sat & 1u;
        bin_y[i] = static_cast<uint16_t>(vy >> 2);
        bin_l[i] = static_cast<uint16_t>(vl >> 6);
    }
    t->sum_w += sum_w;
    t->sum_y += sum_y;
    t->sum_l += sum_l;
    t->tot_y += tot_y;
    t->tot_l += tot_l;
    t->sat_l += sat_l;
    t->sat += sat;
}

// The two histograms of a window, counted as kHistLanes interleaved partial histograms (block i
// of a row into part i % kHistLanes) so that neighbouring blocks of one level, the common case
// on a real scene, do not wait on each other's increment; the parts are added at the end.
constexpr size_t kHistLanes = 4;
struct hist_parts {
    uint16_t y[kHistLanes][AE_HIST_BINS];
    uint16_t l[kHistLanes][AE_HIST_BINS];
};
static_assert(AE_AAO_BLOCK_MAX / kHistLanes <= UINT16_MAX, "a part counts at most a quarter of the grid");

// The noted bins of a row counted (counted null: every block; else a block whose mask word is 0
// adds 0).
void count_row_bins(hist_parts* h, const uint16_t* bin_y, const uint16_t* bin_l, const uint32_t* counted, size_t n) {
    size_t i = 0;
    if (!counted) {
        for (; i + kHistLanes <= n; i += kHistLanes) {
            for (size_t k = 0; k < kHistLanes; ++k) {
                ++h->y[k][bin_y[i + k]];
                ++h->l[k][bin_l[i + k]];
            }
        }
        for (size_t k = 0; i < n; ++i, ++k) {
            ++h->y[k][bin_y[i]];
            ++h->l[k][bin_l[i]];
        }
        return;
    }
    for (; i + kHistLanes <= n; i += kHistLanes) {
        for (size_t k = 0; k < kHistLanes; ++k) {
            const uint16_t m = static_cast<uint16_t>(counted[i + k] & 1u);
            h->y[k][bin_y[i + k]] = static_cast<uint16_t>(h->y[k][bin_y[i + k]] + m);
            h->l[k][bin_l[i + k]] = static_cast<uint16_t>(h->l[k][bin_l[i + k]] + m);
        }
    }
    for (size_t k = 0; i < n; ++i, ++k) {
        const uint16_t m = static_cast<uint16_t>(counted[i] & 1u);
        h->y[k][bin_y[i]] = static_cast<uint16_t>(h->y[k][bin_y[i]] + m);
        h->l[k][bin_l[i]] = static_cast<uint16_t>(h->l[k][bin_l[i]] + m);
    }
}

// A window of at most this many blocks is counted straight into the result's histograms: adding up
// the partial histograms (1,024 bins of each kind, about 4,000 instructions) would cost more than
// the interleaving saves on so few increments.
constexpr size_t kDirectCountMax = 2048;

// The noted bins of a row counted straight into the result (counted as in count_row_bins).
void count_row_bins_direct(ae_stat_calc_result* r, const uint16_t* bin_y, const uint16_t* bin_l, const uint32_t* counted,
                           size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const uint32_t m = counted ? counted[i] & 1u : 1u;
        r->hist_y[bin_y[i]] += m;
        r->hist_l[bin_l[i]] += m;
    }
}

// Adds the parts into the result and clears them as it goes, so they are zero for the next window
// without a zeroing pass of their own.
void add_hist_parts(ae_stat_calc_result* result, hist_parts& h) {
    for (size_t b = 0; b < AE_HIST_BINS; ++b) {
        result->hist_y[b] = static_cast<uint32_t>(h.y[0][b]) + h.y[1][b] + h.y[2][b] + h.y[3][b];
        result->hist_l[b] = static_cast<uint32_t>(h.l[0][b]) + h.l[1][b] + h.l[2][b] + h.l[3][b];
        for (size_t k = 0; k < kHistLanes; ++k) h.y[k][b] = h.l[k][b] = 0;
    }
}
static_assert(kHistLanes == 4, "add_hist_parts adds four parts");

// The partial histograms of the window statistics: zero between calls (every call clears them as
// it adds them up). Process-wide like the log line buffers; the host serialises its calls.
hist_parts g_hist_parts;

}  // namespace

void get_stat_calc_7_0(ae_stat_calc_result* result, const ae_meter_window* window, const ae_weighting_table* weights,
                       const uint8_t* aao, const uint8_t* map, uint32_t hdr_ratio) {
    get_stat_calc_v7(result, window, weights, aao, map, hdr_ratio, 0);
}

void get_stat_calc_v7(ae_stat_calc_result* result, const ae_meter_window* window, const ae_weighting_table* weights,
                      const uint8_t* aao, const uint8_t* map, uint32_t hdr_ratio, uint32_t min_cwv_y) {
    hist_parts& parts = g_hist_parts;
    const uint32_t map_en = map && map[AE_MAP_ENABLE] ? 1u : 0u;
    stat_sums t = {};

    uint32_t w = 0, h = 0;
    ae_meter_window win;
    bool direct = false;
    if (ae_aao_grid(aao, &w, &h) && window_in_grid(*window, w, h, &win)) {
        const uint8_t* mask = map_en ? map + AE_MAP_BLOCKS : nullptr;
        const size_t n = static_cast<size_t>(win.x_hi - win.x_lo + 1);
        uint16_t bin_y[AE_AAO_GRID_MAX], bin_l[AE_AAO_GRID_MAX];
        uint32_t counted[AE_AAO_GRID_MAX];
        const uint32_t all = mask ? 0u : row_mask_words(counted, kAllBlocks, n);
        direct = n * static_cast<size_t>(win.y_hi - win.y_lo + 1) <= kDirectCountMax;
        if (direct) {
            memset(result->hist_y, 0, sizeof result->hist_y);
            memset(result->hist_l, 0, sizeof result->hist_l);
        }
        for (int32_t y = win.y_lo; y <= win.y_hi; ++y) {
            const size_t first = static_cast<size_t>(y) * w + static_cast<size_t>(win.x_lo);
            const uint32_t blocks = mask ? row_mask_words(counted, mask + first, n) : all;
            const uint8_t* row_y = aao + AE_AAO_PLANE_Y + 4 * first;
            const uint8_t* row_l = aao + AE_AAO_PLANE_L + 4 * first;
            const uint32_t* row_w = weights->weight + first;
            t.blocks += blocks;
            t.map_skip += static_cast<uint32_t>(n) - blocks;
            // The 32-bit row first; a row with a counted weight beyond it takes the 64-bit row.
            if (!stat_row_narrow(&t, row_y, row_l, row_w, counted, mask != nullptr, n, bin_y, bin_l)) {
                stat_row_wide(&t, row_y, row_l, row_w, counted, n, bin_y, bin_l);
            }
            if (direct) {
                count_row_bins_direct(result, bin_y, bin_l, mask ? counted : nullptr, n);
            } else {
                count_row_bins(&parts, bin_y, bin_l, mask ? counted : nullptr, n);
            }
        }
    }
    if (!direct) add_hist_parts(result, parts);
    const uint64_t sum_w = t.sum_w, sum_y = t.sum_y, sum_l = t.sum_l, tot_y = t.tot_y, tot_l = t.tot_l;
    const uint32_t blocks = t.blocks, map_skip = t.map_skip;
    const uint64_t wd = sum_w > 0 ? sum_w : 1;
    const uint64_t n = blocks > 0 ? blocks : 1;
    result->cwv_y = static_cast<uint32_t>((sum_y + sum_w / 2) / wd);
    if (result->cwv_y < min_cwv_y) result->cwv_y = min_cwv_y;
    result->cwv_l = static_cast<uint32_t>((sum_l + sum_w / 2) / wd);
    // The HDR ratio is the host's word: a level past 32 bits is held, not wrapped.
    const auto hdr_level = [hdr_ratio](uint32_t v) {
        const uint64_t l = (static_cast<uint64_t>(hdr_ratio) * v + 500) / 1000;
        return l > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(l);
    };
    result->cwv_l_hdr = hdr_level(result->cwv_l);
    result->avg_y = static_cast<uint32_t>((tot_y + n / 2) / n);
    result->avg_l = static_cast<uint32_t>((tot_l + n / 2) / n);
    result->avg_l_hdr = hdr_level(result->avg_l);
    result->cwv_l_max = result->cwv_l > kLMax ? kLMax : result->cwv_l;
    result->sat_l_sum = t.sat_l;
    result->sat_cnt = t.sat;
    result->blocks = blocks;
    result->blocks2 = blocks;
    AE_LOGI("[get_stat_calc_7_0] cwv_y:%d/%d/%d/%d, avg_y:%d/%d/%d, map_mode:%d, map_skip:%d, hdr_rto:%d/%d\n",
            result->cwv_y, result->cwv_l, result->cwv_l_hdr, result->cwv_l_max, result->avg_y, result->avg_l,
            result->avg_l_hdr, map_en, map_skip, hdr_ratio > 1000 ? hdr_ratio : 1000, hdr_ratio);
}

namespace {

// Column sums of the rows of one bin row: block values added per column, 8 rows at a time.
struct bin_columns {
    uint64_t v[5][AE_AAO_GRID_MAX];
};

uint32_t word_at(const uint8_t* row, size_t j) {
    uint32_t v;
    memcpy(&v, row + 4 * j, sizeof v);
    return v;
}

// A word scaled by an AWB pre-gain (512 = 1x), floored: a 32 x 32-bit product.
uint64_t gained(uint32_t gain, uint32_t v) { return static_cast<uint64_t>(gain) * v / kAwbUnity; }

// The column sums of one plane over the rows of one bin row (rows words of n blocks from first,
// stride bytes apart), each word first scaled by gain when gain is not 0. A whole bin row is
// summed in registers, column by column; plain loops the compiler vectorises.
void sum_columns(uint64_t* col, const uint8_t* first, size_t stride, uint32_t rows, size_t n, uint32_t gain) {
    if (rows == AE_BIN_SIDE) {
        const uint8_t* r[AE_BIN_SIDE];
        for (uint32_t k = 0; k < AE_BIN_SIDE; ++k) r[k] = first + k * stride;
        if (gain == 0) {
            for (size_t j = 0; j < n; ++j) {
                col[j] = static_cast<uint64_t>(word_at(r[0], j)) + word_at(r[1], j) + word_at(r[2], j) +
                         word_at(r[3], j) + word_at(r[4], j) + word_at(r[5], j) + word_at(r[6], j) + word_at(r[7], j);
            }
        } else {
            for (size_t j = 0; j < n; ++j) {
                col[j] = gained(gain, word_at(r[0], j)) + gained(gain, word_at(r[1], j)) + gained(gain, word_at(r[2], j)) +
                         gained(gain, word_at(r[3], j)) + gained(gain, word_at(r[4], j)) + gained(gain, word_at(r[5], j)) +
                         gained(gain, word_at(r[6], j)) + gained(gain, word_at(r[7], j));
            }
        }
        return;
    }
    // The last bin row of a grid whose height is no multiple of 8.
    for (size_t j = 0; j < n; ++j) col[j] = 0;
    for (uint32_t k = 0; k < rows; ++k) {
        const uint8_t* row = first + k * stride;
        for (size_t j = 0; j < n; ++j) col[j] += gain == 0 ? word_at(row, j) : gained(gain, word_at(row, j));
    }
}

// Narrow column sums, exact for the words a host sends in practice (12-bit statistics, pre-gains
// of a few times 512): a word below kNarrowBinWord scaled by a pre-gain below it is a product below
// 2^30, so the product, its floor and the sum of a bin row's 8 floors (below 2^24) stay in 32-bit
// lanes; unscaled words below kNarrowPlainWord sum over 8 rows below 2^32. The pre-gain is
// checked before, the words while they are summed: a bin row holding a larger word is summed
// again by sum_columns.
constexpr uint32_t kNarrowBinWord = 1u << 15;
constexpr uint32_t kNarrowPlainWord = 1u << 29;
static_assert(uint64_t{kNarrowBinWord - 1} * (kNarrowBinWord - 1) < (uint64_t{1} << 30) &&
                  AE_BIN_SIDE * (uint64_t{1} << 30) / kAwbUnity < (uint64_t{1} << 32) &&
                  AE_BIN_SIDE * uint64_t{kNarrowPlainWord - 1} <= UINT32_MAX,
              "narrow column sums fit 32 bits");

// The narrow column sums as plain loops (arm64 and armhf vectorise them, having a 32-bit
// multiply); the OR of the words read, for the caller's check.
template <bool kGained>
uint32_t narrow_columns_plain(uint64_t* col, const uint8_t* first, size_t stride, uint32_t rows, size_t n,
                              uint32_t gain) {
    uint32_t sum[AE_AAO_GRID_MAX];
    uint32_t any = 0;
    for (size_t j = 0; j < n; ++j) sum[j] = 0;
    for (uint32_t k = 0; k < rows; ++k) {
        const uint8_t* row = first + k * stride;
        for (size_t j = 0; j < n; ++j) {
            const uint32_t v = word_at(row, j);
            any |= v;
            sum[j] += kGained ? (gain * v) >> 9 : v;
        }
    }
    for (size_t j = 0; j < n; ++j) col[j] = sum[j];
    return any;
}

#if defined(__SSE2__)
// The narrow column sums of the first n - n % 4 columns on SSE2 registers (returns their number;
// *any: the OR of the words read). The 16 x 16-bit multiply-add gives the product of a word's low
// half and the pre-gain, which is the whole product when the word is below kNarrowBinWord (its
// high half 0, no sign bit): a larger word makes the caller sum the bin row again.
//
// kRows: the rows of a whole bin row, fixed so that its eight loads are straight-line code; 0:
// rows, for the last bin row of a grid whose height is no multiple of 8.
template <bool kGained, uint32_t kRows>
size_t narrow_columns_sse2(uint64_t* col, const uint8_t* first, size_t stride, uint32_t rows, size_t n, uint32_t gain,
                           uint32_t* any) {
    static_assert(kAwbUnity == 1u << 9, "the floor of a product / 512 is a shift by 9");
    const __m128i zero = _mm_setzero_si128();
    const __m128i g = _mm_set1_epi32(static_cast<int>(gain));
    const uint32_t row_count = kRows != 0 ? kRows : rows;
    __m128i seen = zero;
    const size_t n4 = n - n % 4;
    for (size_t j = 0; j < n4; j += 4) {
        __m128i sum = zero;
        const uint8_t* p = first + 4 * j;
        for (uint32_t k = 0; k < row_count; ++k, p += stride) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            // Each word is loaded once: left to itself the compiler loads it again for the sum.
            asm("" : "+x"(v));
            seen = _mm_or_si128(seen, v);
            if (kGained) v = _mm_srli_epi32(_mm_madd_epi16(v, g), 9);
            sum = _mm_add_epi32(sum, v);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(col + j), _mm_unpacklo_epi32(sum, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(col + j + 2), _mm_unpackhi_epi32(sum, zero));
    }
    uint32_t w[4];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(w), seen);
    *any = w[0] | w[1] | w[2] | w[3];
    return n4;
}
#endif

// The column sums of sum_columns in 32-bit lanes, for a pre-gain below kNarrowBinWord (or none);
// false when a word was too large for them to be exact (col is then to be summed again).
bool sum_columns_narrow(uint64_t* col, const uint8_t* first, size_t stride, uint32_t rows, size_t n, uint32_t gain) {
    size_t done = 0;
    uint32_t any = 0;
#if defined(__SSE2__)
    if (!ae_stat_plain_kernels) {
        if (rows == AE_BIN_SIDE) {
            done = gain != 0 ? narrow_columns_sse2<true, AE_BIN_SIDE>(col, first, stride, rows, n, gain, &any)
                             : narrow_columns_sse2<false, AE_BIN_SIDE>(col, first, stride, rows, n, gain, &any);
        } else {
            done = gain != 0 ? narrow_columns_sse2<true, 0>(col, first, stride, rows, n, gain, &any)
                             : narrow_columns_sse2<false, 0>(col, first, stride, rows, n, gain, &any);
        }
    }
#endif
    any |= gain != 0 ? narrow_columns_plain<true>(col + done, first + 4 * done, stride, rows, n - done, gain)
                     : narrow_columns_plain<false>(col + done, first + 4 * done, stride, rows, n - done, gain);
    return any < (gain != 0 ? kNarrowBinWord : kNarrowPlainWord);
}

uint32_t bin_mean(uint64_t sum) { return sum > kBinSumMax ? kYSaturated : static_cast<uint32_t>(sum / kBinBlocks); }

// The bin means of a grid whose map holds the regular bins of that grid (16 x (row / 8) +
// column / 8, as calc_binning_map_idx builds them), and the Y and L totals: each plane row is
// added to column sums, and every 8 rows the columns are summed 8 at a time into their bins; the
// bins no block falls in stay 0. Sums wrap as the block-by-block sums do (modulo 2^64), so the
// order of the additions does not change them.
void sum_regular_bins(uint32_t* const* out, uint64_t* tot_y, uint64_t* tot_l, const uint8_t* aao, uint32_t w,
                      uint32_t h, const uint32_t* gain) {
    static_assert(AE_AAO_GRID_MAX / AE_BIN_SIDE <= kBinsPerRow, "a grid row has at most 16 bins");
    static_assert(AE_BIN_SIDE == 8, "a whole bin is eight columns");
    const size_t planes[5] = {AE_AAO_PLANE_R, AE_AAO_PLANE_G, AE_AAO_PLANE_B, AE_AAO_PLANE_Y, AE_AAO_PLANE_L};
    const uint32_t scale[5] = {gain[0], gain[1], gain[2], 0, 0};
    for (int p = 0; p < 5; ++p) memset(out[p], 0, AE_BIN_MAX * sizeof out[p][0]);
    bin_columns cols;
    for (uint32_t y0 = 0; y0 < h; y0 += AE_BIN_SIDE) {
        const uint32_t rows = h - y0 < AE_BIN_SIDE ? h - y0 : AE_BIN_SIDE;
        const size_t first = 4 * static_cast<size_t>(y0) * w;
        for (int p = 0; p < 5; ++p) {
            const uint8_t* from = aao + planes[p] + first;
            const size_t stride = 4 * static_cast<size_t>(w);
            if (scale[p] >= kNarrowBinWord || !sum_columns_narrow(cols.v[p], from, stride, rows, w, scale[p])) {
                sum_columns(cols.v[p], from, stride, rows, w, scale[p]);
            }
        }
        const uint32_t k0 = kBinsPerRow * (y0 / AE_BIN_SIDE);
        for (uint32_t x0 = 0; x0 < w; x0 += AE_BIN_SIDE) {
            const uint32_t x1 = x0 + AE_BIN_SIDE < w ? x0 + AE_BIN_SIDE : w;
            const uint32_t k = k0 + x0 / AE_BIN_SIDE;
            uint64_t sum[5];
            for (int p = 0; p < 5; ++p) {
                const uint64_t* c = cols.v[p] + x0;
                uint64_t s = 0;
                if (x1 - x0 == AE_BIN_SIDE) {
                    // A whole bin, the common case, in straight-line adds.
                    s = ((c[0] + c[1]) + (c[2] + c[3])) + ((c[4] + c[5]) + (c[6] + c[7]));
                } else {
                    for (uint32_t x = 0; x < x1 - x0; ++x) s += c[x];
                }
                sum[p] = s;
                out[p][k] = bin_mean(s);
            }
            *tot_y += sum[3];
            *tot_l += sum[4];
        }
    }
}

// The bin sums through any map: each block into the bin its map entry names (held to the last).
// Consecutive blocks mostly share a bin: their values are summed in registers and added to the
// bin once per run.
void sum_mapped_bins(uint64_t (*sum)[AE_BIN_MAX], uint64_t* tot_y, uint64_t* tot_l, const int32_t* idx,
                     const uint8_t* aao, uint32_t blocks, const uint32_t* gain) {
    uint64_t run[5] = {0, 0, 0, 0, 0};
    uint32_t run_k = 0;
    for (uint32_t b = 0; b < blocks; ++b) {
        uint32_t k = static_cast<uint32_t>(idx[b]);
        if (k >= AE_BIN_MAX) k = AE_BIN_MAX - 1;
        if (k != run_k) {
            for (int p = 0; p < 5; ++p) {
                sum[p][run_k] += run[p];
                run[p] = 0;
            }
            run_k = k;
        }
        run[0] += static_cast<uint64_t>(gain[0]) * plane_at(aao, AE_AAO_PLANE_R, b) / kAwbUnity;
        run[1] += static_cast<uint64_t>(gain[1]) * plane_at(aao, AE_AAO_PLANE_G, b) / kAwbUnity;
        run[2] += static_cast<uint64_t>(gain[2]) * plane_at(aao, AE_AAO_PLANE_B, b) / kAwbUnity;
        const uint32_t y = plane_at(aao, AE_AAO_PLANE_Y, b);
        const uint32_t l = plane_at(aao, AE_AAO_PLANE_L, b);
        run[3] += y;
        run[4] += l;
        *tot_y += y;
        *tot_l += l;
    }
    for (int p = 0; p < 5; ++p) sum[p][run_k] += run[p];
}

}  // namespace

void get_bin_calc_v7_0(ae_bin_stat* bin, const uint8_t* aao, const uint32_t* awb_gain) {
    get_bin_calc_v7(bin, aao, awb_gain, ae_policy_v7_0);
}

void get_bin_calc_v7(ae_bin_stat* bin, const uint8_t* aao, const uint32_t* awb_gain, const ae_platform_policy& p) {
    uint32_t gain[3] = {awb_gain[0], awb_gain[1], awb_gain[2]};
    if (gain[0] == 0 || gain[1] == 0 || gain[2] == 0) {
        memcpy(gain, kAwbDefault, sizeof gain);
        AE_LOG("[get_bin_calc_%s] awb pregain error, replace to R/G/B =%d/%d/%d \n", p.name, gain[0], gain[1], gain[2]);
    }
    uint64_t tot_y = 0, tot_l = 0;
    uint32_t w = 0, h = 0;
    ae_aao_grid(aao, &w, &h);
    const uint32_t blocks = w * h;
    uint32_t* out[5] = {bin->r, bin->g, bin->b, bin->y, bin->l};
    if (bin->map.aao_w == static_cast<int32_t>(w) && bin->map.aao_h == static_cast<int32_t>(h)) {
        sum_regular_bins(out, &tot_y, &tot_l, aao, w, h, gain);
    } else {
        uint64_t sum[5][AE_BIN_MAX];
        memset(sum, 0, sizeof sum);
        sum_mapped_bins(sum, &tot_y, &tot_l, bin->map.idx, aao, blocks, gain);
        for (int p = 0; p < 5; ++p) {
            for (uint32_t k = 0; k < AE_BIN_MAX; ++k) out[p][k] = bin_mean(sum[p][k]);
        }
    }
    const uint64_t n = blocks > 0 ? blocks : 1;
    bin->avg_y = tot_y / n > kYSaturated ? kYSaturated : static_cast<uint32_t>(tot_y / n);
    bin->avg_l = tot_l / n > kYSaturated ? kYSaturated : static_cast<uint32_t>(tot_l / n);

    if (!(ae_log_mask & AE_LOG_INFO)) return;
    // Per group of four bin rows, the luminance of each 2 x 2 group of bins.
    append_log_line(&ae_long_log_line, "[get_bin_calc_%s]awb_gain(r,g,b):(%4d,%4d,%4d),", p.name, gain[0], gain[1],
                    gain[2]);
    const auto side = [](int32_t v) { return v <= 0 ? 0u : v > 16 ? 16u : static_cast<uint32_t>(v); };
    const uint32_t bw = side(bin->map.bin_w);
    const uint32_t bh = side(bin->map.bin_h);
    for (uint32_t r0 = 0; r0 < bh; r0 += 4) {
        append_log_line(&ae_long_log_line, "bin_le[%d]:", r0 / 4);
        for (uint32_t r = r0; r + 1 < bh && r < r0 + 4; r += 2) {
            for (uint32_t c = 0; c + 1 < bw; c += 2) {
                const uint32_t k = r * kBinsPerRow + c;
                const uint32_t avg = (bin->y[k] + bin->y[k + 1] + bin->y[k + kBinsPerRow] + bin->y[k + kBinsPerRow + 1]) / 4;
                append_log_line(&ae_long_log_line, "%4d,", avg);
            }
        }
    }
    append_log_line(&ae_long_log_line, "\n");
    flush_log_line(&ae_long_log_line);
}

void get_raw_stat_v7_0(ae_raw_stat_result* result, const uint8_t* raw, const uint8_t* map) {
    get_raw_stat_v7(result, raw, map, ae_policy_v7_0);
}

void get_raw_stat_v7(ae_raw_stat_result* result, const uint8_t* raw, const uint8_t* map, const ae_platform_policy& p) {
    const int32_t rows = load_i32(raw, AE_RAW_ROWS);
    const int32_t cols = load_i32(raw, AE_RAW_COLS);
    int64_t used = static_cast<int64_t>(rows) * cols;
    if (used < 0 || rows < 0) used = 0;
    if (used > static_cast<int64_t>(AE_RAW_STAT_MAX)) used = AE_RAW_STAT_MAX;
    uint64_t sum[3] = {0, 0, 0};
    const uint32_t planes[3] = {AE_RAW_PLANE_R, AE_RAW_PLANE_G, AE_RAW_PLANE_B};
    for (int p = 0; p < 3; ++p) {
        for (int64_t i = 0; i < used; ++i) sum[p] += load_u32(raw, planes[p] + 4u * static_cast<uint32_t>(i));
    }
    const uint64_t n = used > 0 ? static_cast<uint64_t>(used) : 1;
    result->r = static_cast<uint32_t>((sum[0] + n / 2) / n);
    result->g = static_cast<uint32_t>((sum[1] + n / 2) / n);
    result->b = static_cast<uint32_t>((sum[2] + n / 2) / n);
    uint32_t dgn = map ? load_u32(map, AE_MAP_DGN) : kDgnUnity;
    if (dgn < kDgnUnity) dgn = kDgnUnity;
    const auto undo = [dgn](uint32_t v) { return static_cast<uint32_t>(static_cast<uint64_t>(v) * kDgnUnity / dgn); };
    AE_LOGI("[get_raw_stat_%s] raw_avg_r/g/b:%d/%d/%d, dgn_avg_r/g/b:%d/%d/%d, stat w/h/sum:%d/%d/%d \n", p.name,
            undo(result->r), undo(result->g), undo(result->b), result->r, result->g, result->b, cols, rows,
            static_cast<int32_t>(used));
}

void get_fd_stat_v7_0(ae_algo_data* instance, ae_fd_stat* fd) { get_fd_stat_v7(instance, fd, "get_fd_stat_v7_0"); }

void get_fd_stat_v7(ae_algo_data* instance, ae_fd_stat* fd, const char* kTag) {
    const ae_v7_0_state& s = *v7_0_state(instance);
    const uint32_t mag = s.face.fd_mag;
    fd->match = take_face_source(instance, &fd->regions, fd->fd_ev_idx, &fd->cur_idx, &fd->fd_idx);
    if (fd->match) {
        AE_LOGI("[%s] match fd aao, mag:%d\n", kTag, mag);
    } else {
        AE_LOG("[%s] warning, no match fd aao, use curr-aao, mag:%d\n", kTag, mag);
    }
    AE_LOGI("[%s] mag:%d, stat_match:%d, fd_win_cnt:%d, curr idx:%d, fd idx:%d \n", kTag, mag, fd->match, s.face.fd_num,
            fd->cur_idx, fd->fd_idx);
}

void get_aifa_stat_v7_0(ae_algo_data* instance, ae_aifa_stat* aifa) { get_aifa_stat_v7(instance, aifa, "get_aifa_stat_v7_0"); }

void get_aifa_stat_v7(ae_algo_data* instance, ae_aifa_stat* aifa, const char* kTag) {
    const ae_v7_0_state& s = *v7_0_state(instance);
    const uint32_t mag = s.aifa.fa_mag;
    aifa->match = take_face_source(instance, &aifa->regions, aifa->aifa_ev_idx, &aifa->cur_idx, &aifa->aifa_idx);
    if (aifa->match) {
        AE_LOGI("[%s] match aifa aao, mag:%d\n", kTag, mag);
    } else {
        AE_LOG("[%s] warning, no match aifa aao, use curr-aao, mag:%d\n", kTag, mag);
    }
    uint32_t w = 0, h = 0;
    // The masks belong to the faces: without one they keep the last face frame's.
    if (aifa->regions.aao && ae_aao_grid(aifa->regions.aao, &w, &h) && s.face.fd_num != 0) {
        memcpy(aifa->mask[0], aifa->mask_in, w * h);
        memcpy(aifa->mask[1], aifa->mask_in + w * h, w * h);
    }
    int32_t cnt = aifa->skin_cnt < 0 ? 0 : aifa->skin_cnt;
    if (cnt > static_cast<int32_t>(AE_AIFA_SKIN_MAX)) cnt = AE_AIFA_SKIN_MAX;
    const int32_t gw = static_cast<int32_t>(w), gh = static_cast<int32_t>(h);
    for (int32_t i = 0; i < cnt; ++i) {
        ae_aifa_skin& b = aifa->skin[i];
        if (!(b.x_lo >= 0 && b.x_lo < b.x_hi && b.x_hi <= gw && b.y_lo >= 0 && b.y_lo < b.y_hi && b.y_hi <= gh)) {
            b.valid = 0;
        }
    }
    const ae_aifa_skin& b0 = aifa->skin[0];
    AE_LOGI("[%s] mag:%d, aifa_valid:%d, face_skin_cnt:%d, face_skin_area x/y:%d/%d/%d/%d, face_dbg_skin_y:%d, curr "
            "idx:%d, aifa idx:%d, map w/h:%d/%d\n",
            kTag, mag, aifa->valid, aifa->skin_cnt, b0.x_lo, b0.x_hi, b0.y_lo, b0.y_hi, aifa->dbg_skin_y, aifa->cur_idx,
            aifa->aifa_idx, w, h);
}

void check_meter_stat_v7_0(const ae_algo_data* instance, ae_stat_calc_result* result) { check_meter_stat_v7(instance, result, "check_meter_stat_v7_0"); }

void check_meter_stat_v7(const ae_algo_data* instance, ae_stat_calc_result* result, const char* kTag) {
    const int32_t* mode = v7_0_state(instance)->metering.in.avg_meter;
    if (mode[0] != 0 || mode[1] != 0) {
        result->cwv_y = result->avg_y;
        result->cwv_l = result->avg_l;
        result->cwv_l_hdr = result->avg_l_hdr;
        result->cwv_l_max = result->avg_l > kLMax ? kLMax : result->avg_l;
    }
    AE_LOGI("[%s] mode:%d/%d, cwv_y:%d/%d/%d/%d\n", kTag, mode[0], mode[1], result->cwv_y, result->cwv_l,
            result->cwv_l_hdr, result->cwv_l_max);
}

void init_aao_block(ae_raw_region* region, int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t raw_w,
                    int32_t raw_h) {
    region->x = x0;
    region->y = y0;
    region->w = x0 < x1 ? clamp_i32(static_cast<int64_t>(x1) - x0 + 1) : 0;
    region->h = y0 < y1 ? clamp_i32(static_cast<int64_t>(y1) - y0 + 1) : 0;
    region->raw_w = raw_w;
    region->raw_h = raw_h;
}

namespace {

// One axis of raw2aao_trans_v7_0: the block range of [pos, pos + len) of a raw side, in 0..aao - 1.
void raw_axis_to_blocks(int32_t pos, int32_t len, int32_t raw, uint32_t aao, int32_t* lo, int32_t* hi) {
    int64_t a = 0, b = aao;
    if (raw > 0 && len <= raw) {
        a = static_cast<int64_t>(pos) * aao / raw;
        b = ((static_cast<int64_t>(pos) + len) * aao + raw - 1) / raw;
    }
    if (a > 0) --a;
    if (b > 0) --b;
    const int64_t top = aao > 0 ? static_cast<int64_t>(aao) - 1 : 0;
    *lo = static_cast<int32_t>(a < 0 ? 0 : a > top ? top : a);
    *hi = static_cast<int32_t>(b < 0 ? 0 : b > top ? top : b);
}

}  // namespace

void raw2aao_trans_v7_0(ae_meter_window* window, const ae_raw_region* region, uint32_t aao_w, uint32_t aao_h) {
    raw_axis_to_blocks(region->x, region->w, region->raw_w, aao_w, &window->x_lo, &window->x_hi);
    raw_axis_to_blocks(region->y, region->h, region->raw_h, aao_h, &window->y_lo, &window->y_hi);
    AE_LOGI("[raw2aao_trans_v7_0]aao_blk:%d/%d/%d/%d,aao_size:%d/%d,raw_roi:%d/%d/%d/%d,raw_size:%d/%d\n", window->x_lo,
            window->y_lo, window->x_hi, window->y_hi, aao_w, aao_h, region->x, region->y, region->w, region->h,
            region->raw_w, region->raw_h);
}
