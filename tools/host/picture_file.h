// The picture files the demo host reads, one reader for every option that takes one (--scene,
// --picture with the exposure, white-balance and focus runs): PNG, PGM and PPM through stb
// (Debian's libstb-dev), 8 bits a channel, at most 16,384 x 16,384 pixels; any other file is
// refused with "cannot read image FILE: why".
#pragma once

#include <stdlib.h>

#include <memory>
#include <string>

namespace cam3a_demo {

// A picture's pixels, row by row, three channels (R, G, B) each: the decoder's own buffer.
struct Picture {
    int w = 0, h = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> rgb{nullptr, free};
    const unsigned char* at(int x, int y) const {
        return rgb.get() + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
    }
};

// False with "cannot read image PATH: ..." in *why when the file is not a picture the host
// reads.
bool read_picture(const std::string& path, Picture* out, std::string* why);

// True when the file name ends in .png, .pgm or .ppm (in any case): a picture named as a scene.
bool picture_name(const std::string& path);

// True when this build can read picture files.
bool reads_images();

}  // namespace cam3a_demo
