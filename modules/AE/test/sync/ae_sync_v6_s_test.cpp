// The default synchronisation (platform 0, v6_s) through libmerrow's four sync exports: fixed
// records, cameras without AE instances in this process (their exposure tables come with the
// host's records), offsets from golden tuning, calibration and binning, the master's exposure
// taken over, and the refusals of short and missing records. One process per case.
#include <gtest/gtest.h>
#include <limits.h>
#include <math.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "ae_param_Records.h"
#include "ae_sync_host.h"

namespace {

constexpr const char* kSync = "1024";  // 0x400: the sync lines
constexpr int32_t kFineMax = 1000;     // finer rows 0..1000, ten per pline index: 0.01 EV a row

// One camera as its host describes it: a finer table doubling the exposure every 100 rows at
// gain 1x, the pline table on every tenth row, four sensor gains, the device block and tuning.
struct Camera {
    std::vector<ae_ev_setting_v6_s> finer = std::vector<ae_ev_setting_v6_s>(kFineMax + 1);
    std::vector<ae_ev_setting_v6_s> preview = std::vector<ae_ev_setting_v6_s>(kFineMax / 10 + 1);
    uint32_t gains[5] = {4, 1024, 2048, 4096, 8192};
    ae_device_block_v6_s device = {};
    aesync_pline_v6_s pline = {};
    std::unique_ptr<config::ae_group_Param> tuning = std::make_unique<config::ae_group_Param>();

    Camera() {
        for (int32_t i = 0; i <= kFineMax; ++i) {
            finer[i] = {static_cast<uint32_t>(llround(100.0 * pow(2.0, i / 100.0))), 1024, 1024, 0};
        }
        for (size_t k = 0; k < preview.size(); ++k) preview[k] = finer[k * 10];
        device.min_gain = 1024;
        device.max_gain = 16384;
        device.iso_base = 100;
        device.gain_step = 1;
        pline.idx_f_max = kFineMax;
        pline.idx_max = kFineMax / 10;
        pline.finer_base = 10;
        pline.bv_max = 100;
        pline.preview_table = reinterpret_cast<uintptr_t>(preview.data());
        pline.finer_table = reinterpret_cast<uintptr_t>(finer.data());
        pline.gain_table = reinterpret_cast<uintptr_t>(gains);
        tuning->sync.max_evd = 20000;
    }

    // The camera's header and result at finer row `row` of its table (ISP gain 4096 = 1x).
    aesync_cam_in_v6_s record(uint32_t id, int32_t row) {
        aesync_cam_in_v6_s r;
        memset(&r, 0, sizeof r);
        r.cam_id = id;
        r.nvram = reinterpret_cast<uintptr_t>(tuning.get());
        r.device = reinterpret_cast<uintptr_t>(&device);
        r.pline = reinterpret_cast<uintptr_t>(&pline);
        r.result.exp = finer[row].exp;
        r.result.afe_gain = finer[row].afe_gain;
        r.result.isp_gain = finer[row].isp_gain * 4;
        r.result.idx_f = row;
        r.result.idx = row / 10;
        r.result.cwv = 100 + static_cast<int32_t>(id);
        for (int k = 0; k < 4; ++k) r.result.hdr[k] = {8000u >> k, 2048, 4096, 0};
        r.result.ratio_aec = 400;
        return r;
    }
};

class SyncV6s : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(lib.load(kSync)); }

    int init(uint32_t cams) {
        aesync_init_v6_s in = {cams, 0};
        return lib.init(&in, sizeof in);
    }
    int vsync(uint32_t master, uint32_t app) {
        aesync_vsync_v6_s v = {{0, 0}, master, app, 0, 1000};
        return lib.ctrl(AESYNC_CTRL_VSYNC, &v, sizeof v, nullptr, 0);
    }
    int frame() { return lib.main(&in, sizeof in, &out, sizeof out); }
    // A two-camera start: camera 1 the master, then the cameras' vsync_v2 records as `edit` sets them.
    template <typename Edit>
    void start_two(Edit edit) {
        ASSERT_EQ(init(2), 1);
        ASSERT_EQ(vsync(1, 0), 1);
        aesync_vsync_v2_v6_s v2 = {};
        v2.cam[0].cam_id = 1;
        v2.cam[1].cam_id = 2;
        edit(v2);
        ASSERT_EQ(lib.ctrl(AESYNC_CTRL_VSYNC_V2, &v2, sizeof v2, nullptr, 0), 1);
    }

    SyncLib lib;
    Camera cam[AESYNC_CAM_MAX_V6_S];
    aesync_main_in_v6_s in = {};
    aesync_main_out_v6_s out = {};
};

bool same(const ae_main_out_v6_s& a, const ae_main_out_v6_s& b) { return memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// The init before any Platform control installs the v6_s synchronisation with a warning; the
// camera count keeps four.
TEST_F(SyncV6s, InitRunsTheDefaultPlatformAndKeepsFourCameras) {
    EXPECT_EQ(init(6), 1);
    const std::vector<std::string> want = {"[do_sync_init] warning, uninit platform, run as ISP 6s\n",
                                           "[ae_sync_init] cam_num:4/6, cam_set_type:0\n"};
    EXPECT_EQ(host_lines(), want);
    host_lines().clear();
    EXPECT_EQ(init(3), 1);
    EXPECT_EQ(host_lines(), std::vector<std::string>{"[ae_sync_init] cam_num:3/3, cam_set_type:0\n"});
    ASSERT_EQ(init(6), 1);
    // Four records are read: none beyond them exists.
    ASSERT_EQ(vsync(1, 0), 1);
    for (uint32_t i = 0; i < 4; ++i) in.cam[i] = cam[i].record(i + 1, 200);
    EXPECT_EQ(frame(), 1);
    EXPECT_EQ(host_lines_with("[ae_sync_main][").size(), 4u);
    EXPECT_EQ(lib.reset(), 1);
    EXPECT_TRUE(has_line("[aesync_reset_v6s] master_id:1"));
}

// A master that sent no result leaves every camera at its own result; application type 2 gives
// every camera the master's.
TEST_F(SyncV6s, MissingMasterAndApplicationTypeTwo) {
    ASSERT_EQ(init(4), 1);
    for (uint32_t i = 0; i < 4; ++i) in.cam[i] = cam[i].record(i + 1, 100 + 100 * static_cast<int32_t>(i));
    ASSERT_EQ(vsync(9, 0), 1);
    EXPECT_EQ(frame(), 1);
    EXPECT_TRUE(has_line("[aesync_master] err, master ID:9, not found\n"));
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(same(out.cam[i], in.cam[i].result)) << i;
    ASSERT_EQ(vsync(3, 2), 1);
    EXPECT_EQ(frame(), 1);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(same(out.cam[i], in.cam[2].result)) << i;
}

// A slave's exposure is the master's moved by its offset, found on the slave's own table: with
// the master at row 500 and the slave at row 300 an offset of d lands d/10 rows above row 500.
// Golden offsets are master's minus slave's; calibration, where both cameras carry it, wins.
TEST_F(SyncV6s, SlaveTakesTheMasterExposureMovedByItsOffset) {
    struct Case {
        int32_t golden_m, golden_s;
        int32_t otp_s_gain;  // 0: no calibration
        int32_t max_evd;
        int32_t want_row;
    } cases[] = {
        {1000, 0, 0, 20000, 600},     // golden +1 EV
        {0, 2000, 0, 20000, 300},     // golden -2 EV
        {0, 0, 2048, 20000, 600},     // calibration: the slave needed twice the gain for the same Y
        {3000, 0, 0, 2000, 700},      // held to the largest offset
        {9000, 0, 0, 20000, kFineMax},  // the table's end
    };
    for (const Case& c : cases) {
        ASSERT_EQ(init(2), 1);
        ASSERT_EQ(vsync(1, 0), 1);
        cam[0].tuning->sync.ev_ofst = c.golden_m;
        cam[1].tuning->sync.ev_ofst = c.golden_s;
        cam[1].tuning->sync.max_evd = c.max_evd;
        for (int k = 0; k < 2; ++k) {
            config::ae_group_Param& t = *cam[k].tuning;
            t.sync.otp_en = c.otp_s_gain ? 1 : 0;
            t.hw.otp_y = 500;
            t.hw.otp_exp = 10000;
            t.hw.otp_gain = k == 0 ? 1024 : c.otp_s_gain;
        }
        in.cam[0] = cam[0].record(1, 500);
        in.cam[1] = cam[1].record(2, 300);
        ASSERT_EQ(frame(), 1);
        EXPECT_TRUE(same(out.cam[0], in.cam[0].result));
        const ae_main_out_v6_s& s = out.cam[1];
        EXPECT_EQ(s.exp, cam[1].finer[c.want_row].exp) << c.want_row;
        EXPECT_EQ(s.afe_gain, 1024u);
        EXPECT_EQ(s.isp_gain, 4096u);
        EXPECT_EQ(s.real_iso, 100u);
        EXPECT_EQ(s.idx_f, c.want_row);
        EXPECT_EQ(s.idx, c.want_row / 10);
        // The host's table record carries the slave's indexes of the frame and a step of 0.01 EV.
        EXPECT_EQ(cam[1].pline.idx_f, 300);
        EXPECT_EQ(cam[1].pline.finer_ev_base, 10);
    }
}

// With an HDR master (target mode 7) and a plain slave that follows its long exposure, the slave
// runs at the master's long exposure time with its own gains, its three groups equal, ratio 100.
TEST_F(SyncV6s, PlainSlaveOfAnHdrMasterAlignsToItsLongExposure) {
    ASSERT_NO_FATAL_FAILURE(start_two([](aesync_vsync_v2_v6_s& v2) {
        v2.cam[0].target_mode = 7;
        v2.cam[1].hdr_sync_type = 1;
    }));
    cam[1].tuning->sync.range_sel = 1;  // the device's gain range
    in.cam[0] = cam[0].record(1, 500);
    in.cam[1] = cam[1].record(2, 300);
    ASSERT_EQ(frame(), 1);
    const ae_main_out_v6_s& s = out.cam[1];
    EXPECT_EQ(s.exp, 8000u);
    EXPECT_EQ(s.afe_gain, 2048u);
    EXPECT_EQ(s.isp_gain, 4096u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(s.hdr[k].exp, 8000u) << k;
        EXPECT_EQ(s.hdr[k].afe_gain, 2048u) << k;
    }
    EXPECT_EQ(s.ratio_aec, 100u);
    // The HDR ratios of the frame, per camera in input order.
    aesync_hdr_info_v6_s info = {};
    ASSERT_EQ(lib.ctrl(AESYNC_CTRL_GET_HDR_INFO, nullptr, 0, &info, sizeof info), 1);
    EXPECT_EQ(info.cam[0].cam_id, 1u);
    EXPECT_EQ(info.cam[0].le_me_ratio, 200u);  // 8000 against 4000 at equal gains
    EXPECT_EQ(info.cam[1].cam_id, 2u);
    EXPECT_EQ(info.cam[1].le_me_ratio, 100u);
}

// A master exposure whose time and gains are all at their type's ends: the products the sync
// lines print are held to the log's range (their conversion is otherwise undefined), and the
// slave's exposure stays within its own gains.
TEST_F(SyncV6s, ExtremeMasterExposureLogsHeldProducts) {
    ASSERT_NO_FATAL_FAILURE(start_two([](aesync_vsync_v2_v6_s& v2) {
        v2.cam[0].target_mode = 7;
        v2.cam[1].hdr_sync_type = 1;
    }));
    cam[1].tuning->sync.range_sel = 1;
    in.cam[0] = cam[0].record(1, 500);
    in.cam[1] = cam[1].record(2, 300);
    for (ae_out_exp_v6_s& e : in.cam[0].result.hdr) e = {UINT32_MAX, UINT32_MAX, UINT32_MAX, 0};
    ASSERT_EQ(frame(), 1);
    const std::vector<std::string> lines = host_lines_with("[aesync_exp_align] en_extend:");
    ASSERT_FALSE(lines.empty());
    const std::string held = std::to_string(LONG_MAX);
    for (const std::string& line : lines) {
        EXPECT_NE(line.find(", evgain_m:" + held + ", evgain_s:" + held + ","), std::string::npos) << line;
    }
    EXPECT_EQ(out.cam[1].exp, UINT32_MAX);
    EXPECT_LE(out.cam[1].afe_gain, cam[1].device.max_gain);
}

// A binning ratio of 500 is a whole ratio (500x): the offset it brings is finite and read within
// the log table's range.
TEST_F(SyncV6s, WholeBinningRatioGivesAFiniteOffset) {
    ASSERT_NO_FATAL_FAILURE(start_two([](aesync_vsync_v2_v6_s& v2) {
        v2.cam[0].bin_rto = 500;
        v2.cam[0].en_bin = 1;
    }));
    const std::vector<std::string> line = host_lines_with("[ae_sync_ctrl][vsync_v2][1] index:0,");
    ASSERT_EQ(line.size(), 1u);
    EXPECT_NE(line[0].find(", bin_rto:500000, en_bin:1\n"), std::string::npos) << line[0];
    in.cam[0] = cam[0].record(1, 100);
    in.cam[1] = cam[1].record(2, 100);
    ASSERT_EQ(frame(), 1);
    // round(1000 log2 500000) - round(1000 log2 1000) = 18932 - 9966.
    EXPECT_TRUE(has_line("[aesync_bin_ofst] en_bin:1/0, bin_rto:500000/0, result:8966\n"));
    EXPECT_NEAR(out.cam[1].idx_f, 100 + 897, 1);
}

// Four cameras hold the slots; a fifth is refused (never written over another camera's slot): by
// vsync_v2 with its own line and result 0, by the main with a line naming it, its record left at
// its own result while the others are synchronised.
TEST_F(SyncV6s, FifthCameraIsRefused) {
    ASSERT_EQ(init(4), 1);
    ASSERT_EQ(vsync(1, 0), 1);
    cam[0].tuning->sync.ev_ofst = 1000;
    for (uint32_t i = 0; i < 4; ++i) in.cam[i] = cam[i].record(i + 1, 500 - 100 * static_cast<int32_t>(i));
    ASSERT_EQ(frame(), 1);
    aesync_vsync_v2_v6_s v2 = {};
    for (uint32_t i = 0; i < 4; ++i) v2.cam[i].cam_id = i + 1;
    v2.cam[3].cam_id = 5;
    host_lines().clear();
    EXPECT_EQ(lib.ctrl(AESYNC_CTRL_VSYNC_V2, &v2, sizeof v2, nullptr, 0), 0);
    EXPECT_TRUE(has_line("[ae_sync_ctrl][vsync_v2] error, couldn't find index\n"));
    in.cam[3] = cam[3].record(5, 200);
    EXPECT_EQ(frame(), 1);
    EXPECT_TRUE(has_line("[ae_sync_main] error, couldn't find index, cam:5\n"));
    EXPECT_TRUE(same(out.cam[3], in.cam[3].result));
    EXPECT_TRUE(same(out.cam[0], in.cam[0].result));
    EXPECT_EQ(out.cam[1].idx_f, 600);
    aesync_hdr_info_v6_s info = {};
    ASSERT_EQ(lib.ctrl(AESYNC_CTRL_GET_HDR_INFO, nullptr, 0, &info, sizeof info), 1);
    EXPECT_EQ(info.cam[0].cam_id, 1u);
    EXPECT_EQ(info.cam[2].cam_id, 3u);
    EXPECT_EQ(info.cam[3].cam_id, 0u);  // the refused camera has no record
}

// A camera said to run its AE instance here that has none is skipped: it keeps its own result,
// the others are synchronised, and the call reports 0.
TEST_F(SyncV6s, CameraWithoutItsInstanceIsSkipped) {
    ASSERT_EQ(init(2), 1);
    ASSERT_EQ(vsync(1, 0), 1);
    cam[0].tuning->sync.ev_ofst = 1000;
    in.cam[0] = cam[0].record(1, 500);
    in.cam[1] = cam[1].record(2, 300);
    in.cam[1].with_aao = 1;
    EXPECT_EQ(frame(), 0);
    EXPECT_TRUE(has_line("[ae_sync_main] error, data pointer invalid, cam:2\n"));
    EXPECT_TRUE(same(out.cam[1], in.cam[1].result));
    // A camera whose host table record lacks a table is skipped the same way.
    in.cam[1].with_aao = 0;
    cam[1].pline.gain_table = 0;
    EXPECT_EQ(frame(), 0);
    EXPECT_EQ(host_lines_with("[ae_sync_main] error, pline pointer invalid, cam:2,").size(), 1u);
    EXPECT_TRUE(same(out.cam[1], in.cam[1].result));
}

// Records that are missing or of another size are refused with 0 (and nothing is written).
TEST_F(SyncV6s, ShortAndMissingRecordsAreRefused) {
    ASSERT_EQ(init(2), 1);
    uint8_t buf[2048] = {};
    struct Case {
        uint32_t call;  // control id, or 99 for the main, 98 for the init
        const void* in;
        uint32_t in_size;
        void* out;
        uint32_t out_size;
        const char* line;
    } cases[] = {
        {99, nullptr, 1344, &out, 1152, "[ae_sync_main] error, in struct mismatch, size:1344/1344\n"},
        {99, &in, 1343, &out, 1152, "[ae_sync_main] error, in struct mismatch, size:1343/1344\n"},
        {99, &in, 1344, nullptr, 1152, "[ae_sync_main] error, out struct mismatch, size:1152/1152\n"},
        {99, &in, 1344, &out, 1151, "[ae_sync_main] error, out struct mismatch, size:1151/1152\n"},
        {98, nullptr, 8, nullptr, 0, "[ae_sync_init][err] input is null\n"},
        {98, buf, 7, nullptr, 0, "[ae_sync_init][err] in struct mismatch, size:7/8\n"},
        {AESYNC_CTRL_VSYNC, nullptr, 24, nullptr, 0, "[ae_sync_ctrl][Vsync][err] input null data\n"},
        {AESYNC_CTRL_VSYNC, buf, 23, nullptr, 0, "[ae_sync_ctrl][Vsync][err] input null data\n"},
        {AESYNC_CTRL_VSYNC_V2, nullptr, 2048, nullptr, 0, "[ae_sync_ctrl][vsync_v2] error, input null data\n"},
        {AESYNC_CTRL_VSYNC_V2, buf, 2047, nullptr, 0,
         "[ae_sync_ctrl][vsync_v2] error, size not match, in_size:2047, real_size:2048\n"},
        {AESYNC_CTRL_GET_HDR_INFO, nullptr, 0, buf, 1024,
         "[ae_sync_ctrl][GetHDRINFO] hdr out infor not match, out_size:1024, real_size:2048\n"},
        {AESYNC_CTRL_GET_HDR_INFO, nullptr, 0, nullptr, 2048,
         "[ae_sync_ctrl][GetHDRINFO] hdr out infor not match, out_size:2048, real_size:2048\n"},
    };
    memset(&out, 0x5a, sizeof out);
    for (const Case& c : cases) {
        host_lines().clear();
        int r;
        if (c.call == 99) r = lib.main(c.in, c.in_size, c.out, c.out_size);
        else if (c.call == 98) r = lib.init(c.in, c.in_size);
        else r = lib.ctrl(c.call, c.in, c.in_size, c.out, c.out_size);
        EXPECT_EQ(r, 0) << c.line;
        EXPECT_EQ(host_lines(), std::vector<std::string>{c.line});
    }
    EXPECT_EQ(out.cam[0].exp, 0x5a5a5a5au);
    EXPECT_EQ(buf[0], 0);
    // Ids this platform does not serve are accepted and do nothing; GetExif writes nothing.
    host_lines().clear();
    EXPECT_EQ(lib.ctrl(2, nullptr, 0, nullptr, 0), 1);
    EXPECT_EQ(lib.ctrl(AESYNC_CTRL_GET_EXIF, nullptr, 0, nullptr, 0), 1);
    EXPECT_EQ(host_lines(), std::vector<std::string>{"[ae_sync_ctrl][GetExif] exif addr is null\n"});
}
