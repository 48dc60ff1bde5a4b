// Reading and writing a block of an AF tuning image by the library's named views of the tuning
// record (af_tuning_view.h), never by byte offset. Only code built with the views on its include
// path (cam3a_af_tuning_views) includes this: the simulated camera's tuning, the scenario runner
// and the AF tests' tuning.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "af_tuning_view.h"

namespace cam3a_camera {

// One block of the tuning image as its named view.
template <class View, size_t N>
View read_block(const uint8_t (&bytes)[N]) {
    static_assert(sizeof(View) == N, "a view covers its whole block");
    View v;
    memcpy(&v, bytes, N);
    return v;
}

// Rewrites one block of the tuning image through its named view.
template <class View, size_t N, class Edit>
void edit_block(uint8_t (&bytes)[N], Edit edit) {
    View v = read_block<View>(bytes);
    edit(v);
    memcpy(bytes, &v, N);
}

}  // namespace cam3a_camera
