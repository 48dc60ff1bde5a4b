// The hardware threshold calibration: a tuning engineer drives it frame by frame through the
// calibration slots. The SGG scan finds, per ISO level, the preset whose focus value is flattest
// over scene brightness; the threshold scan finds the highest usable threshold of each filter.
// Both are written into the loaded threshold record and printed as a ready-to-paste block.
#include <string.h>

#include "af_log.h"
#include "af_numeric.h"
#include "af_stats_config.h"
#include "af_stats_hw.h"

namespace {

// Two scans advance one frame per call as a state machine held in s->calib. Stats_RunHwCalib packs
// the frame's inputs into a Ctx and lets hw_cali_param[0] select a reset, a scan, an apply step or
// the printout. The scans read the spot window's focus values and the scene greens, steer later
// frames through configure, and leave their findings in chosen and results; the apply steps copy
// those into hw.hwthres, from which print_block prints. Both scans use the same level, run_state,
// last_trigger and applied, so command 4 has to run between them to clear that state.
constexpr int32_t kMaxFv = 1073741823;
constexpr int32_t kStoredNegative = 2147483647;
// A focus value of 19 or less counts as a low response; after three of them item_step stops
// reconfiguring the filter for the rest of the item.
constexpr int32_t kLowResponse = 19;
constexpr int32_t kLowResponsesToSkip = 3;
constexpr int32_t kItems = 6;

// What a threshold item measures and where its threshold goes.
struct CalibItem {
    int32_t filter_type;
    int32_t fv;          // kFvH0 ..
    int32_t th_field;    // 0 TH_H0, 1 TH_H1, 2 TH_H2, 3 TH_V
    const char* start;
    const char* measure;
};
// Row order is a contract: item numbers are 1-based, so item i uses row i - 1 here, th[i - 1] in
// the threshold record, and the same position in kLines and kTableNames. Reordering one means
// reordering all of them.
const CalibItem kItemTable[kItems] = {
    {0, kFvH1, 1, "[kAfHwHwThr]start..[ISO]%d[PLH1]\n", "[kAfHwHwThr][PLH1==]%d,%d,%d,%d\n"},
    {0, kFvV, 3, "[kAfHwHwThr]start..[ISO]%d[PLV ]\n", "[kAfHwHwThr][PLV ==]%d,%d,%d,%d\n"},
    {2, kFvH2, 2, "[kAfHwHwThr]start..[ISO]%d[LCH2]\n", "[kAfHwHwThr][LCH2==]%d,%d,%d,%d\n"},
    {3, kFvH1, 1, "[kAfHwHwThr]start..[ISO]%d[FDH1]\n", "[kAfHwHwThr][FDH1==]%d,%d,%d,%d\n"},
    {1, kFvH0, 0, "[kAfHwHwThr]start..[ISO]%d[PVH0]\n", "[kAfHwHwThr][PvH0==]%d,%d,%d,%d\n"},
    {1, kFvV, 3, "[kAfHwHwThr]start..[ISO]%d[PvV ]\n", "[kAfHwHwThr][PvV ==]%d,%d,%d,%d\n"},
};

// The per-frame context of one calibration step.
struct Ctx {
    // Built anew for each call; c refers to s->calib, so changes made through it last to the next
    // frame. hw may be null, in which case the scans still advance but write no configuration.
    af_Stats_Data* s;
    af_StatsCalib& c;
    const af_Stats_SlotValues& slots;
    af_HwConfig* hw;
    int32_t iso;
    const af_Rect* area;
    int32_t* region_copy;
};

// The number of threshold steps the step-count slot asks for: 5..80.
int32_t step_count(const af_Stats_SlotValues& v) {
    // Requests below 6, zero and negatives included, give 5 steps, and large ones are capped at
    // the size of step_fv, so a step index below the result always fits that array.
    const int32_t n = v.hw_cali_param[2];
    return n < 6 ? 5 : (n > kStatsCalibSteps ? kStatsCalibSteps : n);
}

// Reads c.sgg_preset, so callers set the preset, and the filter, before calling this.
void configure(Ctx& x) {
    if (x.hw) Stats_UpdateHwConfig(x.s, x.iso, x.area, x.c.sgg_preset, x.hw, x.region_copy);
}

// ---- The SGG scan.

void score_curve(af_StatsCalib& c, int32_t preset_index) {
    // One bin past the end, always empty, so that a curve ending at the last bin has a second bin.
    double bin[kStatsCalibBins + 1];
    for (int32_t k = 0; k < kStatsCalibBins; ++k) bin[k] = c.curve[k];
    bin[kStatsCalibBins] = 0;
    // f and l become the first and last measured bins; a bin counts as measured only when its
    // value is above 0. With none measured the whole range is taken and the score comes out as 0.
    int32_t f = -1, l = -1;
    for (int32_t k = 0; k < kStatsCalibBins; ++k) {
        if (c.curve[k] > 0) {
            if (f < 0) f = k;
            l = k;
        }
    }
    if (f < 0) f = 0;
    if (l < 0) l = kStatsCalibBins - 1;
    // Fills gaps between measured bins by linear interpolation. It reads c.curve and writes bin,
    // so filled values never feed later ones. With 100 in bin 2 and 400 in bin 5, bin 3 gets (100
    // * 2 + 400 * 1) / 3 = 200 and bin 4 gets 300. Gaps without a measured bin on both sides stay
    // 0.
    for (int32_t k = 1; k < kStatsCalibBins - 1; ++k) {
        if (c.curve[k] > 0) continue;
        int32_t p = k - 1, q = k + 1;
        while (p >= 0 && c.curve[p] <= 0) --p;
        while (q < kStatsCalibBins && c.curve[q] <= 0) ++q;
        if (p < 0 || q >= kStatsCalibBins) continue;
        const double v = (c.curve[p] * static_cast<double>(q - k) + c.curve[q] * static_cast<double>(k - p)) / (q - p);
        bin[k] = v < 0 ? 0 : v;
    }
    int32_t last = l < kStatsCalibBins - 1 ? l : kStatsCalibBins - 1;
    // A curve with a single measured bin is paired with the empty bin after it. The mean is then
    // half the value, the ratios are 2 and 0, and both add nothing: one brightness alone scores 0.
    if (f >= last) last = f + 1;
    double mean = 0;
    for (int32_t k = f; k <= last; ++k) mean += bin[k];
    mean /= last - f + 1;
    if (mean <= 0) mean = 1;
    double sum = 0;
    for (int32_t k = f; k <= last; ++k) {
        // Each bin adds at most 1, reached when it equals the mean, and loses as much for lying
        // above it as below. Values 50, 100, 150 add 0.5 + 1 + 0.5, a score of 1000; three equal
        // bins score 1500. The sum is not divided by the bin count, so a flat curve over a wider
        // brightness range scores higher.
        double v = bin[k] / mean;
        if (v > 1) v = 2 - v;
        sum += v < 0 ? 0 : v;
    }
    const int32_t score = static_cast<int32_t>(500 * sum);
    if (preset_index >= 0 && preset_index < kStatsSggPresetCount) {
        c.scores[preset_index] = score;
        AF_LOG("[kAfHwHwSGG][SV1==]%d, %d\n", preset_index + 1, score);
    } else {
        AF_LOG("[kAfHwHwSGG][SV1==]-1\n");
    }
    // Cleared even when the score was not kept, so that the next preset's curve starts empty.
    memset(c.curve, 0, sizeof c.curve);
}

// The preset number is 1-based and 0 means none chosen, so levels without a choice print nothing.
// The format must take eight integers: the caller's leading value and the seven preset values.
void print_preset(const char* format, int32_t first, int32_t preset) {
    if (preset < 1 || preset > kStatsSggPresetCount) return;
    const uint8_t* p = kStatsSggPresets[preset - 1];
    AF_LOG(format, first, p[0], p[1], p[2], p[3], p[4], p[5], p[6]);
}

// Closes one ISO level: compares the scores from the first preset up to the current one, stores
// the winner as a 1-based number with the level's ISO, and moves to the next level. After the last
// level it prints all choices and sets run_state to 0, which stops the scan.
void choose_preset(af_StatsCalib& c, int32_t preset_index, int32_t iso) {
    const int32_t last = af_ClampI32(preset_index, 0, kStatsSggPresetCount - 1);
    AF_LOG("[kAfHwHwSGG][ret]\n");
    int32_t best = 0;
    for (int32_t k = 0; k <= last; ++k) {
        AF_LOG("[kAfHwHwSGG]%d\n", c.scores[k]);
        // On equal scores the later preset wins.
        if (c.scores[k] >= c.scores[best]) best = k;
    }
    AF_LOG("[kAfHwHwSGG][retmax]%d, %d \n", best + 1, c.scores[best]);
    const uint8_t* p = kStatsSggPresets[best];
    AF_LOG("\n[kAfHwHwSGG][val]%d,%d,%d,%d,%d,%d,%d\n", p[0], p[1], p[2], p[3], p[4], p[5], p[6]);
    // Scores must not carry over, or the next ISO level would be judged on this one's values.
    memset(c.scores, 0, sizeof c.scores);
    const int32_t level = af_ClampI32(c.level, 0, kStatsCalibLevels - 1);
    c.chosen[level] = best + 1;
    c.iso[level] = iso;
    c.level = level + 1;
    if (c.level < kStatsCalibLevels) return;
    AF_LOG("\n\n[kAfHwHwSGG] ScanSGG taskdone ...ISON=%d\n", c.level);
    for (int32_t i = 0; i < kStatsCalibLevels; ++i) print_preset("[kAfHwHwSGG]ISO(%d) %d,%d,%d,%d,%d,%d,%d,\n", i, c.chosen[i]);
    c.run_state = 0;
}

// Scene brightness: scene window 0, or the rounded mean of the multi windows' scene greens.
int32_t brightness(const af_Stats_Data* s) {
    const int32_t n = s->mul_win_num < kStatsSceneMax ? s->mul_win_num : kStatsSceneMax;
    // With fewer than five multi windows the mean is not used. Otherwise adding n / 2 rounds to
    // nearest: five windows summing to 13 give (13 + 2) / 5 = 3.
    if (n < 5) return static_cast<int32_t>(s->scene[0].g);
    int64_t sum = 0;
    for (int32_t i = 0; i < n; ++i) sum += s->scene[i].g;
    return static_cast<int32_t>((sum + n / 2) / n);
}

void measure_curve(Ctx& x) {
    const int64_t h0 = x.s->spot.fv[kFvH0];
    // Limited to 2^30 - 1 and to no less than 0 before it is narrowed to 32 bits.
    const int32_t fv = static_cast<int32_t>(h0 > kMaxFv ? kMaxFv : (h0 < 0 ? 0 : h0));
    const int32_t b = brightness(x.s);
    AF_LOG("[kAfHwHwSGG][FV1==]%d, %d, %d, %d\n", x.iso, x.slots.hw_set_sgg, b, fv);
    // Four brightness levels share a bin: 0 to 3 go to bin 0, 4 to 7 to bin 1, and everything
    // beyond the range to the last bin.
    const int32_t bin = b < 0 ? 0 : (b / 4 > kStatsCalibBins - 1 ? kStatsCalibBins - 1 : b / 4);
    int32_t& v = x.c.curve[bin];
    // The first value is taken whole and each later one is averaged with what is there, so recent
    // frames weigh more: 100, 200, 200 gives 150 and then 175. The sum is made in 64 bits before
    // halving.
    v = v <= 0 ? fv : static_cast<int32_t>((static_cast<int64_t>(v) + fv) / 2);
}

// Acts on changes of the trigger: 1 sets up a preset, 3 scores its curve, 4 closes the ISO level.
// Trigger 2 instead measures on every frame it is held, except the frame on which it changes to 2.
// A preset therefore takes 1, 2, 3 in that order, and 4 follows once the level's presets are
// scored.
void Stats_StartSGGCalib(Ctx& x) {
    af_StatsCalib& c = x.c;
    const int32_t trigger = x.slots.hw_cali_trigger;
    if (c.run_state == 1) {
        AF_LOG("[kAfHwSGGCalib]start....\n");
        memset(c.curve, 0, sizeof c.curve);
        c.run_state = 2;
        // The trigger present at the start is taken as already seen, so nothing runs until it
        // changes.
        c.last_trigger = trigger;
        return;
    }
    if (c.run_state != 2) return;
    const int32_t preset_index = x.slots.hw_set_sgg - 1;
    if (trigger != c.last_trigger) {
        c.last_trigger = trigger;
        if (trigger == 1) {
            Stats_SetFilter(x.s, 1);
            c.thresholds_off = 1;
            c.sgg_preset = x.slots.hw_set_sgg;
            configure(x);
        } else if (trigger == 3) {
            score_curve(c, preset_index);
        } else if (trigger == 4) {
            choose_preset(c, preset_index, x.iso);
        }
    } else if (trigger == 2) {
        measure_curve(x);
    }
}

// ---- The threshold scan.

void item_step(Ctx& x) {
    // Runs one item through sub_state: 1 resets it, 2 waits and then measures, 3 moves to the next
    // threshold and returns to 2. A sub_state of 0 tells Stats_StartHwThrLoop that the item is
    // finished.
    af_StatsCalib& c = x.c;
    const int32_t n = step_count(x.slots);
    const bool known = c.item >= 1 && c.item <= kItems;
    const CalibItem* it = known ? &kItemTable[c.item - 1] : nullptr;
    switch (c.sub_state) {
    case 1:
        // Step -1 means no threshold is set yet: the first pass through state 2 only waits and
        // measures nothing.
        c.step = -1;
        c.low_count = 0;
        c.countdown = x.slots.hw_cali_param[1];
        if (it) AF_LOG(it->start, x.iso);
        AF_LOG("[kAfHwHwThr][Item][ISO] [Yval] [Thr] [FVResult]\n");
        c.sub_state = 2;
        break;
    case 2: {
        // Leaves frames between setting a threshold and reading its effect. A wait of 3 set in
        // state 3 counts down to 2 and 1 on the next two frames and measures on the third; 0 or 1
        // measures on the next frame.
        if (c.countdown > 1) {
            --c.countdown;
            break;
        }
        c.countdown = 0;
        if (c.step >= 0) {
            const int32_t b = brightness(x.s);
            const int32_t fv = it ? static_cast<int32_t>(static_cast<uint32_t>(x.s->spot.fv[it->fv])) : kStoredNegative;
            if (it) AF_LOG(it->measure, x.iso, b, c.step, fv);
            c.step_fv[af_ClampI32(c.step, 0, kStatsCalibSteps - 1)] = fv < 0 ? kStoredNegative : fv;
            // Low responses are counted over the whole item, not only consecutive ones, and the
            // count stops at 3.
            if (fv <= kLowResponse && c.low_count < kLowResponsesToSkip) ++c.low_count;
        }
        if (c.low_count >= kLowResponsesToSkip) {
            // The filter no longer responds: record the remaining steps as they come, one per
            // frame, with the configuration left as it is.
            if (c.step + 1 >= n) {
                c.sub_state = 0;
            } else {
                ++c.step;
            }
        } else {
            c.sub_state = 3;
        }
        break;
    }
    case 3:
        // Steps 0..n-1: a step n would land on the last stored step's place.
        if (c.step + 1 >= n) {
            c.sub_state = 0;
            break;
        }
        ++c.step;
        if (it) Stats_SetFilter(x.s, it->filter_type);
        c.thresholds_off = 0;
        c.sgg_preset = 0;
        configure(x);
        // Done after configure so that these values stand in the frame's configuration: the three
        // thresholds not under test go to 255 and the tested one takes the step number itself.
        if (x.hw && it) {
            int32_t* th[4] = {&x.hw->th_h0, &x.hw->th_h1, &x.hw->th_h2, &x.hw->th_v};
            for (int32_t* t : th) *t = 255;
            *th[it->th_field] = c.step;
        }
        c.countdown = x.slots.hw_cali_param[1];
        c.sub_state = 2;
        break;
    default:
        break;
    }
}

// The largest step whose response clearly stands above the mean level of the scan.
int32_t choose_threshold(const af_StatsCalib& c, const af_Stats_SlotValues& v) {
    // A step passes when its response is above both one hundredth of the sum of all stored
    // responses and hw_set_min_thr; steps not scanned add 0. Responses 900, 300, 40, 5, 5 sum to
    // 1250, and a minimum of 20 raises the limit to 2000: 100 * 40 passes and 100 * 5 does not, so
    // the result is 2. If no step passes, it is 0.
    int64_t sum = 0;
    for (int32_t fv : c.step_fv) sum += fv;
    const int64_t floor = 100 * static_cast<int64_t>(v.hw_set_min_thr);
    const int64_t t = sum > floor ? sum : floor;
    int32_t result = 0;
    for (int32_t k = 0; k < step_count(v); ++k) {
        if (100 * static_cast<int64_t>(c.step_fv[k]) > t) result = k;
    }
    return result;
}

// Each trigger change scans all six items for one ISO level, and level advances only when the
// sixth is done. A change in mid-scan therefore restarts the same level from item 1 with its
// results cleared.
void Stats_StartHwThrLoop(Ctx& x) {
    af_StatsCalib& c = x.c;
    const int32_t trigger = x.slots.hw_cali_trigger;
    if (trigger != c.last_trigger) {
        c.last_trigger = trigger;
        c.run_state = 1;
    }
    if (c.run_state == 1) {
        c.level = af_ClampI32(c.level, 0, kStatsCalibLevels - 1);
        for (int32_t& r : c.results[c.level]) r = 0;
        c.item = 1;
        memset(c.step_fv, 0, sizeof c.step_fv);
        c.sub_state = 1;
        c.run_state = 3;
        AF_LOG("[kAfHwHwThrLoop]start....ISO %d\n", x.iso);
        return;
    }
    if (c.run_state != 3) return;
    item_step(x);
    if (c.sub_state != 0) return;
    // Results sit at indexes 1 to 6, matching the item numbers; index 0 is not used for an item.
    const int32_t level = af_ClampI32(c.level, 0, kStatsCalibLevels - 1);
    if (c.item >= 1 && c.item <= kItems) c.results[level][c.item] = af_ClampI32(choose_threshold(c, x.slots), 0, kStatsCalibSteps - 1);
    // The next item may store fewer steps, and choose_threshold sums the whole array, so old
    // responses must go.
    memset(c.step_fv, 0, sizeof c.step_fv);
    if (c.item < kItems) {
        ++c.item;
        c.sub_state = 1;
        return;
    }
    c.sub_state = 0;
    c.run_state = 0;
    const int32_t* r = c.results[level];
    AF_LOG("[kAfHwHW_TH_cal]%d, %d, %d, %d, %d, %d,\n", r[1], r[2], r[3], r[4], r[5], r[6]);
    c.level = level + 1;
    if (level == kStatsCalibLevels - 1) AF_LOG("\n[kAfHwHwthr] ScanHwthr taskdone ...ISON=%d\n", c.level);
}

// ---- Applying and printing.

void apply_sgg(af_Stats_Data* s, af_StatsCalib& c) {
    AF_LOG("[kAfHwHwSGG]Apply .. \n");
    af_hwthres_View* t = s->hw.hwthres;
    // Every level the scan chose a preset for (the ISO-level index is shared with the threshold
    // scan, so it does not tell which levels those are).
    for (int32_t i = 0; i < kStatsCalibLevels; ++i) {
        // A level with no choice keeps the values already loaded. Without a loaded record the
        // presets are only printed.
        const int32_t preset = c.chosen[i];
        if (preset < 1 || preset > kStatsSggPresetCount) continue;
        if (t) {
            for (int32_t k = 0; k < 7; ++k) t->sgg[k][i] = kStatsSggPresets[preset - 1][k];
        }
        print_preset("[kAfHwHwSGG]Apply set: ISO(%d) %d,%d,%d,%d,%d,%d,%d,\n", c.iso[i], preset);
    }
    AF_LOG("[kAfHwHwSGG]Apply done .. \n");
    // Commands stay in the slot over many frames; this flag makes the copy and its printout happen
    // once, until command 1 or 4 clears it.
    c.applied = 1;
}

void print_row(const char* format, const int32_t v[8]) { AF_LOG(format, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]); }

void apply_thresholds(af_Stats_Data* s, af_StatsCalib& c) {
    static const char* const kLines[kItems] = {
        "[kAfHwHwThr][PL_H1]%d, %d, %d, %d, %d, %d, %d, %d\n", "[kAfHwHwThr][PL_V ]%d, %d, %d, %d, %d, %d, %d, %d\n",
        "[kAfHwHwThr][LC_H2]%d, %d, %d, %d, %d, %d, %d, %d\n", "[kAfHwHwThr][FD_H1]%d, %d, %d, %d, %d, %d, %d, %d\n",
        "[kAfHwHwThr][PV_H0]%d, %d, %d, %d, %d, %d, %d, %d\n", "[kAfHwHwThr][PV_V ]%d, %d, %d, %d, %d, %d, %d, %d\n"};
    AF_LOG("[kAfHwHwThr]apply Hwthr result ...\n");
    af_hwthres_View* t = s->hw.hwthres;
    for (int32_t item = 1; item <= kItems; ++item) {
        // Turns the results, kept by level and then item, into one row per item across the levels,
        // which is how the threshold record holds them.
        int32_t row[kStatsCalibLevels];
        for (int32_t i = 0; i < kStatsCalibLevels; ++i) row[i] = c.results[i][item];
        if (t) memcpy(t->th[item - 1], row, sizeof row);
        print_row(kLines[item - 1], row);
    }
    c.applied = 1;
}

// Prints one piece per frame: step 0 the header and ISO row, 1 to 7 the SGG rows, 8 to 13 the
// threshold rows, so step 9 prints th[1]. At 14 it falls silent until the trigger changes, which
// starts the block again.
void print_block(af_Stats_Data* s, af_StatsCalib& c, int32_t trigger) {
    if (trigger != c.last_trigger) {
        c.last_trigger = trigger;
        c.print_step = 0;
    }
    // Without a loaded record the tables print as zeros.
    static const af_hwthres_View kEmpty = {};
    const af_hwthres_View* t = s->hw.hwthres ? s->hw.hwthres : &kEmpty;
    static const char* const kTableNames[6] = {
        "[kAfHwHwThr]    // horizontal PL HW threshold \n", "[kAfHwHwThr]    // vertical PL HW threshold \n",
        "[kAfHwHwThr]    // horizontal LC HW threshold \n", "[kAfHwHwThr]    // horizontal FD HW threshold \n",
        "[kAfHwHwThr]    // horizontal PRV HW threshold \n", "[kAfHwHwThr]    // vertical PRV HW threshold \n"};
    const char* const row = "[kAfHwHwThr]    {%d,%d,%d,%d,%d,%d,%d,%d},\n";
    const int32_t step = c.print_step;
    if (step == 0) {
        AF_LOG("[kAfHwHwThr]apply AF Hw result ...\n\n");
        AF_LOG("[kAfHwHwThr]    {//NVRAM_AF_THRES_T sAF_TH\n");
        AF_LOG("[kAfHwHwThr]    8, // i4ISONum\n");
        print_row("[kAfHwHwThr]    {%d, %d, %d, %d, %d, %d, %d, %d},\n", c.iso);
    } else if (step == 1) {
        AF_LOG("[kAfHwHwThr]    // SGG1~7 \n");
        print_row("[kAfHwHwSGG]   {{ %d,%d,%d,%d,%d,%d,%d,%d}, \n", t->sgg[0]);
    } else if (step <= 6) {
        print_row("[kAfHwHwSGG]    {%d,%d,%d,%d,%d,%d,%d,%d},\n", t->sgg[step - 1]);
    } else if (step == 7) {
        print_row("[kAfHwHwSGG]    {%d,%d,%d,%d,%d,%d,%d,%d}},\n\n", t->sgg[6]);
    } else if (step <= 13) {
        AF_LOG("%s", kTableNames[step - 8]);
        print_row(row, t->th[step - 8]);
        if (step == 13) AF_LOG("[kAfHwHwThr]    }\n");
    }
    if (c.print_step < 14) ++c.print_step;
}

}  // namespace

void Stats_RunHwCalib(af_Stats_Data* s, const af_Stats_SlotValues* slots, af_HwConfig* hw, int32_t iso,
                      const af_Rect* area, int32_t region_copy[4]) {
    if (!s || !slots) return;
    // Both scans read spot.fv, and the bank readers leave focus totals at 0 while opt_active is
    // set.
    Stats_ClearOptActive(s);
    // Above 100 the ISO is rounded to the nearest ten, so 104 becomes 100 and 105 becomes 110;
    // values up to 100 pass unchanged.
    if (iso > 100) iso = static_cast<int32_t>((static_cast<int64_t>(iso) + 5) / 10 * 10);
    af_StatsCalib& c = s->calib;
    const int32_t trigger = slots->hw_cali_trigger;
    Ctx x = {s, c, *slots, hw, iso, area, region_copy};
    switch (slots->hw_cali_param[0]) {
    case 1:
        memset(c.chosen, 0, sizeof c.chosen);
        memset(c.iso, 0, sizeof c.iso);
        c.print_step = 0;
        c.applied = 0;
        c.level = 0;
        // Makes any trigger other than -1 count as a change on the next scan frame.
        c.last_trigger = -1;
        c.run_state = 1;
        break;
    case 2:
        Stats_StartSGGCalib(x);
        break;
    case 3:
        if (!c.applied) apply_sgg(s, c);
        break;
    case 4:
        // Prepares the threshold scan but keeps chosen and iso, since print_block still needs the
        // ISO row. With run_state 0 and the current trigger recorded as seen, command 5 waits for
        // a trigger change before it starts.
        c.thresholds_off = 0;
        c.sgg_preset = 0;
        memset(c.results, 0, sizeof c.results);
        c.level = 0;
        c.print_step = 0;
        c.applied = 0;
        c.run_state = 0;
        c.last_trigger = trigger;
        break;
    case 5:
        Stats_StartHwThrLoop(x);
        break;
    case 6:
        if (!c.applied) apply_thresholds(s, c);
        break;
    case 7:
        print_block(s, c, trigger);
        break;
    default:
        break;
    }
}
