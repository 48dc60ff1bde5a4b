// Step 0 of an estimate: the frame input, the choice and conversion of the statistic, the
// non-Bayer conversion and the statistic dump files.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "base/awb_result.h"
#include "core/awb_core_services.h"
#include "core/awb_front_services.h"
#include "core/awb_platform_types.h"
#include "core/awb_stat_bufmgr.h"
#include "core/awb_submodule_calls.h"
#include "hw_adapt/awb_hw_adapt.h"
#include "toolbox/awb_wrap.h"

namespace {

// The HLS buffer a host hands over must hold a whole multi-exposure HLS statistic.
constexpr int32_t kHlsCapacity = 1212424;
constexpr int32_t kAaoValueFloor = 4096;
// The non-Bayer matrix of mode 1 undoes the previous gain: 2^19 / Q9 gain is the Q10 inverse.
constexpr float kInverseGainNumerator = 524288.0f;
constexpr int32_t kUnitGain = 512;
constexpr uint16_t kErrorClass = 14;

void copy_frame_input(awb_core_data* core, const awb_input_t* in) {
    awb_frame_input& f = core->sub.core.input;
    f.host_stat = in->stat;
    f.line_size = in->stat_line_size;
    f.smooth_enable = in->streaming;
    // The host's LV is outside input: held where LV + 40 and its way back stay in 32 bits. The
    // pair is the core context's one copy, which the estimation, the assists' inputs and the
    // scene-LV query all read.
    const int32_t lv = awb_clamp(in->lv, INT32_MIN + 40, INT32_MAX - 40);
    core->scene_lv[0] = lv;
    core->scene_lv[1] = lv + 40;
    f.scenario = in->frame_mode;
    f.strobe = in->strobe_fired;
    f.front_word = in->front_word;
    f.window[0][0] = in->hdr_ratio;
    f.window[0][1] = in->hdr_mode;
    f.window[1][0] = in->stat_window[0];
    f.window[1][1] = in->stat_window[1];
    f.stat_word = in->stat_word;
    f.magic = in->magic;
    f.aao_value = in->aao_value > kAaoValueFloor ? in->aao_value : kAaoValueFloor;
    f.mid_tone_gain = in->mid_tone_gain;
    f.mode_word = core->awb_mode;
    core->sub.core.prev_gain = core->out_gain;
    core->sub.core.req.stt_main = in->stat_num_main;
    core->sub.core.req.req_main = in->magic;
}

// The conversion writes the algorithm statistic into the opt buffer; the estimate reads it there.
void bind_algo_stat(awb_core_data* core, awb_algo_stat_desc* out, int32_t flags) {
    std::memset(out, 0, sizeof(*out));
    out->flags = flags;
    out->le = core->stat.opt_buf;
    out->se = core->stat.se_cb_stat;
    core->sub.core.stat = core->stat.opt_buf;
    core->sub.core.stat_bytes = core->stat.opt_size;
    // The conversion gathers the frame statistic's cells as it writes the blocks.
    const awb_pb_config& pb = core->sensor_setup.pb;
    const awb_cell_request cells = {&core->sub.core.cell_sums, {pb.pb_width, pb.pb_height, pb.filter_width, pb.filter_height}};
    hw_adapt_set_cell_sums(&core->sub.hw_adapt, cells);
}

void fill_hls_request(awb_core_data* core, awb_hls_request* req, int32_t status, int32_t vgamma_tp, int32_t vgamma_ct) {
    std::memset(req, 0, sizeof(*req));
    req->log_gate = core->log_enable == 1 ? 1 : 0;
    req->vgamma_debug_enable = core->props.vgamma_enable;
    req->result_flags = status;
    req->sw_3ill = core->pregain.cal_illum_enable != 0 && core->sub.core.cal_illum.enable != 0 ? 1 : 0;
    req->high_bit = core->stat.conf.hdr_support;
    req->calibration = core->sub.core.input.mode_word;
    req->vgamma_tp = vgamma_tp;
    req->vgamma_ct = vgamma_ct;
}

// A PB grid is at most 32 x 24 cells: every per-cell array of the estimate has that size.
bool pb_grid_fits(awb_core_data* core) {
    const awb_pb_config& pb = core->sensor_setup.pb;
    if (pb.pb_width >= 1 && pb.pb_width <= AWB_PB_STORE_COLS && pb.pb_height >= 1 && pb.pb_height <= AWB_PB_STORE_ROWS) {
        core->sub.core.grid_refused = 0;
        return true;
    }
    if (core->sub.core.grid_refused == 0) {
        core->err_log("[%d][%s] Err: PB grid %d x %d exceeds %d x %d cells\n", core->log_sensor, "set_awb_input",
                      pb.pb_width, pb.pb_height, AWB_PB_STORE_COLS, AWB_PB_STORE_ROWS);
        core->sub.core.grid_refused = 1;
    }
    return false;
}

void statistic_error(awb_core_data* core) {
    core->err_log("[%d][%s] Err: %5d:, %s", core->log_sensor, "set_awb_input", 619, "E_LIBTINDLE_STATISTIC_ERROR");
}

// Mode 1: the diagonal matrix that undoes the previous gain. A zero channel would divide by
// zero; it counts as the unit gain.
void inverse_gain_matrix(awb_core_data* core) {
    awb_core_state& cs = core->sub.core;
    int32_t g[3] = {cs.prev_gain.r, cs.prev_gain.g, cs.prev_gain.b};
    core->log(core->log_enable, "previeous awb gain = (%d, %d, %d)\n", g[0], g[1], g[2]);
    for (int32_t& v : g) {
        if (v <= 0) {
            core->err_log("[%d][%s] previous gain channel %d is not positive, taken as %d\n", core->log_sensor,
                          "set_awb_input", v, kUnitGain);
            v = kUnitGain;
        }
    }
    std::memset(cs.nonbayer_matrix, 0, sizeof(cs.nonbayer_matrix));
    for (int32_t i = 0; i < 3; ++i) {
        cs.nonbayer_matrix[4 * i] = static_cast<int32_t>(kInverseGainNumerator / static_cast<float>(g[i]));
    }
}

int32_t apply_nonbayer(awb_core_data* core) {
    awb_core_state& cs = core->sub.core;
    if (cs.nonbayer_enable == 0) return 0;
    const awb_nonbayer_View nonbayer = awb_view_of<awb_nonbayer_View>(core->sub.tuning.nvram.nonbayer);
    for (int32_t i = 0; i < 9; ++i) cs.nonbayer_matrix[i] = nonbayer.matrix[i];
    if (cs.nonbayer_mode == 1) inverse_gain_matrix(core);
    for (int32_t r = 0; r < 3; ++r) {
        core->log(core->log_enable, " coef| %4d %4d %4d |", cs.nonbayer_matrix[3 * r], cs.nonbayer_matrix[3 * r + 1],
                  cs.nonbayer_matrix[3 * r + 2]);
    }
    core->log(core->log_enable, "AWB none bayer sensor support enable.");
    const int32_t result = awb_nonbayer_convert(core);
    return result < 0 ? result : 0;
}

int32_t clamp_byte(int64_t sum) {
    const int64_t v = (sum + 512) >> 10;
    return static_cast<int32_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

}  // namespace

void awb_stat_dump_name(char name[64], int32_t kind, int32_t counter) {
    std::snprintf(name, 64, "/data/vendor/awb/awb_%d_%d.bin", kind, counter);
}

void cal_illum_dump_buffer(awb_core_data* core, int32_t kind, const void* data, int32_t length) {
    static const char kFn[] = "cal_illum_dump_buffer";
    char name[64];
    awb_stat_dump_name(name, kind, core->sub.core.dump_counter);
    // A link planted at the name must not redirect the write.
    const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0640);
    if (fd < 0) {
        core->err_log("[%s()] Err: %5d:, %s%s", kFn, 2736, "fail to open file to save img: ", name);
        return;
    }
    const uint8_t* p = static_cast<const uint8_t*>(data);
    size_t left = data != nullptr && length > 0 ? static_cast<size_t>(length) : 0;
    bool ok = true;
    while (left > 0) {
        const ssize_t n = write(fd, p, left);
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (close(fd) != 0) ok = false;
    if (!ok) core->err_log("[%s()] Err: %5d:, %s%s", kFn, 2736, "fail to write file to save img: ", name);
}

int32_t awb_stat_convert_dump(awb_core_data* core, const awb_stat_buffer_ref* buffer, int32_t vgamma_tp,
                              int32_t vgamma_ct) {
    awb_core_state& cs = core->sub.core;
    const bool dump = cs.cal_illum.debug == 1;
    // A statistic buffer whose walk waits gets its HLS planes only for the dump, which reads them.
    awb_stat_raw* raw = bufmgr_raw_for_data(core, buffer->data);
    const bool pending = raw != nullptr && raw->pending.valid == 1;
    if (pending && dump) {
        hw_adapt_pending_to_hls(&core->sub.hw_adapt, raw->pending);
        raw->pending.valid = 0;
    }
    if (dump) cal_illum_dump_buffer(core, 0, buffer->data, buffer->size[0]);
    int32_t status = 0;
    hw_adapt_get_result_kind(&core->sub.hw_adapt, status);
    awb_hls_request req;
    fill_hls_request(core, &req, status, vgamma_tp, vgamma_ct);
    req.hls = buffer->data;
    req.size[0] = buffer->size[0];
    req.size[1] = kHlsCapacity;
    awb_algo_stat_desc out;
    bind_algo_stat(core, &out, 8);
    if (pending && !dump) {
        const awb_pending_request from_runs = {req, raw->pending};
        hw_adapt_pending_to_algo(&core->sub.hw_adapt, from_runs, out);
    } else {
        hw_adapt_hls_to_algo(&core->sub.hw_adapt, req, out);
    }
    if (dump) cal_illum_dump_buffer(core, 1, cs.stat, cs.stat_bytes);
    ++cs.dump_counter;
    return 0;
}

int32_t awb_stat_convert_host(awb_core_data* core, const void* stat, int32_t line_size, const int32_t window[2][2],
                              int32_t word) {
    awb_core_state& cs = core->sub.core;
    struct {
        awb_aao_request aao;
        awb_hls_request hls;
    } req;
    std::memset(&req, 0, sizeof(req));
    req.aao.log_gate = core->log_enable == 1 ? 1 : 0;
    req.aao.aao = stat;
    req.aao.row_pitch = line_size;
    const int64_t size = static_cast<int64_t>(line_size) * core->stat.conf.win_num[1];
    req.aao.size = size < 0 ? 0 : size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
    req.aao.hdr_ratio = window[0][0];
    req.aao.hdr_mode = window[0][1];
    fill_hls_request(core, &req.hls, 0, core->props.vgamma_tp, core->props.vgamma_ct);
    (void)word;  // the platforms built here take no further window word
    awb_algo_stat_desc out;
    bind_algo_stat(core, &out, 16);
    // The adaptor's HLS planes are read by nobody but the conversion unless the calibration dump
    // runs: then they are written as ever, otherwise the frame converts straight from the parse.
    const int32_t unread = cs.cal_illum.debug == 1 ? 0 : 1;
    hw_adapt_set_hls_image_unread(&core->sub.hw_adapt, unread);
    hw_adapt_host_to_algo(&core->sub.hw_adapt, req.aao, req.hls, out);
    if (cs.cal_illum.debug == 1) {
        const awb_aao_request& raw = core->sub.hw_adapt.aao_req;
        cal_illum_dump_buffer(core, 0, raw.aao, raw.size);
        cal_illum_dump_buffer(core, 1, cs.stat, cs.stat_bytes);
    }
    ++cs.dump_counter;
    return 0;
}

int32_t awb_nonbayer_convert(awb_core_data* core) {
    awb_core_state& cs = core->sub.core;
    uint8_t* stat = static_cast<uint8_t*>(core->stat.opt_buf);
    if (stat == nullptr) return 0;
    const int64_t blocks = static_cast<int64_t>(core->stat.conf.win_num[0]) * core->stat.conf.win_num[1];
    // The host's grid words may multiply to 2^62: the block count is held against the buffer's
    // room for blocks, not multiplied up to bytes.
    if (blocks <= 0 || blocks > core->stat.opt_size / 8) return 0;
    const int32_t* m = cs.nonbayer_matrix;
    const int32_t* log2 = awb_get_log2_table();
    const int32_t c = core->stat.conf.rotation[0];
    const int32_t s = core->stat.conf.rotation[1];
    awb_box_set boxes = awb_view_of<awb_box_set>(core->sub.tuning.nvram.awbarea);
    const bool reclassify = core->common.rc_cnv == 0;
    cs.cell_sums.valid = 0;  // the blocks change: the frame statistic reads them again
    for (int64_t i = 0; i < blocks; ++i) {
        uint16_t v[4];
        std::memcpy(v, stat + 8 * i, sizeof(v));
        int32_t out[3];
        for (int32_t r = 0; r < 3; ++r) {
            const int64_t sum = static_cast<int64_t>(m[3 * r]) * v[0] + static_cast<int64_t>(m[3 * r + 1]) * v[1] +
                                static_cast<int64_t>(m[3 * r + 2]) * v[2];
            out[r] = clamp_byte(sum);
        }
        for (int32_t k = 0; k < 3; ++k) v[k] = static_cast<uint16_t>(out[k]);
        if (reclassify && (v[3] & 0xF) != kErrorClass) {
            const int32_t d = log2[out[2]] - log2[out[0]];
            const int32_t sum = log2[out[0]] + log2[out[2]] - 2 * log2[out[1]];
            // The rotation pair is the host's: the rotated point wraps in 32 bits as the toolbox's
            // rotation does, and the shift rounds toward minus infinity as it did.
            const int32_t x = awb_wrap::asr(awb_wrap::wadd(awb_wrap::wmul(d, c), awb_wrap::wmul(sum, s)), 8);
            const int32_t y = awb_wrap::asr(awb_wrap::wsub(awb_wrap::wmul(sum, c), awb_wrap::wmul(d, s)), 8);
            const int32_t cls = awb_classify_point_box(x, y, &boxes);
            v[3] = static_cast<uint16_t>((v[3] & ~0xF) | (cls & 0xF));
        }
        std::memcpy(stat + 8 * i, v, sizeof(v));
    }
    return 0;
}

int32_t set_awb_input(awb_core_data* core, const awb_input_t* in) {
    awb_core_state& cs = core->sub.core;
    cs.nonbayer_enable = awb_view_of<awb_nonbayer_View>(core->sub.tuning.nvram.nonbayer).enable;
    copy_frame_input(core, in);

    awb_face_set_enable(core, cs.input.face_enable);
    awb_face_set_input(core);
    awb_sa_set_input(core);
    awb_pdamp_set_input(core);
    awb_pwb_set_input(core);

    core->log(core->log_enable, "[%d][%s] AWB Stat Buf 0x%8x  WH %d x %d  Size %d x %d  LineSize %d, MagNum:%d\n",
              core->log_sensor, "set_awb_input", static_cast<unsigned>(reinterpret_cast<uintptr_t>(in->stat)),
              core->stat.conf.win_num[0], core->stat.conf.win_num[1], core->stat.conf.win_size[0],
              core->stat.conf.win_size[1], in->stat_line_size, in->magic);

    if (!pb_grid_fits(core)) {
        statistic_error(core);
        return E_LIBTINDLE_STATISTIC_ERROR;
    }
    cs.light.cells = static_cast<int32_t>(core->sensor_setup.pb.pb_width) * core->sensor_setup.pb.pb_height;
    cs.light.blocks = core->stat.win_count;

    awb_stat_buf_desc desc;
    std::memset(&desc, 0, sizeof(desc));
    bool held = bufmgr_get_latest_buf(core->sensor, &desc) == 0;
    if (held && in->streaming == 0 && in->stat != nullptr) {
        bufmgr_release_buf(core->sensor, &desc);
        held = false;
    }
    const int32_t tp = core->props.vgamma_tp;
    const int32_t ct = core->props.vgamma_ct;
    const awb_stat_setup& stat = core->stat;
    if (stat.aao != nullptr && stat.aao_size >= kHlsCapacity) {
        const awb_stat_buffer_ref ref = {stat.aao, {stat.aao_size, stat.aao_size}, in->magic};
        awb_stat_convert_dump(core, &ref, tp, ct);
        if (held) bufmgr_release_buf(core->sensor, &desc);
    } else if (!held) {
        if (in->stat == nullptr) {
            statistic_error(core);
            return E_LIBTINDLE_STATISTIC_ERROR;
        }
        awb_stat_convert_host(core, in->stat, in->stat_line_size, cs.input.window, in->stat_word);
    } else {
        const awb_stat_buffer_ref ref = {desc.data, {desc.capacity, desc.capacity}, desc.magic};
        awb_stat_convert_dump(core, &ref, tp, ct);
        bufmgr_release_buf(core->sensor, &desc);
    }

    const int32_t result = apply_nonbayer(core);
    if (result < 0) return result;
    pb_weight_prepare(core);
    return 0;
}
