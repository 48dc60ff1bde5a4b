// The statistic buffer manager as producer and consumer drive it: which buffer each call hands
// out, the buffer states, and the latest and next bookkeeping after every call.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "awb_test_log.h"
#include "base/awb_slot.h"
#include "core/awb_core_data.h"
#include "core/awb_stat_bufmgr.h"
#include "log_capture.h"

using awb_test::HostLog;
using cam3a_test::LoggerCapture;

namespace {

class AwbStatBufMgr : public ::testing::Test {
protected:
    void SetUp() override {
        core = std::make_unique<awb_core_data>();
        core->sensor = 0;
        core->log_enable = 1;
        core->log = HostLog::log;
        core->err_log = LoggerCapture::log;
        awb_algo_slot_table[0].core = core.get();
        awb_algo_slot_table[0].state = AWB_SLOT_CREATED;
        ASSERT_EQ(bufmgr_reset(0), 0);
    }
    void TearDown() override {
        bufmgr_free_bufs(0);
        awb_algo_slot_table[0].core = nullptr;
    }

    enum Kind { GetFree, Put, SetLatest, GetLatest, Release };
    // One call and what it leaves: result, the id handed out (-1: none), buffer states, latest
    // and next.
    struct Step {
        Kind kind;
        int32_t id;     // Put, SetLatest, Release: the id given
        int32_t state;  // Put: the new state; also the magic number it stores (id x 10 + state)
        int32_t result;
        int32_t got;
        int32_t states[3];
        int32_t latest;
        int32_t next;
    };

    void run(const std::vector<Step>& steps) {
        int n = 0;
        for (const Step& s : steps) {
            awb_stat_buf_desc desc = {};
            desc.id = static_cast<int8_t>(s.id);
            int32_t result = 0;
            switch (s.kind) {
                case GetFree: result = bufmgr_get_free_buf(0, &desc); break;
                case Put:
                    desc.magic = s.id * 10 + s.state;
                    result = bufmgr_put_buf(0, &desc, s.state);
                    break;
                case SetLatest: result = bufmgr_set_latest(0, s.id); break;
                case GetLatest: desc.id = -1; result = bufmgr_get_latest_buf(0, &desc); break;
                case Release: result = bufmgr_release_buf(0, &desc); break;
            }
            const awb_stat_buf_set& set = core->stat_bufs;
            EXPECT_EQ(result, s.result) << "step " << n;
            if (s.kind == GetFree || s.kind == GetLatest) {
                EXPECT_EQ(result == 0 ? desc.id : -1, s.got) << "step " << n;
                if (result == 0) {
                    EXPECT_EQ(desc.data, set.buf[desc.id].data) << "step " << n;
                    EXPECT_EQ(desc.capacity, AWB_STAT_BUF_SIZE) << "step " << n;
                }
                // The consumer receives the magic number the producer stored.
                if (s.kind == GetLatest && result == 0) {
                    EXPECT_EQ(desc.magic, desc.id * 10 + 3) << "step " << n;
                }
            }
            for (int i = 0; i < 3; ++i) EXPECT_EQ(set.buf[i].state, s.states[i]) << "step " << n << " buffer " << i;
            EXPECT_EQ(set.latest, s.latest) << "step " << n;
            EXPECT_EQ(set.next, s.next) << "step " << n;
            ++n;
        }
    }

    std::unique_ptr<awb_core_data> core;
};

constexpr int32_t F = AWB_STAT_BUF_FREE, U = AWB_STAT_BUF_IN_USE, D = AWB_STAT_BUF_FILLED;
constexpr int32_t N = AWB_STAT_BUF_NONE;

// A buffer filled while the consumer reads the latest waits as next, and takes over when the
// consumer gives the latest back; reading twice without a new frame finds nothing.
TEST_F(AwbStatBufMgr, NextWaitsBehindTheLatestAndIsPromotedOnRelease) {
    ASSERT_EQ(bufmgr_alloc_bufs(0), 0);
    run({
        {GetFree, 0, 0, 0, 0, {U, F, F}, N, N},
        {Put, 0, D, 0, -1, {D, F, F}, N, N},
        {SetLatest, 0, 0, 0, -1, {D, F, F}, 0, N},
        {GetLatest, 0, 0, 0, 0, {U, F, F}, 0, N},
        {GetFree, 0, 0, 0, 1, {U, U, F}, 0, N},
        {Put, 1, D, 0, -1, {U, D, F}, 0, N},
        {SetLatest, 1, 0, 0, -1, {U, D, F}, 0, 1},
        {Release, 0, 0, 0, -1, {F, D, F}, 1, N},
        {GetLatest, 0, 0, 0, 1, {F, U, F}, 1, N},
        {GetLatest, 0, 0, -1, -1, {F, U, F}, 1, N},
        {Release, 1, 0, 0, -1, {F, F, F}, 1, N},
        // The latest still names buffer 1, which is free now.
        {GetLatest, 0, 0, -1, -1, {F, F, F}, 1, N},
    });
    EXPECT_EQ(HostLog::with("[bufmgr_release_buf]").front(),
              "[bufmgr_release_buf](0) - BufId(0), latest(1), next(255), orig(0, 1)\n");
}

// With no consumer, the producer's fourth buffer comes from recycling the filled buffers that are
// neither latest nor next: 0 and 1 are released, 0 is taken.
TEST_F(AwbStatBufMgr, FourthFillRecyclesTheOlderFilledBuffers) {
    ASSERT_EQ(bufmgr_alloc_bufs(0), 0);
    run({
        {GetFree, 0, 0, 0, 0, {U, F, F}, N, N},
        {Put, 0, D, 0, -1, {D, F, F}, N, N},
        {SetLatest, 0, 0, 0, -1, {D, F, F}, 0, N},
        {GetFree, 0, 0, 0, 1, {D, U, F}, 0, N},
        {Put, 1, D, 0, -1, {D, D, F}, 0, N},
        {SetLatest, 1, 0, 0, -1, {D, D, F}, 1, N},
        {GetFree, 0, 0, 0, 2, {D, D, U}, 1, N},
        {Put, 2, D, 0, -1, {D, D, D}, 1, N},
        {SetLatest, 2, 0, 0, -1, {D, D, D}, 2, N},
        {GetFree, 0, 0, 0, 0, {U, F, D}, 2, N},
    });
}

// Refusals: every buffer in use leaves nothing to recycle; filling a free buffer is refused with
// the state line but the call reports 0; ids outside the table change nothing; releasing an id no
// buffer has gives -1 with the release line.
TEST_F(AwbStatBufMgr, RefusedCallsChangeNothing) {
    ASSERT_EQ(bufmgr_alloc_bufs(0), 0);
    run({
        {Put, 0, D, 0, -1, {F, F, F}, N, N},
        {GetFree, 0, 0, 0, 0, {U, F, F}, N, N},
        {GetFree, 0, 0, 0, 1, {U, U, F}, N, N},
        {GetFree, 0, 0, 0, 2, {U, U, U}, N, N},
        {GetFree, 0, 0, -1, -1, {U, U, U}, N, N},
        {Put, 3, D, -1, -1, {U, U, U}, N, N},
        {Put, -1, D, -1, -1, {U, U, U}, N, N},
        {SetLatest, 3, 0, -1, -1, {U, U, U}, N, N},
        {SetLatest, 1, 0, -1, -1, {U, U, U}, N, N},  // not filled
        {Release, 5, 0, -1, -1, {U, U, U}, N, N},
    });
    EXPECT_EQ(LoggerCapture::lines(), (std::vector<std::string>{
                                          "[buf_set_state][fail] BufID(0) NewState(3) \n",
                                          "dequeue free buffer fail!!\n",
                                      }));
    EXPECT_EQ(HostLog::with("[bufmgr_release_buf]"),
              (std::vector<std::string>{"[bufmgr_release_buf](-1) - BufId(5), latest(255), next(255), orig(255, 255)\n"}));
    EXPECT_EQ(core->stat_bufs.buf[0].magic, 3);  // the magic number is kept even when the state is refused
}

// The multi-exposure flag sizes only the buffers allocated after it is set.
TEST_F(AwbStatBufMgr, MultiExposureSizeOnlyForLaterAllocations) {
    ASSERT_EQ(bufmgr_alloc_bufs(0), 0);
    awb_view_edit<awb_hdrconfig_View>(&core->sub.tuning.hdr.hdrconfig,
                                      [](awb_hdrconfig_View& v) { v.multi_exposure = 1; });
    ASSERT_EQ(bufmgr_alloc_bufs(0), 0);
    for (const awb_stat_buf& buf : core->stat_bufs.buf) EXPECT_EQ(buf.capacity, AWB_STAT_BUF_SIZE);
    ASSERT_EQ(bufmgr_free_bufs(0), 0);
    for (const awb_stat_buf& buf : core->stat_bufs.buf) {
        EXPECT_EQ(buf.state, AWB_STAT_BUF_UNALLOCATED);
        EXPECT_EQ(buf.data, nullptr);
    }
    ASSERT_EQ(bufmgr_alloc_bufs(0), 0);
    for (const awb_stat_buf& buf : core->stat_bufs.buf) {
        EXPECT_EQ(buf.capacity, AWB_STAT_BUF_SIZE_MULTI);
        EXPECT_EQ(buf.state, AWB_STAT_BUF_FREE);
    }
}

}  // namespace
