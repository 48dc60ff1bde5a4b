// What the auto-focus exports target draws from a few of the fuzzer's choices: AFO buffers of a
// point light and of a scene, and AI maps. Built without coverage counters (see fuzz/CMakeLists.txt):
// the renderers are the target's own arithmetic, and their per-pixel loops would otherwise slow
// every input and count as news the fuzzer found in the library. Their caches live in static
// storage, so that a run filling them allocates no more than it frees (libFuzzer would take that
// for a leak and run the input again).
#pragma once

#include <cstdint>
#include <vector>

#include "af_lens.h"
#include "fuzz_ae_scene.h"
#include "fuzz_af_exports_program.h"

namespace fuzz_af {

// The AFO buffer of a saturating disc (centre and radius in pixels of the 128 x 96 image the
// 16 x 12 blocks of 8 x 8 pixels cover) on a flat background, seen `defocus` DAC out of focus, as
// the simulated lens packs it (48-byte blocks). The blur is the costly part: each spot is rendered
// once (the last few hundred kept) and copied out afterwards.
std::vector<uint8_t> spot_afo(int32_t cx, int32_t cy, int32_t radius, uint8_t background, int32_t defocus);

// The AFO buffer of `scene` on the grid of `lay` at `off` DAC from the sharpest position: a block's
// FV is the local contrast of the scene's levels, scaled down as the lens moves off focus.
std::vector<uint8_t> scene_afo(const fuzz_ae::Scene& scene, const cam3a_camera::af_lens::AfoLayout& lay, int32_t off);

// An AI map of two planes (probability, then label) over 128-cell rows: every cell, the upper
// half, a body block below a face, or every other cell (`pattern` 0..3) set.
void fill_ai_map(std::vector<uint8_t>* map, uint8_t label, uint8_t prob, uint32_t pattern);

// The AFO buffer (16 x 12 blocks of 8 x 8 pixels, 48-byte blocks) of loop scene `scene` (below
// kAfLoopScenes: four textures, point lights at night, a flat grey without contrast) seen
// `offset` DAC away from its sharpest position (at most 400), interpolated between renders every
// 8 DAC (each rendered once per process).
std::vector<uint8_t> loop_afo(uint32_t scene, int32_t offset);

}  // namespace fuzz_af
