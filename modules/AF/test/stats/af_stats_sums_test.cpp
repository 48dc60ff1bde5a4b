// The bank readers and the per-bank window sums: every window kind against a brute-force sum over
// its rectangle, refused banks, short buffers and the bank-by-bank path.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "af_lens.h"
#include "af_stats_afo.h"
#include "af_stats_fixture.h"

using namespace af_stats_test;
namespace lens = cam3a_camera::af_lens;

namespace {

uint32_t draw(uint64_t* st, uint32_t n) { return static_cast<uint32_t>(lens::next_random(st) % n); }

struct Frame {
    lens::AfoLayout lay;
    std::vector<lens::AfoValues> values;
    std::vector<uint8_t> buffer;
};

// Random block values as the hardware could report them (version-3 colours in their units).
Frame random_frame(uint64_t* st, const af_AfoConfig& g, bool v3) {
    Frame f;
    f.lay.blk_num_x = g.blk_num_x;
    f.lay.blk_num_y = g.blk_num_y;
    f.lay.stride = g.afo_stride;
    f.lay.v3 = v3;
    f.values.resize(static_cast<size_t>(g.blk_num_x) * static_cast<size_t>(g.blk_num_y));
    for (lens::AfoValues& v : f.values) {
        v.v = draw(st, 1u << 30);
        v.h0 = draw(st, 1u << 30);
        v.h1 = draw(st, 1u << 30);
        v.h2 = draw(st, 1u << 30);
        v.x1 = v3 ? draw(st, 1u << 20) : 0;
        v.x2 = v3 ? draw(st, 1u << 20) : 0;
        v.g = v3 ? draw(st, 65536) * 128 : draw(st, 1u << 24);
        v.r = v3 ? draw(st, 65536) * 64 : draw(st, 1u << 24);
        v.b = v3 ? draw(st, 65536) * 64 : draw(st, 1u << 24);
        v.sat = static_cast<uint16_t>(draw(st, 64));
    }
    f.buffer = lens::pack_afo(f.values, f.lay);
    return f;
}

// Sums of a rectangle over the blocks of the rows < rows, computed block by block.
struct Brute {
    const Frame& f;
    int32_t rows;
    int64_t fv(const af_StatsRect& r, int32_t i) const {
        int64_t t = 0;
        each(r, [&](const lens::AfoValues& v) {
            const uint32_t q[kFvCount] = {v.h0, v.h1, v.h2, v.v, v.x1, v.x2};
            t += q[i];
        });
        return t;
    }
    uint32_t col(const af_StatsRect& r, int32_t i) const {
        uint32_t t = 0;
        each(r, [&](const lens::AfoValues& v) {
            const uint32_t q[kColCount] = {v.g, v.r, v.b, v.sat};
            t += q[i];
        });
        return t;
    }
    void each(const af_StatsRect& r, const std::function<void(const lens::AfoValues&)>& fn) const {
        if (r.x0 > r.x1) return;
        for (int32_t y = r.y0; y <= r.y1 && y < rows; ++y)
            for (int32_t x = r.x0; x <= r.x1; ++x) fn(f.values[static_cast<size_t>(y) * static_cast<size_t>(f.lay.blk_num_x) + static_cast<size_t>(x)]);
    }
};

void random_setup(uint64_t* st, af_Stats_Data* s, const af_AfoConfig& g) {
    af_StatsSetup& in = s->setup;
    in = af_StatsSetup{};
    const int32_t modes[] = {0, 1, 3, 4};
    in.mode = modes[draw(st, 4)];
    in.multi_enable = static_cast<int32_t>(draw(st, 4) != 0);
    in.multi_grid[0] = 1 + static_cast<int32_t>(draw(st, 6));
    in.multi_grid[1] = 1 + static_cast<int32_t>(draw(st, 6));
    const int32_t pcts[] = {0, 100, 120, 150, 300};
    in.multi_pct[0] = pcts[draw(st, 5)];
    in.multi_pct[1] = pcts[draw(st, 5)];
    in.zec_enable = static_cast<int32_t>(draw(st, 2));
    in.hist_index = static_cast<int32_t>(draw(st, 30));
    in.face_enable[0] = in.face_enable[1] = static_cast<int32_t>(draw(st, 2));
    in.full_grid[0] = static_cast<int32_t>(draw(st, 7));
    in.full_grid[1] = static_cast<int32_t>(draw(st, 7));
    in.face_ref[2] = 1000;
    in.face_ref[3] = 1000;
    for (auto& r : in.face_rect) {
        r[0] = static_cast<int32_t>(draw(st, 900));
        r[1] = static_cast<int32_t>(draw(st, 900));
        r[2] = 1 + static_cast<int32_t>(draw(st, 500));
        r[3] = 1 + static_cast<int32_t>(draw(st, 500));
    }
    in.spot_size[0] = 1 + static_cast<int32_t>(draw(st, static_cast<uint32_t>(g.blk_num_x)));
    in.spot_size[1] = 1 + static_cast<int32_t>(draw(st, static_cast<uint32_t>(g.blk_num_y)));
    in.spot_origin[0] = static_cast<int32_t>(draw(st, static_cast<uint32_t>(g.blk_num_x)));
    in.spot_origin[1] = static_cast<int32_t>(draw(st, static_cast<uint32_t>(g.blk_num_y)));
    in.centre_enable = static_cast<int32_t>(draw(st, 2));
    in.centre_pct[0] = static_cast<int32_t>(draw(st, 120));
    in.centre_pct[1] = static_cast<int32_t>(draw(st, 120));
    in.scene_from_spot = static_cast<int32_t>(draw(st, 3) == 0);
    in.hist_bin_active = 1;
    in.md_enable[0] = static_cast<int32_t>(draw(st, 4) == 0);
    in.md_enable[1] = static_cast<int32_t>(draw(st, 4) == 0);
    in.md_grid[0] = 1 + static_cast<int32_t>(draw(st, 4));
    in.md_grid[1] = 1 + static_cast<int32_t>(draw(st, 4));
    for (uint32_t& w : in.md_mask) w = static_cast<uint32_t>(lens::next_random(st));
    for (auto& r : s->pl_request) {
        r[0] = static_cast<int32_t>(draw(st, static_cast<uint32_t>(g.blk_num_x))) + 1;
        r[1] = static_cast<int32_t>(draw(st, static_cast<uint32_t>(g.blk_num_y))) + 1;
        r[2] = static_cast<int32_t>(draw(st, static_cast<uint32_t>(g.blk_num_x)));
        r[3] = static_cast<int32_t>(draw(st, static_cast<uint32_t>(g.blk_num_y)));
    }
}

// Every window kind's sums against the brute force over its rectangle (rows below `rows` read).
void expect_sums(const af_Stats_Data* s, const Brute& b, const char* what) {
    SCOPED_TRACE(what);
    const bool fv = s->opt_active == 0;
    auto over = [&](bool md, const af_StatsRect& r, const std::function<int64_t(const af_StatsRect&)>& sum) {
        if (!md) return sum(r);
        int64_t t = 0;
        for (int32_t k = 0; k < s->md_win_num; ++k) t += sum(s->md_rect[k]);
        return t;
    };
    for (int32_t i = 0; i < kFvCount; ++i) {
        const int64_t want = over(s->setup.md_enable[0], s->spot_rect, [&](const af_StatsRect& r) { return b.fv(r, i); });
        EXPECT_EQ(s->spot.fv[i], fv ? want : 0) << "spot fv " << i;
    }
    for (int32_t i = 0; i < kColCount; ++i) {
        EXPECT_EQ(s->spot.col[i], static_cast<uint32_t>(over(s->setup.md_enable[0], s->spot_rect, [&](const af_StatsRect& r) { return b.col(r, i); }))) << "spot col " << i;
    }
    // The centre sub-window is summed in the spot mode and in the normal mode (bit 2 aside).
    const bool centre = (s->mode == 1 || (s->mode & ~4) == 0) && s->centre_enable && s->centre.gcnt != 0;
    for (int32_t i = kFvH0; i <= kFvV; ++i) EXPECT_EQ(s->centre.fv[i], centre && fv ? b.fv(s->centre_rect, i) : 0) << "centre " << i;
    for (int32_t j = 0; j < s->mul_win_num; ++j) {
        for (int32_t i = 0; i < kFvCount; ++i) {
            int64_t want = 0;
            if (fv && s->setup.md_enable[1]) want = j == 0 ? over(true, s->multi_rect[0], [&](const af_StatsRect& r) { return b.fv(r, i); }) : 0;
            else if (fv) want = b.fv(s->multi_rect[j], i);
            EXPECT_EQ(s->multi[j].fv[i], want) << "multi " << j << " fv " << i;
        }
        for (int32_t i = 0; i < kColCount; ++i) EXPECT_EQ(s->multi[j].col[i], b.col(s->multi_rect[j], i)) << "multi " << j;
    }
    for (int32_t j = 0; j < s->full_win_num; ++j) {
        for (int32_t i = kFvH0; i <= kFvV; ++i) EXPECT_EQ(s->full[j].fv[i], fv ? b.fv(s->full_rect[j], i) : 0) << "full " << j;
        for (int32_t i = 0; i < kColCount; ++i) EXPECT_EQ(s->full[j].col[i], j <= 23 ? b.col(s->full_rect[j], i) : 0u) << "full " << j;
    }
    // The slot at the full-window count has no window.
    for (int32_t i = 0; i < kColCount; ++i) EXPECT_EQ(s->full[s->full_win_num].col[i], 0u);
    for (int32_t j = 0; j < s->zec_ext_tot_blk; ++j) {
        EXPECT_EQ(s->zec_fv[j][0], fv ? b.fv(s->zec_rect[j], kFvH1) : 0) << "zec " << j;
        EXPECT_EQ(s->zec_fv[j][1], fv ? b.fv(s->zec_rect[j], kFvV) : 0) << "zec " << j;
    }
    for (int32_t j = 0; j < s->fdlm_win_num; ++j) {
        EXPECT_EQ(s->fdlm_fv[j][0], fv ? b.fv(s->fdlm_rect[j], kFvH1) : 0) << "face " << j;
        EXPECT_EQ(s->fdlm_fv[j][1], fv ? b.fv(s->fdlm_rect[j], kFvV) : 0) << "face " << j;
    }
    for (int32_t k = 0; k < 2; ++k) {
        for (int32_t i : {kColG, kColSat}) {
            EXPECT_EQ(s->pl[k].col[i], static_cast<uint32_t>(over(s->setup.md_enable[0], s->pl_rect[k], [&](const af_StatsRect& r) { return b.col(r, i); }))) << "pl " << k;
        }
        uint32_t hist[32] = {};
        if (fv) b.each(s->pl_rect[k], [&](const lens::AfoValues& v) { ++hist[std::min<uint32_t>(v.g >> s->geo.shift, 255) / 8]; });
        EXPECT_EQ(0, memcmp(hist, s->pl_hist[k], sizeof hist)) << "pl histogram " << k;
    }
    // The full window of the histogram index, and all the full windows together in the slot at
    // the count, while there is more than one.
    uint32_t at_index[32] = {}, all[32] = {};
    auto bin = [&](uint32_t* h) { return [h, s](const lens::AfoValues& v) { ++h[std::min<uint32_t>(v.g >> s->geo.shift, 255) / 8]; }; };
    if (fv && s->full_win_num > 1) {
        if (s->hist_index < s->full_win_num) b.each(s->full_rect[s->hist_index], bin(at_index));
        for (int32_t j = 0; j < s->full_win_num; ++j) b.each(s->full_rect[j], bin(all));
    }
    EXPECT_EQ(0, memcmp(at_index, s->full_hist[0], sizeof at_index)) << "full histogram " << s->hist_index;
    EXPECT_EQ(0, memcmp(all, s->full_hist[1], sizeof all)) << "all full windows' histogram";
    // The green profile: column and row means of the normalised greens.
    const af_StatsRect& r = s->ghist_rect;
    const int32_t cols = std::min(r.x1 - r.x0 + 1, s->limit_x), rows = std::min(r.y1 - r.y0 + 1, s->limit_y);
    for (int32_t c = 0; c < cols && r.x1 < s->geo.bank_block_num; ++c) {
        int64_t t = 0;
        b.each({static_cast<uint16_t>(r.x0 + c), static_cast<uint16_t>(r.x0 + c), r.y0, r.y1},
               [&](const lens::AfoValues& v) { t += v.g >> s->geo.shift; });
        EXPECT_EQ(s->profile[c], t / rows) << "profile column " << c;
    }
}

af_AfoConfig random_geometry(uint64_t* st, bool v3) {
    af_AfoConfig g = geometry(2 + static_cast<int32_t>(draw(st, 23)), 2 + static_cast<int32_t>(draw(st, 9)));
    g.afo_stride = g.blk_num_x + static_cast<int32_t>(draw(st, 4));
    const int32_t sizes[] = {48, 40, 0};
    g.afo_blk_sz_byte = v3 ? 32 : sizes[draw(st, 3)];
    if (v3) g.af_mode = static_cast<int32_t>(draw(st, 2));
    return g;
}

// The prefix records and per-block greens of one bank as a plain reading makes them: each block
// copied whole, every total from the record before.
void plain_prefix(const uint8_t* bank, int32_t blocks, int32_t bank_blocks, bool v3, bool fv, int32_t shift,
                  af_StatsPrefix* p, uint32_t* green) {
    p[0] = af_StatsPrefix{};
    for (int32_t k = 0; k < blocks; ++k) {
        uint32_t f[kFvCount], c[kColCount];
        if (v3) {
            af_AfoBlockV3 b;
            memcpy(&b, bank + static_cast<size_t>(k) * 32, sizeof b);
            const uint32_t fs[kFvCount] = {b.h0, b.h1, b.h2, b.v, b.x1, b.x2};
            const uint32_t cs[kColCount] = {b.g_x128 * 128u, b.r_x64 * 64u, b.b_x64 * 64u, b.sat};
            memcpy(f, fs, sizeof f);
            memcpy(c, cs, sizeof c);
        } else {
            af_AfoBlock b;
            memcpy(&b, bank + static_cast<size_t>(k) * 48, sizeof b);
            const uint32_t fs[kFvCount] = {b.h0, b.h1, b.h2, b.v, 0, 0};
            const uint32_t cs[kColCount] = {b.g, b.r, b.b, b.sat};
            memcpy(f, fs, sizeof f);
            memcpy(c, cs, sizeof c);
        }
        for (int32_t i = 0; i < kFvCount; ++i) p[k + 1].fv[i] = fv ? p[k].fv[i] + f[i] : 0;
        for (int32_t i = 0; i < kColCount; ++i) p[k + 1].col[i] = p[k].col[i] + c[i];
        green[k] = c[kColG] >> shift;
    }
    for (int32_t k = blocks; k < bank_blocks; ++k) {
        p[k + 1] = p[k];
        green[k] = 0;
    }
}

}  // namespace

// The bank readers' prefix records and greens against the plain reading, on random bytes (the
// unread ones and the auxiliary counts too) and on banks of all ones whose colour totals wrap,
// both formats, up to the largest banks, with the optimisation flag, fewer blocks than the
// set-up expects, at every misalignment and in items of exactly the bank's size (the sanitizer
// build reports a read past the end or a misaligned access).
TEST(StatsSums, PrefixRecordsMatchAPlainReading) {
    uint64_t st = 142;
    g_af_log.level = 0;
    for (int32_t run = 0; run < 160; ++run) {
        const bool v3 = run % 2 == 1;
        const size_t unit = v3 ? 32 : 48;
        const int32_t limit = v3 ? 256 : 128;
        const int32_t blocks = run % 5 == 0 ? limit : 1 + static_cast<int32_t>(draw(&st, static_cast<uint32_t>(limit)));
        const int32_t bank_blocks = std::min(limit, blocks + (run % 3 == 0 ? static_cast<int32_t>(draw(&st, 9)) : 0));
        const size_t at = run % 16;
        std::unique_ptr<uint8_t[]> item(new uint8_t[at + unit * static_cast<size_t>(blocks)]);
        uint8_t* bank = item.get() + at;
        for (size_t i = 0; i < unit * static_cast<size_t>(blocks); ++i) {
            bank[i] = run % 7 == 3 ? 0xff : static_cast<uint8_t>(lens::next_random(&st));
        }
        auto s = new_stats();
        g_af_log.level = 0;
        s->afo_version = v3 ? 3 : 0;
        s->opt_active = run % 4 == 2;
        s->geo.config.af_mode = v3 ? static_cast<int32_t>(draw(&st, 2)) : 1;
        s->geo.bank_block_num = bank_blocks;
        s->geo.shift = static_cast<int32_t>(draw(&st, 12));
        std::vector<af_StatsPrefix> want(static_cast<size_t>(bank_blocks) + 1);
        std::vector<uint32_t> green(static_cast<size_t>(bank_blocks));
        plain_prefix(bank, blocks, bank_blocks, v3, s->opt_active == 0, s->geo.shift, want.data(), green.data());
        if (v3) doBankAFO_v3(s.get(), bank, 0, blocks);
        else doBankAFO(s.get(), bank, 0, blocks);
        const std::string what = "run " + std::to_string(run) + " blocks " + std::to_string(blocks);
        for (int32_t k = 0; k <= bank_blocks; ++k) {
            const af_StatsPrefix& got = s->prefix[k];
            for (int32_t i = 0; i < kFvCount; ++i) ASSERT_EQ(got.fv[i], want[static_cast<size_t>(k)].fv[i]) << what << " record " << k;
            for (int32_t i = 0; i < kColCount; ++i) ASSERT_EQ(got.col[i], want[static_cast<size_t>(k)].col[i]) << what << " record " << k;
        }
        for (int32_t k = 0; k < bank_blocks; ++k) ASSERT_EQ(s->blk_green[k], green[static_cast<size_t>(k)]) << what << " green " << k;
    }
}

// Grids taller than the per-row lists (rows past them test every window), random windows over
// them, the banks handed over one by one in any order: every window as the brute force sums it.
// Then banks the host names past the grid's rows, some inside the windows' rows, and a negative
// one: the sums stay those of a buffer whose lists are off (every row testing every window).
TEST(StatsSums, WindowsByRowOnTallGridsInAnyBankOrder) {
    uint64_t st = 1420;
    for (int32_t run = 0; run < 24; ++run) {
        const bool v3 = run % 3 == 2;
        auto s = new_stats();
        auto all = new_stats();
        g_af_log.level = 0;
        for (af_Stats_Data* d : {s.get(), all.get()}) {
            d->afo_version = v3 ? 3 : 0;
            d->opt_active = run % 5 == 4;
        }
        af_AfoConfig g = geometry(2 + static_cast<int32_t>(draw(&st, 15)),
                                  run % 2 ? 100 + static_cast<int32_t>(draw(&st, 50)) : 2 + static_cast<int32_t>(draw(&st, 30)),
                                  8, 8, v3 ? 32 : 48);
        g.afo_stride = g.blk_num_x + static_cast<int32_t>(draw(&st, 3));
        random_setup(&st, s.get(), g);
        // Grids of up to 5 x 25 windows, grown, so that rows hold several rows of windows; a spot
        // past the grid's last row.
        s->setup.multi_grid[1] = 1 + static_cast<int32_t>(draw(&st, 25));
        s->setup.multi_grid[0] = 1 + static_cast<int32_t>(draw(&st, static_cast<uint32_t>(25 / s->setup.multi_grid[1])));
        s->setup.full_grid[1] = static_cast<int32_t>(draw(&st, 26));
        s->setup.full_grid[0] = s->setup.full_grid[1] ? 1 + static_cast<int32_t>(draw(&st, static_cast<uint32_t>(25 / s->setup.full_grid[1]))) : 0;
        s->setup.spot_origin[1] += static_cast<int32_t>(draw(&st, 3)) * g.blk_num_y / 2;
        all->setup = s->setup;
        memcpy(all->pl_request, s->pl_request, sizeof s->pl_request);
        const Frame f = random_frame(&st, g, v3);
        ASSERT_EQ(stats_SetupAfoProcess(s.get(), &g), 0);
        ASSERT_EQ(stats_SetupAfoProcess(all.get(), &g), 0);
        all->rows.rows = 0;
        const size_t step = static_cast<size_t>(g.afo_stride) * (v3 ? 32 : 48);
        if (v3) {
            doFullAFO(s.get(), f.buffer.data(), static_cast<int32_t>(f.buffer.size()));
            doFullAFO(all.get(), f.buffer.data(), static_cast<int32_t>(f.buffer.size()));
        } else {
            std::vector<uint32_t> order(static_cast<size_t>(g.blk_num_y));
            for (uint32_t b = 0; b < order.size(); ++b) order[b] = b;
            for (size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[draw(&st, static_cast<uint32_t>(i))]);
            for (uint32_t b : order) {
                for (af_Stats_Data* d : {s.get(), all.get()}) {
                    Stats_HandleBankAFO(d, f.buffer.data() + b * step, static_cast<int32_t>(f.buffer.size() - b * step), b,
                                        static_cast<uint32_t>(g.blk_num_x * 48));
                }
            }
        }
        mf_my_checkAFO(s.get());
        mf_my_checkAFO(all.get());
        expect_sums(s.get(), Brute{f, g.blk_num_y}, ("run " + std::to_string(run)).c_str());
        // Rows the host names past the grid, read from the first bank's data.
        for (uint32_t e : {static_cast<uint32_t>(g.blk_num_y), static_cast<uint32_t>(g.blk_num_y) + 1 + draw(&st, 40), 127u, 128u,
                           200u, 0xffffffffu}) {
            for (af_Stats_Data* d : {s.get(), all.get()}) {
                if (v3) mf_my_doBankAFO(d, static_cast<int32_t>(e));
                else Stats_HandleBankAFO(d, f.buffer.data(), static_cast<int32_t>(f.buffer.size()), e, static_cast<uint32_t>(g.blk_num_x * 48));
            }
        }
        mf_my_checkAFO(all.get());
        mf_my_checkAFO(s.get());
        all->rows = s->rows;
        EXPECT_EQ(0, memcmp(s.get(), all.get(), sizeof *s)) << "run " << run;
    }
}

// Random small geometries in both formats at a stride above the row, every window kind: an
// off-by-one in a prefix record or a rectangle shows at once.
TEST(StatsSums, EveryWindowMatchesABruteForceSum) {
    uint64_t st = 97;
    for (int32_t run = 0; run < 300; ++run) {
        const bool v3 = run % 2 == 1;
        auto s = new_stats();
        g_af_log.level = 0;
        s->afo_version = v3 ? 3 : 0;
        s->opt_active = run % 7 == 0;
        const af_AfoConfig g = random_geometry(&st, v3);
        random_setup(&st, s.get(), g);
        const Frame f = random_frame(&st, g, v3);
        ASSERT_EQ(stats_SetupAfoProcess(s.get(), &g), 0);
        doFullAFO(s.get(), f.buffer.data(), static_cast<int32_t>(f.buffer.size()));
        mf_my_checkAFO(s.get());
        const std::string what = "run " + std::to_string(run);
        if (g.afo_blk_sz_byte == 0) {
            // No bank size configured: no block is read.
            EXPECT_EQ(s->geo.bank_block_num, 0) << what;
            EXPECT_EQ(s->multi[0].col[kColG], 0u) << what;
            continue;
        }
        expect_sums(s.get(), Brute{f, g.blk_num_y}, what.c_str());
    }
}

// With the optimisation flag the FVs stay 0 while the colour sums fill.
TEST(StatsSums, OptActiveKeepsColoursOnly) {
    uint64_t st = 5;
    auto s = new_stats();
    s->opt_active = 1;
    const af_AfoConfig g = geometry(8, 4);
    const Frame f = random_frame(&st, g, false);
    ASSERT_EQ(stats_SetupAfoProcess(s.get(), &g), 0);
    doFullAFO(s.get(), f.buffer.data(), static_cast<int32_t>(f.buffer.size()));
    const Brute b{f, 4};
    EXPECT_EQ(s->spot.fv[kFvH1], 0);
    EXPECT_EQ(s->multi[0].fv[kFvV], 0);
    EXPECT_EQ(s->multi[0].col[kColG], b.col(s->multi_rect[0], kColG));
    EXPECT_NE(s->multi[0].col[kColG], 0u);
}

// AF modes other than 1 (48-byte blocks) and other than 0 and 1 (version 3) are refused with
// nothing added, whatever an earlier bank left in the prefix records; so is a version-3 bank
// handed in bank by bank.
TEST(StatsSums, RefusedBanksAddNothing) {
    struct Case {
        int32_t version, mode;
        const char* line;
    } cases[] = {{0, 0, "[AF][Err] af mode H is not suport on this version.\n"},
                 {0, 2, "[AF][Err] af mode L is not suport on this version.\n"},
                 {3, 2, nullptr}};
    for (const Case& c : cases) {
        uint64_t st = 11;
        auto s = new_stats();
        s->afo_version = c.version;
        af_AfoConfig g = geometry(8, 4, 8, 8, c.version == 3 ? 32 : 48);
        const Frame f = random_frame(&st, g, c.version == 3);
        ASSERT_EQ(stats_SetupAfoProcess(s.get(), &g), 0);
        doFullAFO(s.get(), f.buffer.data(), static_cast<int32_t>(f.buffer.size()));  // mode 1: fills the records
        g.af_mode = c.mode;
        ASSERT_EQ(stats_SetupAfoProcess(s.get(), &g), 0);
        doFullAFO(s.get(), f.buffer.data(), static_cast<int32_t>(f.buffer.size()));
        EXPECT_EQ(s->spot.col[kColG], 0u) << c.mode;
        EXPECT_EQ(s->multi[3].fv[kFvH0], 0) << c.mode;
        if (c.line) {
            EXPECT_TRUE(logged(c.line));
        }
    }
    uint64_t st = 3;
    auto s = new_stats();
    s->afo_version = 3;
    const af_AfoConfig g = geometry(8, 4, 8, 8, 32);
    const Frame f = random_frame(&st, g, true);
    ASSERT_EQ(stats_SetupAfoProcess(s.get(), &g), 0);
    Stats_HandleBankAFO(s.get(), f.buffer.data(), static_cast<int32_t>(f.buffer.size()), 0, 8 * 32);
    EXPECT_EQ(s->multi[0].col[kColG], 0u);
    EXPECT_TRUE(logged("[AF][Err] AF_DO_BANK_AFO is not support on this version, use AF_DO_FULL_AFO instead."));
}

// A buffer one bank short of blkNumY, allocated at its exact size, is read to its end and no
// further: the missing bank is skipped with a line, the others add up (the sanitizer build would
// report a read past the end).
TEST(StatsSums, ShortBufferIsReadToItsEndOnly) {
    for (bool v3 : {false, true}) {
        uint64_t st = 21;
        auto s = new_stats();
        s->afo_version = v3 ? 3 : 0;
        af_AfoConfig g = geometry(10, 5, 8, 8, v3 ? 32 : 48);
        g.afo_stride = 12;
        s->setup.multi_enable = 1;
        s->setup.multi_grid[0] = 1;
        s->setup.multi_grid[1] = 1;
        Frame f = random_frame(&st, g, v3);
        const std::vector<uint8_t> packed = lens::pack_afo(f.values, f.lay, g.blk_num_y - 1);
        std::unique_ptr<uint8_t[]> exact(new uint8_t[packed.size()]);
        memcpy(exact.get(), packed.data(), packed.size());
        ASSERT_EQ(stats_SetupAfoProcess(s.get(), &g), 0);
        doFullAFO(s.get(), exact.get(), static_cast<int32_t>(packed.size()));
        const Brute b{f, g.blk_num_y - 1};
        EXPECT_EQ(s->multi[0].col[kColG], b.col(s->multi_rect[0], kColG)) << v3;
        EXPECT_EQ(s->multi[0].fv[kFvH2], b.fv(s->multi_rect[0], kFvH2)) << v3;
        EXPECT_TRUE(logged("[doFullAFO] bank 4 at byte"));
    }
    // No stated size: no bank is known to lie in the buffer.
    uint64_t st = 4;
    auto s = new_stats();
    const af_AfoConfig g = geometry(6, 3);
    const Frame f = random_frame(&st, g, false);
    ASSERT_EQ(stats_SetupAfoProcess(s.get(), &g), 0);
    doFullAFO(s.get(), f.buffer.data(), 0);
    Stats_HandleBankAFO(s.get(), f.buffer.data(), 0, 0, 6 * 48);
    EXPECT_EQ(s->spot.col[kColG], 0u);
    EXPECT_TRUE(logged("[doFullAFO] no buffer size (0): nothing read\n"));
}

// Bank by bank: each bank read from the host's item; one shorter than its blocks is skipped.
TEST(StatsSums, BankByBank) {
    uint64_t st = 8;
    auto s = new_stats();
    const af_AfoConfig g = geometry(6, 3);
    const Frame f = random_frame(&st, g, false);
    ASSERT_EQ(stats_SetupAfoProcess(s.get(), &g), 0);
    for (uint32_t b = 0; b < 3; ++b) {
        const uint8_t* bank = f.buffer.data() + b * 6 * 48;
        Stats_HandleBankAFO(s.get(), bank, b == 1 ? 6 * 48 - 1 : 6 * 48, b, 6 * 48);
    }
    Frame without = f;
    for (int32_t x = 0; x < 6; ++x) without.values[6 + static_cast<size_t>(x)] = lens::AfoValues{};
    const Brute b{without, 3};
    EXPECT_EQ(s->multi[0].col[kColR], b.col(s->multi_rect[0], kColR));
    EXPECT_EQ(s->spot.fv[kFvV], b.fv(s->spot_rect, kFvV));
    EXPECT_TRUE(logged("[doBankAFO] bank 1 of 6 blocks needs 288 bytes, item has 287: skipped\n"));
}

// A block of the simulated lens's scene: sharper at focus, so the spot's H1 there beats the
// defocused one; version-3 colour words come back x128 / x64.
TEST(StatsSums, LensScenePeaksAtFocus) {
    lens::FocusScene scene;
    scene.image = lens::texture_image(7, 64, 48);
    scene.sharpest = 500;
    lens::AfoLayout lay;
    lay.blk_num_x = 8;
    lay.blk_num_y = 6;
    lay.stride = 9;
    lay.v3 = true;
    int64_t fv[2];
    for (int32_t i = 0; i < 2; ++i) {
        auto s = new_stats();
        s->afo_version = 3;
        af_AfoConfig g = geometry(8, 6, 8, 8, 32);
        g.afo_stride = 9;
        s->setup.spot_size[0] = 8;
        s->setup.spot_size[1] = 6;
        const auto values = lens::afo_values(scene, i == 0 ? 500 : 800, lay);
        const auto buf = lens::pack_afo(values, lay);
        ASSERT_EQ(stats_SetupAfoProcess(s.get(), &g), 0);
        doFullAFO(s.get(), buf.data(), static_cast<int32_t>(buf.size()));
        fv[i] = s->spot.fv[kFvH1];
        uint32_t g_sum = 0;
        for (const auto& v : values) g_sum += v.g;
        EXPECT_EQ(s->spot.col[kColG], g_sum);
        EXPECT_EQ(g_sum % 128, 0u);
    }
    EXPECT_GT(fv[0], fv[1] * 2);
}

// The core's set-up takes the histogram window from the PD sub-window index: the full window's
// histogram (':') is the sub-window's, whose blocks all fall into a bin of their own here; an
// index below 0 reads window 0, one past the windows no window (an empty histogram).
TEST(StatsSums, HistogramWindowIsTheSubWindow) {
    const af_AfoConfig g = geometry(12, 9);
    lens::AfoLayout lay;
    lay.blk_num_x = lay.stride = 12;
    lay.blk_num_y = 9;
    std::vector<lens::AfoValues> values(12 * 9);
    // Full window j (4 x 3 blocks of the 3 x 3 grid): normalised green in bin 3 j + 1 (32 green
    // pixels a block: shift 5).
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 12; ++x) {
            const uint32_t j = static_cast<uint32_t>((y / 3) * 3 + x / 4);
            values[static_cast<size_t>(y * 12 + x)].g = ((3 * j + 1) * 8 + 4) << 5;
        }
    const std::vector<uint8_t> buf = lens::pack_afo(values, lay);
    struct Case {
        int32_t sub_index, window;  // window -1: none
    } cases[] = {{5, 5}, {0, 0}, {8, 8}, {-1, 0}, {12, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sub_index);
        auto s = new_stats();
        af_Stats_SetupInput in{};
        in.roi_sel = 4;
        in.grid_flag = 1;
        in.grid[0] = in.grid[1] = 3;
        in.sub_win_index = c.sub_index;
        const int32_t frame[4] = {0, 0, 4000, 3000};
        memcpy(in.hw_roi, frame, sizeof in.hw_roi);
        memcpy(in.cen_win[0], frame, sizeof in.cen_win[0]);
        memcpy(in.cen_win[1], frame, sizeof in.cen_win[1]);
        af_Stats_SetupOut out{};
        Stats_RunSetup(s.get(), &g, &in, &out);
        ASSERT_EQ(out.result, 0);
        ASSERT_EQ(s->full_win_num, 9);
        doFullAFO(s.get(), buf.data(), static_cast<int32_t>(buf.size()));
        int32_t got[32] = {}, want[32] = {};
        if (c.window >= 0) want[3 * c.window + 1] = 12;
        Stats_GetWinInfo(s.get(), ':', got);
        EXPECT_EQ(std::vector<int32_t>(got, got + 32), std::vector<int32_t>(want, want + 32));
        // All nine windows together, whatever the index.
        int32_t all[32] = {};
        Stats_GetWinInfo(s.get(), ';', all);
        for (int32_t j = 0; j < 9; ++j) EXPECT_EQ(all[3 * j + 1], 12) << j;
    }
}
