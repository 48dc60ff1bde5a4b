// Lens-timing compensation: which share of the AF window's exposure saw the lens before, during
// and after its move, and the lens position that exposure is equivalent to. A search fed the
// position the lens reports would fit its peak to samples taken partly elsewhere.
#pragma once

#include <stdint.h>
#include "af_device.h"
#include "af_main.h"  // af_AdpSpans: the Main record holds the frame's spans

// What AdpComp_InputCheck reads of the frame.
struct af_AdpTiming {
    int32_t win_y;
    int32_t win_h;
    uint64_t ts_ml_start;    // us: the first line's exposure start
    uint64_t ts_af_done;     // us: the lens move's end
    int32_t pixel_in_line;
    uint32_t pixel_clk;      // Hz
    int32_t lens_move_us;    // m_i4LensMovTime
    int32_t exposure_offset; // the AF exposure offset of the init input, us
    bool lens_held;          // the lens is not ready and the motor limits apply
};

// The durations of the frame into `spans`: 0, or 3 on an input error (durations 0, or the
// still-moving set when the lens is held).
int32_t AdpComp_InputCheck(const af_Device& dev, const af_AdpTiming& t, af_AdpSpans* spans);

// The equivalent lens position of an exposure between PSample (before the move) and CSample
// (after it); `code` gets 0, or 2..4 for the input errors.
int32_t AdpComp(const af_Device& dev, int32_t p_sample, int32_t c_sample, const af_AdpSpans& s, int32_t lens_move_us,
                bool lens_held, int32_t* code);

// The step-size alarm: an equivalent step more than half again the commanded one.
inline constexpr int32_t ADP_ALARM_RATIO = 150;
bool AF_AdpAlarm(int32_t ori_step, int32_t eq_step);
