// The auto-focus exports target's renderers (fuzz_af_exports_render.h).
#include "fuzz_af_exports_render.h"

#include <cmath>
#include <map>

namespace fuzz_af {

namespace lens = cam3a_camera::af_lens;

std::vector<uint8_t> spot_afo(int32_t cx, int32_t cy, int32_t radius, uint8_t background, int32_t defocus) {
    // A few hundred spots a run at most are new; the cache is emptied should a run make more.
    static std::map<uint64_t, std::vector<uint8_t>> rendered;
    const uint64_t key = static_cast<uint64_t>(static_cast<uint32_t>(cx)) | static_cast<uint64_t>(static_cast<uint32_t>(cy)) << 8 |
                         static_cast<uint64_t>(static_cast<uint32_t>(radius)) << 16 | static_cast<uint64_t>(background) << 24 |
                         static_cast<uint64_t>(static_cast<uint32_t>(defocus)) << 32;
    const auto found = rendered.find(key);
    if (found != rendered.end()) return found->second;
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
    scene.sharpest = 0;
    if (rendered.size() >= 1024) rendered.clear();
    return rendered[key] = lens::pack_afo(lens::afo_values(scene, defocus, lay), lay);
}

std::vector<uint8_t> scene_afo(const fuzz_ae::Scene& scene, const lens::AfoLayout& lay, int32_t off) {
    const uint32_t cols = static_cast<uint32_t>(lay.blk_num_x), rows = static_cast<uint32_t>(lay.blk_num_y);
    // Contrast falls off with the distance from the sharpest position.
    const uint64_t sharp = 1024u / (1u + static_cast<uint32_t>(off) / 16u);
    std::vector<lens::AfoValues> values(static_cast<size_t>(cols) * rows);
    for (uint32_t y = 0; y < rows; ++y) {
        for (uint32_t x = 0; x < cols; ++x) {
            const uint32_t le = fuzz_ae::scene_le(scene, x, y, cols, rows);
            const uint32_t right = fuzz_ae::scene_le(scene, x + 1 < cols ? x + 1 : x, y, cols, rows);
            const uint32_t down = fuzz_ae::scene_le(scene, x, y + 1 < rows ? y + 1 : y, cols, rows);
            const uint64_t dx = right > le ? right - le : le - right, dy = down > le ? down - le : le - down;
            lens::AfoValues& v = values[static_cast<size_t>(y) * cols + x];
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

void fill_ai_map(std::vector<uint8_t>* map, uint8_t label, uint8_t prob, uint32_t pattern) {
    const size_t half = map->size() / 2;
    for (size_t i = 0; i < half; ++i) {
        const size_t row = i / 128, col = i % 128;
        bool on = true;
        if (pattern == 1) on = i < half / 2;
        if (pattern == 2) on = row >= 36 && col >= 50 && col < 80;
        if (pattern == 3) on = (i & 1) != 0;
        (*map)[i] = on ? prob : 0;
        (*map)[half + i] = on ? label : 0;
    }
}

}  // namespace fuzz_af

namespace fuzz_af {

namespace {

lens::Image loop_image(uint32_t scene) {
    if (scene < 4) return lens::texture_image(scene + 1);
    lens::Image img = lens::uniform_image(scene == 4 ? 6 : 128);
    if (scene == 4) {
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

}  // namespace

std::vector<uint8_t> loop_afo(uint32_t scene, int32_t offset) {
    static std::map<uint64_t, std::vector<lens::AfoValues>> grid;
    static std::map<uint32_t, lens::FocusScene> scenes;
    const lens::AfoLayout lay;
    scene %= kAfLoopScenes;
    offset = offset < -1023 ? -1023 : (offset > 1023 ? 1023 : offset);
    auto& s = scenes[scene];
    if (s.image.pixels.empty()) {
        s.image = loop_image(scene);
        s.sharpest = 0;
    }
    auto at = [&](int32_t i) -> const std::vector<lens::AfoValues>& {
        const uint64_t key = static_cast<uint64_t>(scene) << 32 | static_cast<uint32_t>(i);
        auto it = grid.find(key);
        if (it == grid.end()) it = grid.emplace(key, lens::afo_values(s, static_cast<double>(i) * lens::kGridStep, lay)).first;
        return it->second;
    };
    const int32_t i = offset >= 0 ? offset / lens::kGridStep : -((-offset + lens::kGridStep - 1) / lens::kGridStep);
    const double t = static_cast<double>(offset - i * lens::kGridStep) / lens::kGridStep;
    const std::vector<lens::AfoValues>& a = at(i);
    const std::vector<lens::AfoValues>& b = at(i + 1);
    std::vector<lens::AfoValues> v = a;
    auto mix = [t](uint32_t x, uint32_t y) { return static_cast<uint32_t>(std::lround(x + (static_cast<double>(y) - x) * t)); };
    for (size_t j = 0; j < v.size(); ++j) {
        v[j].v = mix(a[j].v, b[j].v);
        v[j].h0 = mix(a[j].h0, b[j].h0);
        v[j].h1 = mix(a[j].h1, b[j].h1);
        v[j].h2 = mix(a[j].h2, b[j].h2);
    }
    return lens::pack_afo(v, lay);
}

}  // namespace fuzz_af
