// The AE information and EXIF records of an initialised v6_s instance, called directly: nothing
// before the first statistics, then the header entries, one entry per group against the state it
// names, the data block's packing, the version-1 record's conversions and the version-2 size check.
#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "ae_algo_interface.h"
#include "ae_log_capture.h"
#include "ae_v6_s_fixture.h"
#include "ae_v6_s_report.h"
#include "ae_v6_s_report_records.h"

namespace ae_v6_s_report_test {

using ae_v6_s_test::Frame;
using ae_v6_s_test::Instance;

namespace {

// Sets a word of a tuning sub-record by its word index.
template <typename Rec>
void set_tuning_word(Rec& rec, size_t word, int32_t v) {
    ASSERT_LE((word + 1) * 4, sizeof rec);
    memcpy(reinterpret_cast<uint8_t*>(&rec) + word * 4, &v, sizeof v);
}

struct Reports {
    std::unique_ptr<ae_exif_info_v6_s> info = std::make_unique<ae_exif_info_v6_s>();
    std::unique_ptr<ae_exif_data_v6_s> data = std::make_unique<ae_exif_data_v6_s>();
    uint64_t out[2];

    Reports() {
        memset(info.get(), 0x5a, sizeof *info);
        memset(data.get(), 0x5a, sizeof *data);
        out[0] = reinterpret_cast<uintptr_t>(info.get());
        out[1] = reinterpret_cast<uintptr_t>(data.get());
    }
};

// An instance after its first frame: the statistics in place and the state the frame left.
void first_frame(Instance& in, Frame& f) {
    capture_log(0);
    ASSERT_EQ(in.init_full(), 1);
    ae_v6_s_state* s = in.state();
    s->res.stat_raw = f.raw.data();
    s->res.stat_block = f.block.data();
    s->res.stat_calc = f.calc.data();
    ae_v6_s_algo& a = s->algo;
    a.flow.nvram_idx = 7;
    a.pline.out_idx = 42;
    a.pline.out_idx_f = 4200;
    a.cur = {5000000, 2048, 4096, 0};  // 5 s: beyond 32 bits in ns
    a.meter.isp_gain_out = 1536;
    a.evc.ev_comp = -150;
    a.target.final_cw = 470;
    a.face_y.fdy_sel = 333;
    a.meter.bv_x10 = 61;
    a.meter.real_bv_x10 = 58;
    for (int k = 0; k < 4; ++k) a.hdr.exp[k][0] = 8000u >> k;
    for (int k = 0; k < 4; ++k) a.hdr.exp[k][1] = 1024;
    for (int k = 0; k < 4; ++k) a.hdr.ratio[k] = 1000u + static_cast<uint32_t>(k);
    in.nvram->sync.ver[0] = 6101;
    in.nvram->face.ver[0] = 4100;
    // Distinct values in the first and last source of each group whose entries follow the state.
    set_tuning_word(in.nvram->meter, 2, 3202);
    set_tuning_word(in.nvram->meter, 31, 3231);
    set_tuning_word(in.nvram->face, 1692, 4692);
    set_tuning_word(in.nvram->hdr, 2, 1802);
    set_tuning_word(in.nvram->hdr, 44, 1844);
    a.sm.strobe_face[0] = 648;
    a.face.target.size_value = 682;
    a.touch.win_y[8] = 692;
    a.smooth.lim_prev = 852;
    a.hdr.run.cwv = 1001;
    a.hdr.run.recfg_tgt.isp_gain = 1078;
    a.hdr.run.cwr_pure_stable = 900;
    a.hdr.run.seamless_res = 2;
    a.hdr.run.flk_state = 1;
    a.target.hdrdt.evd = 3100;
    a.target.deflk.active = 0;
    f.word(AE_V6_S_CALC_CWV, 480);
    for (uint32_t i = 0; i < 4; ++i) f.word(AE_V6_S_CALC_WIN + 4 * i, 10 + i);
    v6_s_store_u32(f.block.data(), AE_V6_S_BLOCK_5X5, 0x12345);         // kept to 16 bits
    v6_s_store_u32(f.raw.data(), AE_V6_S_RAW_HIST_Y + 4 * 3, 0x1abcdef);  // kept to 24 bits
}

}  // namespace

// Before the first frame the statistics addresses are null: neither buffer is written.
TEST(ReportV6s, NothingBeforeTheFirstFrame) {
    Instance in;
    capture_log(0);
    ASSERT_EQ(in.init_full(), 1);
    Reports r;
    std::string& log = capture_log(0);
    EXPECT_EQ(get_ae_exif_info_v6_s(in.state(), r.out, sizeof r.out), 1);
    EXPECT_EQ(log,
              "[get_ae_exif_info] AE stat buff invalid, raw:0x00000000, block:0x00000000, calc:0x00000000\n"
              "[get_ae_exif_data] AE stat buff invalid, raw:0x00000000, block:0x00000000, calc:0x00000000\n");
    std::vector<uint8_t> untouched(sizeof *r.info, 0x5a);
    EXPECT_EQ(memcmp(r.info.get(), untouched.data(), sizeof *r.info), 0);
    EXPECT_EQ(memcmp(r.data.get(), untouched.data(), sizeof *r.data), 0);
    auto v1 = std::make_unique<ae_info_v6_s>();
    memset(v1.get(), 0x5a, sizeof *v1);
    uint64_t addr = reinterpret_cast<uintptr_t>(v1.get());
    EXPECT_EQ(get_ae_info_v6_s(in.state(), &addr, sizeof addr, AE_V6_S_INFO_V1), 1);
    EXPECT_EQ(v1->info_word, 0x5a5a5a5au);
}

// Header entries, an unused entry all zero, and one entry of each named group against its state.
TEST(ReportV6s, ExifEntries) {
    Instance in;
    Frame f;
    ASSERT_NO_FATAL_FAILURE(first_frame(in, f));
    Reports r;
    std::string& log = capture_log(0x800);
    ASSERT_EQ(get_ae_exif_info_v6_s(in.state(), r.out, sizeof r.out), 1);
    const ae_exif_entry_v6_s* e = r.info->entry;
    struct Want {
        uint32_t n, value;
    } want[] = {
        {0, 0x000B0009}, {1, 6101}, {2, 22142001},  // header
        {3, 7},                                      // NVRAM index
        {19, 4100}, {22, 6101},                      // tuning versions: face, sync
        {27, 42}, {28, 4200}, {29, 5000000}, {30, 2048}, {31, 1536}, {65, static_cast<uint32_t>(-150)},
        {350, 480}, {356, 470}, {388, 333},          // metering and face
        {977, 8000}, {980, 4000}, {983, 2000},       // long, middle, short exposures
        {986, 1003}, {989, 1000},                    // ratios in reverse order
        {320, 3202}, {349, 3231},                    // meter tuning words 2 and 31
        {476, 4692},                                 // face tuning word 1692
        {648, 648}, {682, 682}, {692, 692},          // strobe face, face target, touch window
        {852, 852},                                  // previous limitor index
        {1001, 1001}, {1078, 1078},                  // HDR steps' words
        {1079, 1802}, {1121, 1844},                  // HDR tuning words 2 and 44
    };
    for (const Want& w : want) {
        EXPECT_EQ(e[w.n].tag, 0x01000000u + w.n) << w.n;
        EXPECT_EQ(e[w.n].value, w.value) << w.n;
    }
    EXPECT_EQ(e[4].tag, 0u);
    EXPECT_EQ(e[4].value, 0u);
    EXPECT_EQ(e[2047].tag, 0u);
    EXPECT_NE(log.find("[get_ae_exif_info] AE_TAG_PRV_INDEX:42, AE_TAG_PRV_INDEXF:4200, AE_TAG_CWV:480, "
                       "AE_TAG_CWV_FINAL_TARGET:470, AE_TAG_FACE_Y:333\n"),
              std::string::npos);
    // The data block: version, size, 16-bit blocks, 24-bit histogram counts low byte first.
    const ae_exif_data_v6_s& d = *r.data;
    EXPECT_EQ(d.version, 8u);
    EXPECT_EQ(d.size, 11576u);
    EXPECT_EQ(d.block5[0], 0x2345);
    EXPECT_EQ(d.hist_y[9], 0xef);
    EXPECT_EQ(d.hist_y[10], 0xcd);
    EXPECT_EQ(d.hist_y[11], 0xab);
    EXPECT_EQ(d.rsv[0], 0x5a);  // the last two bytes are not written
}

// Version 1: exposure in 64-bit nanoseconds, LVs, EV compensation / 10, the window reordered;
// version 2 refuses a record shorter than 256 bytes and fills one of that size.
TEST(ReportV6s, InfoRecords) {
    Instance in;
    Frame f;
    ASSERT_NO_FATAL_FAILURE(first_frame(in, f));
    auto v1 = std::make_unique<ae_info_v6_s>();
    uint64_t addr = reinterpret_cast<uintptr_t>(v1.get());
    ASSERT_EQ(get_ae_info_v6_s(in.state(), &addr, sizeof addr, AE_V6_S_INFO_V1), 1);
    EXPECT_EQ(v1->exp_lo | static_cast<uint64_t>(v1->exp_hi) << 32, 5000000000ull);
    EXPECT_EQ(v1->lv, 111);
    EXPECT_EQ(v1->real_lv, 108);
    EXPECT_EQ(v1->const800, 800);
    EXPECT_EQ(v1->ev_comp, -15);
    EXPECT_EQ(v1->cwv, 480u);
    EXPECT_EQ(v1->hist_y[3], 0x1abcdefu);
    EXPECT_EQ(v1->stat_win[0], 10);
    EXPECT_EQ(v1->stat_win[1], 12);
    EXPECT_EQ(v1->stat_win[2], 11);
    EXPECT_EQ(v1->stat_win[3], 13);
    // The face target and link: the strobe recalculation's words in AE state 5, else the frame's.
    ae_v6_s_algo& a = in.state()->algo;
    a.sm.strobe_face[0] = 5492;
    a.sm.strobe_face[1] = 4220;
    a.face.target.final_target = 420;
    a.target.face_cwr = 549;
    const struct {
        int32_t ae_state, target, link;
    } faces[] = {{5, 4220, 5492}, {0, 420, 549}};
    for (const auto& c : faces) {
        a.flow.ae_state = c.ae_state;
        ASSERT_EQ(get_ae_info_v6_s(in.state(), &addr, sizeof addr, AE_V6_S_INFO_V1), 1);
        EXPECT_EQ(v1->fd_target, c.target) << c.ae_state;
        EXPECT_EQ(v1->fd_link, c.link) << c.ae_state;
    }
    // A BV at the int32 top (the tuning's floor): the LVs are held there, not wrapped.
    const struct { int32_t bv, real_bv, lv, real_lv; } lvs[] = {
        {61, 58, 111, 108}, {INT32_MAX, INT32_MAX - 50, INT32_MAX, INT32_MAX}, {INT32_MAX - 50, INT32_MIN, INT32_MAX, INT32_MIN + 50},
    };
    for (const auto& c : lvs) {
        a.meter.bv_x10 = c.bv;
        a.meter.real_bv_x10 = c.real_bv;
        ASSERT_EQ(get_ae_info_v6_s(in.state(), &addr, sizeof addr, AE_V6_S_INFO_V1), 1);
        EXPECT_EQ(v1->lv, c.lv) << c.bv;
        EXPECT_EQ(v1->real_lv, c.real_lv) << c.real_bv;
    }

    ae_info_v2_v6_s v2;
    memset(&v2, 0x5a, sizeof v2);
    ae_algo_item item = {0, sizeof v2 - 1, &v2};
    capture_log(0);
    EXPECT_EQ(get_ae_info_v6_s(in.state(), &item, sizeof item, AE_V6_S_INFO_V2), 0);
    EXPECT_EQ(v2.soft_stable, 0x5a5a5a5a);
    item.size = sizeof v2;
    ASSERT_EQ(get_ae_info_v6_s(in.state(), &item, sizeof item, AE_V6_S_INFO_V2), 1);
    EXPECT_EQ(v2.hdr_rto[0], 200);  // 8000 against 4000 at equal gains
    EXPECT_EQ(v2.exp_pair[2][0], 2000u);
    EXPECT_EQ(v2.target_near, 1);  // 470 against 480
    EXPECT_EQ(v2.deflk_word, 0);
    EXPECT_EQ(v2.pure_cwr, 900);
    EXPECT_EQ(v2.ori_dr, 3100);
    EXPECT_EQ(v2.flicker_en, 0);
    EXPECT_EQ(v2.deflk_state, 1);  // the HDR flicker control alone sets it
    EXPECT_EQ(v2.seamless_res, 2);
}

// Version 1's face words against the face state they name, and the face converge value's rule.
TEST(ReportV6s, InfoFaceWords) {
    Instance in;
    Frame f;
    ASSERT_NO_FATAL_FAILURE(first_frame(in, f));
    ae_v6_s_algo& a = in.state()->algo;
    a.meter.conv_reason = 6;
    a.face.face_case = 14;
    a.face.target.lower = 300;
    a.face.target.upper = 900;
    a.face_y.fy.face[0].fdy = 510;
    a.face_y.fy.face[8].fdy = 518;
    a.face_y.set2[0].fdy2 = 610;
    a.face_y.set2[8].fdy2 = 618;
    a.face_y.fy.face[9].fdy = 999;  // beyond the nine faces of the record
    a.host.faces[0].box[2] = 200;
    a.host.faces[8].words[0] = 77;
    a.target.face.max_gain = 2048;
    a.face.trust = 3;
    a.face.stable2 = 1;
    a.face.fd_state = 2;
    set_tuning_word(in.nvram->face, 1651, 1);
    set_tuning_word(in.nvram->face, 1687, 800);  // the face Y limit
    auto v1 = std::make_unique<ae_info_v6_s>();
    uint64_t addr = reinterpret_cast<uintptr_t>(v1.get());
    const struct {
        int32_t lock, face_y, want;
    } converge[] = {{1, 800, 1000}, {1, 801, 801}, {0, 700, 700}};
    for (const auto& c : converge) {
        a.face.lock = c.lock;
        a.face.target.face_y = c.face_y;
        ASSERT_EQ(get_ae_info_v6_s(in.state(), &addr, sizeof addr, AE_V6_S_INFO_V1), 1);
        EXPECT_EQ(v1->fd_converge, c.want) << c.lock << " " << c.face_y;
    }
    EXPECT_EQ(v1->conv_reason, 6);
    EXPECT_EQ(v1->fd_case, 14);
    EXPECT_EQ(v1->fd_bound[0], 300);
    EXPECT_EQ(v1->fd_bound[1], 900);
    EXPECT_EQ(v1->fd_y[0], 510);
    EXPECT_EQ(v1->fd_y[8], 518);
    EXPECT_EQ(v1->fd_y2[0], 610);
    EXPECT_EQ(v1->fd_y2[8], 618);
    EXPECT_EQ(v1->fd_first.box[2], 200);
    EXPECT_EQ(v1->fd_first_again.box[2], 200);
    EXPECT_EQ(v1->fd_info[0].box[2], 200);
    EXPECT_EQ(v1->fd_info[8].words[0], 77);
    EXPECT_EQ(v1->fd_link_max_gain, 2048);
    EXPECT_EQ(v1->fd_trust, 3);
    EXPECT_EQ(v1->fd_stable_flag, 1);
    std::string& log = capture_log(0x800);
    ASSERT_EQ(get_ae_info_v6_s(in.state(), &addr, sizeof addr, AE_V6_S_INFO_V1), 1);
    EXPECT_NE(log.find("[get_ae_info_v6_s] LCE state:2. fd link:1/2048/"), std::string::npos) << log;
}

// Version 1's HDR words against the AI-HDR choice and the automatic HDR detection.
TEST(ReportV6s, InfoHdrWords) {
    Instance in;
    Frame f;
    ASSERT_NO_FATAL_FAILURE(first_frame(in, f));
    ae_hdr_scene_v6_s& hs = in.state()->algo.hdr.scene;
    hs.ai.le_ne_evd = 3000;
    hs.ai.ne_se_evd = 1500;
    hs.ai.face_evd = -250;
    hs.ai.touch_evd = 120;
    hs.ai.evbar_evd = 512;
    hs.detect.state = 1;
    hs.detect.decision = 1;
    auto v1 = std::make_unique<ae_info_v6_s>();
    uint64_t addr = reinterpret_cast<uintptr_t>(v1.get());
    std::string& log = capture_log(0x800);
    ASSERT_EQ(get_ae_info_v6_s(in.state(), &addr, sizeof addr, AE_V6_S_INFO_V1), 1);
    EXPECT_EQ(v1->hdr_evd[0], 4500);  // long to normal, then normal to short
    EXPECT_EQ(v1->hdr_evd[1], 1500);
    EXPECT_EQ(v1->fd_nor_evd, -250);
    EXPECT_EQ(v1->tch_nor_evd, 120);
    EXPECT_EQ(v1->evbar_evd, 512);
    EXPECT_EQ(v1->auto_hdr, 1);
    EXPECT_NE(log.find("[get_ae_info_v6_s] le_se_evd:4500, ne_se_evd:1500, fd_nor_evd_prv:-250, tch_nor_evd:120, "
                       "evbar_evd:512, auto_det_hdr:1\n"),
              std::string::npos)
        << log;
}

// Version 2 logs the frame's dynamic range while the CWV lies within 0.4 EV of the target, else -1.
TEST(ReportV6s, InfoV2DynamicRangeLog) {
    Instance in;
    Frame f;
    ASSERT_NO_FATAL_FAILURE(first_frame(in, f));
    ae_v6_s_algo& a = in.state()->algo;
    a.target.info.dr_b2d = 2500;
    ae_info_v2_v6_s v2;
    ae_algo_item item = {0, sizeof v2, &v2};
    const struct {
        int32_t target;
        const char* want;
    } cases[] = {{470, "dr_ra:2500, cg_stat:1\n"}, {3000, "dr_ra:-1, cg_stat:0\n"}};
    for (const auto& c : cases) {
        a.target.final_cw = c.target;
        std::string& log = capture_log(0x800);
        ASSERT_EQ(get_ae_info_v6_s(in.state(), &item, sizeof item, AE_V6_S_INFO_V2), 1);
        EXPECT_NE(log.find(c.want), std::string::npos) << log;
    }
}

}  // namespace ae_v6_s_report_test
