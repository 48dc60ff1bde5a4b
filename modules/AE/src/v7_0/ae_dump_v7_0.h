// The v7_0 debug block (ae_dump_data): capture of the instance state into it, restore from it, its
// packed tagged form inside a ring frame; and the frame-dump ring that holds the packed blocks of
// the last frames (also the image the debug control hands the host and takes back).
#pragma once

#include <stdint.h>

#include "ae_report_types.h"

struct ae_algo_data;
struct ae_dump_data;

#define AE_DUMP_DATA_SIZE 515624u   // sizeof(ae_dump_data)
#define AE_DUMP_SECTION_COUNT 16u
#define AE_DUMP_COLLECT_FRAMES 300u  // frames of the main's per-frame collection ring

// One section of the debug block: its tag in the packed form, its name in log lines, its place.
struct ae_dump_section {
    uint32_t tag;
    const char* name;
    uint32_t offset;
    uint32_t size;
};
// The sixteen sections in packed order (which is also their order in the block).
extern const ae_dump_section ae_dump_sections[AE_DUMP_SECTION_COUNT];

// Copies the instance state into the block; returns 1 (0 for a missing argument).
int save_dump_state_v7_0(const ae_algo_data* instance, ae_dump_data* out);
// Copies the block into the instance state and relinks the result queue onto the instance's own
// nodes; returns 1 (0 for a missing argument).
int restore_dump_state_v7_0(ae_algo_data* instance, const ae_dump_data* in);

// Pack and unpack functions of a ring frame: (out, out size, in, in size) -> 1 done, 0 refused.
typedef int (*ae_dump_pack_fn)(void* out, uint32_t out_size, const void* in, uint32_t in_size);
typedef int (*ae_dump_unpack_fn)(void* out, uint32_t out_size, const void* in, uint32_t in_size);

// Packs a whole block (in_size exactly AE_DUMP_DATA_SIZE) into at least AE_DUMP_FRAME_UNIT bytes.
int set_dump_data_v7_0(void* out, uint32_t out_size, const void* in, uint32_t in_size);
// Unpacks the sections found in at most AE_DUMP_FRAME_UNIT bytes into a whole block; a section
// that does not come keeps what the block held.
int get_dump_data_v7_0(void* out, uint32_t out_size, const void* in, uint32_t in_size);

// The frame-dump ring. Sizes in 32-bit arithmetic as the ring header holds them.
uint32_t get_dump_size(uint32_t frames, uint32_t unit);
int set_dump_init(void* ring, uint32_t plat, uint32_t frames, uint32_t unit);
// Writes the next frame: the pack function fills the slot from data (data_size below unit).
int set_dump_frm(void* ring, const void* data, uint32_t data_size, ae_dump_pack_fn pack);
// Reads frame `request` (0: the oldest held) through the unpack function into out.
int get_dump_frm(void* out, uint32_t out_size, const void* ring, uint32_t request, ae_dump_unpack_fn unpack);
uint32_t get_curr_frm(const void* ring);
uint32_t get_curr_idx(const void* ring);
uint32_t get_dump_plat(const void* ring);
// A ring image from outside (the host's debug buffer) fits an allocation of alloc_size bytes:
// 1 when its header is consistent and its slots lie inside the allocation, else 0 with the
// refusal logged.
int check_dump_ring(const void* ring, uint32_t alloc_size);

// Prepares the debug control's one-frame ring: reused and cleared when large enough, else
// allocated. Returns 1, or 0 when no memory is left (the control then has no ring).
int check_dump_buff(ae_algo_data* instance);
