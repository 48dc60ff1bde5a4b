#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "ae_algo_data.h"
#include "ae_algo_dispatch.h"
#include "ae_camera.h"
#include "ae_db_fixture.h"
#include "ae_default_tuning_v7_0.h"
#include "ae_exif_v7_0.h"
#include "ae_log_capture.h"
#include "ae_loop_tuning.h"
#include "ae_meter_fixture.h"
#include "ae_adapter_recorder.h"
#include "ae_v7_0_test_util.h"

namespace ae_exif_test {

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
        s().stat_links.main.ext[0] = stat.ext0();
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

// A host loop in this process: the front end's calls on the sensor's instance (the exports
// themselves are compiled into libmerrow only).
int loop_init(uint32_t id, const ae_algo_item_group* in, uint32_t in_size) {
    return do_algo_init(algo_data_query(id), in, in_size);
}
int loop_main(uint32_t id, const ae_algo_item_group* in, uint32_t in_size, const ae_algo_item_group* out,
              uint32_t out_size) {
    return do_algo_main(algo_data_query(id), in, in_size, out, out_size);
}
int loop_ctrl(uint32_t ctrl, uint32_t id, const void* in, uint32_t in_size, void* out, uint32_t out_size) {
    return do_algo_ctrl(ctrl, algo_data_query(id), in, in_size, out, out_size);
}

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

// With the ROI map on, the three histograms are the ROI-map statistics of the first further block,
// where the scene measures read them (Y, colour mix, short-exposure Y), not the bytes at the same
// offsets of the metering map; within the call and from the snapshot after it.
TEST(AeExif, RoiMapHistogramsFromTheFurtherBlock) {
    ExifInstance inst;
    inst.t().meter.roi_map_en = 1;
    struct Case { uint32_t offset; uint32_t exif_hist; } cases[] = {
        {AE_ROI_HIST_MIX, 0}, {AE_ROI_HIST_Y, 1}, {AE_ROI_HIST_SE_Y, 2},
    };
    for (const auto& c : cases) {
        for (uint32_t i = 0; i < 4; ++i) {
            StatBuffer::put(inst.stat.ext0() + c.offset + 4 * i, 100 * (c.exif_hist + 1) + i);
            StatBuffer::put(inst.stat.map() + c.offset + 4 * i, 7);
        }
        StatBuffer::put(inst.stat.ext0() + c.offset + 4 * 1023, 50 + c.exif_hist);
    }
    for (const bool snapshot : {false, true}) {
        if (snapshot) {
            save_stat_snapshot_v7_0(inst.d);
            std::fill(inst.stat.bytes.begin(), inst.stat.bytes.end(), 0);
        }
        Blocks k;
        fill(k, inst.d);
        for (const auto& c : cases) {
            const uint32_t base = 100 * (c.exif_hist + 1);
            EXPECT_EQ(k.b->data.hist[c.exif_hist][0], 4 * base + 6) << c.exif_hist << " " << snapshot;
            EXPECT_EQ(k.b->data.hist[c.exif_hist][255], 50 + c.exif_hist) << c.exif_hist << " " << snapshot;
        }
    }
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

// The snapshot keeps of each frame what the data half reads from either source (the AAHO block or,
// with the ROI map on, the ROI-map statistics of the first further block), whichever the tuning chooses when the request comes: on
// random histograms, after the host has reused its buffer, the data half is the one read from the
// host's buffer within the call; a second frame's snapshot replaces the first's.
TEST(AeExif, SnapshotKeepsTheHistogramsOfBothSources) {
    ExifInstance inst;
    uint32_t seed = 12345;
    const auto scribble = [&seed](std::vector<uint8_t>& bytes) {
        for (uint8_t& b : bytes) {
            seed = seed * 1103515245u + 12345u;
            b = static_cast<uint8_t>(seed >> 16);
        }
    };
    // The data half with the ROI map off and on.
    const auto both = [&inst]() {
        std::vector<uint8_t> out;
        for (const int32_t roi : {0, 1}) {
            inst.t().meter.roi_map_en = roi;
            Blocks k;
            fill(k, inst.d);
            const uint8_t* p = reinterpret_cast<const uint8_t*>(&k.b->data);
            out.insert(out.end(), p, p + sizeof k.b->data);
        }
        return out;
    };
    for (int frame = 0; frame < 2; ++frame) {
        scribble(inst.stat.bytes);
        ae_v7_0_state& s = inst.s();
        s.links.aaho_stat = s.stat_links.main.hist = inst.stat.hist();
        s.stat_links.main.map = inst.stat.map();
        s.stat_links.main.ext[0] = inst.stat.ext0();
        s.links.aao_stat = s.stat_links.main.aao = inst.stat.aao();
        const std::vector<uint8_t> within = both();
        save_stat_snapshot_v7_0(inst.d);
        scribble(inst.stat.bytes);
        EXPECT_EQ(both(), within) << frame;
    }
}

// The summary: BV, the histogram-stretch groups and the two CWR words in swapped order.
TEST(AeExif, DebugSummary) {
    MeterInstance inst;
    ae_v7_0_state& s = inst.s();
    s.metering.bv.real_x1000 = -1250;
    s.nb.target.cwr = 500;              // the frame's CWR
    s.meter.frame.exp_cwr = 600;        // the AE exposure CWR the target decided
    s.nb.target.own.info.hs.gain[2] = 31;  // the stretch's bright-tone gain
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

// After a few frames of a host loop (the loop tuning, an iris that can move, three AI-face windows)
// each entry that the flow, the metering and the per-frame information fill holds the instance's
// own value, under its tag.
TEST(AeExif, ClosedLoopEntriesHoldTheInstanceState) {
    ae_db_test::Files db;
    std::string why;
    ASSERT_TRUE(ae_loop_tuning::build(db.map, db.param, &why)) << why;
    capture_log(0);
    constexpr uint32_t kSensor = 0;
    ae_v7_0_test::use_fake_properties();
    ASSERT_NE(ae_v7_0_test::new_instance(kSensor), nullptr);
    cam3a_camera::Host host;
    host.ae = {loop_init, loop_main, loop_ctrl};
    ASSERT_EQ(host.init(db.map.c_str(), db.param.c_str()), 1);
    adapter_recorder().target_cwr = ae_loop_tuning::kTarget;
    adapter_recorder().smooth_step = 250;

    uint32_t iris[2] = {2, 280};
    std::vector<uint8_t> fa(2096, 0);
    const uint32_t fa_cnt = 3;
    memcpy(fa.data() + 456, &fa_cnt, sizeof fa_cnt);
    for (uint32_t w = 0; w < 3; ++w) {
        for (uint32_t i = 0; i < 7; ++i) {
            const int32_t word = static_cast<int32_t>(100 * w + i + 1);
            memcpy(fa.data() + 8 + 56 * w + 4 * i, &word, sizeof word);
        }
    }
    ae_algo_item vsync[] = {{11, sizeof iris, iris}, {13, static_cast<uint32_t>(fa.size()), fa.data()}};
    ae_algo_item_group vgroup = {2, vsync};
    ASSERT_EQ(loop_ctrl(AE_ALGO_CTRL_SET_VSYNC_INFO, kSensor, &vgroup, sizeof vgroup, nullptr, 0), 1);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(host.run_frame(), 1);

    Blocks k;
    ae_algo_item out = {1, sizeof *k.b, k.b.get()};
    ae_algo_item_group ogroup = {1, &out};
    ASSERT_EQ(loop_ctrl(AE_ALGO_CTRL_GET_EXIF_DATA, kSensor, nullptr, 0, &ogroup, sizeof ogroup), 1);

    const ae_algo_data* d = algo_data_query(kSensor);
    ASSERT_NE(d, nullptr);
    const ae_v7_0_state& s = *v7_0_state(d);
    const ae_v7_0_metering& m = s.metering;
    const ae_v7_0_state_record& sm = s.common.state;
    const uint8_t* faw = s.ctrl.fa_windows;
    auto fa_word = [faw](uint32_t w, uint32_t i) {
        int32_t v;
        memcpy(&v, faw + 56 * w + 4 * i, sizeof v);
        return v;
    };
    struct Case {
        uint32_t entry;
        int64_t want;
        const char* source;
    };
#define ROW(n, v) Case{n, static_cast<int32_t>(v), #v}
    const Case cases[] = {
        ROW(58, s.flow.inputs.iris_state), ROW(59, s.flow.inputs.iris), ROW(60, s.flow.inputs.iris_word),
        ROW(63, ae_tuning_group_v7_0(d)->flow.face_en),
        ROW(83, sm.prev_vsync_state), ROW(84, sm.prev_lock[0]), ROW(85, sm.prev_lock[1]), ROW(86, sm.prev_calc),
        ROW(87, sm.main_state), ROW(88, sm.sub_state), ROW(89, s.common.lock_held),
        ROW(744, m.stat.cwv_y), ROW(745, m.stat.cwv_l), ROW(746, m.stat.cwv_l_hdr), ROW(747, m.stat.cwv_l_max),
        ROW(748, m.stat.avg_y), ROW(749, m.stat.avg_l), ROW(750, m.stat.avg_l_hdr), ROW(751, m.bin.avg_y),
        ROW(752, m.bin.avg_l),
        ROW(753, m.bv.real_x1000), ROW(754, m.bv.real_x10), ROW(755, m.bv.real_x10_rep), ROW(756, m.bv.real_x10_dbg),
        ROW(757, m.bv.bv_x10), ROW(758, m.bv.bv_x10_p50), ROW(759, m.bv.sm_x1000), ROW(760, m.bv.nits),
        ROW(761, m.bv.history_cnt),
        ROW(762, m.conv.case_flag), ROW(763, m.conv.status), ROW(764, m.conv.status_case1),
        ROW(765, m.conv.soft_stable), ROW(766, m.conv.soft_thd), ROW(767, m.conv.soft_flk_stable),
        ROW(768, m.conv.soft_flk_thd), ROW(769, m.conv.stable_cwv), ROW(770, m.conv.remain_ev),
        ROW(771, m.raw.r), ROW(772, m.raw.g), ROW(773, m.raw.b),
        ROW(856, s.aifa.fa_cnt),
        ROW(857, fa_word(0, 0)), ROW(863, fa_word(0, 6)), ROW(864, fa_word(1, 0)), ROW(870, fa_word(1, 6)),
        ROW(871, fa_word(2, 0)), ROW(877, fa_word(2, 6)),
        ROW(902, s.common.stat_req), ROW(903, s.common.stat_mag), ROW(904, s.common.stat_key),
        ROW(905, m.check.last_key), ROW(906, s.common.delay), ROW(907, m.check.calc), ROW(908, m.check.hist_valid),
        ROW(909, m.stat.sat_l_sum & 0xffffffffu), ROW(910, m.stat.sat_l_sum >> 32), ROW(911, m.stat.sat_cnt),
        ROW(912, m.stat.blocks),
    };
#undef ROW
    const ae_exif_entry* e = k.b->info.entry;
    for (const Case& c : cases) {
        EXPECT_EQ(e[c.entry].tag, AE_EXIF_TAG_BASE + c.entry) << c.entry << " " << c.source;
        EXPECT_EQ(static_cast<int32_t>(e[c.entry].value), c.want) << c.entry << " " << c.source;
    }
    // The sources themselves are the loop's: what the host sent and what the frames metered.
    EXPECT_EQ(e[58].value, 2u);
    EXPECT_EQ(e[59].value, 280u);
    EXPECT_EQ(e[87].value, static_cast<uint32_t>(AE_MAIN_STATE_PERFRAME));
    EXPECT_EQ(e[856].value, 3u);
    EXPECT_EQ(e[877].value, 207u);
    // The request is the frame the decided exposure is for (the sensor delay on), the magic number
    // the frame of the statistics.
    EXPECT_EQ(e[902].value, static_cast<uint32_t>(host.frame + host.delay));
    EXPECT_EQ(e[903].value, static_cast<uint32_t>(host.frame));
    EXPECT_GT(e[744].value, 0u);
    EXPECT_EQ(e[912].value, 120u * 90u);
    // The groups of the metering targets are filled (their values against the targets' state:
    // ReportLoop in the targets' tests), and 780 between the groups is not.
    for (uint32_t n = 781; n <= 816; ++n) EXPECT_EQ(e[n].tag, AE_EXIF_TAG_BASE + n) << n;
    EXPECT_EQ(e[780].tag, 0u);
}

}  // namespace ae_exif_test
