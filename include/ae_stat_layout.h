/* The statistics buffer that the ISP hands the auto-exposure library once per frame (main item 1;
 * the face, AI-face and AI-scene items carry buffers of the same format taken on earlier frames),
 * and the descriptor the host wraps it in. A hardware format: every offset below is a byte offset,
 * from the start of the buffer for the regions and from the start of the region for the fields,
 * and nothing in the buffer is aligned for the library's sake (read it with memcpy).
 * Plain C11 / C++17.
 * How the calls use these records: docs/api.md. */
#ifndef AE_STAT_LAYOUT_H
#define AE_STAT_LAYOUT_H

#include <stddef.h>
#include <stdint.h>

#include "camera3a_abi.h"

CAM3A_EXTERN_C_BEGIN

/* The whole buffer. The library reads every region up to its end (the two further blocks go to the
 * metering targets), so a buffer declared shorter than this is not used. */
#define AE_STAT_BUFFER_SIZE 1500168u

/* Regions of the buffer: offset and size. Bytes 0..7 are a header the library does not read. */
#define AE_STAT_AAO_OFFSET 8u
#define AE_STAT_AAO_SIZE 1212424u
#define AE_STAT_HIST_OFFSET 1212432u
#define AE_STAT_HIST_SIZE 49200u
#define AE_STAT_MAP_OFFSET 1261632u
#define AE_STAT_MAP_SIZE 49196u
#define AE_STAT_EXT0_OFFSET 1310828u /* first further block (metering targets) */
#define AE_STAT_EXT0_SIZE 59956u
#define AE_STAT_EXT1_OFFSET 1370784u /* second further block: the raw statistics first */
#define AE_STAT_EXT1_SIZE 129384u

/* AAO block data: the grid in blocks (bytes 0 and 1, one u8 each), then per-block planes of u32
 * (room for 128 x 128 blocks; block (row, column) at index row x grid width + column). */
#define AE_AAO_GRID_W 0u
#define AE_AAO_GRID_H 1u
#define AE_AAO_GRID_MAX 128u                 /* blocks per side */
#define AE_AAO_BLOCK_MAX 16384u              /* 128 x 128 */
#define AE_AAO_PLANE_R 8u
#define AE_AAO_PLANE_G 65544u
#define AE_AAO_PLANE_B 131080u
/* Statistics luminance is 12-bit: its largest value, which is also where a block is saturated. */
#define AE_STAT_Y_MAX 4095u
#define AE_AAO_PLANE_Y 1081352u  /* 12-bit luminance; AE_STAT_Y_MAX = saturated */
#define AE_AAO_PLANE_L 1146888u  /* second luminance, 16 times coarser (x16, at most 65,535, when used) */

/* Histogram block: twelve 1,024-bin u32 histograms (r, g, b, mix, y, centre y of the first set,
 * then the same six of the second set), then their twelve u32 pixel counts in the same order. */
#define AE_HIST_BINS 1024u
#define AE_HIST_COUNT 12u
#define AE_HIST_COUNTS 49152u

/* Metering map: i32 width and height in blocks, an enable byte, one byte per block (0 = skip the
 * block, same indexing as the AAO planes), then the digital gain (u32, 4096 = 1x) of the frame. */
#define AE_MAP_W 0u
#define AE_MAP_H 4u
#define AE_MAP_ENABLE 8u
#define AE_MAP_BLOCKS 9u
#define AE_MAP_DGN 16396u

/* ROI-map statistics in the first further block: three 1,024-bin u32 histograms over the blocks
 * the metering map keeps (luminance, colour mix, short-exposure luminance); their pixel counts
 * are the sums of their bins. */
#define AE_ROI_HIST_Y 16396u
#define AE_ROI_HIST_MIX 20492u
#define AE_ROI_HIST_SE_Y 32780u

/* The LTM statistic of the frame in the first further block, behind the ROI-map histograms: its
 * exposure ratio (u32, Q8: 256 = the exposure of the statistics) and 256 u32 bins over the 12-bit
 * range. A ratio of 0 marks a frame without one. */
#define AE_LTM_STAT_RATIO 36876u
#define AE_LTM_STAT_BINS 36880u
#define AE_LTM_STAT_BIN_COUNT 256u

/* Raw statistics at the start of the second further block: i32 rows and columns, then three u32
 * planes (red, green, blue) of AE_RAW_STAT_MAX values each; rows x columns values are used. */
#define AE_RAW_STAT_MAX 1200u
#define AE_RAW_ROWS 0u
#define AE_RAW_COLS 4u
#define AE_RAW_PLANE_R 8u
#define AE_RAW_PLANE_G (AE_RAW_PLANE_R + 4u * AE_RAW_STAT_MAX)
#define AE_RAW_PLANE_B (AE_RAW_PLANE_G + 4u * AE_RAW_STAT_MAX)
#define AE_RAW_STAT_SIZE (AE_RAW_PLANE_B + 4u * AE_RAW_STAT_MAX)

/* The descriptor a statistics item carries: the buffer's size in bytes and its address. The
 * buffer stays the host's and is read only within the call that hands it over. */
typedef struct ae_stat_desc {
    uint32_t size;
    uint32_t reserved;
    uint8_t* data;
} ae_stat_desc;
#if UINTPTR_MAX > 0xFFFFFFFFu
CAM3A_ABI_ASSERT(sizeof(ae_stat_desc) == 16);
#else
CAM3A_ABI_ASSERT(sizeof(ae_stat_desc) == 12);
#endif
CAM3A_ABI_ASSERT(offsetof(ae_stat_desc, data) == 8);

/* The regions lie end to end inside the buffer, and every field inside its region. */
CAM3A_ABI_ASSERT(AE_STAT_AAO_OFFSET + AE_STAT_AAO_SIZE == AE_STAT_HIST_OFFSET);
CAM3A_ABI_ASSERT(AE_STAT_HIST_OFFSET + AE_STAT_HIST_SIZE == AE_STAT_MAP_OFFSET);
CAM3A_ABI_ASSERT(AE_STAT_MAP_OFFSET + AE_STAT_MAP_SIZE == AE_STAT_EXT0_OFFSET);
CAM3A_ABI_ASSERT(AE_STAT_EXT0_OFFSET + AE_STAT_EXT0_SIZE == AE_STAT_EXT1_OFFSET);
CAM3A_ABI_ASSERT(AE_STAT_EXT1_OFFSET + AE_STAT_EXT1_SIZE == AE_STAT_BUFFER_SIZE);
CAM3A_ABI_ASSERT(AE_AAO_PLANE_L + 4u * AE_AAO_BLOCK_MAX <= AE_STAT_AAO_SIZE);
CAM3A_ABI_ASSERT(AE_HIST_COUNTS == 4u * AE_HIST_BINS * AE_HIST_COUNT);
CAM3A_ABI_ASSERT(AE_HIST_COUNTS + 4u * AE_HIST_COUNT == AE_STAT_HIST_SIZE);
CAM3A_ABI_ASSERT(AE_MAP_BLOCKS + AE_AAO_BLOCK_MAX <= AE_MAP_DGN);
CAM3A_ABI_ASSERT(AE_MAP_DGN + 4u <= AE_STAT_MAP_SIZE);
CAM3A_ABI_ASSERT(AE_RAW_STAT_SIZE <= AE_STAT_EXT1_SIZE);
CAM3A_ABI_ASSERT(AE_ROI_HIST_SE_Y + 4u * AE_HIST_BINS <= AE_STAT_EXT0_SIZE);

CAM3A_EXTERN_C_END

#endif /* AE_STAT_LAYOUT_H */
