#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "ae_exif_v7_0.h"
#include "ae_log_capture.h"
#include "ae_meter_fixture.h"

namespace {

// An instance whose frame statistics have arrived in a host buffer.
struct ExifInstance : MeterInstance {
    StatBuffer stat{16, 12};
    ExifInstance() {
        s().links.aao_stat = stat.aao();
        s().links.aaho_stat = stat.hist();
        s().stat_links.main.aao = stat.aao();
        s().stat_links.main.hist = stat.hist();
        s().stat_links.main.map = stat.map();
    }
};

struct Blocks {
    std::unique_ptr<ae_exif_block> b{new ae_exif_block};
    Blocks() { memset(b.get(), 0xCD, sizeof *b); }
    std::vector<uint8_t> bytes() const {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(b.get());
        return std::vector<uint8_t>(p, p + sizeof *b);
    }
};

void fill(Blocks& k, const ae_algo_data* d) { get_ae_exif_info(&k.b->info, &k.b->data, d, sizeof(ae_exif_block)); }

}  // namespace

// Before any statistics both halves log their line and keep the host's bytes.
TEST(AeExif, BeforeStatisticsBothHalvesStayAsPassed) {
    MeterInstance inst;
    Blocks k;
    const std::vector<uint8_t> before = k.bytes();
    std::string& log = capture_log(0);
    fill(k, inst.d);
    EXPECT_EQ(log,
              "[get_ae_exif_info] AE stat buff invalid, aao:0x00000000, aaho:0x00000000\n"
              "[get_ae_info] AE stat buff invalid, aao:0x00000000, aaho:0x00000000\n");
    EXPECT_EQ(k.bytes(), before);

    log.clear();
    fill(k, nullptr);
    char want[200];
    snprintf(want, sizeof want,
             "[get_ae_exif_info] Debug info buff invalid, info:0x%08x, algo:0x00000000\n"
             "[get_ae_exif_data] Debug data buff invalid, info:0x%08x, algo:0x00000000\n",
             ae_log_ptr32(&k.b->info), ae_log_ptr32(&k.b->data));
    EXPECT_EQ(log, want);
    EXPECT_EQ(k.bytes(), before);
}

// Without tuning records the information half is left alone; the data half is still filled.
TEST(AeExif, NoTuningLeavesTheInformationHalf) {
    ExifInstance inst;
    inst.d->group_param = nullptr;
    Blocks k;
    const std::vector<uint8_t> before = k.bytes();
    std::string& log = capture_log(0);
    fill(k, inst.d);
    EXPECT_EQ(log, "[get_ae_exif_info] DB is not ready\n");
    EXPECT_EQ(memcmp(&k.b->info, before.data(), sizeof k.b->info), 0);
    EXPECT_EQ(k.b->data.version, 0x0001000Au);
}

// Filled entries carry their own number under the top byte 0x01; the rest is zero. An invalid
// exposure entry leaves its six entries zero; times are given in microseconds.
TEST(AeExif, EntryNumberingAndExposures) {
    ExifInstance inst;
    ae_v7_0_state& s = inst.s();
    s.flow.key[1] = 41;
    ae_exp_setting_info& x = s.flow.body.result;
    x.entry[1].exp.valid = 1;
    x.entry[1].exp.exp = 33333333;
    x.entry[1].exp.afe = 2048;
    x.entry[1].exp.iso = 200;
    x.ratio.entry[1].ratio = 4000;
    s.flow.body.last_result.entry[0].exp.valid = 1;
    s.flow.body.last_result.entry[0].exp.exp = 999;
    inst.d->req_num = 17;
    Blocks k;
    fill(k, inst.d);
    const ae_exif_entry* e = k.b->info.entry;
    EXPECT_EQ(e[0].tag, 0x01000000u);
    EXPECT_EQ(e[0].value, 0x000B0009u);
    EXPECT_EQ(e[1].value, 6101u);
    EXPECT_EQ(e[2].value, 22142001u);
    EXPECT_EQ(e[3].tag, 0u);
    EXPECT_EQ(e[3].value, 0u);
    EXPECT_EQ(e[7].tag, 0x01000007u);
    EXPECT_EQ(e[7].value, 41u);
    for (uint32_t n = 93; n < 99; ++n) EXPECT_EQ(e[n].tag, 0u) << n;
    EXPECT_EQ(e[99].tag, 0x01000000u + 99);
    EXPECT_EQ(e[99].value, 33333u);
    EXPECT_EQ(e[100].value, 2048u);
    EXPECT_EQ(e[103].value, 4000u);
    EXPECT_EQ(e[104].value, 200u);
    EXPECT_EQ(e[153].value, 0u);  // 999 ns is 0 us
    EXPECT_EQ(e[153].tag, 0x01000000u + 153);
    EXPECT_EQ(e[972].value, 17u);
    EXPECT_EQ(e[1100].tag, 0x01000000u + 1100);
    EXPECT_EQ(e[1100].value, 0u);
    for (uint32_t n = 0; n < AE_EXIF_ENTRY_COUNT; ++n) {
        EXPECT_TRUE(e[n].tag == 0x01000000u + n || (e[n].tag == 0 && e[n].value == 0)) << n;
        if (n >= 1562) {
            EXPECT_EQ(e[n].tag, 0u) << n;
        }
    }
}

// With the ROI map off the reduced histograms sum four AAHO bins each; the block's tail is never
// written.
TEST(AeExif, DataBlockHistograms) {
    ExifInstance inst;
    uint8_t* h = inst.stat.hist();
    for (uint32_t i = 0; i < 4; ++i) StatBuffer::put(h + 16384 + 4 * i, 10 + i);
    StatBuffer::put(h + 16384 + 4 * 1023, 5);
    StatBuffer::put(h + 40960, 9);
    StatBuffer::put(h + 12288 + 4 * 7, 3);
    inst.s().metering.bin.r[2] = 0x12345;
    Blocks k;
    const std::vector<uint8_t> before = k.bytes();
    fill(k, inst.d);
    const ae_exif_data& d = k.b->data;
    EXPECT_EQ(d.version, 0x0001000Au);
    EXPECT_EQ(d.size, 12296u);
    EXPECT_EQ(d.meter[0][2], 0x2345u);
    EXPECT_EQ(d.hist[1][0], 10u + 11 + 12 + 13);
    EXPECT_EQ(d.hist[1][255], 5u);
    EXPECT_EQ(d.hist[2][0], 9u);
    EXPECT_EQ(d.hist[0][1], 3u);
    EXPECT_EQ(memcmp(d.unused, before.data() + 16384 + 5136, sizeof d.unused), 0);
}

// After the snapshot the instance holds no address in the host's buffer: a later request reads the
// frame's histograms even when the host has reused (here: cleared) its buffer.
TEST(AeExif, ReadsTheSnapshotNotTheHostBuffer) {
    ExifInstance inst;
    StatBuffer::put(inst.stat.hist() + 16384, 77);
    save_stat_snapshot_v7_0(inst.d);
    const ae_v7_0_state& s = inst.s();
    const uint8_t* host_lo = inst.stat.bytes.data();
    const uint8_t* host_hi = host_lo + inst.stat.bytes.size();
    const uint8_t* kept[] = {s.links.aao_stat, s.links.aaho_stat, s.stat_links.main.aao, s.stat_links.main.hist,
                             s.stat_links.main.map, s.stat_links.main.ext[0], s.stat_links.main.ext[1]};
    for (const uint8_t* p : kept) EXPECT_FALSE(p >= host_lo && p < host_hi);
    std::fill(inst.stat.bytes.begin(), inst.stat.bytes.end(), 0);
    Blocks k;
    fill(k, inst.d);
    EXPECT_EQ(k.b->data.hist[1][0], 77u);
}

// The summary: BV, the histogram-stretch groups and the two CWR words in swapped order.
TEST(AeExif, DebugSummary) {
    MeterInstance inst;
    ae_v7_0_state& s = inst.s();
    s.metering.bv.real_x1000 = -1250;
    s.meter.cwr[0] = 500;
    s.meter.cwr[1] = 600;
    s.meter.hs_gn[2] = 31;
    ae_dbg_summary r;
    memset(&r, 0xEE, sizeof r);
    get_ae_dbg_summary(&r, inst.d);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&r);
    int32_t v;
    memcpy(&v, p + 92, 4);
    EXPECT_EQ(v, -1250);
    memcpy(&v, p + 344, 4);
    EXPECT_EQ(v, 600);
    memcpy(&v, p + 348, 4);
    EXPECT_EQ(v, 500);
    EXPECT_EQ(r.hs[5 * 2 + 1], 31);
    get_ae_dbg_summary(nullptr, inst.d);
}
