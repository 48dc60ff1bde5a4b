// The frame statistic (step 2: frame sums and the cell records) and the block pass with the light
// summary (step 3: every cell weighted into the sums of its light, per-light averages and XY
// points, the sub-windows and the sky side).
#include <algorithm>
#include <cstring>

#include "assists/colorsensor/colorsensor.h"
#include "toolbox/awb_wrap.h"
#include "base/awb_slot.h"
#include "core/awb_aimap_hooks.h"
#include "assists/face/face.h"
#include "core/awb_core_frame.h"
#include "core/awb_platform_types.h"
#include "core/awb_submodule_calls.h"
#include "core/awb_sunsky_hooks.h"

namespace {

// The face list of the frame statistic.
constexpr int32_t kFaceListBytes = 1796;
// The list is copied byte for byte into a buffer of this size and then walked by offsets: 4 bytes
// in front, then 16 items of 112 bytes, 4 + 16 * 112 = 1796. A change to face_window_list must
// keep that layout, not just the total.
static_assert(sizeof(face_window_list) == kFaceListBytes, "the face list is 1,796 bytes");
constexpr int32_t kFaceItems = 16;
constexpr int32_t kFaceItemBytes = 112;
// Compared with the low four bits of a block's fourth word. An error block goes into the frame
// sums and the error count, but into no class.
constexpr uint16_t kErrorClass = 14;
// Doubles as the slot after light classes 0..7 in the per-class arrays. Any class from 8 to 15
// other than the error class is folded into it.
constexpr int32_t kOtherClass = 8;

// Returns a copy, so changes to it reach the context only through store_b.
awb_cell_record load_b(const awb_core_state& cs, int32_t i, int32_t j) {
    awb_cell_record c;
    std::memcpy(&c, cs.pb_stat[i][j], sizeof(c));
    return c;
}
void store_b(awb_core_state& cs, int32_t i, int32_t j, const awb_cell_record& c) {
    std::memcpy(cs.pb_stat[i][j], &c, sizeof(c));
}

// Sums are gathered in 64 bits and stored in 32. Clamping keeps an oversized sum at the limit with
// its sign, where a plain cast could turn it negative.
int32_t saturate(int64_t v) { return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v); }

// The statistic's grid and the cells over it; false when the cells do not lie inside the
// statistic or the statistic is not all there.
struct grid {
    // pw by ph cells, each fw by fh blocks, laid over a statistic of width by height blocks. The
    // width is also the row stride of the statistic and of the face mask.
    int32_t pw, ph, fw, fh, width, height;
};
// Every index into the statistic, the face mask and the cell arrays relies on these checks, so a
// caller must stop using the grid when this returns false, even though its fields are filled by
// then.
bool frame_grid(const awb_core_data* core, grid* g) {
    const awb_pb_config& pb = core->sensor_setup.pb;
    g->pw = pb.pb_width;
    g->ph = pb.pb_height;
    g->fw = pb.filter_width;
    g->fh = pb.filter_height;
    g->width = core->stat.conf.win_num[0];
    g->height = core->stat.conf.win_num[1];
    if (g->pw < 1 || g->ph < 1 || g->pw > AWB_PB_STORE_COLS || g->ph > AWB_PB_STORE_ROWS) return false;
    if (g->fw < 1 || g->fh < 1 || g->width < 1 || g->height < 1) return false;
    const int64_t blocks = static_cast<int64_t>(g->width) * g->height;
    // Cells may cover less than the statistic but not more. With 120 by 90 blocks, 30 by 22 cells
    // of 4 by 4 blocks span 120 by 88, which passes and leaves two block rows unread by the cells.
    if (static_cast<int64_t>(g->pw) * g->fw > g->width || static_cast<int64_t>(g->ph) * g->fh > g->height) return false;
    // A block takes 8 bytes, four 16-bit words: R, G, B and the word that holds the class. 120 by
    // 90 blocks therefore need 86,400 bytes in the buffer.
    if (blocks > AWB_MAX_STAT_BLOCKS || core->stat.opt_buf == nullptr || blocks * 8 > core->stat.opt_size) return false;
    return true;
}

// Faces the host reported are kept out of the classification. A face window may run off the
// grid: it is clipped, and an item beyond the list's 16 is not read.
bool mask_faces(awb_core_data* core, const grid& g, const uint8_t* list) {
    // Only sets marks and clears none, so several lists can be laid over one another. The result
    // tells whether at least one window touched the grid.
    awb_core_state& cs = core->sub.core;
    bool masked = false;
    const int32_t count = list[0] < kFaceItems ? list[0] : kFaceItems;
    for (int32_t k = 0; k < count; ++k) {
        int32_t box[4];
        // The item opens with first column, last column, first row and last row, both ends
        // inclusive.
        std::memcpy(box, list + 4 + kFaceItemBytes * k, sizeof(box));
        if (box[2] > box[3] || box[0] > box[1]) continue;
        // Windows wholly outside must go before the clamping below. On a grid 120 wide, columns
        // 130..140 would clamp to 119..119 and mask the last column for a face that is not there.
        if (box[1] < 0 || box[0] >= g.width || box[3] < 0 || box[2] >= g.height) continue;
        const int32_t c0 = awb_clamp(box[0], 0, g.width - 1);
        const int32_t c1 = awb_clamp(box[1], 0, g.width - 1);
        const int32_t r0 = awb_clamp(box[2], 0, g.height - 1);
        const int32_t r1 = awb_clamp(box[3], 0, g.height - 1);
        for (int32_t r = r0; r <= r1; ++r) std::memset(cs.face_mask + r * g.width + c0, 1, static_cast<size_t>(c1 - c0 + 1));
        masked = true;
    }
    return masked;
}

// The mask and its flag are cleared before either early return, so a frame without a usable face
// list starts with nothing masked instead of the previous frame's faces.
void build_face_mask(awb_core_data* core, const grid& g) {
    awb_core_state& cs = core->sub.core;
    std::memset(cs.face_mask, 0, sizeof(cs.face_mask));
    cs.face_masked = 0;
    face_window_list faces;
    if (face_get_window_list(&core->sub.face, faces) != 0) return;
    if (cs.input.face_enable[1] != 1) return;
    uint8_t list[kFaceListBytes];
    std::memcpy(list, &faces, sizeof list);
    cs.face_masked = mask_faces(core, g, list) ? 1 : 0;
}

// Sums of R, G and B over n blocks. A kind with n at 0 has no blocks.
struct acc {
    int32_t r, g, b, n;
};

void add(acc& a, const uint16_t v[4]) {
    a.r += v[0];
    a.g += v[1];
    a.b += v[2];
    ++a.n;
}

}  // namespace

// Adds to the present mask and leaves the flag alone when nothing was hit. The cell records do not
// change here: awb_frame_cells has to run afterwards for the new marks to count.
void awb_mask_face_list(awb_core_data* core, const uint8_t* list) {
    grid g;
    if (frame_grid(core, &g) && mask_faces(core, g, list)) core->sub.core.face_masked = 1;
}

// The order matters: the face mask must be complete before the cells are summed, and the frame
// sums must exist before they are logged and handed to cdet. The result is 0 even when the grid
// does not fit.
int32_t awb_calc_frame_stat(awb_core_data* core) {
    awb_core_state& cs = core->sub.core;
    const int32_t* face = cs.input.face_enable;
    if (face[0] == 1 || face[2] == 1) face_set_stat_windows(&core->sub.face);
    grid g;
    const bool fits = frame_grid(core, &g);
    if (fits) build_face_mask(core, g);
    // Called even without a fitting grid, because it clears the previous frame's sums and cell
    // records before it checks the grid itself.
    awb_frame_cells(core);
    if (!fits) return 0;
    awb_sa_cell_types(core);
    const uint8_t* stat = static_cast<const uint8_t*>(core->stat.opt_buf);
    const int32_t gate = core->log_enable != 0 || core->props.autotest != 0 ? 1 : 0;
    core->log(gate, "[CAT][AWB] sensor_index:%d FrmSumR:%d FrmSumG:%d FrmSumB:%d ErrorCnt:%d StatiAddr:0x%X BufStride:%d\n",
              core->log_sensor, saturate(cs.frame.r), saturate(cs.frame.g), saturate(cs.frame.b), cs.light.error_blocks,
              static_cast<unsigned>(reinterpret_cast<uintptr_t>(stat)), g.width);
    awb_moonast_count_invalid_blocks(core);
    if (face[0] == 1 || face[2] == 1) {
        const face_stat_request rec = {static_cast<const awb_face_block*>(core->stat.opt_buf), g.width};
        face_get_stat_result(&core->sub.face, rec);
        face_awb_apply_prefer_color(core);
    }
    awb_cs_apply_prefer_color(core);
    awb_cdet_state& cdet = core->main.cdet;
    // Four channel slots are filled from three sums, so G is entered twice.
    cdet.sum[0] = cs.frame.r;
    cdet.sum[1] = cdet.sum[2] = cs.frame.g;
    cdet.sum[3] = cs.frame.b;
    return 0;
}

namespace {

// The cell sums of the conversion describe the statistic as the cell pass would read it: the
// same buffer and grid, nothing written into it since.
bool sums_describe(const awb_core_data* core, const grid& g) {
    const awb_cell_sums& s = core->sub.core.cell_sums;
    return s.valid == 1 && s.stat == core->stat.opt_buf && s.grid[0] == g.pw && s.grid[1] == g.ph &&
           s.grid[2] == g.fw && s.grid[3] == g.fh && s.grid[4] == g.width && s.grid[5] == g.height;
}

// One cell's blocks by kind (classes 0..7, other, errors) and its sums over all its blocks, from
// the conversion's sums less the face-masked blocks (which the classes and errors leave out but
// the frame sums keep).
void cell_from_sums(const awb_core_data* core, const grid& g, int32_t i, int32_t j, acc per[AWB_CELL_CLASSES],
                    int32_t* errors, int64_t sum[3], int32_t* count) {
    const awb_core_state& cs = core->sub.core;
    const awb_cell_sum* kinds = cs.cell_sums.cell[i][j];
    for (int32_t k = 0; k < AWB_CELL_SUM_KINDS; ++k) {
        const awb_cell_sum& c = kinds[k];
        sum[0] += c.r;
        sum[1] += c.g;
        sum[2] += c.b;
        *count += c.n;
        // The kinds are stored with the classes first, in the order of per, so one index serves
        // both. Kinds past the classes still count in the frame sums above.
        if (k < AWB_CELL_CLASSES) per[k] = {c.r, c.g, c.b, c.n};
    }
    *errors += kinds[AWB_CELL_SUM_ERROR].n;
    // With no block masked, the gathered sums already are the answer and the statistic need not be
    // read.
    if (cs.face_masked == 0) return;
    const uint8_t* stat = static_cast<const uint8_t*>(core->stat.opt_buf);
    for (int32_t bi = 0; bi < g.fh; ++bi) {
        for (int32_t bj = 0; bj < g.fw; ++bj) {
            // Block row times stride plus block column. For cell row 1, column 3 with 2 by 2
            // blocks and a width of 120, bi 1 and bj 0 give (2 + 1) * 120 + 6 = 366.
            const int32_t index = (i * g.fh + bi) * g.width + j * g.fw + bj;
            if (cs.face_mask[index] == 0) continue;
            uint16_t v[4];
            std::memcpy(v, stat + 8 * static_cast<size_t>(index), sizeof(v));
            const uint16_t cls = v[3] & 0xF;
            // A masked error block is taken back from the error count alone, since its values were
            // not put into a class.
            if (cls == kErrorClass) {
                --*errors;
                continue;
            }
            // The class must be folded exactly as when the sums were gathered. Taking a block out
            // of another slot would leave one class too large and another possibly negative.
            acc& a = per[cls < 8 ? cls : kOtherClass];
            a.r -= v[0];
            a.g -= v[1];
            a.b -= v[2];
            --a.n;
        }
    }
}

// The same from the blocks.
void cell_from_blocks(const awb_core_data* core, const grid& g, int32_t i, int32_t j, acc per[AWB_CELL_CLASSES],
                      int32_t* errors, int64_t sum[3], int32_t* count) {
    const awb_core_state& cs = core->sub.core;
    const uint8_t* stat = static_cast<const uint8_t*>(core->stat.opt_buf);
    for (int32_t bi = 0; bi < g.fh; ++bi) {
        for (int32_t bj = 0; bj < g.fw; ++bj) {
            const int32_t index = (i * g.fh + bi) * g.width + j * g.fw + bj;
            uint16_t v[4];
            std::memcpy(v, stat + 8 * static_cast<size_t>(index), sizeof(v));
            // Added before the mask is looked at, so faces and error blocks stay in the frame
            // sums. The mask is tested before the error class, so a masked error block is not
            // counted, which matches the result of cell_from_sums.
            sum[0] += v[0];
            sum[1] += v[1];
            sum[2] += v[2];
            ++*count;
            if (cs.face_mask[index] != 0) continue;
            const uint16_t cls = v[3] & 0xF;
            if (cls == kErrorClass) {
                ++*errors;
            } else {
                add(per[cls < 8 ? cls : kOtherClass], v);
            }
        }
    }
}

}  // namespace

// Leaves two records per cell: A with the unclassed blocks (plus the classes if the tuning asks),
// B with the dominant class. awb_block_pass later picks one of them, so both must come from the
// same frame.
void awb_frame_cells(awb_core_data* core) {
    awb_core_state& cs = core->sub.core;
    std::memset(&cs.frame, 0, sizeof(cs.frame));
    std::memset(cs.cell_a, 0, sizeof(cs.cell_a));
    std::memset(cs.pb_stat, 0, sizeof(cs.pb_stat));
    cs.light.error_blocks = 0;
    grid g;
    if (!frame_grid(core, &g)) return;
    int32_t c0 = 0;
    int32_t r0 = 0;
    // With the strobe on, the border is cut on both sides: 30 columns with a border of 3 leave
    // columns 3..26. Skipped cells keep their zeroed records and add nothing to the frame sums. A
    // border of half the grid or more leaves the loops empty.
    if (cs.input.strobe != 0) {
        const awb_misc_View misc = awb_view_of<awb_misc_View>(core->sub.tuning.misc);
        c0 = awb_clamp(misc.border_cols, 0, g.pw);
        r0 = awb_clamp(misc.border_rows, 0, g.ph);
    }
    // Outside mode 1 only classes 0 and 1 can become dominant or be folded into record A. Blocks
    // of classes 2..7 then appear in the frame sums alone.
    const int32_t classes = cs.input.mode_word == 1 ? 8 : 2;
    const bool all_classes = awb_view_field(core->sub.tuning.nvram.pbweight, &awb_pbweight_View::all_classes) == 1;
    const bool gathered = sums_describe(core, g);
    int64_t sum[3] = {};
    // Counted in locals: the statistic is read as bytes, which the compiler must assume may
    // alias the context's counters.
    int32_t count = 0;
    int32_t errors = 0;
    for (int32_t i = r0; i < g.ph - r0; ++i) {
        for (int32_t j = c0; j < g.pw - c0; ++j) {
            acc per[AWB_CELL_CLASSES] = {};
            if (gathered) {
                cell_from_sums(core, g, i, j, per, &errors, sum, &count);
            } else {
                cell_from_blocks(core, g, i, j, per, &errors, sum, &count);
            }
            acc a = per[kOtherClass];
            if (all_classes) {
                for (int32_t k = 0; k < classes; ++k) {
                    a.r += per[k].r;
                    a.g += per[k].g;
                    a.b += per[k].b;
                    a.n += per[k].n;
                }
            }
            cs.cell_a[i][j] = {a.r, a.g, a.b, a.n, kOtherClass, 0, 0};
            int32_t best = kOtherClass;
            for (int32_t k = 0; k < classes; ++k) {
                // The first class with blocks replaces the unclassed kind whatever its size: 12
                // unclassed blocks and 1 of class 3 give class 3. Between classes the larger count
                // wins and a tie stays with the lower number, so 5 blocks each in classes 2 and 4
                // give 2.
                if (per[k].n > 0 && (best == kOtherClass || per[k].n > per[best].n)) best = k;
            }
            const acc& d = per[best];
            store_b(cs, i, j, {d.r, d.g, d.b, d.n, best, 0, 0});
        }
    }
    cs.frame.r = sum[0];
    cs.frame.g = sum[1];
    cs.frame.b = sum[2];
    cs.frame.count = count;
    cs.light.error_blocks = errors;
}

// Mode 2 limits y cell by cell here, before summing, while mode 1 limits the finished light
// average in awb_light_summary. The caller passes the same weight and share as for the plain sums,
// so the two sets stay comparable.
void awb_block_adjust_sums(awb_core_data* core, int32_t light, int32_t weight, int32_t scale,
                           const awb_cell_record& cell) {
    const awb_nvram_layout& t = core->sub.tuning.nvram;
    if (awb_view_field(t.statlimit, &awb_statlimit_View::mode) != 2 || core->sub.core.input.mode_word != 1 || light < 0 || light >= AWB_LIGHT_COUNT) return;
    awb_light_stat& ls = core->sub.core.light;
    const int32_t o = cell.count == 0 ? 0 : cell.g / cell.count;
    const awb_tuning_band window = awb_view_item(t.statlimit, &awb_statlimit_View::window, light);
    const int32_t lo = window.low;
    const int32_t hi = window.high;
    const int32_t fade = awb_view_field(t.statlimit, &awb_statlimit_View::fade);
    const int32_t strength = awb_view_item(t.statlimit, &awb_statlimit_View::strength, light);
    // Tuned windows, fades, margins and strengths: sums, differences and products wrap in 32 bits,
    // as the toolbox's rules do.
    using awb_wrap::wadd;
    using awb_wrap::wmul;
    using awb_wrap::wsub;
    // The strength follows the cell's mean G as a trapezoid: up over `fade` below the window, full
    // inside it, down over `fade` above. With a window of 40..200, a fade of 20 and a strength of
    // 16, a mean of 30 gives 8.
    int32_t s = 0;
    if (o >= wsub(lo, fade) && o < lo) s = awb_interp_clamped(o, wsub(lo, fade), lo, 0, strength);
    if (o >= lo && o < hi) s = strength;
    if (o >= hi && o < wadd(hi, fade)) s = awb_interp_clamped(o, hi, wadd(hi, fade), strength, 0);
    const int32_t ref_y = awb_view_field(t.calibrate, &awb_calibrate_View::cal_y);
    const int32_t margin = core->sub.core.lv_param.margin[light];
    int32_t y = cell.y;
    // These lights are limited from above, the others except light 0 from below. The strength is
    // in sixteenths: 8 takes off half the excess, so a y 100 over the limit drops by 50, and 16
    // brings it onto the limit.
    if (light == 1 || light == 3 || light == 5 || light == 6) {
        const int32_t limit = wadd(ref_y, margin);
        if (limit < y) y = wsub(y, wmul(s, wsub(y, limit)) / 16);
    } else if (light != 0) {
        awb_box_set boxes = awb_view_of<awb_box_set>(t.awbarea);
        const int32_t a = wsub(ref_y, margin);
        // The lower of the two bounds holds, so the pull does not lift a point past the upper edge
        // of its light's box.
        const int32_t limit = a < boxes.box[light].y_upper ? a : boxes.box[light].y_upper;
        if (y < limit) y = wadd(y, wmul(wsub(limit, y), s) / 16);
    }
    int32_t v[3] = {cell.r, cell.g, cell.b};
    // An untouched y keeps the cell's exact sums. Otherwise R and B are rebuilt from the moved
    // point with G held, so the colour changes while G stays.
    if (y != cell.y) {
        awb_xy_to_rgb_ratio({cell.x, y}, &v[0], cell.g, &v[2], core->stat.conf.rotation[0], core->stat.conf.rotation[1]);
    }
    int32_t* out[3] = {&ls.adj_r[light], &ls.adj_g[light], &ls.adj_b[light]};
    // A scale of 1024 stands for the whole cell: weight 16, scale 512 and a value of 100 add 16 *
    // 512 * 100 / 1024 = 800. The product is formed in 64 bits and the running sum saturates.
    for (int32_t c = 0; c < 3; ++c) {
        *out[c] = saturate(*out[c] + awb_div_round_long(static_cast<int64_t>(weight) * scale * v[c], 1024));
    }
}

// Works in two passes over the cells. The first fixes each cell's record and XY point, the second
// weights it into its light. The whole-grid calls between them need the finished records of the
// first and supply the reductions of the second.
void awb_block_pass(awb_core_data* core) {
    awb_core_state& cs = core->sub.core;
    awb_light_stat& ls = cs.light;
    const awb_nvram_layout& t = core->sub.tuning.nvram;
    const bool automatic = cs.input.mode_word == 1;
    const bool soft = automatic && awb_view_field(t.statsmooth, &awb_statsmooth_View::soft_enable) != 0;
    // The clearing stops at p0, so the members from there on keep their values. Moving a member
    // across p0 changes whether it survives into this pass.
    const size_t head = offsetof(awb_light_stat, p0);
    std::memset(&ls, 0, head);
    std::memset(&cs.subwin, 0, sizeof(cs.subwin));
    std::memset(&cs.sunset, 0, sizeof(cs.sunset));
    awb_sky_border& sky = cs.sky_border;
    // The counter carries the sky's fade from frame to frame, so it is saved around the clearing
    // of the other border sums.
    const int32_t counter = sky.counter;
    std::memset(&sky, 0, sizeof(sky));
    sky.counter = counter;
    awb_moonast_reset_frame_sum(core);
    grid g;
    if (!frame_grid(core, &g)) return;
    const int32_t cells = g.pw * g.ph;
    const int32_t min_dom_a = awb_view_field(t.refinement, &awb_refinement_View::dominant_min);
    const int32_t min_dom_b = cells == 0 ? 0 : (ls.blocks - ls.error_blocks) / (2 * cells);
    // The stricter of the tuned minimum and the one derived from the frame's blocks applies. A
    // cell needs more blocks than this in its dominant class; an equal number is not enough.
    const int32_t min_dom = min_dom_a > min_dom_b ? min_dom_a : min_dom_b;
    if (automatic) awb_extra_active_list(core);
    const int32_t rot_a = core->stat.conf.rotation[0];
    const int32_t rot_b = core->stat.conf.rotation[1];
    awb_box_set boxes = awb_view_of<awb_box_set>(t.awbarea);
    const awb_sky_record& sr = cs.sky;
    const awb_sunset_View sunset = awb_view_of<awb_sunset_View>(t.sunset);
    const awb_subwin_View subwin[2] = {awb_view_of<awb_subwin_View>(t.subwinf), awb_view_of<awb_subwin_View>(t.subwincwf)};

    awb_cell_record work[AWB_PB_STORE_ROWS][AWB_PB_STORE_COLS];
    awb_xy_point cell_xy[AWB_PB_STORE_ROWS][AWB_PB_STORE_COLS];
    int32_t cell_mean_g[AWB_PB_STORE_ROWS][AWB_PB_STORE_COLS];
    int32_t sa_scene[AWB_PB_STORE_ROWS][AWB_PB_STORE_COLS];
    if (automatic) awb_sa_cell_scenes(core, g.ph, g.pw, sa_scene);
    for (int32_t i = 0; i < g.ph; ++i) {
        for (int32_t j = 0; j < g.pw; ++j) {
            awb_cell_record c = load_b(cs, i, j);
            // A weak cell falls back to record A and the class \"other\". It still gets an XY
            // point and takes part in the sky bands below, but the weighting pass drops it if
            // awb_ma_cells leaves it in that class.
            if (c.cls == kOtherClass || c.count <= min_dom) {
                c = cs.cell_a[i][j];
                c.cls = kOtherClass;
            }
            awb_rgb_to_xy(&c.x, &c.y, c.r, c.g, c.b, rot_a, rot_b);
            // Record B receives the point of the record that was chosen, which may be A, while its
            // own sums and class stay as they were.
            awb_cell_record b = load_b(cs, i, j);
            b.x = c.x;
            b.y = c.y;
            store_b(cs, i, j, b);
            // Scaled down only after the XY point was taken from the full sums. A sum of 1000
            // becomes 1008 >> 4 = 63, and all weighting from here on uses these smaller values.
            c.r = (c.r + 8) >> 4;
            c.g = (c.g + 8) >> 4;
            c.b = (c.b + 8) >> 4;
            const int32_t mean_g = c.count == 0 ? 0 : c.g / c.count;
            const int32_t mean_b = c.count == 0 ? 0 : c.b / c.count;
            if (automatic) {
                for (int32_t k = 0; k < 2; ++k) {
                    const int32_t cls = k == 0 ? 3 : 4;
                    const awb_subwin_View& w = subwin[k];
                    // The cell must lie strictly beyond the reference point, larger in x and
                    // smaller in y, at an LV above the limit. Only the sums are kept here;
                    // awb_light_summary turns them into a mean point.
                    if (c.cls != cls || w.enable == 0 || core->scene_lv[0] <= w.lv_low || c.x <= w.ref_x ||
                        c.y >= w.ref_y) {
                        continue;
                    }
                    ++cs.subwin[k].count;
                    cs.subwin[k].x += c.x;
                    cs.subwin[k].y += c.y;
                }
                if (c.cls == 5 && sunset.enable == 1 && core->scene_lv[0] >= sunset.lv_low &&
                    c.x > boxes.box[5].x_lower && c.x < sunset.x_max) {
                    ++cs.sunset.count;
                    cs.sunset.r += c.r;
                    cs.sunset.g += c.g;
                    cs.sunset.b += c.b;
                }
                awb_extra_match_cell(core, i, j, c.x, c.y, mean_g, sa_scene[i][j]);
            }
            cell_xy[i][j] = {c.x, c.y};
            cell_mean_g[i][j] = mean_g;
            // Left, right, top and bottom bands, measured in cells: a right band of 3 on 30
            // columns starts at column 27. A corner cell can lie in two bands and then counts in
            // both.
            const bool in_band[4] = {j < sr.band[0], j >= g.pw - sr.band[1], i < sr.band[2], i >= g.ph - sr.band[3]};
            const bool sky_match = sr.enable != 0 && c.x >= sr.x_lower && c.x <= sr.x_upper && c.y >= sr.y_lower &&
                                   c.y <= sr.y_upper && mean_g >= sr.lum_lower && mean_g <= sr.lum_upper;
            for (int32_t k = 0; k < 4; ++k) {
                if (!in_band[k]) continue;
                if (sky_match) {
                    ++sky.match_count[k];
                    sky.x_sum[k] += c.x;
                    sky.y_sum[k] += c.y;
                }
                // Every cell of the band counts here, matching or not, because the band's
                // brightness is averaged over all of it.
                ++sky.all_count[k];
                sky.bright_sum[k] += mean_b;
            }
            work[i][j] = c;
        }
    }
    // The sun/sky assist's window check of every cell; it keeps its own sums, which nothing of the
    // pass above reads.
    awb_sa_cell_windows(core, cell_xy, cell_mean_g, g.ph, g.pw);
    if (automatic) awb_extra_entry_weights(core);
    const bool cs_on = awb_cs_block_on(core);
    if (cs_on) awb_cs_list_cells(core, work, g.ph, g.pw);
    // The colour sensor keeps its own sums of the same contributions: the cells that count, with
    // their shares of the lights, go to it in one call after the pass.
    cs_block_cell* const cs_cells = core->cs_cells;
    int32_t cs_count = 0;

    const int32_t mode = awb_view_field(t.pbweight, &awb_pbweight_View::mode);
    // Shifting a 32-bit value by a negative count or by 32 and more is undefined, so the tuned
    // number is bounded first.
    const int32_t shift = awb_clamp(awb_view_field(t.pbweight, &awb_pbweight_View::shift), 0, 31);
    const bool hdr_gate = hdr_wb_se_active(core);
    int64_t sums[4][AWB_LIGHT_COUNT] = {};  // R, G, B, wpb
    int64_t q10_cells[AWB_LIGHT_COUNT] = {};
    int64_t q10_p0[AWB_LIGHT_COUNT] = {};
    // The assists' reductions of every cell, each assist over the whole grid in one call: neither
    // reads what the other or the pass below changes.
    int32_t sa_weight[AWB_PB_STORE_ROWS][AWB_PB_STORE_COLS];
    int32_t ma_weight[AWB_PB_STORE_ROWS][AWB_PB_STORE_COLS];
    awb_cell_record ma_cells[AWB_PB_STORE_ROWS][AWB_PB_STORE_COLS];
    awb_sa_cell_weights(core, work, g.ph, g.pw, sa_weight);
    awb_ma_cells(core, work, g.ph, g.pw, ma_cells, ma_weight);
    for (int32_t i = 0; i < g.ph; ++i) {
        for (int32_t j = 0; j < g.pw; ++j) {
            const awb_cell_record& cell = work[i][j];
            const int32_t extra = automatic ? awb_extra_cell_reduction(core, i, j, cell.g, cell.count) : 0;
            const int32_t sa = sa_weight[i][j];
            const int32_t ma = ma_weight[i][j];
            awb_cell_record c = ma_cells[i][j];
            // Only the strongest of the three reductions applies; they do not add up. Reductions
            // of 8, 12 and 0 leave a weight of 20 out of 32.
            const int32_t reduction = std::max({sa, extra, ma});
            int32_t wt = awb_clamp(32 - reduction, 0, 32);
            const int32_t f = cs.weights.cell[i][j][AWB_CELL_COMBINED];
            // The cell factor is in 128ths, and values above 127 leave the weight as it is. A
            // weight of 20 with a factor of 64 becomes (1280 + 64) >> 7 = 10.
            if (f <= 127) wt = (wt * f + 64) >> 7;
            const int32_t d = c.cls;
            if (d > 7 || wt == 0 || c.count == 0) continue;
            const int32_t m = awb_div_round(c.r + c.g + c.b, c.count);
            int32_t a = 0;
            int32_t b = 0;
            if (mode == 1) {
                a = b = (m >> shift) + 1;
            } else {
                const int32_t m3 = awb_div_round(m, 3);
                int32_t table[17];
                if (mode == 2) {
                    // Lights 1 and 2 share the first table, 3 and 4 the second, and 0, 5, 6 and 7
                    // the third.
                    const int32_t group = d == 1 || d == 2 ? 0 : d == 3 || d == 4 ? 1 : 2;
                    for (int32_t k = 0; k < 17; ++k) table[k] = awb_view_item(t.pbweight, &awb_pbweight_View::table, group, k);
                } else {
                    std::memcpy(table, cs.lv_param.lum_weight, sizeof(table));
                }
                const int32_t level = core->common.pb_weight_table[m3 < 255 ? (m3 < 0 ? 0 : m3) : 255];
                a = awb_clamp(awb_lookup_uniform_table(level, table, 16, 16), 1, 32);
                // Dividing by the brightness makes a cell's share of the colour sums depend on its
                // table weight and not on how bright it is: a weight of 16 gives 32 at a mean of
                // 128 and 64 at a mean of 64. The lower bound of 4 keeps very dark cells from
                // getting a huge factor.
                b = awb_div_round(a * 256, awb_clamp(m3, 4, 255));
            }
            // p weights the colour sums and q the light's P0 weight. With b 32, a 16 and wt 10, p
            // is 320 >> 5 = 10 and q is 160 >> 5 = 5. Small products can reach 0, and such a cell
            // still counts in pb.
            int32_t p = (b * wt) >> 5;
            int32_t q = (a * wt) >> 5;
            if (hdr_gate) {
                // The SE weight of the cell's brightest channel (12-bit block mean).
                const int32_t top = std::max({c.r, c.g, c.b});
                int32_t se_weight = 0;
                hdr_wb_get_block_se_weight(core, awb_clamp(awb_div_round(top * 16, c.count), 0, 4095), &se_weight);
                p = (p * se_weight) >> 5;
                q = (q * se_weight) >> 5;
            }
            // The block count is weighted like the colours and ends up in wpb, so a colour sum
            // divided by wpb is a weighted block mean.
            const int32_t v[4] = {c.r, c.g, c.b, c.count};
            cs_block_cell* cs_cell = nullptr;
            if (cs_on) {
                cs_cell = &cs_cells[cs_count++];
                *cs_cell = {c.x, p, {c.r, c.g, c.b}, {}};
            }
            auto cs_share = [cs_cell](int32_t light, int32_t share) {
                if (cs_cell != nullptr) cs_cell->share[light] = share;
            };
            // Light 0 is left out of the splitting and keeps its whole cells; the loop over the
            // regions likewise starts at light 1.
            if (soft && d != 0) {
                int32_t r[8] = {};
                int32_t n = 0;
                awb_classify_light_region(&cs.regions, {c.x, c.y}, r, &n);
                if (n != 0) {
                    for (int32_t l = 1; l < AWB_LIGHT_COUNT; ++l) {
                        if (r[l] == 0) continue;
                        for (int32_t k = 0; k < 4; ++k) sums[k][l] += (static_cast<int64_t>(p) * r[l] * v[k] + 512) >> 10;
                        cs_share(l, r[l]);
                        q10_cells[l] += r[l];
                        q10_p0[l] += static_cast<int64_t>(q) * r[l];
                        awb_block_adjust_sums(core, l, p, r[l], c);
                    }
                } else {
                    // Without a region the cell goes whole to its own class. Its count is entered
                    // as 1024 so that it adds up with the fractional shares of other cells.
                    for (int32_t k = 0; k < 4; ++k) sums[k][d] += static_cast<int64_t>(p) * v[k];
                    cs_share(d, 1024);
                    q10_cells[d] += 1024;
                    q10_p0[d] += static_cast<int64_t>(q) * 1024;
                    awb_block_adjust_sums(core, d, p, 1024, c);
                }
                continue;
            }
            for (int32_t k = 0; k < 4; ++k) sums[k][d] += static_cast<int64_t>(p) * v[k];
            cs_share(d, 1024);
            ++ls.pb[d];
            ls.p0_weight[d] += q;
            awb_block_adjust_sums(core, d, p, 1024, c);
        }
    }
    for (int32_t l = 0; l < AWB_LIGHT_COUNT; ++l) {
        ls.sum_r[l] = saturate(sums[0][l]);
        ls.sum_g[l] = saturate(sums[1][l]);
        ls.sum_b[l] = saturate(sums[2][l]);
        ls.wpb[l] = saturate(sums[3][l]);
        // For lights 1 and up the soft path gathered counts in 1024ths, rounded here: 2560 becomes
        // 3072 >> 10 = 3. Light 0 was counted directly in the pass and must not be overwritten.
        if (soft && l >= 1) {
            ls.pb[l] = saturate((q10_cells[l] + 512) >> 10);
            ls.p0_weight[l] = saturate((q10_p0[l] + 512) >> 10);
        }
    }
    if (cs_on) cs_accumulate_block(&core->sub.cs, cs_cells, cs_count);
    awb_sa_frame_steps(core);
    if (cs_on) awb_cs_block_finish(core);
}

// Gives the limited y of a light's average point. Unlike awb_block_adjust_sums it applies the
// tuned strength in full, without looking at brightness. A point 80 over its limit with a strength
// of 8 moves by 40.
int32_t awb_light_pull_y(const awb_core_data* core, int32_t light, int32_t y, int32_t margin) {
    const awb_nvram_layout& t = core->sub.tuning.nvram;
    const int32_t s = awb_view_item(t.statlimit, &awb_statlimit_View::strength, light);
    const int32_t ref_y = awb_view_field(t.calibrate, &awb_calibrate_View::cal_y);
    using awb_wrap::wadd;
    using awb_wrap::wmul;
    using awb_wrap::wsub;
    if (light == 1 || light == 3 || light == 5 || light == 6) {
        const int32_t e = wsub(wsub(y, ref_y), margin);
        return e > 0 ? wsub(y, wmul(e, s) / 16) : y;
    }
    // Tested before the box lookup, so no box is read for a light number out of range. Light 0 has
    // no limit and comes back unchanged.
    if (light <= 0 || light >= AWB_LIGHT_COUNT) return y;
    awb_box_set boxes = awb_view_of<awb_box_set>(t.awbarea);
    const int32_t a = wsub(ref_y, margin);
    const int32_t d = wsub(a < boxes.box[light].y_upper ? a : boxes.box[light].y_upper, y);
    return d > 0 ? wadd(y, wmul(d, s) / 16) : y;
}

// Expects the sums of one awb_block_pass and must run once for it: the sub-window sums are divided
// in place and the sky counter takes a step, so a second run would change both again.
int32_t awb_light_summary(awb_core_data* core) {
    awb_core_state& cs = core->sub.core;
    awb_light_stat& ls = cs.light;
    const awb_nvram_layout& t = core->sub.tuning.nvram;
    const int32_t rot_a = core->stat.conf.rotation[0];
    const int32_t rot_b = core->stat.conf.rotation[1];
    const int32_t mode = awb_view_field(t.statlimit, &awb_statlimit_View::mode);
    for (int32_t j = 0; j < AWB_LIGHT_COUNT; ++j) {
        cs.light_limit[j] = 0;
        // A light without weight has no colour, so its point is set to 0,0 and nothing is divided
        // by its zero weight.
        if (ls.wpb[j] <= 0) {
            ls.xy[j] = {0, 0};
            continue;
        }
        const int32_t avg[3] = {awb_div_round(ls.sum_r[j], ls.wpb[j]), awb_div_round(ls.sum_g[j], ls.wpb[j]),
                                awb_div_round(ls.sum_b[j], ls.wpb[j])};
        awb_rgb_to_xy(&ls.xy[j].x, &ls.xy[j].y, ls.sum_r[j], ls.sum_g[j], ls.sum_b[j], rot_a, rot_b);
        if (mode == 2) {
            awb_rgb_to_xy(&ls.adj_xy[j].x, &ls.adj_xy[j].y, ls.adj_r[j], ls.adj_g[j], ls.adj_b[j], rot_a, rot_b);
        } else if (mode == 1) {
            ls.adj_r[j] = ls.sum_r[j];
            ls.adj_g[j] = ls.sum_g[j];
            ls.adj_b[j] = ls.sum_b[j];
            ls.adj_xy[j] = ls.xy[j];
            const int32_t y = ls.xy[j].y;
            const int32_t adj = awb_light_pull_y(core, j, y, cs.lv_param.margin[j]);
            if (adj != y) {
                ls.adj_xy[j].y = adj;
                awb_xy_to_rgb_ratio(ls.adj_xy[j], &ls.adj_r[j], ls.sum_g[j], &ls.adj_b[j], rot_a, rot_b);
            }
        } else {
            ls.adj_xy[j] = ls.xy[j];
        }
        // The distance the limit moved the light's y, without its direction. It is 0 when the
        // limit is off or did not act.
        const int32_t lim = ls.adj_xy[j].y - ls.xy[j].y;
        cs.light_limit[j] = lim < 0 ? -lim : lim;
        core->log(core->log_enable, "L%d  PB %3d  WPB %6d  RGB Sum %8d %8d %8d  Avg %3d %3d %3d  XrYr %5d %5d \n", j,
                  ls.pb[j], ls.wpb[j], ls.sum_r[j], ls.sum_g[j], ls.sum_b[j], avg[0], avg[1], avg[2], ls.xy[j].x,
                  ls.xy[j].y);
    }
    for (awb_subwin_stat& s : cs.subwin) {
        if (s.count == 0) continue;
        s.x /= s.count;
        s.y /= s.count;
    }
    const awb_sky_record& sr = cs.sky;
    awb_sky_border& sky = cs.sky_border;
    if (sr.enable != 0 && cs.input.mode_word == 1) {
        int32_t best = 0;
        int32_t best_count = 0;
        int32_t total = 0;
        int32_t min_count = sky.match_count[0];
        int32_t bright_best = 0;
        int32_t bright_max = 0;
        for (int32_t k = 0; k < 4; ++k) {
            // On equal counts the later band wins, for the match count and the brightness alike,
            // so a frame without any match reports band 3 with a count of 0.
            if (sky.match_count[k] >= best_count) {
                best = k;
                best_count = sky.match_count[k];
            }
            if (sky.match_count[k] < min_count) min_count = sky.match_count[k];
            total += sky.match_count[k];
            const int32_t mean = sky.all_count[k] == 0 ? 0 : sky.bright_sum[k] / sky.all_count[k];
            if (mean >= bright_max) {
                bright_max = mean;
                bright_best = k;
            }
        }
        sky.band = best;
        sky.band_count = best_count;
        sky.min_count = min_count;
        sky.mean_count = total >> 2;
        sky.bright_band = bright_best;
        // Without a match the point stays at the zero the block pass left.
        if (best_count > 0) sky.xy = {sky.x_sum[best] / best_count, sky.y_sum[best] / best_count};
        const int32_t lv = core->scene_lv[0];
        const int32_t f = sr.lv_fade;
        int32_t weight = 0;
        // With no fade the weight runs straight from one knot to the other. With a fade the range
        // between the knots has the full inside value: for knots 80 and 120 and a fade of 20, LV
        // 100 is inside, while 70 and 130 each lie halfway to the outside value.
        if (f < 1) {
            weight = awb_interp_clamped(lv, sr.lv_knot[0], sr.lv_knot[1], sr.value_outside, sr.value_inside);
        } else if (lv < sr.lv_knot[0]) {
            // Tuned knots and their fade wrap in 32 bits, as the extra colours' LV knots do.
            weight = awb_interp_clamped(lv, awb_wrap::wsub(sr.lv_knot[0], f), sr.lv_knot[0], sr.value_outside,
                                        sr.value_inside);
        } else {
            weight = awb_interp_clamped(lv, sr.lv_knot[1], awb_wrap::wadd(sr.lv_knot[1], f), sr.value_inside,
                                        sr.value_outside);
        }
        const int32_t cells = ls.cells;
        // Measures how far the best band stands out from the average of the four, in 1024ths of
        // all cells, so that sky-like colour spread evenly round the picture does not count. With
        // 500 cells, a best count of 40 and a mean of 15, this is 51.
        const int32_t d = awb_div_round((best_count - sky.mean_count) * 1024, cells);
        const int32_t thr = sr.count_thr[0];
        int32_t level = 0;
        // With thresholds 64 and 100, the 51 above passes 32 and is beyond 48, so the LV weight
        // stays whole. The band's own share, 40 of 500 or 82, is halfway between the thresholds,
        // so the level is half that weight.
        if (d > thr / 2) {
            weight = awb_interp_clamped(d, thr / 2, 3 * thr / 4, 0, weight);
            const int32_t n = awb_div_round(best_count * 1024, cells);
            level = awb_interp_clamped(n, sr.count_thr[0], sr.count_thr[1], 0, weight);
        }
        // The counter moves one step per run, so a steady sky fades in: with a maximum of 10, a
        // step from 4 to 5 and a level of 60 give a weight of 30. A level of 0 makes the weight 0
        // at once, while the counter falls step by step.
        sky.counter = awb_clamp(sky.counter + (level > 0 ? 1 : -1), 0, sr.counter_max);
        sky.weight = awb_interp_clamped(sky.counter, 0, sr.counter_max, 0, level);
    }
    awb_sa_summary_steps(core);
    // The frame's XY point: the sums scaled down together until they fit 32 bits.
    int64_t f[3] = {cs.frame.r, cs.frame.g, cs.frame.b};
    while (f[0] > INT32_MAX || f[1] > INT32_MAX || f[2] > INT32_MAX) {
        for (int64_t& v : f) v >>= 1;
    }
    awb_rgb_to_xy(&cs.frame.xy.x, &cs.frame.xy.y, static_cast<int32_t>(f[0]), static_cast<int32_t>(f[1]),
                  static_cast<int32_t>(f[2]), rot_a, rot_b);
    return 0;
}

int32_t awb_classify_light_area(int32_t sensor, int32_t x, int32_t y) {
    const awb_core_data* core = awb_get_core_data(sensor);
    // A sensor without a core context gets the same answer as the class outside 0..7.
    if (core == nullptr) return 15;
    awb_box_set boxes = awb_view_of<awb_box_set>(core->sub.tuning.nvram.awbarea);
    return awb_classify_point_box(x, y, &boxes);
}
