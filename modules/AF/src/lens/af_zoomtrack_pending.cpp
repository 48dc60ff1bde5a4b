// Stands in for the ZoomTrack module until its own code comes, reporting it done.
// Nothing may rely on these values; the module's issue replaces this file.
#include "af_zoomtrack.h"

void ZoomTrack_RunFrame(af_ZoomTrack_Data*, const af_ZoomTrack_FrameIn*, af_ZoomTrack_FrameOut* out) {
    if (!out) return;
    out->done = 1;
    out->target_pos = 0;
}
