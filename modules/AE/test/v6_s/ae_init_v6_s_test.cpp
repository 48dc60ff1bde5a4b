// Init and reset of a v6_s instance, called directly.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "ae_db_fixture.h"
#include "ae_init_v6_s.h"
#include "ae_log_capture.h"
#include "ae_v6_s_fixture.h"

namespace ae_init_v6_s_test {

using ae_v6_s_test::Instance;

namespace {

int init(Instance& in, const ae_init_record_v6_s& rec, uint32_t size = sizeof(ae_init_record_v6_s)) {
    return ae_algo_init_v6_s(in.data.get(), reinterpret_cast<const ae_algo_item_group*>(&rec), size);
}

// A copy of the whole instance, to show that a refused init changed nothing.
std::vector<unsigned char> image(const Instance& in) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(in.data.get());
    return std::vector<unsigned char>(p, p + sizeof(ae_algo_data));
}

}  // namespace

// Records of another size, or without the tuning record's or a table's address, are refused with
// their line and leave the instance as it was.
TEST(InitV6s, RefusesBadRecords) {
    Instance in;
    in.algo().face.fd_state = 9;
    const std::vector<unsigned char> before = image(in);
    struct Case { uint32_t size; int field; const char* line; } cases[] = {
        {487, 0, "[ae_algo_init][4] Error, in struct mismatch, size:487/488\n"},
        {489, 0, "[ae_algo_init][4] Error, in struct mismatch, size:489/488\n"},
        {0, 0, "[ae_algo_init][4] Error, in struct mismatch, size:0/488\n"},
        {488, 1, "[ae_algo_init][4] Error, invalid address, nvram:0x00000000, table:"},
        {488, 2, "[ae_algo_init][4] Error, invalid address, nvram:"},
        {488, 3, "[ae_algo_init][4] Error, invalid address, nvram:"},
    };
    for (const auto& c : cases) {
        ae_init_record_v6_s rec = in.record();
        if (c.field == 1) rec.nvram = 0;
        if (c.field == 2) rec.preview_table = 0;
        if (c.field == 3) rec.finer_table = 0;
        std::string& log = capture_log(0);
        EXPECT_EQ(init(in, rec, c.size), 0) << c.line;
        EXPECT_EQ(log.rfind(c.line, 0), 0u) << log;
        EXPECT_EQ(cam3a_test::LoggerCapture::lines().size(), 1u) << log;
        EXPECT_TRUE(image(in) == before) << c.line;
    }
    capture_log(0);
    EXPECT_EQ(ae_algo_init_v6_s(in.data.get(), nullptr, sizeof(ae_init_record_v6_s)), 0);
    EXPECT_EQ(captured_log(), "[ae_algo_init][4] Error, invalid input\n");
}

// What a full init sets: indices, base and BV, the compensation, the face reset, the queue seeded
// with frame -1, the HDR words and the tables.
TEST(InitV6s, FullInitSetsTheState) {
    Instance in;
    ae_init_record_v6_s rec = in.record();
    rec.ev_code = 41;
    rec.hdr_ratio_pct = 50;  // below 1x
    rec.finer_base = 0;
    in.nvram->face.trust_cnt_fdin = 5;
    in.nvram->face.trust_cnt_fdcon = 6;
    in.nvram->face.lock_max_cnt = 77;
    in.nvram->flow.face_en = 1;
    std::string& log = capture_log(0);
    ASSERT_EQ(init(in, rec), 1);
    const ae_v6_s_algo& a = in.algo();
    EXPECT_EQ(a.pline.finer_base, 100);
    EXPECT_EQ(a.pline.finer_step, 1);
    EXPECT_EQ(a.pline.out_idx_f, 5000);
    EXPECT_EQ(a.pline.idx_f, 5000);  // -0.1 EV carries no index at base 100
    EXPECT_EQ(a.pline.bv, 120 * 100 - 5000);
    EXPECT_EQ(a.evc.ev_comp, -10);
    EXPECT_EQ(a.face.fd_state, AE_V6_S_FD_STATE_NONE);
    EXPECT_EQ(a.face.fail_cnt, 1024);
    EXPECT_EQ(a.face.track_id, -1);
    EXPECT_EQ(a.face.trust_cnt, 6);  // the face state is not 0
    EXPECT_EQ(a.face.face_size, 77);
    EXPECT_EQ(a.face.face_en, 1);
    EXPECT_EQ(a.ev_queue.head, 0);
    EXPECT_EQ(a.ev_queue.tail, 0);
    EXPECT_EQ(a.ev_queue.slot[0].frame_idx, -1);
    EXPECT_EQ(a.ev_queue.slot[0].setting.isp_gain, 8192u);  // pushed as the host gave it
    EXPECT_EQ(a.ev_queue.slot[0].setting.extra, 77u);
    for (uint32_t r : a.hdr.ratio) EXPECT_EQ(r, 1000u);
    EXPECT_EQ(a.hdr.exp[2][2], 2048u);  // ISP gain on the 1024 base inside
    EXPECT_EQ(a.hdr.flicker_base[0], 10000u);
    EXPECT_EQ(a.hdr.flicker_base[1], 8330u);
    for (int32_t w : a.flow.skip_frame) EXPECT_EQ(w, -1);
    EXPECT_EQ(a.flow.face_info_reset, 1);
    EXPECT_EQ(a.flow.finer_gain, 1024);
    EXPECT_EQ(a.flow.main_state, AE_V6_S_MAIN_PERFRAME);
    EXPECT_EQ(in.state()->res.nvram, in.nvram.get());
    EXPECT_EQ(in.data->group_param, in.nvram.get());
    EXPECT_EQ(in.state()->res.finer_table, in.finer);
    EXPECT_NE(in.data->log2_table, nullptr);
    EXPECT_NE(log.find("[ae_algo_init][4] AE full init, version:22142001, base:$Rev: 6101 $\n"), std::string::npos);
    EXPECT_NE(log.find("[cal_hdr_flicker_base_v6_s] u4ExpUnit:10000, i4FlkrExpoBase:10000/8330\n"), std::string::npos);
    // Information lines stay off under mask 0.
    EXPECT_EQ(log.find("[AE_NVRAM]"), std::string::npos);
}

// A partial init keeps the face state; the exposure unit 0 counts as 10000; information lines
// under bit 0x4.
TEST(InitV6s, PartialInitKeepsTheFaceState) {
    Instance in;
    ae_init_record_v6_s rec = in.record();
    ASSERT_EQ(init(in, rec), 1);
    in.algo().face.fd_state = 0;
    in.algo().face.fail_cnt = 5;
    rec.init_mode = 0;
    rec.exp_unit = 0;
    rec.nvram_idx = 3;
    in.nvram->flow.ver[0] = 11;
    in.nvram->smooth.gyro_en = 1;
    in.nvram->smooth.didx_thd = 12;
    in.nvram->flow.afae_perframe = 2;
    std::string& log = capture_log(AE_LOG_INFO);
    ASSERT_EQ(init(in, rec), 1);
    EXPECT_EQ(in.algo().face.fd_state, 0);
    EXPECT_EQ(in.algo().face.fail_cnt, 5);
    EXPECT_EQ(in.algo().flow.exp_unit, 10000u);
    EXPECT_NE(log.find("[ae_algo_init][4] AE partial init, version:22142001, base:$Rev: 6101 $\n"), std::string::npos);
    EXPECT_NE(log.find("[AE_NVRAM][4] idx:3, ver:11/0/0/0/0/0/0, touch:2, face:0, gyro:1, didx_thd:12\n"),
              std::string::npos);
    EXPECT_NE(log.find("[ae_algo_init][4] idx:50/5000, base:100, min:0/0, max:100/10000\n"), std::string::npos);
    EXPECT_NE(log.find("[print_ev_queue_v6_s][4] 0:-1/10000/2048/8192, 7:0/0/0/0"), std::string::npos);
}

// The handle lives from init to reset: a second init keeps it (the accessor refuses the occupied
// field with its line), the reset frees it and the freeze backup.
TEST(InitV6s, DatabaseHandleFromInitToReset) {
    ae_db_test::Files files;
    const std::string root = files.dir.file("root");
    const std::string db = root + "/DataSet/Vaultrix/db";
    for (const std::string& folder : {root, root + "/DataSet", root + "/DataSet/Vaultrix", db, db + "/ae"}) {
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0) << folder;
    }
    ASSERT_TRUE(ae_db_test::createMap(db + "/ParameterDB.db", {}, nullptr));
    ASSERT_TRUE(ae_db_test::createParam(db + "/ae/ParameterDB_ae.db", {5}, {7}));
    setenv("ZOV_INSTALL_SLASH", root.c_str(), 1);

    Instance in;
    capture_log(0);
    ASSERT_EQ(init(in, in.record()), 1);
    ae_db_DBHandle* handle = in.state()->res.db_handle;
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(in.data->db_handle, nullptr);  // the v7 per-id handle field is not the platform's
    {
        ae_db_test::Capture out;
        ASSERT_EQ(init(in, in.record()), 1);
        EXPECT_NE(out.take().find("[ERROR] ae_db_allocateDBHandleFromConfig()->(InvalidParam)"), std::string::npos);
    }
    EXPECT_EQ(in.state()->res.db_handle, handle);

    // A freeze backup and a strobe scratch block, both owned by the instance (the sanitizer build
    // sees them freed).
    in.state()->res.backup = static_cast<ae_v6_s_algo*>(calloc(1, sizeof(ae_v6_s_algo)));
    in.state()->res.scratch = static_cast<ae_v6_s_algo*>(calloc(1, sizeof(ae_v6_s_algo)));
    ASSERT_NE(in.state()->res.backup, nullptr);
    std::string& log = capture_log(AE_LOG_INFO);
    EXPECT_EQ(ae_algo_reset_v6_s(in.data.get()), 1);
    EXPECT_EQ(in.state()->res.db_handle, nullptr);
    EXPECT_EQ(in.state()->res.backup, nullptr);
    EXPECT_EQ(in.state()->res.scratch, nullptr);
    EXPECT_EQ(in.data->group_param, nullptr);
    EXPECT_EQ(log, "[ae_algo_reset][4] release backup instance, bk:4\n");
    // A reset without a handle has nothing to free and says nothing.
    log.clear();
    cam3a_test::LoggerCapture::clear();
    EXPECT_EQ(ae_algo_reset_v6_s(in.data.get()), 1);
    EXPECT_EQ(captured_log(), "");
    unsetenv("ZOV_INSTALL_SLASH");
}

}  // namespace ae_init_v6_s_test
