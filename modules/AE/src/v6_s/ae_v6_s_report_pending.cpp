// Interim providers of the AE information and EXIF records: they write nothing until the records
// are built.
#include "ae_v6_s_report.h"

int get_ae_info_v6_s(const ae_v6_s_state*, void*, uint32_t, uint32_t) { return 1; }

int get_ae_exif_info_v6_s(const ae_v6_s_state*, void*, uint32_t) { return 1; }
