// The auto-focus exports target's renderers (fuzz_af_exports_render.h).
#include "fuzz_af_exports_render.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <cmath>

namespace fuzz_af {

namespace lens = cam3a_camera::af_lens;

// What the caches keep lives in static storage, not on the heap: a run that fills an entry
// allocates no more than it frees, so libFuzzer does not take it for a leak and run it again.
constexpr size_t kAfoBytes = 16 * 12 * 48;
// The index in spot_afo takes nine bits of the hash, so it reaches slots 0 to 511. The mask there
// also needs this count to be a power of two.
constexpr size_t kSpotEntries = 512;

// Looks the spot up in a direct-mapped cache and renders it on a miss; two spots that share a slot
// overwrite each other. cx, cy and radius get eight bits each in the key, so they must lie in
// 0..255, or different spots could share a key and get each other's buffer.
std::vector<uint8_t> spot_afo(int32_t cx, int32_t cy, int32_t radius, uint8_t background, int32_t defocus) {
    struct Entry {
        uint64_t key;  // the spot's words, and bit 63 once rendered
        uint8_t afo[kAfoBytes];
    };
    static Entry cache[kSpotEntries];
    const uint64_t key = static_cast<uint64_t>(static_cast<uint32_t>(cx)) | static_cast<uint64_t>(static_cast<uint32_t>(cy)) << 8 |
                         static_cast<uint64_t>(static_cast<uint32_t>(radius)) << 16 | static_cast<uint64_t>(background) << 24 |
                         static_cast<uint64_t>(static_cast<uint32_t>(defocus)) << 32 | uint64_t{1} << 63;
    // The product wraps modulo 2^64 and its top nine bits choose the slot, so neighbouring
    // centres, which differ only in low key bits, still spread over the table.
    Entry& e = cache[(key * 0x9E3779B97F4A7C15ull) >> 55 & (kSpotEntries - 1)];
    // An unused entry has key 0, which cannot match because bit 63 is set in every key looked up.
    if (e.key != key) {
        lens::AfoLayout lay;
        lens::FocusScene scene;
        scene.image.width = lay.blk_num_x * lay.blk_sz_x;
        scene.image.height = lay.blk_num_y * lay.blk_sz_y;
        scene.image.pixels.assign(static_cast<size_t>(scene.image.width) * static_cast<size_t>(scene.image.height), background);
        for (int32_t y = 0; y < scene.image.height; ++y) {
            for (int32_t x = 0; x < scene.image.width; ++x) {
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius) {
                    scene.image.pixels[static_cast<size_t>(y) * static_cast<size_t>(scene.image.width) + static_cast<size_t>(x)] = 255;
                }
            }
        }
        // With the sharpest position at 0, the lens position passed to afo_values is the defocus
        // itself.
        scene.sharpest = 0;
        const std::vector<uint8_t> afo = lens::pack_afo(lens::afo_values(scene, defocus, lay), lay);
        if (afo.size() != kAfoBytes) abort();
        memcpy(e.afo, afo.data(), kAfoBytes);
        // Set only after the copy, so that an exception while rendering leaves the slot's old key
        // with its old buffer.
        e.key = key;
    }
    return std::vector<uint8_t>(e.afo, e.afo + kAfoBytes);
}

// off is a distance and must not be negative: the cast to unsigned would turn -1 into a huge value
// and the sharpness into 0. The integer divisions make steps of 16 DAC: sharpness is 1024 at
// 0..15, 512 at 16..31, and 0 from 16384 on.
std::vector<uint8_t> scene_afo(const fuzz_ae::Scene& scene, const lens::AfoLayout& lay, int32_t off) {
    const uint32_t cols = static_cast<uint32_t>(lay.blk_num_x), rows = static_cast<uint32_t>(lay.blk_num_y);
    // Contrast falls off with the distance from the sharpest position.
    const uint64_t sharp = 1024u / (1u + static_cast<uint32_t>(off) / 16u);
    std::vector<lens::AfoValues> values(static_cast<size_t>(cols) * rows);
    for (uint32_t y = 0; y < rows; ++y) {
        for (uint32_t x = 0; x < cols; ++x) {
            const uint32_t le = fuzz_ae::scene_le(scene, x, y, cols, rows);
            // The last column, like the last row below, is compared with itself, so its difference
            // is 0.
            const uint32_t right = fuzz_ae::scene_le(scene, x + 1 < cols ? x + 1 : x, y, cols, rows);
            const uint32_t down = fuzz_ae::scene_le(scene, x, y + 1 < rows ? y + 1 : y, cols, rows);
            // The levels are unsigned, so the smaller is taken from the larger to keep the
            // difference from wrapping.
            const uint64_t dx = right > le ? right - le : le - right, dy = down > le ? down - le : le - down;
            lens::AfoValues& v = values[static_cast<size_t>(y) * cols + x];
            // The added 1 gives flat blocks a small value: at focus, dx 0 yields 1 * 1024 * 64 =
            // 65536. The product is formed in 64 bits and cut to its low 32.
            v.h0 = static_cast<uint32_t>(((dx + 1) * sharp * 64) & 0xFFFFFFFFu);
            v.h1 = v.h0 / 2;
            v.h2 = v.h0 / 4;
            v.v = static_cast<uint32_t>(((dy + 1) * sharp * 64) & 0xFFFFFFFFu);
            v.x1 = v.v / 2;
            v.x2 = v.v / 4;
            v.g = le * 128;
            v.r = le * 64;
            v.b = le * 64;
            v.sat = static_cast<uint16_t>(le >= 4000 ? 128 : 0);
        }
    }
    return lens::pack_afo(values, lay);
}

// Keeps the map's size and overwrites both planes, writing 0 to cells that are off. With an odd
// size the last byte is left alone. A pattern above 3 acts like 0.
void fill_ai_map(std::vector<uint8_t>* map, uint8_t label, uint8_t prob, uint32_t pattern) {
    const size_t half = map->size() / 2;
    for (size_t i = 0; i < half; ++i) {
        const size_t row = i / 128, col = i % 128;
        bool on = true;
        if (pattern == 1) on = i < half / 2;
        // The first cell set is row 36, column 50, which is i = 36 * 128 + 50 = 4658.
        if (pattern == 2) on = row >= 36 && col >= 50 && col < 80;
        if (pattern == 3) on = (i & 1) != 0;
        (*map)[i] = on ? prob : 0;
        (*map)[half + i] = on ? label : 0;
    }
}

}  // namespace fuzz_af

namespace fuzz_af {

namespace {

// Scenes 0 to 3 take textures 1 to 4, scene 4 is dark with five discs, and any higher number is
// flat grey.
lens::Image loop_image(uint32_t scene) {
    if (scene < 4) return lens::texture_image(scene + 1);
    lens::Image img = lens::uniform_image(scene == 4 ? 6 : 128);
    if (scene == 4) {
        // Each light is x, y, radius. The loops below write without a bounds check, so a disc must
        // lie wholly inside the image.
        const int32_t lights[][3] = {{20, 30, 2}, {64, 48, 3}, {100, 20, 2}, {90, 80, 4}, {30, 90, 1}};
        for (const auto& l : lights) {
            for (int32_t y = l[1] - l[2]; y <= l[1] + l[2]; ++y) {
                for (int32_t x = l[0] - l[2]; x <= l[0] + l[2]; ++x) {
                    if ((x - l[0]) * (x - l[0]) + (y - l[1]) * (y - l[1]) <= l[2] * l[2]) {
                        img.pixels[static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)] = 255;
                    }
                }
            }
        }
    }
    return img;
}

// The scene's pixels, made once per process: every render of a scene starts from them, and a
// texture costs as much to make as a render. Static storage, as the caches above.
constexpr int32_t kLoopSide = 128;
// Indexes its arrays with scene unchecked; loop_afo has already reduced it below kAfLoopScenes.
lens::Image loop_scene_image(uint32_t scene) {
    static uint8_t pixels[kAfLoopScenes][kLoopSide * kLoopSide];
    static bool made[kAfLoopScenes];
    if (!made[scene]) {
        const lens::Image img = loop_image(scene);
        if (img.width != kLoopSide || img.height != kLoopSide) abort();
        memcpy(pixels[scene], img.pixels.data(), sizeof pixels[scene]);
        made[scene] = true;
    }
    lens::Image img;
    img.width = kLoopSide;
    img.height = kLoopSide;
    img.pixels.assign(pixels[scene], pixels[scene] + sizeof pixels[scene]);
    return img;
}

}  // namespace

// Wraps scene and clamps offset, so any arguments are accepted, then blends the two renders around
// the offset. A call renders at most two positions, and only those not yet done.
std::vector<uint8_t> loop_afo(uint32_t scene, int32_t offset) {
    // Renders every 8 DAC up to kReach either side of the sharpest position; further off, the
    // blur of the edge is seen.
    constexpr int32_t kReach = 400, kSteps = 2 * kReach / lens::kGridStep + 1;
    const lens::AfoLayout lay;
    constexpr size_t kBlocks = 16 * 12;
    struct Render {
        bool done;
        lens::AfoValues values[kBlocks];
    };
    static Render renders[kAfLoopScenes][kSteps];
    scene %= kAfLoopScenes;
    offset = offset < -kReach ? -kReach : (offset > kReach ? kReach : offset);
    auto at = [&](int32_t i) -> const lens::AfoValues* {
        Render& r = renders[scene][i];
        if (!r.done) {
            lens::FocusScene s;
            s.image = loop_scene_image(scene);
            s.sharpest = 0;
            const std::vector<lens::AfoValues> v = lens::afo_values(s, static_cast<double>(i * lens::kGridStep - kReach), lay);
            if (v.size() != kBlocks) abort();
            std::copy(v.begin(), v.end(), r.values);
            r.done = true;
        }
        return r.values;
    };
    const int32_t i = (offset + kReach) / lens::kGridStep;
    // At the upper limit there is no next render, so the last one is blended with itself.
    const int32_t j = i + 1 < kSteps ? i + 1 : i;
    // With a step of 8, offset 3 gives i = 403 / 8 = 50, the render at 0 DAC, and t = 3 / 8 =
    // 0.375.
    const double t = static_cast<double>(offset + kReach - i * lens::kGridStep) / lens::kGridStep;
    const lens::AfoValues* a = at(i);
    const lens::AfoValues* b = at(j);
    // Fields not mixed below keep the values of the lower render.
    std::vector<lens::AfoValues> v(a, a + kBlocks);
    // y becomes a double before the subtraction, so a falling value does not wrap: 1000 and 800 at
    // t = 0.375 give 925.
    auto mix = [t](uint32_t x, uint32_t y) { return static_cast<uint32_t>(std::lround(x + (static_cast<double>(y) - x) * t)); };
    for (size_t k = 0; k < v.size(); ++k) {
        v[k].v = mix(a[k].v, b[k].v);
        v[k].h0 = mix(a[k].h0, b[k].h0);
        v[k].h1 = mix(a[k].h1, b[k].h1);
        v[k].h2 = mix(a[k].h2, b[k].h2);
    }
    return lens::pack_afo(v, lay);
}

}  // namespace fuzz_af
