// A record of the Stats module's results, for comparing two builds frame by frame: a change that
// is meant to leave every result as it was (a faster reader, a reordered loop) runs this before
// and after, and the two outputs must be the same text.
//
// Each case sets up windows on a geometry, reads frames (rendered by the simulated lens, or
// random values over the full ranges of the fields), in the whole-buffer path or bank by bank,
// and prints per frame three digests: the module buffer (but for its spare room), every
// statistic getter over every window kind, set, weight and index (with the end-of-frame step),
// and the log lines the reading printed. `af_stats_record -v` prints the getters' values too.
// Grids: 16 x 16, 32 x 32 and 32 x 128 as the frame benchmark has them, 120 x 90 at a wider
// stride, odd sizes whose windows end at the grid's edges, 40-byte blocks, version 3 at 32 x 32
// and at 256 blocks a bank (its wide mode); set-ups of the benchmark, random ones (spot, centre,
// ZEC, face, MD map, grids that do not divide the blocks, grown multi windows) and the
// optimisation flag.
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "af_lens.h"
#include "af_log.h"
#include "af_stats.h"

namespace {

namespace lens = cam3a_camera::af_lens;

bool g_verbose = false;
int32_t g_af_mode = 1;  // the statistics mode the frames are configured in

struct Digest {
    uint64_t h = 1469598103934665603ull;
    void add(const void* data, size_t n) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    }
    template <typename T>
    void value(T v) {
        add(&v, sizeof v);
    }
};

Digest g_log;

int record_log(const char* format, ...) {
    char line[4096];
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    g_log.add(line, strlen(line));
    return n;
}

uint32_t draw(uint64_t* st, uint32_t n) { return n ? static_cast<uint32_t>(lens::next_random(st) % n) : 0; }

// The module buffer's bytes but for the spare room of its hardware part, which holds no result.
void buffer_digest(const af_Stats_Data* s, Digest* d) {
    const size_t spare = offsetof(af_Stats_Data, own_hwthres) + sizeof s->own_hwthres;
    const size_t after = offsetof(af_Stats_Data, spot_num);
    d->add(s, spare);
    d->add(reinterpret_cast<const uint8_t*>(s) + after, sizeof *s - after);
}

void getters_digest(af_Stats_Data* s, Digest* d) {
    const int32_t indices[] = {-1, 0, 1, 2, 5, 12, 23, 24, 25, 26, 35, 36};
    for (int32_t type = 0; type <= 9; ++type)
        for (int32_t set = 0; set <= 2; ++set)
            for (int32_t weight : {0, 1, 7})
                for (int32_t index : indices) d->value(Stats_GetValue(s, type, set, weight, index));
    for (int32_t type = 0; type <= 8; ++type)
        for (int32_t index : indices) d->value(Stats_GetCurValue(s, type, index));
    for (int32_t win = -1; win <= 6; ++win) d->value(Stats_GetCombinedValue(s, win));
    for (int32_t set = 0; set <= 3; ++set) d->value(Stats_GetFaceFv(s, set));
    for (int32_t item = 0; item <= 57; ++item)
        for (int32_t index : indices) d->value(Stats_GetWinStat(s, item, index));
    for (char code : {'#', '$', '%', '&', ':', ';'}) {
        int32_t h[32] = {};
        Stats_GetWinInfo(s, code, h);
        d->add(h, sizeof h);
    }
    af_Rect spot = {};
    Stats_GetSpotWindow(s, &spot);
    d->value(spot);
    int32_t sim[12] = {};
    d->value(Stats_GetHistogram(s, sim));
    d->add(sim, sizeof sim);
    if (g_verbose) {
        printf("  spot fv");
        for (int64_t v : s->spot.fv) printf(" %lld", static_cast<long long>(v));
        printf(" col");
        for (uint32_t v : s->spot.col) printf(" %u", v);
        printf(" multi0 H1 %lld full0 H1 %lld zec0 %lld sim", static_cast<long long>(s->multi[0].fv[kFvH1]),
               static_cast<long long>(s->full[0].fv[kFvH1]), static_cast<long long>(s->zec_fv[0][0]));
        for (int32_t v : sim) printf(" %d", v);
        printf("\n");
    }
}

struct Grid {
    const char* name;
    int32_t x, y, stride;
    int32_t bytes;  // the configured block size; 32 for version 3
    bool v3, wide;
};

const Grid kGrids[] = {
    {"16x16", 16, 16, 16, 48, false, false},    {"32x32", 32, 32, 32, 48, false, false},
    {"32x128", 32, 128, 32, 48, false, false},  {"32x32v3", 32, 32, 32, 32, true, false},
    {"120x90", 120, 90, 128, 48, false, false}, {"7x5", 7, 5, 9, 48, false, false},
    {"33x17b40", 33, 17, 33, 40, false, false}, {"256x20v3", 256, 20, 256, 32, true, true},
    {"13x131", 13, 131, 13, 48, false, false},  {"9x7b0", 9, 7, 9, 0, false, false},
};

af_AfoConfig config_of(const Grid& g) {
    af_AfoConfig c{};
    c.blk_num_x = g.x;
    c.blk_num_y = g.y;
    c.afo_stride = g.stride;
    c.blk_sz_x = 8;
    c.blk_sz_y = 6;
    c.af_mode = g_af_mode;
    c.afo_blk_sz_byte = g.bytes;
    c.config_number = 1;
    return c;
}

// The benchmark's windows: 5 x 5 multi windows grown to 120 %, 5 x 5 full windows, a spot with
// its centre sub-window and ZEC windows.
void bench_setup(af_StatsSetup* in, const Grid& g) {
    *in = af_StatsSetup{};
    in->multi_enable = 1;
    in->multi_grid[0] = in->multi_grid[1] = 5;
    in->multi_pct[0] = in->multi_pct[1] = 120;
    in->full_grid[0] = in->full_grid[1] = 5;
    in->spot_size[0] = g.x / 3;
    in->spot_size[1] = g.y / 3;
    in->spot_origin[0] = g.x / 3;
    in->spot_origin[1] = g.y / 3;
    in->zec_enable = 1;
    in->mode = 1;
    in->centre_enable = 1;
    in->centre_pct[0] = in->centre_pct[1] = 50;
    in->hist_bin_active = 1;
    in->hist_index = 7;
}

// Windows anywhere, of any size, often at the grid's edges or past them.
void random_setup(uint64_t* st, af_Stats_Data* s, const Grid& g) {
    af_StatsSetup& in = s->setup;
    in = af_StatsSetup{};
    const int32_t modes[] = {0, 1, 3, 4, 7};
    in.mode = modes[draw(st, 5)];
    in.multi_enable = static_cast<int32_t>(draw(st, 4) != 0);
    in.multi_grid[0] = static_cast<int32_t>(draw(st, 8));
    in.multi_grid[1] = static_cast<int32_t>(draw(st, 8));
    const int32_t pcts[] = {0, 50, 100, 120, 150, 300};
    in.multi_pct[0] = pcts[draw(st, 6)];
    in.multi_pct[1] = pcts[draw(st, 6)];
    in.zec_enable = static_cast<int32_t>(draw(st, 2));
    in.hist_index = static_cast<int32_t>(draw(st, 30)) - 2;
    in.face_enable[0] = in.face_enable[1] = static_cast<int32_t>(draw(st, 2));
    in.full_grid[0] = static_cast<int32_t>(draw(st, 8)) - 1;
    in.full_grid[1] = static_cast<int32_t>(draw(st, 8));
    in.region[2] = 4000;
    in.region[3] = 3000;
    in.face_ref[2] = 1000;
    in.face_ref[3] = 1000;
    for (auto& r : in.face_rect) {
        r[0] = static_cast<int32_t>(draw(st, 1100)) - 50;
        r[1] = static_cast<int32_t>(draw(st, 1100)) - 50;
        r[2] = 1 + static_cast<int32_t>(draw(st, 600));
        r[3] = 1 + static_cast<int32_t>(draw(st, 600));
    }
    const uint32_t gx = static_cast<uint32_t>(g.x), gy = static_cast<uint32_t>(g.y);
    // Often a window against an edge: the last block or the first.
    auto edge = [&](uint32_t n) {
        const uint32_t k = draw(st, 4);
        return static_cast<int32_t>(k == 0 ? 0 : k == 1 ? n - 1 : draw(st, n + 2));
    };
    in.spot_size[0] = 1 + static_cast<int32_t>(draw(st, gx + 2));
    in.spot_size[1] = 1 + static_cast<int32_t>(draw(st, gy + 2));
    in.spot_origin[0] = edge(gx);
    in.spot_origin[1] = edge(gy);
    in.centre_enable = static_cast<int32_t>(draw(st, 2));
    in.centre_pct[0] = static_cast<int32_t>(draw(st, 130));
    in.centre_pct[1] = static_cast<int32_t>(draw(st, 130));
    in.scene_from_spot = static_cast<int32_t>(draw(st, 3) == 0);
    in.hist_bin_active = static_cast<int32_t>(draw(st, 2));
    in.md_enable[0] = static_cast<int32_t>(draw(st, 4) == 0);
    in.md_enable[1] = static_cast<int32_t>(draw(st, 4) == 0);
    in.md_grid[0] = 1 + static_cast<int32_t>(draw(st, 17));
    in.md_grid[1] = 1 + static_cast<int32_t>(draw(st, 17));
    for (uint32_t& w : in.md_mask) w = static_cast<uint32_t>(lens::next_random(st));
    for (auto& r : s->pl_request) {
        r[0] = 1 + static_cast<int32_t>(draw(st, gx));
        r[1] = 1 + static_cast<int32_t>(draw(st, gy));
        r[2] = edge(gx);
        r[3] = edge(gy);
    }
}

// Random blocks over the fields' whole ranges (the colour sums wrap), or small ones.
std::vector<lens::AfoValues> random_values(uint64_t* st, const Grid& g, bool wide) {
    std::vector<lens::AfoValues> v(static_cast<size_t>(g.x) * static_cast<size_t>(g.y));
    for (lens::AfoValues& b : v) {
        auto w32 = [&]() { return wide ? static_cast<uint32_t>(lens::next_random(st)) : draw(st, 1u << 20); };
        b.v = w32();
        b.h0 = w32();
        b.h1 = w32();
        b.h2 = w32();
        b.x1 = g.v3 ? w32() : 0;
        b.x2 = g.v3 ? w32() : 0;
        b.g = g.v3 ? draw(st, 65536) * 128 : w32();
        b.r = g.v3 ? draw(st, 65536) * 64 : w32();
        b.b = g.v3 ? draw(st, 65536) * 64 : w32();
        b.sat = static_cast<uint16_t>(wide ? draw(st, 65536) : draw(st, 64));
    }
    return v;
}

lens::AfoLayout layout_of(const Grid& g) {
    lens::AfoLayout lay;
    lay.blk_num_x = g.x;
    lay.blk_num_y = g.y;
    lay.blk_sz_x = 4;
    lay.blk_sz_y = 4;
    lay.stride = g.stride;
    lay.v3 = g.v3;
    return lay;
}

uint64_t g_all = 1469598103934665603ull;

// One frame: set-up, the banks, the end-of-frame step, then the digests.
void frame(const char* what, int32_t n, af_Stats_Data* s, const Grid& g, const std::vector<uint8_t>& buf,
           int32_t path, uint64_t* st) {
    g_log = Digest{};
    const af_AfoConfig c = config_of(g);
    s->frame_number = n;
    const int32_t setup = stats_SetupAfoProcess(s, &c);
    const int32_t size = static_cast<int32_t>(buf.size());
    if (path == 0) {
        doFullAFO(s, buf.data(), size);
    } else {
        // Bank by bank (48-byte banks), in order or shuffled, some items cut short.
        const size_t step = static_cast<size_t>(g.stride) * 48u;
        std::vector<int32_t> order(static_cast<size_t>(g.y));
        for (int32_t b = 0; b < g.y; ++b) order[static_cast<size_t>(b)] = b;
        if (path == 2) {
            for (size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[draw(st, static_cast<uint32_t>(i))]);
        }
        const uint32_t bank_bytes = static_cast<uint32_t>(g.x) * static_cast<uint32_t>(g.bytes ? g.bytes : 48);
        for (int32_t b : order) {
            const size_t at = static_cast<size_t>(b) * step;
            int32_t item = static_cast<int32_t>(buf.size() - at);
            if (path == 2 && draw(st, 9) == 0) item = static_cast<int32_t>(draw(st, static_cast<uint32_t>(item)));
            Stats_HandleBankAFO(s, buf.data() + at, item, static_cast<uint32_t>(b), bank_bytes);
        }
    }
    mf_my_checkAFO(s);
    Digest state, get;
    buffer_digest(s, &state);
    getters_digest(s, &get);
    printf("%s f%d setup %d state %016llx getters %016llx log %016llx\n", what, n, setup,
           static_cast<unsigned long long>(state.h), static_cast<unsigned long long>(get.h),
           static_cast<unsigned long long>(g_log.h));
    for (uint64_t h : {state.h, get.h, g_log.h}) g_all = (g_all ^ h) * 1099511628211ull;
}

void run_grid(const Grid& g) {
    uint64_t st = 0x5eed0000u + static_cast<uint64_t>(g.x) * 1000u + static_cast<uint64_t>(g.y);
    std::unique_ptr<af_Stats_Data> s(new af_Stats_Data());
    s->afo_version = g.v3 ? 3 : 0;
    s->wide_mode = g.wide ? 1 : 0;
    s->stat_gain = 3;
    const lens::AfoLayout lay = layout_of(g);
    lens::FocusScene scene;
    scene.image = lens::camera_photo();
    if (scene.image.width == 0) scene.image = lens::texture_image(3);
    int32_t n = 0;
    // The benchmark's windows on rendered frames at lens positions across the range, the flag
    // cleared and set, the dump every third frame.
    bench_setup(&s->setup, g);
    for (int32_t dac : {200, 380, 512, 620, 900}) {
        s->opt_active = dac == 620;
        s->logstat = n % 3 == 0 ? 3 : 0;
        const std::vector<uint8_t> buf = lens::pack_afo(lens::afo_values(scene, dac, lay), lay);
        frame((std::string(g.name) + " bench").c_str(), ++n, s.get(), g, buf, 0, &st);
        if (!g.v3) frame((std::string(g.name) + " bench banks").c_str(), ++n, s.get(), g, buf, 1, &st);
    }
    // Random windows on random blocks; face mode logs its per-bank lines at period 2.
    for (int32_t k = 0; k < 24; ++k) {
        random_setup(&st, s.get(), g);
        s->opt_active = draw(&st, 6) == 0;
        s->logstat = draw(&st, 3) == 0 ? 2 : 0;
        s->setup.region[0] = static_cast<int32_t>(draw(&st, 100));
        const std::vector<uint8_t> buf = lens::pack_afo(random_values(&st, g, k % 2 == 1), lay);
        const int32_t path = g.v3 ? 0 : static_cast<int32_t>(draw(&st, 3));
        frame((std::string(g.name) + " random").c_str(), ++n, s.get(), g, buf, path, &st);
    }
    // A buffer short of its last banks and the AF modes the readers refuse.
    {
        bench_setup(&s->setup, g);
        std::vector<uint8_t> buf = lens::pack_afo(random_values(&st, g, true), lay);
        buf.resize(buf.size() / 2);
        frame((std::string(g.name) + " short").c_str(), ++n, s.get(), g, buf, 0, &st);
        buf = lens::pack_afo(random_values(&st, g, false), lay);
        for (int32_t mode : {0, 2}) {
            g_af_mode = mode;
            frame((std::string(g.name) + " mode " + std::to_string(mode)).c_str(), ++n, s.get(), g, buf, 0, &st);
            if (!g.v3) frame((std::string(g.name) + " mode banks").c_str(), ++n, s.get(), g, buf, 1, &st);
        }
        g_af_mode = 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    g_verbose = argc > 1 && strcmp(argv[1], "-v") == 0;
    g_af_log.active = record_log;
    g_af_log.level = 2;
    for (const Grid& g : kGrids) run_grid(g);
    printf("all %016llx\n", static_cast<unsigned long long>(g_all));
    return 0;
}
