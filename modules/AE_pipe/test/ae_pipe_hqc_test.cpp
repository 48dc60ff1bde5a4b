// The high-quality-capture decision on host records built byte by byte: which statistic values it
// counts, the level of the brightest of them, the level the exposure to come would give, and the
// decision, through the v7_0 entry (v7_s differs only in the name its lines carry).
#include <gtest/gtest.h>
#include <stdarg.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "ae_log.h"
#include "ae_param_Records.h"
#include "ae_pipe_curves.h"
#include "ae_pipe_data.h"
#include "log_capture.h"

using cam3a_test::LoggerCapture;
using Lines = std::vector<std::string>;

namespace {

template <typename T>
void put(uint8_t* record, size_t offset, T value) {
    memcpy(record + offset, &value, sizeof value);
}

struct Exposure {
    int32_t ev;
    uint64_t exp;
    uint32_t afe, isp;
};

// One exposure record: the frame's exposure in the entry its count selects, the other entries
// holding values that would show if they were read.
void put_record(uint8_t* record, uint32_t exp_cnt, const Exposure& e) {
    put(record, AE_PIPE_HQC_EXP_CNT, exp_cnt);
    for (uint32_t i = 0; i < AE_PIPE_HQC_ENTRY_COUNT; ++i) {
        uint8_t* entry = record + AE_PIPE_HQC_ENTRIES + i * AE_PIPE_HQC_ENTRY_BYTES;
        const bool used = i == (exp_cnt < 2 ? 4u : 6u);
        put(entry, AE_PIPE_HQC_ENTRY_EV, used ? e.ev : -777);
        put(entry, AE_PIPE_HQC_ENTRY_EXP, used ? e.exp : uint64_t{1});
        put(entry, AE_PIPE_HQC_ENTRY_AFE_GAIN, used ? e.afe : 1u);
        put(entry, AE_PIPE_HQC_ENTRY_ISP_GAIN, used ? e.isp : 1u);
    }
}

// A statistics buffer exactly as long as the decision may read: rows x cols values, given as
// (count, value) runs in storage order.
std::vector<uint8_t> statistics(int32_t rows, int32_t cols, std::vector<std::pair<uint32_t, uint32_t>> runs) {
    std::vector<uint8_t> buffer(AE_PIPE_STAT_BYTES, 0);
    put(buffer.data(), AE_PIPE_STAT_ROWS, rows);
    put(buffer.data(), AE_PIPE_STAT_COLS, cols);
    uint32_t i = 0;
    for (const auto& run : runs) {
        for (uint32_t n = 0; n < run.first && i < AE_PIPE_STAT_VALUE_MAX; ++n, ++i) {
            put(buffer.data(), AE_PIPE_STAT_VALUES + 4 * i, run.second);
        }
    }
    return buffer;
}

std::string format(const char* text, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* text, ...) {
    char line[400];
    va_list args;
    va_start(args, text);
    vsnprintf(line, sizeof line, text, args);
    va_end(args);
    return line;
}

// 16-bit full scale, and the bin of 64 values a 1x full ratio gives.
constexpr uint32_t kFull = 65520;

}  // namespace

TEST(PipeHqc, DecisionTable) {
    g_ext_func_common.log = LoggerCapture::log;
    ae_set_log_mask(-1);
    std::unique_ptr<ae_pipe_data> instance(new ae_pipe_data());
    std::unique_ptr<config::ae_group_Param> group(new config::ae_group_Param());
    instance->instance_id = 2;
    instance->group_param = group.get();

    // Ten values at full scale above ninety at 6,400 (bin 100): the brightest tenth is at bin 1,023.
    const auto bright_tenth = statistics(10, 10, {{10, kFull}, {90, 6400}});
    const auto all_4096 = statistics(10, 10, {{100, 4096}});  // bin 64: level 4,096
    // 1,000 columns: two whole rows fit the room, the third would not; it holds full scale.
    const auto third_row_out = statistics(3, 1000, {{2000, 6400}, {400, kFull}});
    const auto too_wide = statistics(1, 2401, {{2400, kFull}});
    const auto huge = statistics(0x7FFFFFFF, 0x7FFFFFFF, {{2400, kFull}});
    const auto negative = statistics(-1, 10, {{10, kFull}});
    const auto empty = statistics(0, 10, {{10, kFull}});

    const Exposure same = {100, 5000000000ull, 1024, 4096};  // exposure beyond 32 bits
    struct Case {
        const char* name;
        int32_t en, perc, gd;
        uint32_t full_rto;
        Exposure ori, next;
        const std::vector<uint8_t>* stat;  // null: no statistics item
        uint32_t pct, cct, ratio, hqc_en;
    } cases[] = {
        // Off: zeros, the lines still written.
        {"off", 0, 100, 1500, 1000, same, same, &bright_tenth, 0, 0, 0, 0},
        {"not_one", 2, 100, 1500, 1000, same, same, &bright_tenth, 0, 0, 0, 0},
        // The brightest tenth at bin 1,023: level 65,472, and the same exposure keeps it at full
        // scale (G = F = 65,472, the output clipped at 4,096).
        {"bright_tenth", 1, 100, 1500, 1000, same, same, &bright_tenth, 65472, 4096, 15984, 1},
        // perc 1,000 and beyond: the mean of all values, bin 192.3.
        {"all", 1, 1000, 1500, 1000, same, same, &bright_tenth, 12307, 4096, 3004, 1},
        {"beyond_all", 1, 1500, 1500, 1000, same, same, &bright_tenth, 12307, 4096, 3004, 1},
        // perc 0 and an empty statistic: level 1, nothing at full scale.
        {"perc_0", 1, 0, 1500, 1000, same, same, &bright_tenth, 1, 1, 1000, 0},
        {"empty", 1, 100, 1500, 1000, same, same, &empty, 1, 1, 1000, 0},
        {"negative_rows", 1, 100, 1500, 1000, same, same, &negative, 1, 1, 1000, 0},
        // A full ratio below 1x: bins of width 0, every value in bin 0.
        {"rto_below_1000", 1, 100, 1500, 999, same, same, &bright_tenth, 1, 1, 1000, 0},
        // Level 4,096: G just below 4,096 and a ratio within gd gives no capture; G at 4,096, or
        // a ratio beyond gd, gives one.
        {"g_4091", 1, 100, 1500, 1001, same, same, &all_4096, 4096, 4091, 1001, 0},
        {"g_4096", 1, 100, 1500, 1000, same, same, &all_4096, 4096, 4096, 1000, 1},
        {"ratio_beyond_gd", 1, 100, 1000, 1001, same, same, &all_4096, 4096, 4091, 1001, 1},
        // Twice the exposure doubles G; half the ISP gain halves the output level.
        {"longer", 1, 100, 1500, 1001, same, {7, 10000000000ull, 1024, 2048}, &all_4096, 4096, 2048, 2000, 1},
        // Zero divisors give 0: ori exposure, ori AFE gain (G 0, output 0, ratio 0); ori ISP gain
        // (linear level 0, F 1, so G 1 and a ratio far beyond gd); full ratio 0 (d 0, F 0).
        {"ori_exp_0", 1, 100, 1500, 1000, {1, 0, 1024, 4096}, same, &all_4096, 4096, 0, 0, 0},
        {"ori_afe_0", 1, 100, 1500, 1000, {1, 5000000000ull, 0, 4096}, same, &all_4096, 4096, 0, 0, 0},
        {"ori_isp_0", 1, 100, 1500, 1000, {1, 5000000000ull, 1024, 0}, same, &all_4096, 4096, 1, 4096000, 1},
        {"rto_0", 1, 100, 1500, 0, same, same, &all_4096, 1, 0, 0, 0},
        // Only whole rows inside the room for 2,400 values; none when a row is wider.
        {"third_row_out", 1, 1000, 1500, 1000, same, same, &third_row_out, 6400, 4096, 1562, 1},
        {"too_wide", 1, 1000, 1500, 1000, same, same, &too_wide, 1, 1, 1000, 0},
        {"huge_grid", 1, 1000, 1500, 1000, same, same, &huge, 1, 1, 1000, 0},
    };
    for (const Case& c : cases) {
        group->flowft.hqc_en = c.en;
        group->flowft.hqc_perc = c.perc;
        group->flowft.hqc_gd = c.gd;
        std::vector<uint8_t> in(AE_PIPE_HQC_IN_BYTES, 0xEE);
        put_record(in.data(), 1, c.ori);
        put_record(in.data() + AE_PIPE_HQC_RECORD_BYTES, 3, c.next);
        put(in.data(), AE_PIPE_HQC_FULL_RTO, c.full_rto);
        put(in.data() + AE_PIPE_HQC_RECORD_BYTES, AE_PIPE_HQC_FULL_RTO, 7000u);  // read from the first only
        ae_pipe_stat_record stat = {9, c.stat ? c.stat->data() : nullptr};
        uint32_t hqc_en = 0x5A5A5A5A;
        LoggerCapture::clear();
        hqc_estimation_v7_0(in.data(), &hqc_en, instance.get(), &stat);
        EXPECT_EQ(hqc_en, c.hqc_en) << c.name;
        Lines want;
        if (!c.stat) want.push_back("[hqc_estimation_v7_0][2] error, no statistics, taken as empty\n");
        want.push_back(format("[hqc_estimation_v7_0][2] en %d perc %d gd %d pct %u cct %u d %u ev %d %d hqc_en %u\n",
                              c.en, c.perc, c.gd, c.pct, c.cct, c.ratio, c.ori.ev, c.next.ev, c.hqc_en));
        want.push_back(format("[hqc_estimation_v7_0][2] ori %llu %u %u new %llu %u %u\n",
                              static_cast<unsigned long long>(c.ori.exp), c.ori.afe, c.ori.isp,
                              static_cast<unsigned long long>(c.next.exp), c.next.afe, c.next.isp));
        EXPECT_EQ(LoggerCapture::lines(), want) << c.name;
    }
}

// Enabled without a statistics item, or with a record whose buffer is absent: one error line, and
// the statistic counts as empty. Missing arguments: one line, the output untouched.
TEST(PipeHqc, MissingStatisticsAndArguments) {
    g_ext_func_common.log = LoggerCapture::log;
    ae_set_log_mask(-1);
    std::unique_ptr<ae_pipe_data> instance(new ae_pipe_data());
    std::unique_ptr<config::ae_group_Param> group(new config::ae_group_Param());
    instance->instance_id = 4;
    instance->group_param = group.get();
    group->flowft.hqc_en = 1;
    group->flowft.hqc_perc = 100;
    group->flowft.hqc_gd = 1500;
    std::vector<uint8_t> in(AE_PIPE_HQC_IN_BYTES, 0);
    put(in.data(), AE_PIPE_HQC_FULL_RTO, 1000u);
    const std::string empty_line = "[hqc_estimation_v7_s][4] en 1 perc 100 gd 1500 pct 1 cct 0 d 0 ev 0 0 hqc_en 0\n";
    const std::string exposures = "[hqc_estimation_v7_s][4] ori 0 0 0 new 0 0 0\n";
    const std::string no_stat = "[hqc_estimation_v7_s][4] error, no statistics, taken as empty\n";
    ae_pipe_stat_record no_buffer = {1, nullptr};
    const ae_pipe_stat_record* const stats[] = {nullptr, &no_buffer};
    for (const ae_pipe_stat_record* stat : stats) {
        uint32_t hqc_en = 7;
        LoggerCapture::clear();
        hqc_estimation_v7_s(in.data(), &hqc_en, instance.get(), stat);
        EXPECT_EQ(hqc_en, 0u);
        EXPECT_EQ(LoggerCapture::lines(), (Lines{no_stat, empty_line, exposures}));
    }

    uint32_t hqc_en = 7;
    LoggerCapture::clear();
    hqc_estimation_v7_0(nullptr, &hqc_en, instance.get(), nullptr);
    EXPECT_EQ(hqc_en, 7u);
    EXPECT_EQ(LoggerCapture::lines(),
              Lines{format("[hqc_estimation_v7_0] error, in:%p, output:%p, pipe_data:%p", static_cast<void*>(nullptr),
                           static_cast<void*>(&hqc_en), static_cast<void*>(instance.get()))});
}
