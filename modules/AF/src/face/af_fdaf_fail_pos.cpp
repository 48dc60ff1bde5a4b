// The face's lens-position hint the contrast search falls back to for a face ROI.
#include "af_fdaf.h"

namespace {
constexpr int32_t kFdafFlagFailPos = 2;
}  // namespace

int32_t FDAF_GetFailPos(const af_FDAF_Data* data, int32_t* pos) {
    if (!data || !pos || (data->param.fd_flags & kFdafFlagFailPos) == 0) return 0;
    *pos = data->judge.face_size_pos;
    return 1;
}
