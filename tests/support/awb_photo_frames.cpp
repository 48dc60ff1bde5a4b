#include "awb_photo_frames.h"

namespace awb_photo {

cam3a_camera::awb_color::Shot shoot(const cam3a_camera::awb_color::ColorSensor& sensor,
                                    const cam3a_camera::awb_scene::Spectrum& light,
                                    const cam3a_camera::awb_color::Photo& photo) {
    return cam3a_camera::awb_color::shoot(sensor, light, photo);
}

void expose_aao(const cam3a_camera::awb_color::ColorSensor& sensor, const cam3a_camera::awb_color::Shot& shot,
                uint64_t seed, StatFrame* out) {
    cam3a_camera::awb_color::expose(sensor, shot, seed, &out->frame);
    std::vector<awb_aao::Block>& blocks = out->blocks;
    blocks.resize(out->frame.blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i) {
        const auto& v = out->frame.blocks[i];
        // Each block averages a 16 x 16 window (16 per channel in the format's count); no
        // light-source code from the ISP.
        blocks[i] = {{v[0], v[1], v[2]}, {v[0] * 16, v[1] * 16, v[2] * 16}, {16, 16, 16}, 15, 0};
    }
    awb_aao::pack_v7_0_single(blocks, &out->aao);
}

}  // namespace awb_photo
