// The debug (EXIF) blocks the per-frame main refreshes after a completed estimate, and the debug
// file it writes every frame while "vendor.awb.debug.dump.enable" is on.
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "assists/aimap/aimap.h"
#include "assists/colorsensor/colorsensor.h"
#include "assists/face/face.h"
#include "assists/sunsky/sunsky.h"
#include "awb_db_DBHandle.h"
#include "base/awb_dbg_blocks.h"
#include "base/awb_slot.h"
#include "share_path.h"
#include "v7_0/awb_debug_control.h"
#include "v7_0/awb_main.h"

namespace {

constexpr int32_t kBlock1Tag = 0x001A000A;
constexpr int32_t kBlock1Size = static_cast<int32_t>(sizeof(awb_dbg_info));
constexpr int32_t kBlock2Size = static_cast<int32_t>(sizeof(awb_dbg_info2));
// The file opens with these two words: the size of the first header word and the size of the
// first block with it (8 and 7,968 by the tools' reading; kept as the tools expect them).
constexpr int32_t kFileHead[2] = {8, 7968};

// The AWBParams items the main publishes after an estimate: the final gain, then the eight
// lights' P, P0, P1 and P2, then the debug-gain option.
constexpr int32_t kItemGainR = 1;
constexpr int32_t kItemLightProb = 4;
constexpr awb_prob_row kPublishedRows[4] = {AWB_PROB_P, AWB_PROB_P0, AWB_PROB_P1, AWB_PROB_P2};
constexpr int32_t kItemGainOption = 36;
static_assert(kItemLightProb + 4 * AWB_LIGHT_COUNT == kItemGainOption, "the probabilities fill items 4 to 35");

// Process-wide, like the file names it numbers: every sensor's frames share one count.
int32_t g_dbg_file_counter = 0;

// Block 2 after its size word: the PB statistic. A grid of at most 24 x 18 keeps each block's
// sums in fixed arrays; a larger one up to 864 blocks keeps per-block means as 16-bit values.
constexpr int32_t kSmallCols = 24;
constexpr int32_t kSmallRows = 18;
constexpr int32_t kMaxBlocks = 864;
struct awb_dbg_pb_small {
    int32_t sum[3][kSmallRows][kSmallCols];
};
struct awb_dbg_pb_mean {
    uint16_t rgb[3];
    uint8_t flag;
};
static_assert(4 + sizeof(awb_dbg_pb_small) <= sizeof(awb_dbg_info2), "the small PB grid fits block 2");
static_assert(4 + kMaxBlocks * 7 <= sizeof(awb_dbg_info2), "the PB means fit block 2");

// MMDDhhmm from a "YYYY-MM-DD hh:mm..." text; 0 when there is no such text.
int32_t date_number(const char* text) {
    if (text == nullptr || std::strlen(text) < 16) return 0;
    const int pos[8] = {5, 6, 8, 9, 11, 12, 14, 15};
    int32_t n = 0;
    for (int p : pos) {
        if (text[p] < '0' || text[p] > '9') return 0;
        n = n * 10 + (text[p] - '0');
    }
    return n;
}

// A PB block as the frame-statistic step stores it: R, G and B sums, the block's count and its
// flag byte.
void read_pb_block(const uint8_t* rec, int32_t sum[3], int32_t* count, uint8_t* flag) {
    std::memcpy(sum, rec, 3 * sizeof(int32_t));
    std::memcpy(count, rec + 12, sizeof(int32_t));
    *flag = rec[16];
}

void store_pb_stat(awb_core_data* core, uint8_t* block2) {
    const int32_t w = core->sensor_setup.pb.pb_width;
    const int32_t h = core->sensor_setup.pb.pb_height;
    uint8_t* body = block2 + sizeof(int32_t);
    if (w <= 0 || h <= 0 || w > AWB_PB_STORE_COLS || h > AWB_PB_STORE_ROWS || w * h > kMaxBlocks) {
        core->log(core->log_enable, "[%d][%s][Error] PB(%d x %d) exceeds buffer size, do not save PB statistic\n",
                  core->log_sensor, "backup_dbg_info", w, h);
        return;
    }
    int32_t sum[3], count;
    uint8_t flag;
    if (w <= kSmallCols && h <= kSmallRows) {
        awb_dbg_pb_small small = {};
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                read_pb_block(core->sub.core.pb_stat[y][x], sum, &count, &flag);
                for (int c = 0; c < 3; ++c) small.sum[c][y][x] = sum[c];
            }
        }
        std::memcpy(body, &small, sizeof(small));
        return;
    }
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            read_pb_block(core->sub.core.pb_stat[y][x], sum, &count, &flag);
            awb_dbg_pb_mean mean;
            for (int c = 0; c < 3; ++c) mean.rgb[c] = static_cast<uint16_t>(awb_div_round(sum[c], count));
            mean.flag = flag;
            uint8_t* at = body + static_cast<size_t>(y * w + x) * 7;
            std::memcpy(at, mean.rgb, sizeof(mean.rgb));
            at[6] = mean.flag;
        }
    }
}

// Writes all of `size` bytes; false on any failure.
bool write_all(int fd, const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

void backup_dbg_info(awb_core_data* core) {
    awb_main_state& m = core->main;
    core->log(core->log_enable, "[%d][%s] TP - Index(%d) Date(%d) D65(%d, %d) Angle(%d, %d, %d) \n", core->log_sensor,
              "backup_dbg_info", core->db.param_id, 0, core->common.stat_cal.r, core->common.stat_cal.b,
              core->stat.conf.rotation[0], core->stat.conf.rotation[1], 0);
    core->dbg_info.version.build_ver = kBlock1Tag;
    awb_dbg_main_words words = {};
    words.revision = share_getRevision();
    words.db_date = core->db.handle == nullptr ? 0 : date_number(awb_db_getDateModified(core->db.handle));
    awb_dbg_blocks blocks = {&core->dbg_info, kBlock1Size, &core->dbg_info2, kBlock2Size};
    cs_write_debug(&core->sub.cs, blocks);
    face_write_debug(&core->sub.face, blocks);
    // The map's equivalent weight is weighed by the combined probabilities of the estimate.
    ma_cal_dbginfo(&core->sub.moonast, blocks, core->sub.core.light.p);
    sa_write_debug(&core->sub.sunast, blocks);
    words.ma_enabled = moonast_is_enabled(&core->sub.moonast);
    words.sa_enabled = sa_is_enabled(&core->sub.sunast);
    words.final_gain = m.awb_gain;
    words.cct = m.cct.cct;
    words.lv = m.lv;
    words.flash = core->flash;
    std::memcpy(core->dbg_info.rest, &words, sizeof(words));

    const int32_t size2 = kBlock2Size;
    std::memcpy(core->dbg_info2.raw, &size2, sizeof(size2));
    store_pb_stat(core, core->dbg_info2.raw);

    // What the camera-debug tool reads back with AWBParams: the gain and the probabilities the
    // completed estimate kept.
    const int32_t sensor = core->sensor;
    awb_debug_control_set_param(sensor, kItemGainR, m.awb_gain.r);
    awb_debug_control_set_param(sensor, kItemGainR + 1, m.awb_gain.g);
    awb_debug_control_set_param(sensor, kItemGainR + 2, m.awb_gain.b);
    const awb_light_prob_out& prob = core->sub.core.prob_out;
    for (int32_t set = 0; set < 4; ++set) {
        for (int32_t light = 0; light < AWB_LIGHT_COUNT; ++light) {
            awb_debug_control_set_param(sensor, kItemLightProb + set * AWB_LIGHT_COUNT + light,
                                        prob.row[kPublishedRows[set]][light]);
        }
    }
    awb_debug_control_set_param(sensor, kItemGainOption, static_cast<int32_t>(m.option));
}

void dbg_proc(awb_core_data* core) {
    if (core->props.dump_enable == 0) {
        g_dbg_file_counter = 0;
        return;
    }
    char name[128];
    std::snprintf(name, sizeof(name), "/data/vendor/awb/awb_debug_%d.dat", g_dbg_file_counter);
    ++g_dbg_file_counter;
    // Never through a link someone planted at the name, and not readable by everyone.
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0640);
    if (fd < 0) {
        core->err_log("[%s()] Err: %5d:, [%d] fail to open file to save file: %s", "dbg_proc", 2405, core->log_sensor,
                      name);
        return;
    }
    core->log(core->log_enable, "%s\n", name);
    const bool ok = write_all(fd, kFileHead, sizeof(kFileHead)) && write_all(fd, &core->dbg_info, kBlock1Size) &&
                    write_all(fd, &core->dbg_info2, kBlock2Size);
    const bool closed = ::close(fd) == 0;
    if (!ok || !closed) {
        core->err_log("[%s()] Err: %5d:, [%d] fail to write file to save file: %s", "dbg_proc", 2413, core->log_sensor,
                      name);
    }
}
