// Stands in for the zoom-tracking step until its own code comes: tracking finished at once.
// Nothing may rely on these values; the module's issue replaces this file.
#include "af_zoomtrack.h"

void ZoomTrack_SetConverter(af_ZoomPosConverter, void*) {}

void ZoomTrack_Run(af_ZoomTrack_Data*, af_ZoomTrack_Record* record) {
    if (record) record->mov_state = 2;
}
