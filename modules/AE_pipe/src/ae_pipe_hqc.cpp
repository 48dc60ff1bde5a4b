// The high-quality-capture decision: the level of the brightest statistic values now, against the
// level that the exposure to come would give them. Both platforms run it; only the head of their
// log lines differs.
#include <stddef.h>
#include <string.h>

#include "ae_log.h"
#include "ae_param_Records.h"
#include "ae_pipe_arith.h"
#include "ae_pipe_curves.h"
#include "ae_pipe_data.h"

static_assert(offsetof(config::ae_group_Param, flowft.hqc_en) == 1556, "HQC enable at group byte 1,556");
static_assert(offsetof(config::ae_group_Param, flowft.hqc_perc) == 1560, "HQC share at group byte 1,560");
static_assert(offsetof(config::ae_group_Param, flowft.hqc_gd) == 1564, "HQC threshold at group byte 1,564");

namespace {

struct HqcTexts {
    const char* invalid;    // (input, output, instance)
    const char* no_stat;    // (instance id)
    const char* result;     // (id, en, perc, gd, level, new level, ratio, ev, new ev, decision)
    const char* exposures;  // (id, exposure, AFE gain, ISP gain, the same of the exposure to come)
};

const HqcTexts kTextsV7_0 = {
    "[hqc_estimation_v7_0] error, in:%p, output:%p, pipe_data:%p",
    "[hqc_estimation_v7_0][%d] error, no statistics, taken as empty\n",
    "[hqc_estimation_v7_0][%d] en %d perc %d gd %d pct %d cct %d d %d ev %d %d hqc_en %d\n",
    "[hqc_estimation_v7_0][%d] ori %llu %d %d new %llu %d %d\n",
};
const HqcTexts kTextsV7_S = {
    "[hqc_estimation_v7_s] error, in:%p, output:%p, pipe_data:%p",
    "[hqc_estimation_v7_s][%d] error, no statistics, taken as empty\n",
    "[hqc_estimation_v7_s][%d] en %d perc %d gd %d pct %d cct %d d %d ev %d %d hqc_en %d\n",
    "[hqc_estimation_v7_s][%d] ori %llu %d %d new %llu %d %d\n",
};

constexpr uint32_t kBins = 1024;

// A field of a host record, by its byte offset: nothing in those records is aligned.
template <typename T>
T field(const uint8_t* record, size_t offset) {
    T value;
    memcpy(&value, record + offset, sizeof value);
    return value;
}

struct Exposure {
    int32_t ev;
    uint64_t exp;
    uint32_t afe_gain;
    uint32_t isp_gain;
};

// The frame's exposure in one record: entry 4 for a single exposure, else entry 6.
Exposure exposure_of(const uint8_t* record) {
    const uint32_t index = field<uint32_t>(record, AE_PIPE_HQC_EXP_CNT) < 2 ? 4 : 6;
    const uint8_t* entry = record + AE_PIPE_HQC_ENTRIES + index * AE_PIPE_HQC_ENTRY_BYTES;
    return {field<int32_t>(entry, AE_PIPE_HQC_ENTRY_EV), field<uint64_t>(entry, AE_PIPE_HQC_ENTRY_EXP),
            field<uint32_t>(entry, AE_PIPE_HQC_ENTRY_AFE_GAIN), field<uint32_t>(entry, AE_PIPE_HQC_ENTRY_ISP_GAIN)};
}

// Counts the statistic values in bins of width d (all in bin 0 for d = 0), the last bin open.
// Only whole rows inside the buffer's room for values are read.
void fill_histogram(uint32_t* bins, const uint8_t* buffer, int32_t d) {
    memset(bins, 0, kBins * sizeof *bins);
    const int32_t rows = field<int32_t>(buffer, AE_PIPE_STAT_ROWS);
    const int32_t cols = field<int32_t>(buffer, AE_PIPE_STAT_COLS);
    if (rows < 1 || cols < 1 || static_cast<uint32_t>(cols) > AE_PIPE_STAT_VALUE_MAX) return;
    const uint32_t width = static_cast<uint32_t>(cols);
    uint32_t used_rows = AE_PIPE_STAT_VALUE_MAX / width;
    if (static_cast<uint32_t>(rows) < used_rows) used_rows = static_cast<uint32_t>(rows);
    const uint32_t count = used_rows * width;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t bin = pipe_div(field<uint32_t>(buffer, AE_PIPE_STAT_VALUES + 4u * i), static_cast<uint32_t>(d));
        ++bins[bin < kBins ? bin : kBins - 1];
    }
}

// 100 times the mean bin of the h values in the brightest bins (of all values when h reaches
// their count).
uint32_t bright_mean_x100(const uint32_t* bins, uint32_t h) {
    uint64_t taken = 0;
    uint64_t sum = 0;
    for (uint32_t b = kBins; b-- > 0;) {
        const uint32_t n = bins[b];
        if (taken + n > h) {
            sum += (h - taken) * b;
            return static_cast<uint32_t>(pipe_div<uint64_t>(sum * 100, h));
        }
        sum += uint64_t{n} * b;
        taken += n;
    }
    return static_cast<uint32_t>(pipe_div<uint64_t>(sum * 100, taken));
}

void hqc_estimation(const HqcTexts& texts, const uint8_t* hqc_in, uint32_t* hqc_en, ae_pipe_data* instance,
                    const ae_pipe_stat_record* stat) {
    if (!hqc_in || !hqc_en || !instance) {
        AE_LOG(texts.invalid, static_cast<const void*>(hqc_in), static_cast<void*>(hqc_en),
               static_cast<void*>(instance));
        return;
    }
    const int32_t id = instance->instance_id;
    const Exposure ori = exposure_of(hqc_in);
    const Exposure next = exposure_of(hqc_in + AE_PIPE_HQC_RECORD_BYTES);
    const ae_flowft_Param& tuning = instance->group_param->flowft;
    uint32_t level = 0;       // of the brightest values now, in statistic units
    uint32_t next_level = 0;  // the same under the exposure to come, on the output's scale
    uint64_t ratio = 0;       // of the larger level to the smaller, x1000
    uint32_t decision = 0;
    if (tuning.hqc_en == 1) {
        const uint32_t full_rto = field<uint32_t>(hqc_in, AE_PIPE_HQC_FULL_RTO);  // x1000
        // Bin width: 1,024 bins span 16 bits per whole step of the full ratio (64 for 1x).
        const int32_t d = static_cast<int32_t>((full_rto / 1000u) * 65536u + 511u) / 1023;
        uint32_t bins[kBins];
        const uint8_t* buffer = stat ? static_cast<const uint8_t*>(stat->buffer) : nullptr;
        if (buffer) {
            fill_histogram(bins, buffer, d);
        } else {
            AE_LOG(texts.no_stat, id);
            memset(bins, 0, sizeof bins);
        }
        uint32_t total = 0;
        for (uint32_t n : bins) total += n;
        const uint32_t h = static_cast<uint32_t>(uint64_t{total} * static_cast<uint32_t>(tuning.hqc_perc) / 1000);
        const uint32_t scaled = bright_mean_x100(bins, h) * static_cast<uint32_t>(d);
        level = scaled < 100 ? 1 : scaled / 100;

        const uint32_t linear = pipe_div(level * 4096u, ori.isp_gain) * 1000u;
        const uint32_t full = linear < full_rto ? 1 : pipe_div(linear, full_rto);
        const uint64_t exp_ratio = pipe_div<uint64_t>(next.exp * 1024u, ori.exp);  // x1024
        const uint64_t sensor_ratio = pipe_div<uint64_t>(exp_ratio * next.afe_gain, ori.afe_gain);
        const int32_t sensor_level = static_cast<int32_t>(static_cast<uint32_t>((sensor_ratio * full) >> 10));
        const uint32_t clipped = static_cast<uint32_t>(sensor_level < 4096 ? sensor_level : 4096);
        next_level = (clipped * next.isp_gain) >> 12;

        const uint32_t lo = level < next_level ? level : next_level;
        const uint32_t hi = level < next_level ? next_level : level;
        ratio = pipe_div<uint64_t>(uint64_t{hi} * 1000, lo);
        const bool at_full_scale = next_level >= 4095 || level >= 4095;
        decision = at_full_scale && (sensor_level >= 4096 || static_cast<int64_t>(ratio) > tuning.hqc_gd);
    }
    *hqc_en = decision;
    AE_LOG_IF(AE_PIPE_LOG, texts.result, id, tuning.hqc_en, tuning.hqc_perc, tuning.hqc_gd,
              static_cast<int32_t>(level), static_cast<int32_t>(next_level), static_cast<int32_t>(ratio), ori.ev,
              next.ev, static_cast<int32_t>(decision));
    AE_LOG_IF(AE_PIPE_LOG, texts.exposures, id, static_cast<unsigned long long>(ori.exp),
              static_cast<int32_t>(ori.afe_gain), static_cast<int32_t>(ori.isp_gain),
              static_cast<unsigned long long>(next.exp), static_cast<int32_t>(next.afe_gain),
              static_cast<int32_t>(next.isp_gain));
}

}  // namespace

void hqc_estimation_v7_0(const uint8_t* hqc_in, uint32_t* hqc_en, ae_pipe_data* instance,
                         const ae_pipe_stat_record* stat) {
    hqc_estimation(kTextsV7_0, hqc_in, hqc_en, instance, stat);
}

void hqc_estimation_v7_s(const uint8_t* hqc_in, uint32_t* hqc_en, ae_pipe_data* instance,
                         const ae_pipe_stat_record* stat) {
    hqc_estimation(kTextsV7_S, hqc_in, hqc_en, instance, stat);
}
