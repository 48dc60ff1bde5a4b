// The core-side calls into the assists: each packs core state into the record its sub-module
// expects, calls the sub-module and stores the answer back into the core context.
#include <cstring>

#include "assists/aimap/aimap.h"
#include "toolbox/awb_wrap.h"
#include "assists/face/face.h"
#include "assists/paneldamping/paneldamping.h"
#include "assists/pwb/pwb.h"
#include "assists/sunsky/sunsky.h"
#include "base/awb_default_func.h"
#include "base/awb_slot.h"
#include "core/awb_submodule_calls.h"
#include "tuning/awb_tuning_view.h"

namespace {

// Byte offsets in the face-preference result record.
constexpr size_t kPrefBase = 52;       // base gain pair (R, B)
constexpr size_t kPrefGmOffset = 60;   // GM-offset gain pair
constexpr size_t kPrefGmPref = 68;     // GM-preference gain pair
constexpr size_t kPrefAlgo = 84;       // algorithm preference gain pair
constexpr size_t kPrefPrediction = 92; // the face module's 60-byte prediction
// The kPred offsets count from the start of the whole record, not from the prediction: 96 is
// kPrefPrediction + 4, the prediction's second word, and 112 is its sixth. Moving kPrefPrediction
// means moving all four.
constexpr size_t kPredLight = 96;
constexpr size_t kPredGainR = 100;
constexpr size_t kPredGainB = 108;
constexpr size_t kPredLocus = 112;     // three locus words
constexpr int32_t kPredictionSize = 60;
static_assert(sizeof(face_assist_result) == kPredictionSize, "the face prediction is the face assist's result");

// Copying the bytes avoids any demand on the record's alignment. Nothing checks the offset, so the
// caller must keep at + 4 within the record.
int32_t get_word(const uint8_t* record, size_t at) {
    int32_t v;
    std::memcpy(&v, record + at, sizeof v);
    return v;
}

// Writes eight bytes from the offset on: a goes first and b four bytes later, which is why readers
// of a pair use at and at + 4.
void put_pair(uint8_t* record, size_t at, int32_t a, int32_t b) {
    const int32_t pair[2] = {a, b};
    std::memcpy(record + at, pair, sizeof pair);
}

int32_t prop(const awb_core_data* core, const char* name) { return awb_read_int_property(core->get_prop, name); }

// a x b / 512, rounded half away from zero.
int32_t q9_mul(int32_t a, int32_t b) {
    // The product is formed in 64 bits, since two gains can overflow 32. With 512 as unit gain,
    // 1024 x 768 / 512 gives 1536, and a factor of 512 leaves the other gain unchanged.
    return static_cast<int32_t>(awb_div_round_long(static_cast<int64_t>(a) * b, 512));
}

}  // namespace

// Face.

int32_t awb_face_set_fd_info(awb_core_data* core, const face_fd_info& fd) {
    if (core == nullptr) return AWB_E_NO_CONTEXT;
    return face_set_fd_info(&core->sub.face, fd);
}

// The face module's result is dropped, so a refusal there still logs the faces and returns AWB_OK.
// Only a missing core is reported to the caller.
int32_t set_fd_area(awb_core_data* core, const face_fd_info& fd) {
    if (core == nullptr) return AWB_E_NO_CONTEXT;
    awb_face_set_fd_info(core, fd);
    // The autotest property forces the line out even when logging is off.
    const int32_t level = core->log_enable != 0 || core->props.autotest != 0 ? 1 : 0;
    // The count is logged as its low byte, signed; the area is the first face's box words in
    // record order.
    const int32_t count = static_cast<int8_t>(fd.count & 0xFF);
    // Read without looking at the count: with no face detected, the line shows whatever the record
    // holds in its first box.
    const int32_t* box = fd.face[0].box;
    core->log(level,
              "[CAT][AWB] sensor_index:%d FDCount:%d FDAreaLeft:%d FDAreaRight:%d FDAreaTop:%d FDAreaBottom:%d "
              "SetFDInfo:Stamp",
              core->log_sensor, count, box[0], box[1], box[2], box[3]);
    return AWB_OK;
}

// Word 0 tells the face modules whether the frame smooths over time (the host's smooth-enable
// flag), not which white-balance mode runs.
int32_t awb_face_set_input(awb_core_data* core) {
    // The record is filled by position, so the order of these words is the contract with the face
    // module. The strobe and log words become 1 only for the exact value 1, while any nonzero
    // smooth-enable counts.
    const face_input input = {{core->sub.core.input.smooth_enable != 0 ? 1 : 0,
                               core->main.strobe == 1 ? 1 : 0,
                               core->log_enable == 1 ? 1 : 0,
                               core->scene_lv[0],
                               core->scene_lv[1],
                               static_cast<int32_t>(core->face_state),
                               core->props.alg_log_level,
                               0,
                               0}};
    face_set_input(&core->sub.face, input);
    return AWB_OK;
}

// Decides each of the three switches from the mode, the tuning and two debug properties, hands
// them to the face module and returns them to the caller. The rows of the tuning list, the
// property table and the output share one order: preference, avoid face area, assist.
int32_t awb_face_set_enable(awb_core_data* core, int32_t enables[3]) {
    if (enables == nullptr) return AWB_E_NO_CONTEXT;
    const bool automatic = core->main.awb_mode == 1;
    const awb_working_tuning& t = core->sub.tuning;
    const int32_t tuning[3] = {awb_head_of<awb_enable_Head>(t.facepref).enable,
                               awb_view_of<awb_facecmn_View>(t.facecmn).enable,
                               awb_head_of<awb_enable_Head>(t.faceast).enable};
    static const char* const kForce[3][2] = {
        {"vendor.debug.faceawb.pref.force_enable", "vendor.debug.faceawb.pref.force_disable"},
        {"vendor.debug.avoidfacearea.force_enable", "vendor.debug.avoidfacearea.force_disable"},
        {"vendor.debug.faceawb.assist.force_enable", "vendor.debug.faceawb.assist.force_disable"},
    };
    for (int i = 0; i < 3; ++i) {
        // A force-enable property works in every mode; the tuning's own switch counts only in mode
        // 1. In another mode with tuning {1, 1, 1} and only the avoidfacearea force-enable set,
        // the result is {0, 1, 0}.
        const bool on = prop(core, kForce[i][0]) != 0 || (automatic && tuning[i] != 0);
        // Force-disable is tested last and wins over both the tuning and force-enable.
        enables[i] = on && prop(core, kForce[i][1]) == 0 ? 1 : 0;
    }
    face_set_enable(&core->sub.face, face_enables{enables[0], enables[1], enables[2]});
    // The face step of the frame statistic runs the face assist while it is enabled: with faces it
    // predicts, without them it holds and fades its last answer.
    core->face_pref_active = enables[2];
    return AWB_OK;
}

// Runs the face assist, stores its prediction in the preference record, derives a preference gain
// for the predicted light and multiplies the two into the face gain. With the assist off it
// returns at once, and the record and face gain keep their earlier values.
int32_t face_awb_apply_prefer_color(awb_core_data* core) {
    if (core->face_pref_active != 1) return AWB_OK;
    uint8_t* rec = core->face_pref.prediction;
    // The sun/sky probability counts only while that assist is enabled; otherwise 0 stands in, so
    // a leftover value in the core cannot reach the face assist.
    const int32_t assist_in[2] = {sa_is_enabled(&core->sub.sunast) ? core->assist_info.sa_scene_prob[0] : 0,
                                  static_cast<int32_t>(core->face_state)};
    face_assist_predict(&core->sub.face, assist_in);
    face_assist_result prediction = {};
    face_get_assist_result(&core->sub.face, prediction);
    // The copy must come before the get_word calls below, which read the light, gains and locus
    // words back out of the record. awb_face_entry_source reads the same bytes later.
    std::memcpy(rec + kPrefPrediction, &prediction, sizeof prediction);

    const int32_t light = get_word(rec, kPredLight);
    const int32_t light_class = awb_get_light_class(light);
    // Light classes above 2 skip the locus step and take the unit preference, so the face gain
    // becomes the predicted gain itself.
    if (light_class > 2) {
        put_pair(rec, kPrefAlgo, 512, 512);
    } else {
        // The context below keeps a pointer to this local copy of the slopes, so the copy has to
        // live until both locus calls are done.
        awb_locus_line line = {core->common.slope[0], core->common.slope[1], core->common.slope[2],
                               core->common.slope[3], core->common.slope[4]};
        const awb_locus_context ctx = {&line, core->scene_lv[0]};
        const awb_nvram_layout& t = core->sub.tuning.nvram;
        const awb_locus_class_tuning tuning = awb_locus_tuning_of(t.prefercolor, t.refinement, light_class);
        awb_locus_point point = {};
        // The projection fills the point that the next call adjusts, so the two cannot be swapped.
        // The adjusted point's out_r and out_b become the preference pair.
        awb_project_to_locus(&ctx, &point, get_word(rec, kPredLocus), get_word(rec, kPredLocus + 4),
                             get_word(rec, kPredLocus + 8));
        awb_adjust_gain_by_locus_distance(&ctx, light_class, &tuning, &point);
        put_pair(rec, kPrefAlgo, point.out_r, point.out_b);
        // Entered only when the locus step asked for a real change: a pair of exactly (512, 512)
        // leaves the GM gains as they are even with gm_disable set.
        if (core->gm_disable == 1 && (point.out_r != 512 || point.out_b != 512)) {
            core->log(core->log_enable,
                      "[%d][%s] Disable GMOffset/PrefGain for face!! Orig GMOfsGain(%d, %d), GMPrefGain(%d, %d)\n",
                      core->log_sensor, "face_awb_apply_prefer_color", get_word(rec, kPrefGmOffset),
                      get_word(rec, kPrefGmOffset + 4), get_word(rec, kPrefGmPref), get_word(rec, kPrefGmPref + 4));
            // Replaces the locus result with base x GM preference. A base of 520 and a preference
            // of 540 give 280,800 / 512 = 548.4, stored as 548. This has to precede the reset of
            // the GM-preference pair, or the product would be just the base.
            put_pair(rec, kPrefAlgo, q9_mul(get_word(rec, kPrefBase), get_word(rec, kPrefGmPref)),
                     q9_mul(get_word(rec, kPrefBase + 4), get_word(rec, kPrefGmPref + 4)));
            // The GM preference is now part of the algorithm pair, so its own slot goes back to
            // unit gain. The GM-offset pair in the record is logged but not changed.
            put_pair(rec, kPrefGmPref, 512, 512);
            core->gm_pair2[0] = core->gm_pair2[1] = 512;
        }
    }
    const int32_t pred_r = get_word(rec, kPredGainR), pred_b = get_word(rec, kPredGainB);
    // Read back from the record, so the unit, locus and GM variants all arrive here the same way.
    const int32_t pref_r = get_word(rec, kPrefAlgo), pref_b = get_word(rec, kPrefAlgo + 4);
    // For example, a predicted gain of 900 with a preference of 548 gives 493,200 / 512 = 963.3,
    // so 963.
    core->face_pref.face_gain.r = q9_mul(pred_r, pref_r);
    core->face_pref.face_gain.b = q9_mul(pred_b, pref_b);
    core->log(core->log_enable,
              "[%d][%s] PredictLight(%d) PredictorGain(%d, %d), AlgoPreferGain(%d, %d), FaceGain(%d, %d) \n",
              core->log_sensor, "face_awb_apply_prefer_color", light, pred_r, pred_b, pref_r, pref_b,
              core->face_pref.face_gain.r, core->face_pref.face_gain.b);
    return AWB_OK;
}

bool awb_face_entry_source(const awb_core_data* core, const int32_t knots[2], awb_xy_point* p, int32_t* q,
                           int32_t* size_ratio) {
    // From here offsets count from the start of the prediction, unlike the kPred constants.
    const uint8_t* rec = core->face_pref.prediction + kPrefPrediction;
    // The first byte is the detected flag. When it is 0 the three outputs are left unwritten, so
    // the caller must test the return value before using them.
    if (rec[0] == 0) return false;
    *p = {get_word(rec, 32), get_word(rec, 36)};
    // Three confidence words: their product saturates in 64 bits (exact wherever it fits).
    const int64_t conf = awb_div_round_long(
        awb_wrap::smul64(awb_wrap::smul64(get_word(rec, 48), get_word(rec, 52)), get_word(rec, 56)), 10000);
    *q = awb_interp_clamped(static_cast<int32_t>(conf > INT32_MAX ? INT32_MAX : (conf < INT32_MIN ? INT32_MIN : conf)),
                            knots[0], knots[1], 0, 100);
    *size_ratio = awb_div_round(core->sub.face.result.max_size, 40);
    return true;
}

int32_t awb_face_assist_calc_p3(awb_core_data* core, int32_t light, awb_xy_point light_xy,
                                const awb_xy_point* calibration_xy, int32_t default_p, int32_t* pface_out,
                                int32_t* p3_out) {
    // A missing calibration point is passed on as (0, 0), which the face module cannot tell from a
    // real point at the origin.
    const awb_xy_point cal = calibration_xy != nullptr ? *calibration_xy : awb_xy_point{0, 0};
    const face_p3_input input = {light, default_p, {light_xy.x, light_xy.y}, {cal.x, cal.y}};
    // Preset so that anything face_calc_p3 leaves unwritten reads as the light's own probability
    // and a P3 of 100.
    int32_t output[2] = {default_p, 100};
    face_calc_p3(&core->sub.face, input, output);
    if (pface_out != nullptr) *pface_out = output[0];
    if (p3_out != nullptr) *p3_out = output[1];
    return AWB_OK;
}

// Takes the face context itself instead of the core; a null one reads as state 0.
int32_t awb_face_get_state(face_ast_data* face) {
    if (face == nullptr) return 0;
    int32_t word = 0;
    face_get_aifa_state(face, word);
    return word;
}

int32_t predict_face_pref_process(awb_core_data* core) {
    // Starts at 0, so the step is refused unless the face module positively reports 1.
    int32_t ready = 0;
    face_get_pref_enable(&core->sub.face, ready);
    if (ready != 1) return AWB_E_BAD_ARGUMENT;
    // The frame's target, the unit gain, the share of the grid's cells that a light took
    // (percent) and the light probabilities.
    const awb_light_stat& ls = core->sub.core.light;
    const awb_gain_triple& target = core->sub.core.target.target;
    face_pref_input input = {};
    input.gain[0] = target.r;
    input.gain[1] = target.g;
    input.gain[2] = target.b;
    input.unit[0] = core->unit_gain.r;
    input.unit[1] = core->unit_gain.g;
    input.unit[2] = core->unit_gain.b;
    // The product is widened to 64 bits before dividing. With 150 neutral cells of 600 the ratio
    // is 25; a grid without cells gives 0 instead of a division by zero, and the clamp holds the
    // result within 0 to 100.
    input.neutral_ratio = ls.cells > 0 ? awb_clamp(static_cast<int32_t>(static_cast<int64_t>(ls.total_pb) * 100 / ls.cells), 0, 100) : 0;
    static_assert(sizeof(input.p) == sizeof(ls.p), "a probability for each light");
    std::memcpy(input.p, ls.p, sizeof input.p);
    // Preset with the current target, so a component the prediction does not write keeps its
    // value.
    int32_t output[3] = {target.r, target.g, target.b};
    const int32_t result = face_pref_predict(&core->sub.face, input, output);
    // A failed prediction is logged and leaves the target untouched, yet returns AWB_OK. The error
    // code is kept for a preference that could not run at all.
    if (result != 0) {
        core->err_log("[%d][%s] do FacePref prediction fail (%d)\n", core->log_sensor, "predict_face_pref_process",
                      result);
        return AWB_OK;
    }
    core->sub.core.target.target = {output[0], output[1], output[2]};
    return AWB_OK;
}

int32_t awb_face_set_aifa_enable(awb_core_data* core, int32_t enable) {
    if (core == nullptr) return AWB_E_NO_CONTEXT;
    return face_set_aifa_enable(&core->sub.face, enable);
}

int32_t awb_face_set_aifa_info(awb_core_data* core, const awb_aifa_info& record) {
    if (core == nullptr) return AWB_E_NO_CONTEXT;
    // The host's record holds the face sub-module's whole, pointers included.
    static_assert(sizeof(face_aifa_info) <= sizeof(awb_aifa_info), "the AIFA information fits the host's record");
    face_aifa_info info;
    // Only the leading bytes that the face record covers are taken. The copy is shallow: pointers
    // in it still name the host's buffers.
    std::memcpy(&info, &record, sizeof info);
    return face_set_aifa_info(&core->sub.face, info);
}

// Panel damping.

// The frame's LV and LV + 40 as the frame input brought them into the core context.
int32_t awb_pdamp_set_input(awb_core_data* core) {
    awb_pdamp_input input;
    // Clears padding as well as fields, since the record is handed over as raw memory with its
    // size.
    std::memset(&input, 0, sizeof(input));
    // Only the low byte is compared with 1, so higher bits in log_enable do not switch this flag
    // off.
    input.log_flag = static_cast<int8_t>((core->log_enable & 0xFF) == 1 ? 1 : 0);
    input.lv = core->scene_lv[0];
    input.lv2 = core->scene_lv[1];
    pdamp_set_input(&core->sub.pdamp, &input, sizeof input);
    return AWB_OK;
}

// The step sees the estimate as it stands, the frame's sums and point under the D65 gain, and the
// frame's neutral cells against the grid's cells.
int32_t awb_pdamp_process(awb_core_data* core) {
    const awb_core_state& cs = core->sub.core;
    const awb_frame_sums& frame = cs.frame;
    // Sums too large for the record are halved together with their count: the means stay.
    int64_t sum[3] = {frame.r, frame.g, frame.b};
    int64_t pixels = frame.count;
    // All three sums shift together, which also keeps their ratios. Sums of 3,000,000,000,
    // 1,000,000,000 and 500,000,000 over 1,000,000 pixels need one pass: the first becomes
    // 1,500,000,000 over 500,000, still a mean of 3,000.
    while (sum[0] > INT32_MAX || sum[1] > INT32_MAX || sum[2] > INT32_MAX) {
        for (int64_t& v : sum) v >>= 1;
        pixels >>= 1;
    }
    awb_pdamp_step_in input;
    std::memset(&input, 0, sizeof(input));
    input.damped_gain = cs.target.target;
    input.wb_gain = core->common.stat_cal;
    // After the loop each sum fits 32 bits from above; a negative one, which the loop does not
    // look at, becomes 0.
    for (int32_t c = 0; c < 3; ++c) input.sum[c] = static_cast<int32_t>(sum[c] < 0 ? 0 : sum[c]);
    input.xy = frame.xy;
    // Halving can take a small count down to 0, so the record carries at least 1.
    input.pixels = static_cast<int32_t>(pixels < 1 ? 1 : pixels);
    input.bright_ref = core->common.pb_count;
    input.bright_p0 = cs.light.total_pb;
    input.bright_reweight = core->scene_lv[1];
    awb_pdamp_step_out output;
    std::memset(&output, 0, sizeof(output));
    const int32_t result = pdamp_step(&core->sub.pdamp, input, output);
    // Three outcomes: not applied restores the tuning's speed and leaves the gain alone, 0 takes
    // both gain and speed from the step, and any other result changes neither. The caller receives
    // the code in every case.
    if (result == PDAMP_NOT_APPLIED) {
        core->main.speed = awb_view_of<awb_convergency_View>(core->sub.tuning.nvram.convergency).speed;
    } else if (result == 0) {
        core->sub.core.target.target = output.gain;
        core->main.speed = output.speed;
    }
    return result;
}

// Sun/sky.

int32_t awb_sa_set_input(awb_core_data* core) {
    sa_set_input(&core->sub.sunast);
    return AWB_OK;
}

int32_t awb_sa_get_scene_prob(awb_core_data* core) {
    // A reference to the core's own array, so the assist writes straight into the place that
    // face_awb_apply_prefer_color reads.
    int32_t (&prob)[2] = core->assist_info.sa_scene_prob;
    if (sa_get_scene_prob(&core->sub.sunast, prob) != 0) {
        // A failed call may leave old or partial values behind; clearing them makes the failure
        // read as no sun/sky scene.
        prob[0] = prob[1] = 0;
        return AWB_E_NO_FUNCTION;
    }
    return AWB_OK;
}

// AI map.

int32_t awb_moonast_set_input(awb_core_data* core) {
    if (core == nullptr) return AWB_OK;
    const awb_ma_info& host = core->assist_info.ma;
    // The map is handed on as a typed pointer to the host's memory; its contents are not copied
    // here.
    const moonast_info info = {host.lv, static_cast<const moonast_map*>(host.map), static_cast<uint32_t>(host.magic)};
    moonast_set_input(&core->sub.moonast, &info, core->sub.core.input.smooth_enable);
    return AWB_OK;
}

int32_t awb_moonast_set_enable(awb_core_data* core, int32_t flag) {
    // Any nonzero flag is passed on as exactly 1.
    if (core != nullptr) moonast_set_enable(&core->sub.moonast, flag != 0 ? 1 : 0);
    return AWB_OK;
}

int32_t awb_moonast_get_config(awb_core_data* core, moonast_nvram_config& out) {
    if (core != nullptr) moonast_get_config(&core->sub.moonast, out);
    return AWB_OK;
}

int32_t awb_moonast_count_invalid_blocks(awb_core_data* core) {
    if (core == nullptr) return AWB_OK;
    const awb_pb_config& pb = core->sensor_setup.pb;
    // The buffer's row length in blocks, which can exceed the width in use. It is passed on
    // separately so that the counter can step from row to row.
    const int32_t stride = core->stat.conf.win_num[0];
    // The grid is measured in cells and the buffer in blocks: 30 cells of 4 blocks make 120
    // blocks, which fit a stride of 128. The product is taken in 64 bits so that it cannot wrap.
    const int64_t width = static_cast<int64_t>(pb.pb_width) * pb.filter_width;
    const int64_t height = static_cast<int64_t>(pb.pb_height) * pb.filter_height;
    // Only rows the statistic buffer holds whole are read.
    const bool fits = width >= 0 && height >= 0 && width <= stride && height <= core->stat.conf.win_num[1] &&
                      core->stat.opt_buf != nullptr &&
                      // Both words the host's (up to 2^62 blocks): held against the buffer's room for
                      // blocks, not multiplied up to bytes.
                      static_cast<int64_t>(stride) * core->stat.conf.win_num[1] <= core->stat.opt_size / 8;
    const auto* blocks = static_cast<const moonast_stat_block*>(core->stat.opt_buf);
    // When the grid does not fit, the call is still made, with a null buffer and zero size, so the
    // sub-module hears of the frame but has nothing to read.
    moonast_count_invalid_blocks(&core->sub.moonast, fits ? blocks : nullptr, fits ? static_cast<int32_t>(width) : 0,
                                 fits ? static_cast<int32_t>(height) : 0, stride);
    return AWB_OK;
}

int32_t awb_moonast_reset_frame_sum(awb_core_data* core) {
    if (core != nullptr) moonast_reset_frame_sum(&core->sub.moonast);
    return AWB_OK;
}

int32_t awb_moonast_grid_weights(awb_core_data* core, const moonast_block* in, int32_t rows, int32_t cols,
                                 moonast_block* out, int32_t* extra) {
    constexpr int32_t kCells = AWB_PB_STORE_ROWS * AWB_PB_STORE_COLS;
    if (in == nullptr || out == nullptr || extra == nullptr) return AWB_OK;
    // Bounding each side on its own also bounds the product by kCells, which keeps the scene array
    // below from overrunning. An empty grid is accepted.
    if (rows < 0 || cols < 0 || rows > AWB_PB_STORE_ROWS || cols > AWB_PB_STORE_COLS) return AWB_E_BAD_ARGUMENT;
    const int32_t count = rows * cols;
    // The pass-through answer is written first, so each early return below leaves complete output.
    for (int32_t k = 0; k < count; ++k) {
        out[k] = in[k];
        extra[k] = 0;
    }
    if (core == nullptr || core->sub.moonast.ma_type != 1) return AWB_OK;
    int32_t scene[kCells];
    sa_get_grid_scene_types(&core->sub.sunast, rows, cols, core->sensor_setup.pb.pb_width, scene);
    // The sun/sky assist's marker for no scene is translated to -1 before the AI map sees it.
    for (int32_t k = 0; k < count; ++k) {
        if (scene[k] == SUNAST_SCENE_NONE) scene[k] = -1;
    }
    moonast_get_grid_weights(&core->sub.moonast, in, scene, rows, cols, out, extra);
    // Negative reductions are cut to 0: -3 becomes 0 and 7 stays 7.
    for (int32_t k = 0; k < count; ++k) extra[k] = extra[k] > 0 ? extra[k] : 0;
    return AWB_OK;
}

// All four pointers are required in either mode; if one is null nothing is written. With ma_type 1
// only f and t are passed on, and with a type other than 1 or 2 the caller's values stay, so the
// gains should hold valid values beforehand.
int32_t awb_moonast_predict_gain(awb_core_data* core, awb_gain_triple* f, awb_gain_triple* w, awb_gain_triple* t,
                                 awb_gain_triple* s) {
    if (core == nullptr || f == nullptr || w == nullptr || t == nullptr || s == nullptr) return AWB_OK;
    moonast_data* ma = &core->sub.moonast;
    if (ma->ma_type == 1) {
        moonast_get_feature_gain(ma, f);
        moonast_get_feature_gain(ma, t);
    } else if (ma->ma_type == 2) {
        moonast_predict_gain(ma, f);
        *w = *t = *s = *f;
    }
    return AWB_OK;
}

int32_t awb_moonast_calc_light_prob(awb_core_data* core, int32_t prob[AWB_LIGHT_COUNT]) {
    // In any other mode the array is left as the caller filled it.
    if (core->sub.moonast.ma_type == 1) moonast_calc_light_prob(&core->sub.moonast, prob);
    return AWB_OK;
}

// PWB.

int32_t awb_pwb_set_input(awb_core_data* core) { return pwb_set_input(&core->sub.pwb); }
