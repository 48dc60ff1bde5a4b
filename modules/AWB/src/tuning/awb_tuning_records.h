// The tuning records of one sensor: the AWB NVRAM layout, the HDR group copy and the working
// tuning every estimation step reads, over the tuning member records of the white-balance schema.
// Types and their accessors only, so that every layer above may hold and read them.
#ifndef AWB_TUNING_RECORDS_H
#define AWB_TUNING_RECORDS_H

#include <cstddef>
#include <cstdint>

#include "awb_param_Records.h"
#include "toolbox/awb_toolbox.h"
#include "tuning/awb_tuning_view.h"

// An NVRAM extra colour (30 words; the NVRAM block holds 16 of them before the exclude colours).
struct awb_nvram_extra_colour {
    int32_t mode;
    int32_t out_scale;
    int32_t weight_factor[2];  // the factors of the light weights' two sets
    int32_t counter_max;
    int32_t light_weight[8];
    int32_t lv_fade;
    int32_t gain_strength;
    awb_gain_triple gain;
    int32_t x_upper;  // the neutral box
    int32_t x_lower;
    int32_t y_upper;
    int32_t y_lower;
    int32_t lum_lower;
    int32_t lum_upper;
    int32_t lv_knot[2];
    int32_t total_limit[2];  // in cells
    int32_t lv_outside;
    int32_t lv_inside;
};
static_assert(sizeof(awb_nvram_extra_colour) == 120, "an NVRAM extra colour is 30 words");
static_assert(offsetof(awb_nvram_extra_colour, x_upper) == 72, "NVRAM extra colour x_upper");
static_assert(offsetof(awb_nvram_extra_colour, total_limit) == 104, "NVRAM extra colour total_limit");

// The NVRAM extra colours of the working tuning (the NVRAM layout's extra-colour stretch).
struct awb_nvram_extra_colours {
    awb_nvram_extra_colour colour[16];
};
static_assert(sizeof(awb_nvram_extra_colours) == 1920, "the extra-colour stretch is 1,920 bytes");

// The three face records as the NVRAM block packs them (2,904 bytes): the heads of the common,
// preference and assist records end to end. What the heads leave out travels in bytes of packed
// words: the common head's speed word carries the preference speed (its low byte) and the
// assist's second speed (byte 1); the assist head's value word carries the common record's AIFA
// switch (byte 1), its penalty word the penalty factor (byte 1), and byte 1 of its word 9 the
// assist record's byte 1,377.
struct awb_nvram_face_cmn_head {
    int32_t word_0_18[19];  // the common record's words 0..18
    int32_t speed_word;
    int32_t word_20_23[4];
};
struct awb_nvram_face_ast_head {
    int32_t word_0_8[9];  // the assist record's words 0..8, and so on
    int32_t word_9;
    int32_t word_10_338[329];
    int32_t scale;  // 0 reads as 128
    int32_t word_340;
    int32_t value_word;
    int32_t word_342;
    int32_t penalty_word;
};
struct awb_nvram_face_packed {
    awb_nvram_face_cmn_head cmn;
    uint8_t pref_head[1432];  // the preference record's bytes 0..1,431
    awb_nvram_face_ast_head ast;
};
static_assert(sizeof(awb_nvram_face_cmn_head) == 96, "the packed common head is 96 bytes");
static_assert(offsetof(awb_nvram_face_cmn_head, speed_word) == 76, "the packed speed word");
static_assert(sizeof(awb_nvram_face_ast_head) == 1376, "the packed assist head is 1,376 bytes");
static_assert(offsetof(awb_nvram_face_ast_head, word_9) == 36, "the packed assist word 9");
static_assert(offsetof(awb_nvram_face_ast_head, scale) == 1356, "the packed assist scale");
static_assert(offsetof(awb_nvram_face_ast_head, value_word) == 1364, "the packed assist value word");
static_assert(offsetof(awb_nvram_face_ast_head, penalty_word) == 1372, "the packed assist penalty word");
static_assert(offsetof(awb_nvram_face_packed, pref_head) == 96, "the packed preference head");
static_assert(offsetof(awb_nvram_face_packed, ast) == 1528, "the packed assist head");
static_assert(sizeof(awb_nvram_face_packed) == 2904, "the packed face records are 2,904 bytes");

// The head of awb_misc_Param the NVRAM block holds (16 bytes; the rest is database tuning only).
struct awb_nvram_misc_head {
    int32_t hdr_wb;
    int32_t algo_fps;
    int32_t border_cols;
    int32_t border_rows;
};
static_assert(sizeof(awb_nvram_misc_head) == 16, "the NVRAM misc head is four words");

// The AWB NVRAM layout (14,416 bytes): the host's NVRAM block, and the head of the working
// tuning that both tuning sources fill. Database loads copy each member of the normal group into
// its place; the two stretches that only NVRAM fills keep what they held.
struct awb_nvram_layout {
    awb_otpgain_Param otpgain;  // six calibration gain triples
    awb_tuningunitgain_Param tuningunitgain;
    awb_d65gain_Param d65gain;
    awb_otpvalue_Param otpvalue;
    awb_calibrate_Param calibrate;
    awb_spatgain_Param spatgain;
    awb_awbarea_Param awbarea;
    awb_pwb_Param pwb;
    awb_cct_Param cct;
    awb_nonbayer_Param nonbayer;
    awb_linearaao_Param linearaao;
    awb_prefergain_Param prefergain;
    awb_spatpredictor_Param spatpredictor;
    awb_temporalpredictor_Param temporalpredictor;
    awb_noisereduce_Param noisereduce;
    awb_sunset_Param sunset;
    awb_subwinf_Param subwinf;
    awb_subwincwf_Param subwincwf;
    awb_nvram_extra_colours extra_colours;  // the head of awb_extracolor_Param
    awb_excludecolor_Param excludecolor;
    awb_sky_Param sky;
    awb_nonneutral_Param nonneutral;
    awb_dayprob_Param dayprob;
    awb_p1_Param p1;
    awb_convergency_Param convergency;
    awb_prefercolor_Param prefercolor;
    awb_refinement_Param refinement;
    awb_statlimit_Param statlimit;
    awb_nvram_face_packed face;  // NVRAM only: the three face records, packed
    awb_statsmooth_Param statsmooth;
    awb_paneldamping_Param paneldamping;
    awb_chip_Param chip;
    awb_pbweight_Param pbweight;
    awb_oneshot_Param oneshot;
    awb_mwb_Param mwb;
    awb_nvram_misc_head misc_head;  // NVRAM only: the head of awb_misc_Param
    awb_info_Param info;
};

#define AWB_NVRAM_AT(member, offset) \
    static_assert(offsetof(awb_nvram_layout, member) == (offset), #member " lies where the NVRAM block has it");
AWB_NVRAM_AT(tuningunitgain, 72)
AWB_NVRAM_AT(d65gain, 84)
AWB_NVRAM_AT(otpvalue, 96)
AWB_NVRAM_AT(calibrate, 192)
AWB_NVRAM_AT(spatgain, 436)
AWB_NVRAM_AT(awbarea, 496)
AWB_NVRAM_AT(pwb, 624)
AWB_NVRAM_AT(cct, 864)
AWB_NVRAM_AT(nonbayer, 904)
AWB_NVRAM_AT(linearaao, 980)
AWB_NVRAM_AT(prefergain, 988)
AWB_NVRAM_AT(spatpredictor, 3196)
AWB_NVRAM_AT(temporalpredictor, 3268)
AWB_NVRAM_AT(noisereduce, 3348)
AWB_NVRAM_AT(sunset, 4032)
AWB_NVRAM_AT(subwinf, 4064)
AWB_NVRAM_AT(subwincwf, 4100)
AWB_NVRAM_AT(extra_colours, 4136)
AWB_NVRAM_AT(excludecolor, 6056)
AWB_NVRAM_AT(sky, 6408)
AWB_NVRAM_AT(nonneutral, 6516)
AWB_NVRAM_AT(dayprob, 6600)
AWB_NVRAM_AT(p1, 7336)
AWB_NVRAM_AT(convergency, 8072)
AWB_NVRAM_AT(prefercolor, 8084)
AWB_NVRAM_AT(refinement, 10688)
AWB_NVRAM_AT(statlimit, 10792)
AWB_NVRAM_AT(face, 10968)
AWB_NVRAM_AT(statsmooth, 13872)
AWB_NVRAM_AT(paneldamping, 13928)
AWB_NVRAM_AT(chip, 14040)
AWB_NVRAM_AT(pbweight, 14052)
AWB_NVRAM_AT(oneshot, 14348)
AWB_NVRAM_AT(mwb, 14360)
AWB_NVRAM_AT(misc_head, 14368)
AWB_NVRAM_AT(info, 14384)
#undef AWB_NVRAM_AT
inline awb_nvram_extra_colours awb_nvram_extra_colours_of(const awb_nvram_layout& nvram) { return nvram.extra_colours; }
inline void awb_nvram_extra_colours_store(awb_nvram_layout* nvram, const awb_nvram_extra_colours& v) {
    nvram->extra_colours = v;
}
static_assert(sizeof(awb_nvram_layout) == 14416, "the NVRAM layout is the host's 14,416-byte block");

// An exclude colour of awb_excludecolor_Param.
struct awb_exclude_colour {
    int32_t enable;  // also the weight reduction's scale (1/32)
    int32_t fade_width;
    int32_t lv_fade;
    int32_t x_upper;  // the box
    int32_t x_lower;
    int32_t y_upper;
    int32_t y_lower;
    int32_t fade_lower;
    int32_t fade_upper;
    int32_t lv_knot[2];
};

// awb_excludecolor_Param: eight exclude colours.
struct awb_excludecolor_View {
    awb_exclude_colour colour[8];
};
static_assert(sizeof(awb_excludecolor_View) == sizeof(awb_excludecolor_Param), "awb_excludecolor_View size");
static_assert(offsetof(awb_exclude_colour, fade_lower) == 28, "exclude colour fade_lower");

// The ten HDR member records end to end, as the HDR group holds them (5,008 bytes).
struct awb_hdr_tuning {
    awb_hdrconfig_Param hdrconfig;
    awb_hdrprefergain_Param hdrprefergain;
    awb_hdrspatpredictor_Param hdrspatpredictor;
    awb_hdrdayprob_Param hdrdayprob;
    awb_hdrp1_Param hdrp1;
    awb_hdrblockweight_Param hdrblockweight;
    awb_hdrconfidence_Param hdrconfidence;
    awb_hdrextendywin_Param hdrextendywin;
    awb_hdrdeltadayprob_Param hdrdeltadayprob;
    awb_hdrconfidence2_Param hdrconfidence2;
};
static_assert(sizeof(awb_hdr_tuning) == 5008, "the HDR copy is the whole HDR group");

// The colour-sensor NVRAM block: its revision, then the head of the colour-sensor record.
struct awb_cs_nvram_block {
    int32_t revision;
    awb_colorsensor_head record;
};
static_assert(sizeof(awb_cs_nvram_block) == 22344, "the colour-sensor block is 22,344 bytes");

// The tuning every estimation step reads. The first five blocks have the sizes of the host's
// NVRAM blocks; the four pointers name records of the last database load, read in place.
struct awb_working_tuning {
    awb_nvram_layout nvram;
    awb_hwconfig_Param hwconfig;
    awb_aisanvram_Param aisanvram;  // sun-assist block
    awb_aimanvram_Param aimanvram;  // AI-map block
    awb_cs_nvram_block cs_block;    // colour-sensor block (NVRAM only)
    const config::awb_grouphdrwb_Param* db_hdr;
    awb_hdr_tuning hdr;
    const awb_weightcontrol_Param* db_weightcontrol;
    awb_misc_Param misc;  // its first int32 is the HDR white-balance switch
    awb_facecmn_Param facecmn;
    awb_facepref_Param facepref;
    awb_faceast_Param faceast;
    const awb_colorsensor_Param* db_colorsensor;
    awb_prefercolorv20_Param prefercolorv20;
    const awb_extracolorv30_Param* db_extracolorv30;
};
static_assert(offsetof(awb_working_tuning, hwconfig) == 14416, "the statistic block follows the NVRAM layout");
static_assert(offsetof(awb_working_tuning, cs_block) == 26848, "the colour-sensor block");

// The chip record's gain normalisation: the smallest channel of an output gain becomes `min` and
// every channel is held to 1..`max`. A minimum below 1 (an empty or broken chip record) would turn
// every output gain into 0 while the frame reports success, so it reads as the unit gain 512; a
// maximum below the minimum reads as no upper bound.
struct awb_chip_norm {
    int32_t min;
    int32_t max;
};
inline awb_chip_norm awb_chip_norm_of(const awb_chip_Param& chip) {
    const awb_chip_View view = awb_view_of<awb_chip_View>(chip);
    awb_chip_norm n{view.gain_min, view.gain_max};
    if (n.min < 1) n.min = 512;
    if (n.max < n.min) n.max = 0x7fffffff;
    return n;
}

#endif  // AWB_TUNING_RECORDS_H
