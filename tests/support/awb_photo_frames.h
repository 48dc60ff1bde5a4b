// Frames of the colour camera (awb_color.h) as the AAO statistic the default platform hands
// libtindle, made in a support library so that they are made at the build's optimisation (the
// loop tests make hundreds of them).
#pragma once

#include <cstdint>
#include <vector>

#include "awb_aao_packer.h"
#include "awb_color.h"

namespace awb_photo {

// The photograph under the light at the auto exposure's choice (awb_color.h's shoot).
cam3a_camera::awb_color::Shot shoot(const cam3a_camera::awb_color::ColorSensor& sensor,
                                    const cam3a_camera::awb_scene::Spectrum& light,
                                    const cam3a_camera::awb_color::Photo& photo);

// Frame `seed` of the shot: its blocks, and the statistic in the v7_0 single-exposure format
// (32 bytes a block, rows of 120 blocks; v6_s writes the same). A loop reuses one StatFrame, so
// that its buffers are allocated once.
struct StatFrame {
    cam3a_camera::awb_color::Frame frame;
    std::vector<uint8_t> aao;
    std::vector<awb_aao::Block> blocks;
};
void expose_aao(const cam3a_camera::awb_color::ColorSensor& sensor, const cam3a_camera::awb_color::Shot& shot,
                uint64_t seed, StatFrame* out);

}  // namespace awb_photo
