// The statistic set-up of the v7 core: the host's configuration and the records its consumers
// take from it, the statistics the host hands over, the HDR white-balance buffers, the LTM
// information and the statistic read-back commands.
#include "v7_0/awb_stat_config.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "assists/face/face.h"
#include "assists/pwb/pwb.h"
#include "assists/sunsky/sunsky.h"
#include "core/awb_stat_bufmgr.h"
#include "hw_adapt/awb_hw_adapt.h"
#include "v7_0/awb_v7_0.h"

namespace {

// Keeps the low 32 bits of an address for the %x fields of the log lines. On a 64-bit host the
// upper half is lost, so the result identifies a buffer in a log but cannot be turned back into a
// pointer.
unsigned ptr_bits(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

// Pins a 64-bit result to the int32_t range instead of letting it wrap. Callers multiply in 64
// bits first: 70000 * 70000 windows is 4900000000 and comes back as 2147483647.
int32_t saturate(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

// The configuration's limits for the auto-test tool's check.
constexpr int32_t kMinWinX = 4;
constexpr int32_t kMinWinY = 2;
// An upper bound only; a negative limit passes the check.
constexpr int32_t kLimitMax = 4096;
// Bounds the rotation words on both sides, with -256 and 256 themselves allowed.
constexpr int32_t kRotationMax = 256;

// Counts the failed tests, each comparison adding 0 or 1, so one bad value can count more than
// once. A window size of (3, 2) with a pitch of (8, 8) gives 2: the width is under 4 and also odd.
// The caller turns 0 into PASS and anything else into FAIL.
int32_t config_faults(const awb_stat_conf_t& c) {
    int32_t n = 0;
    n += c.win_size[0] < kMinWinX;
    n += c.win_size[1] < kMinWinY;
    n += c.win_size[0] % 2 != 0;
    n += c.win_size[1] % 2 != 0;
    n += c.win_size[0] > c.pitch[0];
    n += c.win_size[1] > c.pitch[1];
    for (int32_t limit : c.limit) n += limit > kLimitMax;
    for (int32_t r : c.rotation) n += r < -kRotationMax || r > kRotationMax;
    return n;
}

// The adaptor's layout: statistic mode, rotation pair (b, a), the four light-reference blocks,
// the coverage shift, the window count and grid, the window size.
awb_stat_layout adaptor_layout(const awb_stat_conf_t& c, int32_t win_count) {
    awb_stat_layout layout = {};
    layout.word[0] = c.stat_mode;
    // The pair goes in reversed here, while the face, preference and sun records filled by
    // set_awb_stat_config keep rotation[0] first.
    layout.word[1] = c.rotation[1];
    layout.word[2] = c.rotation[0];
    static_assert(sizeof(c.light_ref) == 40 * sizeof(int32_t), "the four blocks fill words 3 to 42");
    // One copy moves all four blocks, 40 words from word 3 on, which is why the next field sits at
    // word 43. The assertion above stops the build if the blocks change size, before they could
    // run over the words that follow.
    std::memcpy(&layout.word[3], c.light_ref, sizeof(c.light_ref));
    layout.word[43] = c.err_shift_bit;
    layout.word[44] = win_count;
    layout.word[45] = c.win_num[0];
    layout.word[46] = c.win_num[1];
    layout.word[47] = c.win_size[0];
    layout.word[48] = c.win_size[1];
    return layout;
}

// A zeroed buffer of size bytes; a size no allocation can have, or a failed one, logs the
// "incorrect" line (sensor, function, address 0, size) and gives none.
void* allocate(const awb_core_data* core, int64_t size, const char* incorrect_line, const char* fn) {
    // The range is tested before the cast, since a negative size turned into size_t would become a
    // huge request. A size of 0 is refused too, so a non-null result has at least one byte and a
    // size that fits int32_t.
    void* buf = size > 0 && size <= INT32_MAX ? std::calloc(1, static_cast<size_t>(size)) : nullptr;
    // The format passed in must take exactly these four arguments in this order: %d, %s, %x, %d.
    if (buf == nullptr) core->err_log(incorrect_line, core->log_sensor, fn, 0u, saturate(size));
    return buf;
}

}  // namespace

// Stores the configuration first and derives everything else from the stored copy: the window
// count, the in-sensor size, then the geometry for the preference, face and sun assists and the
// adaptor's layout. Neither pointer is tested, so both must be valid. set_awb_param calls this on
// each start that brings host input, with database tuning as well as with NVRAM tuning.
void set_awb_stat_config(awb_core_data* core, const awb_stat_conf_t* conf, int32_t width, int32_t height) {
    awb_stat_setup& stat = core->stat;
    stat.conf = *conf;
    const awb_stat_conf_t& c = stat.conf;
    stat.win_count = saturate(static_cast<int64_t>(c.win_num[0]) * c.win_num[1]);
    int32_t w = width;
    int32_t h = height;
    // One missing dimension replaces both. The derived size is the window grid plus the origin
    // counted as a margin on both sides: 120 windows at a pitch of 16 with an origin of 8 give 120
    // * 16 + 2 * 8 = 1936.
    if (width < 1 || height < 1) {
        w = saturate(static_cast<int64_t>(c.win_num[0]) * c.pitch[0] + 2 * static_cast<int64_t>(c.origin[0]));
        h = saturate(static_cast<int64_t>(c.win_num[1]) * c.pitch[1] + 2 * static_cast<int64_t>(c.origin[1]));
    }
    stat.in_sensor[0] = w;
    stat.in_sensor[1] = h;
    // The text prints origin X after the literal "5d"; tools read the line as it stands.
    core->log(core->log_enable,
              "[%d][%s] InSensorWD(%d, %d)->(%d, %d), WinNum(%d, %d), Pitch(%d, %d), WinSize(%d, %d) Origin(5d, %d) \n",
              core->log_sensor, "set_awb_stat_config", width, height, w, h, c.win_num[0], c.win_num[1], c.pitch[0],
              c.pitch[1], c.win_size[0], c.win_size[1], c.origin[0], c.origin[1]);

    // The preference white balance only stores its geometry, whatever the mode: a sensor started
    // in the automatic mode and switched to a manual one needs it as much as one started manual.
    awb_pwb_stat_ref ref = {};
    ref.rotation[0] = c.rotation[0];
    ref.rotation[1] = c.rotation[1];
    // Only the first two words of each light-reference block are taken, packed in pairs: block 3
    // lands in bound[6] and bound[7]. The adaptor gets the blocks whole.
    for (int32_t i = 0; i < 4; ++i) std::memcpy(&ref.bound[2 * i], c.light_ref[i], 2 * sizeof(int32_t));
    pwb_set_stat_ref(&core->sub.pwb, ref);
    const face_stat_geometry face_geometry = {{c.rotation[0], c.rotation[1]}, c.win_num[0], c.win_num[1]};
    face_set_stat_geometry(&core->sub.face, face_geometry);
    // The sun assist gets the effective size w and h, which may be the derived one, not the
    // arguments as passed.
    const sunast_stat_config sa_geometry = {{w, h},         c.origin[0],  c.origin[1],  c.pitch[0],
                                            c.pitch[1],     c.win_num[0], c.win_num[1], {c.rotation[0], c.rotation[1]}};
    sa_set_stat_geometry(&core->sub.sunast, sa_geometry);
    const awb_stat_layout layout = adaptor_layout(c, stat.win_count);
    hw_adapt_set_layout(&core->sub.hw_adapt, layout);

    // The property is both the switch for the check and the gate handed to the log calls below. By
    // this point all consumers have their geometry, so the early return skips reporting only.
    const int32_t autotest = core->props.autotest;
    if (autotest == 0) return;
    // The check only reports; the configuration is used as given.
    const int32_t faults = config_faults(c);
    core->log(autotest, "[CAT][AWB] sensor_index:%d ChkResult:%d WinX:%d WinY:%d PitX:%d PitY:%d ConfigChk:%s \n",
              core->log_sensor, faults, c.win_size[0], c.win_size[1], c.pitch[0], c.pitch[1],
              faults == 0 ? "PASS" : "FAIL");
    core->log(autotest,
              "[CAT][AWB] sensor_index:%d PreGainR:%d PreGainG:%d PreGainB:%d PostGainR:%d PostGainG:%d PostGainB:%d "
              "ErrThr:%d MoErrThr:%d ErrShiftBit:%d\n",
              core->log_sensor, c.pregain[0], c.pregain[1], c.pregain[2], c.postgain[0], c.postgain[1], c.postgain[2],
              c.err_thr, c.motion_err_thr, c.err_shift_bit);
    core->log(autotest, "[CAT][AWB] sensor_index:%d ValidDataWidth:%d HdrSupport:%d StatMode:%d OutputFormatShift:%d \n",
              core->log_sensor, c.valid_data_width, c.hdr_support, c.stat_mode, c.output_format_shift);
}

// Takes a free statistic buffer, describes the parse of the host's AAO data for it, then publishes
// it as filled and latest. A frame without data or without a free buffer is dropped with an error
// line and the answer is still AWB_OK; only a null argument is reported to the host.
int32_t set_statistic_info(awb_core_data* core, const void* record) {
    if (core == nullptr || record == nullptr) return AWB_E_BAD_ARGUMENT;
    awb_stat_info_t info;
    std::memcpy(&info, record, sizeof(info));

    constexpr int32_t kSingleExposureRatio = 100;
    constexpr int32_t kModeBitIgnored = 1 << 3;
    // All three conditions must hold: method 2 chosen by hdr_wb_allocate_working_buf, a mode bit
    // other than bit 3, and a ratio other than 100. Mode bits of 8 leave 0 after the mask and
    // count as one exposure; 9 leaves 1 and can count as two.
    const bool two_exposures = core->stat.hdr_wb_method == 2 && (info.mode_bits & ~kModeBitIgnored) != 0 &&
                               info.hdr_ratio != kSingleExposureRatio;
    core->log(core->log_enable, "[%d][%s] Magic(%d) \n", core->log_sensor, "set_statistic_info", info.magic);

    // Stays -1 when the host gave no data, as the buffer manager is not asked then; the error line
    // prints it as ret.
    int32_t result = -1;
    if (info.data != nullptr) {
        awb_stat_buf_desc desc = {};
        awb_noop(core->sensor, 0, 0);
        result = bufmgr_get_free_buf(core->sensor, &desc);
        awb_noop(core->sensor, 0, 0);
        if (result == 0) {
            awb_aao_request request = {};
            request.log_gate = core->log_enable;
            request.multi_exposure = two_exposures ? 1 : 0;
            request.aao = info.data;
            request.row_pitch = info.row_bytes;
            // The row count comes from the stored configuration, so set_awb_stat_config has to run
            // before the first frame; a window count of 0 rows would make the size 0.
            request.size = saturate(static_cast<int64_t>(info.row_bytes) * core->stat.conf.win_num[1]);
            request.hdr_ratio = info.hdr_ratio;
            request.hdr_mode = info.mode_bits;
            // The parse keeps the AAO bytes beside the buffer and leaves its walk waiting: the
            // HLS planes are written only when something reads them (the calibration dump).
            awb_stat_raw* raw = bufmgr_raw_of(core, desc.id);
            awb_aao_deferred_request deferred = {};
            deferred.aao = request;
            // A buffer without a raw record passes a null store with capacity 0, and its pending
            // state is not kept below.
            deferred.store = raw != nullptr ? raw->store : nullptr;
            deferred.capacity = raw != nullptr ? raw->capacity : 0;
            awb_hls_deferred_desc target = {};
            target.hls.flags = two_exposures ? 2 : 1;
            target.hls.hls = desc.data;
            target.hls.size[0] = desc.capacity;
            target.hls.size[1] = desc.capacity;
            hw_adapt_aao_to_hls_deferred(&core->sub.hw_adapt, deferred, target);
            // The waiting parse is saved before the buffer is marked filled, so a reader that
            // finds the buffer filled also finds what it needs to finish the planes.
            if (raw != nullptr) raw->pending = target.pending;
            desc.magic = info.magic;
            awb_noop(core->sensor, 0, 0);
            // The descriptor must carry its magic by now, since this call hands it back to the
            // manager. Only after that is its id announced as the latest.
            bufmgr_put_buf(core->sensor, &desc, AWB_STAT_BUF_FILLED);
            bufmgr_set_latest(core->sensor, desc.id);
            awb_noop(core->sensor, 0, 0);
            return AWB_OK;
        }
    }
    core->err_log("[%d][%s] dequeue algo stat buffer fail! Stat_Magic(%d) aao_buff(%p) ret(%d)\n", core->log_sensor,
                  "set_statistic_info", info.magic, info.data, result);
    return AWB_OK;
}

// Checks both host buffers, remembers them and passes the exposure settings to the adaptor. The
// core keeps the host's pointers, not copies, so the buffers must outlive their use through
// core->stat. A rejected record leaves the earlier pointers in place.
int32_t set_hls_buffer(awb_core_data* core, const void* record) {
    if (core == nullptr || record == nullptr) return AWB_E_BAD_ARGUMENT;
    awb_hls_buf_t in;
    std::memcpy(&in, record, sizeof(in));
    constexpr int32_t kMinAao = 1212424;
    constexpr int32_t kMinAaho = 49200;
    // The sizes are minimums: a buffer of exactly 1212424 or 49200 bytes is accepted.
    if (in.aao == nullptr || in.aaho == nullptr || in.aao_size < kMinAao || in.aaho_size < kMinAaho) {
        core->err_log(
            "[set_hls_buffer][Error] (aao, aaho) = (%x, %x), (aao_insize, aaho_insize) = (%d, %d), (aao_size, "
            "aaho_size) = (%d, %d)\n",
            ptr_bits(in.aao), ptr_bits(in.aaho), in.aao_size, in.aaho_size, kMinAao, kMinAaho);
        return AWB_E_BAD_ARGUMENT;
    }
    awb_stat_setup& stat = core->stat;
    stat.aao = in.aao;
    stat.aao_size = in.aao_size;
    stat.aaho = in.aaho;
    stat.aaho_size = in.aaho_size;

    // The fifth byte of the AAO buffer says whether the ISP wrote two exposures.
    constexpr size_t kAaoExposureByte = 4;
    awb_aao_request request = {};
    // The gate opens here only for a log_enable of exactly 1.
    request.log_gate = core->log_enable == 1 ? 1 : 0;
    request.multi_exposure = in.adaptor_words[1] == 100 ? 1 : static_cast<const uint8_t*>(in.aao)[kAaoExposureByte];
    request.hdr_ratio = in.adaptor_words[0];
    request.hdr_mode = in.adaptor_words[1];
    hw_adapt_hls_buffer(&core->sub.hw_adapt, request);
    // The length is that of the core's cache, so the host's side must supply at least as many
    // bytes.
    if (stat.cache_enable != 0) std::memcpy(stat.result_cache, in.result_cache, sizeof(stat.result_cache));
    return AWB_OK;
}

// Reads the working tuning, so that must be loaded first. Method 2 stands for multi-exposure, 1
// for the plain misc switch and 0 for neither. The buffers are made only when the working copy and
// the database's own HDR group both ask for them.
void hdr_wb_allocate_working_buf(int32_t sensor) {
    static const char kFn[] = "hdr_wb_allocate_working_buf";
    awb_core_data* core = awb_get_core_data(sensor);
    if (core == nullptr) return;
    awb_stat_setup& stat = core->stat;
    const awb_working_tuning& tuning = core->sub.tuning;
    const awb_hdrconfig_View cfg = awb_view_of<awb_hdrconfig_View>(tuning.hdr.hdrconfig);
    if (cfg.multi_exposure == 1) {
        stat.hdr_wb_method = 2;
    } else {
        stat.hdr_wb_method = awb_view_of<awb_misc_View>(tuning.misc).hdr_wb == 1 ? 1 : 0;
    }
    // Other values leave the flag as it was.
    if (cfg.se_config == 1) stat.se_hdr_config = 1;

    if (stat.hdr_wb_method != 2 && stat.se_hdr_config != 1) return;
    // Only a database load keeps the HDR group; the NVRAM path has none.
    if (tuning.db_hdr == nullptr) return;
    const awb_hdrconfig_View db_cfg = awb_view_of<awb_hdrconfig_View>(tuning.db_hdr->hdrconfig);
    if (db_cfg.multi_exposure != 1 && db_cfg.se_config != 1) return;

    constexpr int64_t kSeBytesPerWindow = 8;
    // Only an empty slot is filled, so a repeated call neither leaks nor replaces a buffer.
    if (stat.se_stat == nullptr) {
        const awb_hwconfig_View hw = awb_view_of<awb_hwconfig_View>(tuning.hwconfig);
        // The grid comes from the hardware record of the tuning, not from stat.conf. A grid of 120
        // by 90 is 10800 windows, or 86400 bytes at 8 each.
        const int64_t windows = static_cast<int64_t>(hw.win_num_x) * hw.win_num_y;
        void* buf = allocate(core, windows * kSeBytesPerWindow, "[%d][%s] se_stat_buf(%x) size(%d) incorrect\n", kFn);
        if (buf != nullptr) {
            stat.se_stat = buf;
            // A second name for the same allocation: only one of the two pointers may be freed.
            stat.se_stat_bak = buf;
            core->log(core->log_enable, "[%d][%s][Malloc] se_stat_buf:0x%x seStatBak:0x%x stat_win:%d", core->log_sensor,
                      kFn, ptr_bits(buf), ptr_bits(buf), saturate(windows));
        }
    }
    // Independent of the buffer above; a failure there does not stop this one.
    if (stat.se_cb_stat == nullptr) {
        const int64_t size = awb_se_cb_bytes(core);
        void* buf = allocate(core, size, "[%d][%s] se_cb_stat(%x) size(%d) incorrect\n", kFn);
        if (buf != nullptr) {
            stat.se_cb_stat = buf;
            // The cast loses nothing, because allocate refuses sizes above INT32_MAX. Pointer and
            // size are set together, which get_hdr_cb_stat relies on.
            stat.se_cb_size = static_cast<int32_t>(size);
            core->log(core->log_enable, "[%d][%s][Malloc] se_cb_stat(0x%x) size(%d)", core->log_sensor, kFn,
                      ptr_bits(buf), stat.se_cb_size);
        }
    }
}

// Multiplies blocks by filter size in both directions, in 64 bits. A 32 by 24 grid with 4 by 4
// filters has 128 * 96 = 12288 filter blocks, so 344064 bytes. While the filter sizes are still 0,
// as set_awb_param leaves them, the result is 0 and allocate refuses it.
int64_t awb_se_cb_bytes(const awb_core_data* core) {
    constexpr int64_t kSeBytesPerBlock = 28;
    const awb_pb_config& pb = core->sensor_setup.pb;
    return static_cast<int64_t>(pb.pb_width) * pb.filter_width * pb.pb_height * pb.filter_height * kSeBytesPerBlock;
}

// Stores the tone curve's turning point and clip in the debug properties. The point is searched
// for in the curve when that is enabled, otherwise taken from the host.
int32_t Set_ltm_info(int32_t sensor, const void* record) {
    awb_core_data* core = awb_get_core_data(sensor);
    if (core == nullptr || record == nullptr) return AWB_E_BAD_ARGUMENT;
    awb_ltm_info_t in;
    std::memcpy(&in, record, sizeof(in));
    awb_debug_props& props = core->props;
    // Without bins there is no curve to search: the host's values are stored as given, yet the
    // answer is an error. This test also keeps the division below from dividing by 0.
    if (in.bin_num == 0) {
        props.vgamma_tp = in.turning_point;
        props.vgamma_ct = in.clip;
        return AWB_E_BAD_ARGUMENT;
    }
    int32_t tone_point = 0;
    if (in.curve_enable == 1) {
        if (in.curve == nullptr) return AWB_E_BAD_ARGUMENT;
        // The knee: the first bin whose curve value falls below 95 % of the straight line.
        const uint32_t bins = static_cast<uint32_t>(in.bin_num);
        // The height of one bin on the straight line, rounded to nearest: a clip of 1000 over 64
        // bins gives (1000 + 32) / 64 = 16.
        const uint32_t step = (static_cast<uint32_t>(in.clip) + bins / 2) / bins;
        const int32_t count = in.bin_num > 0 ? in.bin_num : 0;
        // The answer when no bin falls below the line is the line's end, 64 * 16 = 1024 in that
        // example, which can differ from the clip because of the rounding.
        tone_point = static_cast<int32_t>(static_cast<uint32_t>(count) * step);
        for (int32_t i = 0; i < count; ++i) {
            const int64_t line = static_cast<int64_t>(i) * step;
            // Cross-multiplying keeps the 95 % test in integers. With a step of 16, bin 10 has a
            // line value of 160 and compares with 15200: a curve value of 151 makes 160 the knee,
            // while 152 is exactly 95 % and does not.
            if (static_cast<int64_t>(in.curve[i]) * 100 < line * 95) {
                tone_point = static_cast<int32_t>(line);
                break;
            }
        }
    } else {
        tone_point = in.turning_point;
        // Refused before anything is stored, so the previous point and clip stay.
        if (tone_point == 0) return AWB_E_BAD_ARGUMENT;
    }
    props.vgamma_tp = tone_point;
    props.vgamma_ct = in.clip;
    core->log(core->log_enable, "[Set_ltm_info]: TP %d, CT %d, curve enable %d, bin num %d", tone_point, in.clip,
              in.curve_enable, in.bin_num);
    return AWB_OK;
}

// A null argument or a sensor without a core answers AWB_OK and writes nothing, so a caller should
// preset per_row and rows to tell that case apart. No capacity is passed: dst must hold pb_width *
// pb_height * AWB_PB_STAT_BYTES bytes.
int32_t get_pb_stat(int32_t sensor, void* dst, int32_t* per_row, int32_t* rows) {
    awb_core_data* core = awb_get_core_data(sensor);
    if (core == nullptr || dst == nullptr || per_row == nullptr || rows == nullptr) return AWB_OK;
    const awb_pb_config& pb = core->sensor_setup.pb;
    // Rows are stored AWB_PB_STORE_COLS blocks apart: a wider or taller grid is not in the store.
    if (pb.pb_width < 0 || pb.pb_width > AWB_PB_STORE_COLS || pb.pb_height < 0 || pb.pb_height > AWB_PB_STORE_ROWS) {
        core->err_log("[%d][%s] PB grid(%d, %d) exceeds the statistic store(%d, %d)\n", core->log_sensor, "get_pb_stat",
                      pb.pb_width, pb.pb_height, AWB_PB_STORE_COLS, AWB_PB_STORE_ROWS);
        return AWB_E_BAD_ARGUMENT;
    }
    const size_t row_bytes = static_cast<size_t>(pb.pb_width) * AWB_PB_STAT_BYTES;
    auto* out = static_cast<uint8_t*>(dst);
    // Closes the gaps between stored rows: with a width of 32, row r starts 32 * r blocks into
    // dst. An empty grid copies nothing and is reported as it is.
    for (int32_t r = 0; r < pb.pb_height; ++r) std::memcpy(out + r * row_bytes, core->sub.core.pb_stat[r], row_bytes);
    *per_row = pb.pb_width;
    *rows = pb.pb_height;
    return AWB_OK;
}

// All or nothing: a capacity below opt_size leaves dst untouched, with no error and no partial
// copy.
void get_cb_stat(int32_t sensor, void* dst, int32_t capacity) {
    const awb_core_data* core = awb_get_core_data(sensor);
    if (core == nullptr || dst == nullptr || core->stat.opt_buf == nullptr || capacity < core->stat.opt_size) return;
    std::memcpy(dst, core->stat.opt_buf, static_cast<size_t>(core->stat.opt_size));
}

// Copies the size recorded at allocation, not one computed from the present grid, and dst must
// have room for all of it.
void get_hdr_cb_stat(int32_t sensor, void* dst) {
    const awb_core_data* core = awb_get_core_data(sensor);
    if (core == nullptr || dst == nullptr || core->stat.se_cb_stat == nullptr) return;
    std::memcpy(dst, core->stat.se_cb_stat, static_cast<size_t>(core->stat.se_cb_size));
}
