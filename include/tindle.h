/* libtindle: auto white balance. Exported C entry points and the records that cross them.
 *
 * libtindle ships for 64-bit hosts only: its records carry host addresses in 8-byte fields at
 * fixed offsets. (The project's 32-bit build compiles it to keep the sources portable and defines
 * TINDLE_32BIT_COMPILE_CHECK for that; no 32-bit host may use it.) */
#ifndef TINDLE_H
#define TINDLE_H

#include <stddef.h>
#include <stdint.h>

#include "camera3a_abi.h"

CAM3A_EXTERN_C_BEGIN

#ifndef TINDLE_32BIT_COMPILE_CHECK
CAM3A_ABI_ASSERT(sizeof(void*) == 8);
#endif

/* The host callbacks of one sensor. log and logi print only when enable is non-zero; log2 prints
 * always; get_prop copies a property's value into value_out and returns its length. */
typedef int (*awb_log_flag_func)(int enable, const char* format, ...);
typedef int (*awb_log_func)(const char* format, ...);
typedef int (*awb_get_prop_func)(const char* name, char* value_out);
typedef int (*awb_set_prop_func)(const char* name, const char* value);

typedef struct awb_ext_func {
    awb_log_flag_func log;
    awb_log_func log2;
    awb_get_prop_func get_prop;
    awb_set_prop_func set_prop;
    awb_log_flag_func logi;
} awb_ext_func;

/* The per-frame input of the main call (128 bytes). */
typedef struct awb_input_t {
    const void* stat;           /* the frame's statistic buffer */
    int32_t stat_line_size;     /* bytes per statistic line */
    int32_t streaming;          /* 0: one-shot call, its statistic is read directly; else smoothing runs */
    uint32_t exposure_us;       /* frame rate = 1,000,000 / value */
    int32_t max_fps_x1000;
    int32_t lv;                 /* scene light value, 1/10 EV */
    int32_t reserved_28;
    int32_t frame_mode;         /* 3 = capture, other values preview */
    int32_t strobe_fired;
    int32_t front_word;         /* kept for the front end */
    int32_t reserved_44;
    int32_t host_gain[3];       /* R, G, B, Q9; used when the tuning enables it and all are non-zero */
    int32_t hdr_ratio;          /* with hdr_mode, the first statistic-window value */
    int32_t hdr_mode;
    int32_t stat_window[2];     /* the second statistic-window value */
    int32_t stat_word;          /* passed with the window values to the host-statistic conversion */
    int32_t magic;              /* statistic magic number of the frame */
    int32_t log_level;          /* 1 or more replaces the log-enable word */
    float frame_values[4];
    int32_t frame_word;
    int32_t dynamic_cycle_enable;
    int32_t dynamic_cycle;      /* frames per estimate requested by the host */
    int32_t aao_value;          /* raised to at least 4096 by the core */
    int32_t stat_num_main;
    int32_t mid_tone_gain;
} awb_input_t;

#ifndef TINDLE_32BIT_COMPILE_CHECK
CAM3A_ABI_ASSERT(sizeof(awb_ext_func) == 40);
CAM3A_ABI_ASSERT(sizeof(awb_input_t) == 128);
CAM3A_ABI_ASSERT(offsetof(awb_input_t, stat_line_size) == 8);
CAM3A_ABI_ASSERT(offsetof(awb_input_t, lv) == 24);
CAM3A_ABI_ASSERT(offsetof(awb_input_t, frame_mode) == 32);
CAM3A_ABI_ASSERT(offsetof(awb_input_t, host_gain) == 48);
CAM3A_ABI_ASSERT(offsetof(awb_input_t, hdr_ratio) == 60);
CAM3A_ABI_ASSERT(offsetof(awb_input_t, stat_word) == 76);
CAM3A_ABI_ASSERT(offsetof(awb_input_t, magic) == 80);
CAM3A_ABI_ASSERT(offsetof(awb_input_t, frame_values) == 88);
CAM3A_ABI_ASSERT(offsetof(awb_input_t, dynamic_cycle_enable) == 108);
CAM3A_ABI_ASSERT(offsetof(awb_input_t, aao_value) == 116);
CAM3A_ABI_ASSERT(offsetof(awb_input_t, mid_tone_gain) == 124);
#endif

/* "$Rev: 5863 $" */
CAM3A_EXPORT const char* tindle_GetModuleVersionString(void);
/* "$RevPatch: 5001 $" */
CAM3A_EXPORT const char* tindle_GetModuleVersionPatchString(void);

CAM3A_EXTERN_C_END

#endif /* TINDLE_H */
