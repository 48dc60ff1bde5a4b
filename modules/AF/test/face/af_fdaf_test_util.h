// A face AF buffer with its tuning words, and host face records, for the module's tests.
#pragma once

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
    const int32_t lm[12] = {x + w / 4,     y + h / 3, x + w / 4 + 20, y + h / 3 + 5, x + 3 * w / 4 - 20, y + h / 3,
                            x + 3 * w / 4, y + h / 3 + 5, x + w / 3, y + 3 * h / 4, x + 2 * w / 3, y + 3 * h / 4};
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
