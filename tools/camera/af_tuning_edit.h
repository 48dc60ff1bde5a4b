// Writing a tuning block of the simulated camera by the library's named views of the tuning
// record (af_tuning_view.h), never by byte offset. Only code built with the views on its include
// path includes this: af_lens_tuning.cpp and the scenario runner.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "af_tuning_view.h"

namespace cam3a_camera {

// Rewrites one block of the tuning image through its named view.
template <class View, size_t N, class Edit>
void edit_block(uint8_t (&bytes)[N], Edit edit) {
    static_assert(sizeof(View) == N, "a view covers its whole block");
    View v;
    memcpy(&v, bytes, N);
    edit(v);
    memcpy(bytes, &v, N);
}

}  // namespace cam3a_camera
