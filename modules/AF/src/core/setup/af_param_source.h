// Where the device's tuning comes from: the loaded database set when one is active, else the
// Main copy of the host's NVRAM block; and the presets and debug overrides that rewrite tuning
// words after every choice.
#pragma once

#include <stdint.h>
#include "af_device.h"

#include "af_init_items.h"

struct af_Main_Data;

// Chooses the parameter source and points the twenty tuning pointers into it; a given block is
// first copied into the Main buffer. Then the preset and the verify-flow override apply. Returns
// 0, or -1 when the device has no Main buffer.
int32_t UpdateAFParamPtr(const af_Device& dev, const af_NvramData* nvram);

// True when a group record is loaded and the parameter-map row names a set other than 0.
bool afc_isDBParamActive(const af_Main_Data* main);

// Rewrites the tuning words of the Main buffer's preset (2..8; other values nothing).
void afc_applyParamPreset(af_Main_Data* main);

// With the verify-flow word above 0, rewrites the tuning words that the PD verification flow
// needs (its properties "...search_dump.face", ".frm" and ".div").
void afc_applyVerifyFlowOverride(const af_Device& dev);

// One tuning word from a property value v = T x 100,000,000 + index x 100,000 + value: T picks
// the block (1 hb, 2 pd, 3 ld, 5 scene1, 6 face, 7 hb from word 64, 8 common, 9 revs), the
// index (at most 63) the word. Values of 99,999,999 or less, and other T, write nothing.
void afc_setManualCoef(const af_Device& dev, int32_t value);
