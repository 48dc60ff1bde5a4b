// A face AF buffer with its tuning words, and host face records, for the module's tests.
#pragma once

#include <stdint.h>
#include <string.h>

#include <memory>

#include "af_fdaf.h"
#include "af_fdaf_parts.h"

namespace fdaf_test {

// A face with its eye and mouth points inside it, looking at the camera.
inline af_FdInputBlock face(int32_t x, int32_t y, int32_t w, int32_t h, int32_t cv = 80, int32_t rop = 0,
                            int32_t rip = 0) {
    af_FdInputBlock f{};
    f.valid = 1;
    f.count = 1;
    f.rect[0] = x;
    f.rect[1] = y;
    f.rect[2] = w;
    f.rect[3] = h;
    // Hostile sizes too: the points are placed in 64 bits and limited to int32.
    const int64_t X = x, Y = y, W = w, H = h;
    const int64_t points[12] = {X + W / 4,     Y + H / 3,     X + W / 4 + 20, Y + H / 3 + 5, X + 3 * W / 4 - 20, Y + H / 3,
                                X + 3 * W / 4, Y + H / 3 + 5, X + W / 3,      Y + 3 * H / 4, X + 2 * W / 3,      Y + 3 * H / 4};
    int32_t lm[12];
    for (int32_t i = 0; i < 12; ++i) lm[i] = points[i] > INT32_MAX ? INT32_MAX : static_cast<int32_t>(points[i]);
    memcpy(f.landmarks, lm, sizeof lm);
    f.cv = cv;
    f.rop = rop;
    f.rip = rip;
    return f;
}

struct Fdaf {
    std::unique_ptr<af_FDAF_Data> data{new af_FDAF_Data()};
    int32_t words[64] = {};
    int32_t tg_w = 4000, tg_h = 3000, iso = 100;
    int32_t hyperfocal = 300, inf_pos = 200, macro_pos = 800;

    Fdaf() { FDAF_Init(data.get()); }
    af_FDAF_Data* operator->() { return data.get(); }

    void param(int32_t min_face_pct = 5) {
        af_face_View view;
        memcpy(&view, words, sizeof view);
        FDAF_SetParam(data.get(), &view, min_face_pct);
    }
    // The statistics set-up's face steps of one frame: input, check, selection, AF windows.
    void frame(const af_FdInputBlock& f) {
        af_FDAF_Input in{};
        in.iso = iso;
        in.image_w = in.image_w2 = tg_w;
        in.image_h = in.image_h2 = tg_h;
        in.hyperfocal = hyperfocal;
        in.inf_pos = inf_pos;
        in.macro_pos = macro_pos;
        memcpy(in.fd_block, &f, sizeof in.fd_block);
        FDAF_SetInput(data.get(), &in);
        FDAF_CheckInput(data.get());
        FDAF_SelectFace(data.get());
        FDAF_CalWin(data.get());
        FDAF_GetAfWin(data.get(), 0);
        FDAF_OutputAfWin(data.get());
    }
    // A PD block request with a face ROI, appended to `answer`.
    void pd(af_PdBlockAnswer* answer) {
        FDAF_CalWinSummary(data.get());
        FDAF_OutputPdWin(data.get(), answer);
    }
    const af_FDAF_Window& win(int32_t i) const { return data->windows[i]; }
};

}  // namespace fdaf_test
