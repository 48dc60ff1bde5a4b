// What the host fetches of a v6_s instance: the AE information records (version 1 through
// GetAEInfo, version 2 through GetAEInfoV2) and the EXIF records (GetExif). The providers only copy
// what the last frame left in the instance; they change nothing.
//
// The control has checked the output record for presence and its minimum size before it calls
// them; the addresses inside it are the host's and may still be null.
#pragma once

#include <stdint.h>

struct ae_v6_s_state;

#define AE_V6_S_INFO_V1 1u
#define AE_V6_S_INFO_V2 2u

#define AE_V6_S_INFO_V1_SIZE 5544u    // AE information record, version 1
#define AE_V6_S_INFO_V2_SIZE 256u     // AE information record, version 2
#define AE_V6_S_EXIF_INFO_SIZE 16384u // EXIF tag table
#define AE_V6_S_EXIF_DATA_SIZE 11576u // EXIF data block

// Fills the AE information record of a version. out is the control's output of out_size bytes:
// version 1, the address of the version-1 record in its first 8 bytes; version 2, an
// ae_algo_item whose data is the 256-byte record. Returns the control's result (1, or 0 for a
// refused record).
int get_ae_info_v6_s(const ae_v6_s_state* state, void* out, uint32_t out_size, uint32_t version);

// Fills the EXIF records. out is the control's output of out_size bytes: the address of the EXIF
// tag table in its first 8 bytes, of the EXIF data block in the next 8. Returns the control's
// result.
int get_ae_exif_info_v6_s(const ae_v6_s_state* state, void* out, uint32_t out_size);

// The synchronisation's own EXIF request: nothing to add; returns first.
void* get_sync_exif_info_v6_s(void* first, void* second);
