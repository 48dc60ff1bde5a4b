// The customer commands through the exports: the built-in scan of AF_CUSTOMER_HANDLE over the
// customer statistics, the hardware request it leaves for AF_GET_HW_CONFIG, and the remap that
// runs a first-generation host's commands on the customer commands under
// "vendor.debug.af.cus_algo".
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "af_customer_items.h"
#include "af_frame_items.h"
#include "af_host.h"
#include "af_tuning.h"
#include "af_v1_items.h"

using af_host::lines_containing;
using af_host::props;

namespace {

struct Host {
    af_host::Corvin lib;
    explicit Host(const char* cus_algo = "0") {
        props()["vendor.debug.af.log.enable"] = "1";
        props()["vendor.debug.af.cus_algo"] = cus_algo;
        lib.load();
        lib.init_with(0, nullptr, 0);
        lib.init_v2(0);
    }
    ~Host() { lib.finalize(0, nullptr, 0, nullptr, nullptr); }
    void run(uint32_t command, std::vector<af_ProcessItem> items) {
        af_ProcessParam param = {static_cast<int32_t>(items.size()), 0, items.data()};
        lib.process(0, command, &param, sizeof param);
    }
};

// A customer host's frames: one block whose focus value is a function of the lens position the
// last output asked for (as if the lens got there by the next frame).
struct Scanner {
    Host& host;
    std::unique_ptr<af_CusStatsOutput> stats{new af_CusStatsOutput()};
    af_CusHandleInput in = {};
    af_V1FrameOutput out = {};
    int32_t frame = 0;
    explicit Scanner(Host& h) : host(h) {
        stats->blk_num_x = 1;
        stats->blk_num_y = 1;
        in.stats.ptr = stats.get();
        in.area = {10, 20, 30, 40};
        in.area_type = 5;
        in.iso = 100;
    }
    // One frame at AE-stable `stable` with FV(position) given.
    template <typename Fv>
    void step(int32_t stable, Fv fv) {
        in.frame_number = ++frame;
        in.pos = out.focus_pos;
        in.ae_stable = stable;
        stats->blocks[0].h0 = fv(in.pos);
        stats->blocks[0].v = 0;
        host.run(AF_CUSTOMER_HANDLE, {{0, 0, &in, sizeof in, 0}, {0, 0, &out, sizeof out, 0}});
    }
};

int32_t peak_at_380(int32_t pos) { return 100000 - (pos - 380) * (pos - 380); }

}  // namespace

// The scan by the properties: positions start + k x ((end - start) / num), with 200, 800 and 33
// when they are 0 and 33 for a number beyond 1..33; the output reports it running (4 before the
// first point, then 3), then focused at the first position with the largest FV.
TEST(AfCustomerHost, ScanPositionsAndBest) {
    struct Case {
        const char* start;
        const char* end;
        const char* num;
        int32_t want_start, want_step, want_num;
    } cases[] = {
        {"0", "0", "0", 200, 18, 33},
        {"100", "400", "10", 100, 30, 10},
        {"300", "500", "40", 300, 6, 33},
    };
    for (const Case& c : cases) {
        props()["vendor.debug.af.cust_start"] = c.start;
        props()["vendor.debug.af.cust_end"] = c.end;
        props()["vendor.debug.af.cust_num"] = c.num;
        Host h;
        Scanner s(h);
        s.step(0, peak_at_380);
        EXPECT_EQ(s.out.is_af_search, 0);
        EXPECT_EQ(s.out.is_focused, 1);
        s.step(1, peak_at_380);  // rising AE-stable: the scan starts
        EXPECT_EQ(s.out.focus_pos, c.want_start);
        EXPECT_EQ(s.out.is_af_search, 4);
        EXPECT_EQ(s.out.is_focused, 0);
        std::vector<int32_t> visited = {s.out.focus_pos};
        int32_t best_fv = peak_at_380(c.want_start), best = c.want_start;
        for (int32_t k = 1; k <= c.want_num; ++k) {
            s.step(1, peak_at_380);
            if (k < c.want_num) {
                visited.push_back(s.out.focus_pos);
                EXPECT_EQ(s.out.is_af_search, 3) << k;
                const int32_t pos = c.want_start + k * c.want_step;
                if (peak_at_380(pos) > best_fv) best_fv = peak_at_380(pos), best = pos;
            }
        }
        for (size_t k = 0; k < visited.size(); ++k) EXPECT_EQ(visited[k], c.want_start + static_cast<int32_t>(k) * c.want_step) << k;
        EXPECT_EQ(visited.size(), static_cast<size_t>(c.want_num));
        EXPECT_EQ(s.out.is_af_search, 0);
        EXPECT_EQ(s.out.is_focused, 1);
        EXPECT_EQ(s.out.focus_pos, best);
        EXPECT_EQ(s.out.best_pos, best);
        // The fixed output words.
        EXPECT_EQ(s.out.roi_sel, 4);
        EXPECT_EQ(s.out.pd_win.x, 10);
        EXPECT_EQ(s.out.pd_win_type, 5);
        EXPECT_EQ(s.out.face_words[1], 10);
        EXPECT_EQ(s.out.scene_stable, 1);
        EXPECT_EQ(s.out.caf_ev_diff_req, 1600);
        EXPECT_EQ(s.out.thermal_pos, best);
        EXPECT_EQ(s.out.area[4], 5);
        EXPECT_EQ(s.out.caf_evdiff_x1000, 2000);
    }
}

// Equal FVs: the first scanned position wins. A rising AE-stable within 30 frames of the finished
// scan starts nothing; after more than 30 it starts again; during a scan a new rise changes
// nothing.
TEST(AfCustomerHost, RestartsAndTies) {
    props()["vendor.debug.af.cust_num"] = "4";
    Host h;
    Scanner s(h);
    auto flat = [](int32_t) { return 500; };
    s.step(1, flat);
    EXPECT_EQ(s.out.focus_pos, 200);
    s.step(0, flat);
    s.step(1, flat);  // a rise during the scan
    EXPECT_EQ(s.out.is_af_search, 3);
    s.step(1, flat);
    s.step(1, flat);
    EXPECT_EQ(s.out.is_focused, 1);
    EXPECT_EQ(s.out.focus_pos, 200);
    const int32_t finished = s.frame;
    while (s.frame < finished + 30) {
        s.step(0, flat);
        s.step(1, flat);
        EXPECT_EQ(s.out.is_af_search, 0) << s.frame;
    }
    s.step(0, flat);
    s.step(1, flat);
    EXPECT_GT(s.frame - finished, 30);
    EXPECT_EQ(s.out.is_af_search, 4);
}

// The statistics the input names, as the host gives them: a null pointer sums nothing, and a grid
// beyond the record's 32,768 blocks (or a negative count) sums nothing with one line per frame.
TEST(AfCustomerHost, HostileStatistics) {
    Host h;
    Scanner s(h);
    s.stats->blk_num_x = 2;
    s.stats->blk_num_y = 3;
    for (int i = 0; i < 6; ++i) s.stats->blocks[i].h0 = 10, s.stats->blocks[i].v = 1;
    s.in.frame_number = 1;
    h.run(AF_CUSTOMER_HANDLE, {{0, 0, &s.in, sizeof s.in, 0}, {0, 0, &s.out, sizeof s.out, 0}});
    EXPECT_EQ(s.out.fv, 60);
    struct Case {
        int32_t x, y;
        bool null;
    } cases[] = {{0, 0, true}, {256, 129, false}, {-1, -1, false}, {65536, 65536, false}, {0x7fffffff, 2, false}};
    for (const Case& c : cases) {
        s.stats->blk_num_x = c.x;
        s.stats->blk_num_y = c.y;
        s.in.stats.ptr = c.null ? nullptr : s.stats.get();
        cam3a_test::LoggerCapture::clear();
        h.run(AF_CUSTOMER_HANDLE, {{0, 0, &s.in, sizeof s.in, 0}, {0, 0, &s.out, sizeof s.out, 0}});
        EXPECT_EQ(s.out.fv, 0) << c.x << " " << c.y;
        EXPECT_EQ(lines_containing("[handleCusAF] fail! block grid").size(), c.null ? 0u : 1u) << c.x << " " << c.y;
    }
}

// The hardware request after a scan's start: the area, the frame, the update flag once (the read
// clears it), saturation thresholds 240.
TEST(AfCustomerHost, HardwareRequestFollowsTheScan) {
    Host h;
    Scanner s(h);
    s.step(1, peak_at_380);
    af_CusHwConfig c = {};
    h.run(AF_GET_HW_CONFIG, {{0, 0, &c, sizeof c, 0}});
    EXPECT_EQ(c.region[0], 10);
    EXPECT_EQ(c.region[3], 40);
    EXPECT_EQ(c.region[4], 5);
    EXPECT_EQ(c.config_frame, 1);
    EXPECT_EQ(c.update, 1);
    EXPECT_EQ(c.iso, 100);
    EXPECT_EQ(c.sat_r, 240);
    EXPECT_EQ(c.sat_b, 240);
    h.run(AF_GET_HW_CONFIG, {{0, 0, &c, sizeof c, 0}});
    EXPECT_EQ(c.update, 0);
    // The transfer of a request without update leaves the output's configuration but its first word.
    af_CusHwConfigOut o;
    memset(&o, 0x11, sizeof o);
    h.run(AF_CUSTOMER_TARANS_HW_CONFIG, {{0, 0, &c, sizeof c, 0}, {0, 0, &o, sizeof o, 0}});
    EXPECT_EQ(o.body.request.coord_w, 0);
    EXPECT_EQ(o.body.request.coord_h, 0x11111111);
    EXPECT_EQ(lines_containing("[cus_transferCustomerHWConfig] update 0 , iso 100, config_frm 1 \n").size(), 1u);
}

// With cus_algo set a first-generation host runs on the customer commands: AF_SETUP_AFO's
// statistics geometry and AF_DO_FULL_AFO's buffer make the customer statistics, AF_HANDLE runs the
// scan over them with the first-generation input and gets the customer output; AF_INIT_HW_CONFIG
// runs as the customer init; the other commands run nothing. The host's lists stay as they were.
TEST(AfCustomerHost, RemapRunsTheCustomerCommands) {
    Host h("1");
    EXPECT_EQ(lines_containing("[AF_Create][CusAlgo] dev 0. OK!\n").size(), 1u);
    // AF_INIT_HW_CONFIG: the customer init, logged with its version.
    std::vector<uint8_t> hw_in(1720, 0), hw_out(1692, 0);
    cam3a_test::LoggerCapture::clear();
    h.run(AF_INIT_HW_CONFIG, {{0, 0, hw_in.data(), 1720, 0}, {0, 0, hw_out.data(), 1692, 0}});
    EXPECT_EQ(lines_containing("[cus_algo] Test API 7 -> 33\n").size(), 1u);
    EXPECT_EQ(lines_containing("[cus_initCustomerHWConfig] ver. 6076\n").size(), 1u);

    // AF_SETUP_AFO: the geometry, 4 x 2 blocks of 48 bytes, nothing else runs.
    static af_V1FrameInput setup;
    setup.config.blk_num_x = 4;
    setup.config.blk_num_y = 2;
    setup.config.afo_stride = 4;
    setup.config.afo_blk_sz_byte = 48;
    cam3a_test::LoggerCapture::clear();
    h.run(AF_SETUP_AFO, {{0, 0, &setup, sizeof setup, 0}});
    EXPECT_EQ(lines_containing("[cus_algo] Test API 9 -> 47\n").size(), 1u);

    // AF_DO_FULL_AFO: the buffer, H0 FV (u32 at byte 4 of a block) 1..8.
    std::vector<uint8_t> afo(8 * 48, 0);
    for (uint32_t k = 0; k < 8; ++k) {
        const uint32_t fv = k + 1;
        memcpy(afo.data() + k * 48 + 4, &fv, 4);
    }
    cam3a_test::LoggerCapture::clear();
    h.run(AF_DO_FULL_AFO, {{0, 0, afo.data(), static_cast<int32_t>(afo.size()), 0}});
    EXPECT_EQ(lines_containing("[cus_algo] Test API 24 -> 34\n").size(), 1u);

    // AF_HANDLE: a rising AE-stable at lens 500.
    static af_V1HandleInput in;
    in.frame_number = 7;
    in.cur_pos = 500;
    in.ae_stable = 1;
    in.iso = 400;
    in.focus_area = {1, 2, 3, 4};
    std::vector<uint8_t> out(1936 + 16, 0xA5);
    af_ProcessItem items[2] = {{32, 0, &in, sizeof in, 0}, {33, 0, out.data(), 1936, 0}};
    af_ProcessParam param = {2, 0, items};
    af_ProcessItem items_before[2];
    memcpy(items_before, items, sizeof items);
    const af_ProcessParam param_before = param;
    cam3a_test::LoggerCapture::clear();
    h.lib.process(0, AF_HANDLE, &param, sizeof param);
    EXPECT_EQ(memcmp(items, items_before, sizeof items), 0);
    EXPECT_EQ(memcmp(&param, &param_before, sizeof param), 0);
    EXPECT_EQ(lines_containing("[cus_algo] Test API 8 -> 0\n").size(), 1u);
    EXPECT_EQ(lines_containing("[cus_algo] Test API 37 -> 37\n").size(), 1u);
    EXPECT_EQ(lines_containing("[cus_algo] Test API 32 -> 32\n").size(), 1u);
    EXPECT_EQ(lines_containing("[cus_algo] Test API 35 -> 35\n").size(), 1u);
    af_V1FrameOutput got;
    memcpy(&got, out.data(), sizeof got);
    for (size_t k = 1936; k < out.size(); ++k) EXPECT_EQ(out[k], 0xA5) << k;
    EXPECT_EQ(got.fv, 36);  // 1 + 2 + ... + 8
    EXPECT_EQ(got.focus_pos, 200);
    EXPECT_EQ(got.is_af_search, 4);
    EXPECT_EQ(got.pd_win.w, 3);
    EXPECT_EQ(lines_containing("[handleCusAFin] fram 7 pos 500, fvh 36 fvv 0, cmv 0, iso 400, shutter 0 stable 1 ").size(), 1u);
    // The batch's hardware read took the scan's update flag: the transfer applied it.
    EXPECT_EQ(lines_containing("[cus_transferCustomerHWConfig] update 1 , iso 400, config_frm 7 \n").size(), 1u);

    // Any other command runs nothing.
    cam3a_test::LoggerCapture::clear();
    h.lib.process(0, AF_TRIGGER, nullptr, 0);
    EXPECT_EQ(lines_containing("[cus_algo] Test API 2 -> 47\n").size(), 1u);
    EXPECT_EQ(lines_containing("[Cmd_triggerAF]").size(), 0u);
}

// A remapped AF_DO_FULL_AFO whose item states a size below 1 holds no statistics: the parse is
// refused and the customer statistics stay as they were, however large the geometry.
TEST(AfCustomerHost, RemappedAfoOfNoSizeReadsNothing) {
    Host h("1");
    static af_V1FrameInput setup;
    setup.config.blk_num_x = 4;
    setup.config.blk_num_y = 2;
    setup.config.afo_stride = 4;
    setup.config.afo_blk_sz_byte = 48;
    h.run(AF_SETUP_AFO, {{0, 0, &setup, sizeof setup, 0}});
    std::vector<uint8_t> afo(8 * 48, 0x11);
    for (const int32_t size : {-1, 0}) {
        cam3a_test::LoggerCapture::clear();
        h.run(AF_DO_FULL_AFO, {{0, 0, afo.data(), size, 0}});
        EXPECT_EQ(lines_containing("[ParseCustomerAFO] fail! no AFO buffer size").size(), 1u) << size;
        EXPECT_EQ(lines_containing("ParseCustomerAFO: blkNumX").size(), 0u) << size;
    }
}

// AF_CUSTOMER_PARSE_HW_STATS names its buffer without a size: it is read within the size the host
// set (AF_SET_AFO_BUFFER_SIZE), else within the configured statistics size (128 columns x rows x
// block bytes of the last statistics set-up), whatever geometry the parse input claims; with
// neither the parse is refused and the output stays as it was. The buffers are exactly that
// size on the heap, so that a sanitizer sees any read beyond them.
TEST(AfCustomerHost, ParseReadsWithinTheGivenOrConfiguredSize) {
    constexpr int32_t kBank = 128 * 48;  // one configured bank: 128 columns of 48 bytes
    struct Case {
        const char* name;
        bool set_up;          // a statistics set-up of 4 x 2 blocks before the parse
        int32_t host_size;    // AF_SET_AFO_BUFFER_SIZE, 0 for none
        int32_t buffer;       // the heap buffer's bytes
        int32_t rows_read;    // of the 4 rows the input claims
    };
    const Case cases[] = {
        {"neither", false, 0, 4 * kBank, 0},
        {"configured", true, 0, 2 * kBank, 2},
        {"host size first", true, kBank + 100, kBank + 100, 1},
        {"host size alone", false, 3 * kBank, 3 * kBank, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host h;
        if (c.host_size > 0) {
            af_ProcessItem size_item[1] = {{0, 0, nullptr, c.host_size, 0}};
            af_ProcessParam size_param = {1, 0, size_item};
            h.lib.process(0, AF_SET_AFO_BUFFER_SIZE, &size_param, sizeof size_param);
        }
        if (c.set_up) {
            af_AfoSetupInfo setup = {};
            setup.config = {4, 2, 128, 16, 16, 1, 48, 1, 0};
            h.run(AF_SETUP_AFO_V2, {{0, 0, &setup, sizeof setup, 0}});
        }
        std::unique_ptr<uint8_t[]> afo(new uint8_t[c.buffer]);
        memset(afo.get(), 0x11, c.buffer);
        af_CusStatsInput in = {};
        in.config = {4, 4, 128, 16, 16, 1, 48, 1, 0};  // claims four banks
        in.afo.ptr = afo.get();
        std::unique_ptr<af_CusStatsOutput> out(new af_CusStatsOutput);
        memset(out.get(), 0xEE, sizeof *out);
        cam3a_test::LoggerCapture::clear();
        h.run(AF_CUSTOMER_PARSE_HW_STATS, {{0, 0, &in, sizeof in, 0}, {0, 0, out.get(), sizeof *out, 0}});
        EXPECT_EQ(lines_containing("[ParseCustomerAFO] fail! no AFO buffer size").size(), c.rows_read == 0 ? 1u : 0u);
        EXPECT_EQ(out->blk_num_x, c.rows_read == 0 ? int32_t(0xEEEEEEEE) : 4);
        for (int32_t k = 0; k < 16; ++k) {
            EXPECT_EQ(out->blocks[k].v, k / 4 < c.rows_read ? 0x11111111 : int32_t(0xEEEEEEEE)) << k;
        }
    }
}
