// The tuning sources of the v7 core: parameter sets of the database and the host's NVRAM blocks
// into the working tuning, the loading and reopening commands and the read-back of sets.
#include "v7_0/awb_tuning.h"

#include <cstring>
#include <memory>

#include "awb_db_DBHandle.h"
#include "base/awb_slot.h"
#include "v7_0/awb_common_var.h"
#include "v7_0/awb_debug_control.h"
#include "v7_0/awb_stat_config.h"
#include "v7_0/awb_v7_0.h"
#include "tuning/awb_tuning_view.h"

namespace {

// The only rotation unit nvram_valid accepts in an NVRAM block.
constexpr int32_t kRotationUnit = 256;
constexpr int32_t kNvramErrLine = 5908;
// The value of 1.0 in the colour matrices, with ten fractional bits.
constexpr int32_t kQ10One = 1024;
// Words of the NVRAM records the validity check reads.
constexpr int32_t kSpatGainWords = 15;
// The groups the working tuning takes, the first five handed out (the lite group is not one).
constexpr int32_t kTuningGroups = 5;

// Copies one member of the loaded normal group into its place of the NVRAM layout.
template <typename Member>
void take(Member& dst, const Member& src) {
    // Both arguments deduce the same Member, so members of different types do not compile and the
    // length is right for both sides.
    std::memcpy(&dst, &src, sizeof(dst));
}

// Spreads the loaded groups over the working tuning. The normal, hardware, sun and face-side
// groups are dereferenced without a test, so the caller must have seen awb_is_db_param_ready
// return true. Most records are copied; the last few are only pointed to.
void copy_database_groups(awb_core_data* core) {
    awb_working_tuning& t = core->sub.tuning;
    awb_nvram_layout& n = t.nvram;
    const config::awb_groupnormal_Param& g = *core->db.groupnormal;
    take(n.otpgain, g.otpgain);
    take(n.tuningunitgain, g.tuningunitgain);
    take(n.d65gain, g.d65gain);
    take(n.otpvalue, g.otpvalue);
    take(n.calibrate, g.calibrate);
    take(n.spatgain, g.spatgain);
    take(n.awbarea, g.awbarea);
    take(n.pwb, g.pwb);
    take(n.cct, g.cct);
    take(n.nonbayer, g.nonbayer);
    take(n.linearaao, g.linearaao);
    take(n.prefergain, g.prefergain);
    take(n.spatpredictor, g.spatpredictor);
    take(n.temporalpredictor, g.temporalpredictor);
    take(n.noisereduce, g.noisereduce);
    take(n.sunset, g.sunset);
    take(n.subwinf, g.subwinf);
    take(n.subwincwf, g.subwincwf);
    // The layout holds the first part of the extra colours only.
    n.extra_colours = awb_head_of<awb_nvram_extra_colours>(g.extracolor);
    take(n.excludecolor, g.excludecolor);
    take(n.sky, g.sky);
    take(n.nonneutral, g.nonneutral);
    take(n.dayprob, g.dayprob);
    take(n.p1, g.p1);
    take(n.convergency, g.convergency);
    take(n.prefercolor, g.prefercolor);
    take(n.refinement, g.refinement);
    take(n.statlimit, g.statlimit);
    take(n.statsmooth, g.statsmooth);
    take(n.paneldamping, g.paneldamping);
    take(n.chip, g.chip);
    take(n.pbweight, g.pbweight);
    take(n.oneshot, g.oneshot);
    take(n.mwb, g.mwb);
    take(n.info, g.info);
    take(t.hwconfig, core->db.grouphwstat->hwconfig);
    take(t.aisanvram, core->db.groupaisa->aisanvram);
    take(t.aimanvram, core->db.groupaima->aimanvram);
    // The HDR group is optional. Without it the working HDR record keeps its contents, and db_hdr
    // below becomes null, which is what hdr_wb_allocate_working_buf tests.
    if (core->db.grouphdrwb != nullptr) {
        static_assert(sizeof(t.hdr) == sizeof(config::awb_grouphdrwb_Param), "the HDR copy is the whole group");
        std::memcpy(&t.hdr, core->db.grouphdrwb, sizeof(t.hdr));
    }
    take(t.misc, g.misc);
    take(t.facecmn, g.facecmn);
    take(t.facepref, g.facepref);
    take(t.faceast, g.faceast);
    take(t.prefercolorv20, g.prefercolorv20);
    // From here on these are pointers into the database's memory, not copies. They hold only as
    // long as the handle's groups do, so set_db_path clears them when it gives the handle up.
    t.db_hdr = core->db.grouphdrwb;
    t.db_colorsensor = &g.colorsensor;
    t.db_weightcontrol = &g.weightcontrol;
    t.db_extracolorv30 = &g.extracolorv30;
}

// The AWB block must carry the module's D65 gain, slope denominator and spatial gains, and the
// rotation unit of the chip record.
bool nvram_valid(const awb_core_data* core, const awb_nvram_layout& n) {
    const awb_gain_triple d65 = awb_view_of<awb_d65gain_View>(n.d65gain).gain;
    const int32_t slope = awb_view_of<awb_calibrate_View>(n.calibrate).slope_b;
    int32_t spat[kSpatGainWords];
    // Starts with the gain and slope tests; the spatial gains and the rotation unit are added
    // below. One zero word anywhere is enough to reject the whole block.
    bool valid = d65.r != 0 && d65.g != 0 && d65.b != 0 && slope != 0;
    const awb_spatgain_View spat_gain = awb_view_of<awb_spatgain_View>(n.spatgain);
    // Flattens five gain triples into 15 words, so that the zero test and the error line can use
    // plain indices: triple 2 fills words 6 to 8.
    for (int32_t i = 0; i < kSpatGainWords / 3; ++i) {
        const awb_gain_triple& g = spat_gain.ref_gain[i];
        spat[3 * i] = g.r;
        spat[3 * i + 1] = g.g;
        spat[3 * i + 2] = g.b;
    }
    for (int32_t i = 0; i < kSpatGainWords; ++i) valid = valid && spat[i] != 0;
    const int32_t unit = awb_view_of<awb_chip_View>(n.chip).rotation_unit;
    valid = valid && unit == kRotationUnit;
    if (!valid) {
        // Prints all the words tested, not just the failing one, so the cause has to be found by
        // looking for a zero or for a unit other than 256.
        core->err_log(
            "[CAT][AWB] sensor_index:%d NvramErrLine:%d, SlopeDenominator:%d D65GainR:%d D65GainG:%d D65GainB:%d"
            "LowSpatGainR:%d LowSpatGainG:%d LowSpatGainB:%dHighSpatGainR:%d HighSpatGainG:%d HighSpatGainB:%d"
            "TemporalGainR:%d TemporalGainG:%d TemporalGainB:%dLowSpatCwfDfGainR:%d LowSpatCwfDfGainG:%d "
            "LowSpatCwfDfGainB:%dHighSpatCwfDfGainR:%d HighSpatCwfDfGainG:%d HighSpatCwfDfGainB:%d "
            "RotationMatrixUnit:%d NvramParam:Fail\n",
            core->log_sensor, kNvramErrLine, slope, d65.r, d65.g, d65.b, spat[0], spat[1], spat[2], spat[3], spat[4],
            spat[5], spat[6], spat[7], spat[8], spat[9], spat[10], spat[11], spat[12], spat[13], spat[14], unit);
    }
    return valid;
}

// Takes and returns full words, so it also limits values beyond a byte, such as the assist scale
// of 128 to 2048.
int32_t clamp_byte(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// Byte `k` of a tuning word (the words are little-endian: byte 0 is its bits 0 to 7).
uint8_t byte_of(int32_t word, int32_t k) { return static_cast<uint8_t>(static_cast<uint32_t>(word) >> (8 * k)); }

// The word with its byte `k` replaced.
int32_t with_byte(int32_t word, int32_t k, uint8_t v) {
    // The unsigned shifts keep a byte with its top bit set from disturbing its neighbours.
    // Replacing byte 1 of 0x11223344 by 0xAA gives 0x1122AA44. k must be 0 to 3, as a shift of 32
    // or more is undefined.
    const uint32_t mask = 0xffu << (8 * k);
    return static_cast<int32_t>((static_cast<uint32_t>(word) & ~mask) | (static_cast<uint32_t>(v) << (8 * k)));
}

// The word with its low half cleared.
int32_t without_low_half(int32_t word) { return static_cast<int32_t>(static_cast<uint32_t>(word) & 0xffff0000u); }

// The packed heads are the records' leading bytes, word for word.
static_assert(offsetof(awb_facecmn_View, speed_word) == offsetof(awb_nvram_face_cmn_head, speed_word),
              "the common head packs the record's words");
static_assert(offsetof(awb_faceast_View, scale) == offsetof(awb_nvram_face_ast_head, scale),
              "the assist head packs the record's words");
// Copying the head therefore stops just short of the speed, which the conversions below handle on
// its own.
static_assert(sizeof(awb_nvram_face_packed::pref_head) == offsetof(awb_facepref_View, speed),
              "the preference head ends at its speed");

// The result record goes to the host over at most the bytes it gave.
void copy_result(void* out, uint32_t out_size, const awb_load_result& result) {
    // A host that wants no result passes null; one with a shorter buffer gets the record's leading
    // bytes.
    if (out == nullptr) return;
    std::memcpy(out, &result, out_size < sizeof(result) ? out_size : sizeof(result));
}

}  // namespace

// Tells whether a complete database set can be copied. The HDR and lite groups are not asked for,
// so code using those must test them itself. set_awb_param picks between database and NVRAM tuning
// by this answer.
bool awb_is_db_param_ready(const awb_core_data* core) {
    const awb_db_state& db = core->db;
    return db.cur_key != nullptr && db.cur_key->awb_ParamID >= 1 && db.groupnormal != nullptr &&
           db.grouphwstat != nullptr && db.groupaisa != nullptr && db.groupaima != nullptr;
}

// Serves two callers. awb_load_db_data passes no input, which copies the loaded set into the
// working tuning. A start passes the host's input, which stores mode, sensor information and
// statistic configuration, and takes the NVRAM blocks only when no database set is ready.
int32_t set_awb_param(awb_core_data* core, const awb_init_input_t* in) {
    core->tuning_status = 0;
    const bool ready = awb_is_db_param_ready(core);
    if (ready && in == nullptr) {
        copy_database_groups(core);
        core->db.param_id = core->db.cur_key->awb_ParamID;
        // Marks the tuning as new, as set_tune_param does on the NVRAM path.
        core->sensor_setup.changed = 1;
        // update_common_var chooses the grid again for the new tuning.
        core->sensor_setup.pb = {32, 24, 0, 0};
        awb_nvram_check(core);
        calc_raw_pregain(core);
        return AWB_OK;
    }
    // No database set and no host input: the working tuning stays as it is.
    if (in == nullptr) {
        calc_raw_pregain(core);
        return AWB_OK;
    }
    core->awb_mode = in->awb_mode;
    core->sensor_setup.info[1] = in->sensor_info_word1;
    core->sensor_setup.info[6] = in->sensor_info_word6;
    uint8_t flag = in->nvram_given != 0 ? 1 : 0;
    // Writes one byte of the word and leaves its other three bytes alone.
    std::memcpy(&core->sensor_setup.info[0], &flag, sizeof(flag));
    core->sensor_setup.otp[0] = in->otp_word0;
    // Reads 18 words, 72 bytes, from the host's AWB block on each call with input, even when
    // database tuning is in use, so the block must be there in both cases.
    std::memcpy(&core->sensor_setup.otp[1], in->awb_nvram, 18 * sizeof(int32_t));
    if (!ready) {
        core->db.param_id = in->param_id;
        // The third entry is null, so set_tune_param leaves the matching record of the working
        // tuning as it stands.
        const awb_nvram_set set = {in->awb_nvram, in->cs_nvram, nullptr, in->ma_nvram, in->sa_nvram};
        // A rejected block ends the call before the statistic configuration is applied. The mode,
        // sensor words and parameter id stored above remain.
        if (set_tune_param(core->sensor, &set, in->nvram_given != 0 ? 1 : 0) != AWB_OK) return AWB_E_BAD_ARGUMENT;
        // NVRAM tuning has no such records; clearing the pointers keeps consumers from mixing it
        // with records of a database set.
        core->sub.tuning.db_weightcontrol = nullptr;
        core->sub.tuning.db_extracolorv30 = nullptr;
    }
    // Comes before the pregain calculation on purpose: set_tune_param has already run that once,
    // but with the configuration that stood before this call.
    set_awb_stat_config(core, &in->stat_conf, in->in_sensor_width, in->in_sensor_height);
    calc_raw_pregain(core);
    return AWB_OK;
}

// Updates the working tuning from whichever blocks the host gives; a null entry leaves its record
// unchanged. Only the AWB block is validated, and it comes first, so a bad one returns before any
// record has been touched.
int32_t set_tune_param(int32_t sensor, const awb_nvram_set* set, int32_t nvram_given) {
    awb_core_data* core = awb_get_core_data(sensor);
    if (set == nullptr || core == nullptr) return AWB_E_BAD_ARGUMENT;
    awb_working_tuning& t = core->sub.tuning;
    if (set->awb != nullptr) {
        // The host's bytes go to a separate block first. The working tuning is overwritten only
        // after nvram_valid has accepted the copy, so a bad block cannot leave it half changed.
        auto block = std::make_unique<awb_nvram_layout>();
        std::memcpy(block.get(), set->awb, sizeof(*block));
        if (!nvram_valid(core, *block)) return AWB_E_BAD_ARGUMENT;
        t.nvram = *block;
        // The colour matrices of NVRAM tuning are the identity; its first word says where the
        // block came from.
        int32_t nonbayer[19] = {nvram_given & 1, kQ10One, 0, 0, 0, kQ10One, 0, 0, 0, kQ10One,
                                kQ10One, 0, 0, 0, kQ10One, 0, 0, 0, kQ10One};
        static_assert(sizeof(nonbayer) == sizeof(t.nvram.nonbayer), "the non-Bayer record is 19 words");
        // Replaces whatever the host's block held here: one source word, of which only the low bit
        // of nvram_given is kept, and two 3 by 3 matrices with 1024 on the diagonal, 1 + 9 + 9 =
        // 19 words.
        std::memcpy(t.nvram.nonbayer.raw, nonbayer, sizeof(nonbayer));
    }
    // For this and the next three blocks the length is that of the working record, so the host
    // must supply at least that many bytes.
    if (set->cs != nullptr) std::memcpy(&t.cs_block, set->cs, sizeof(t.cs_block));
    if (set->sa != nullptr) std::memcpy(&t.aisanvram, set->sa, sizeof(t.aisanvram));
    if (set->ma != nullptr) std::memcpy(&t.aimanvram, set->ma, sizeof(t.aimanvram));
    if (set->hwstat != nullptr) std::memcpy(&t.hwconfig, set->hwstat, sizeof(t.hwconfig));
    // Reads the record, changes some fields and stores it back, so the fields not named here keep
    // their values. This runs without a new AWB block too, using the NVRAM head already in place.
    awb_misc_View misc = awb_view_of<awb_misc_View>(t.misc);
    const awb_nvram_misc_head& head = t.nvram.misc_head;
    misc.hdr_wb = head.hdr_wb;
    misc.algo_fps = head.algo_fps;
    misc.border_cols = head.border_cols;
    misc.border_rows = head.border_rows;
    // These two are cleared, so that a value from an earlier database load does not carry over.
    misc.cdet_enable = 0;
    misc.fpsctrl_target = 0;
    awb_view_store(&t.misc, misc);
    // Unpacks the face records from the NVRAM layout, so it must follow the copy into t.nvram. The
    // result can be ignored because all four pointers are non-null here.
    awb_tuning_from_nvram(&t.nvram, &t.facecmn, &t.facepref, &t.faceast);
    calc_raw_pregain(core);
    core->sensor_setup.changed = 1;
    awb_nvram_check(core);
    return AWB_OK;
}

// Unpacks the face part of the NVRAM layout into three records. Some words of the layout hold
// bytes for several records, so a byte may be read from another record's head. A null destination
// is skipped, and the others are still filled although the answer is then AWB_E_NO_CONTEXT.
int32_t awb_tuning_from_nvram(const awb_nvram_layout* nvram, awb_facecmn_Param* cmn, awb_facepref_Param* pref,
                              awb_faceast_Param* ast) {
    if (nvram == nullptr) return AWB_E_NO_CONTEXT;
    const awb_nvram_face_packed& f = nvram->face;
    // Read ahead of the branches because the assist record falls back on it even when no
    // preference record is wanted.
    const uint8_t pref_speed = byte_of(f.cmn.speed_word, 0);
    if (cmn != nullptr) {
        // Starts from the record's present contents, so the fields beyond the packed head survive
        // the copy.
        awb_facecmn_View v = awb_view_of<awb_facecmn_View>(*cmn);
        std::memcpy(&v, &f.cmn, sizeof(f.cmn));
        // The switch travels in byte 1 of the assist head's value word; byte 0 of that word is the
        // assist value itself.
        v.aifa_switch = with_byte(v.aifa_switch, 0, byte_of(f.ast.value_word, 1));
        // Keeps only the upper 16 bits: 0x00120034 becomes 0x00120000.
        v.skinmap_threshold = without_low_half(v.skinmap_threshold);
        v.word_28 = without_low_half(v.word_28);
        awb_view_store(cmn, v);
    }
    if (pref != nullptr) {
        awb_facepref_View v = awb_view_of<awb_facepref_View>(*pref);
        std::memcpy(&v, f.pref_head, sizeof(f.pref_head));
        // Limited to 0 to 100 here, so a packed 140 becomes 100.
        v.speed = static_cast<uint8_t>(clamp_byte(pref_speed, 0, 100));
        awb_view_store(pref, v);
    }
    if (ast != nullptr) {
        awb_faceast_View v = awb_view_of<awb_faceast_View>(*ast);
        std::memcpy(&v, &f.ast, sizeof(f.ast));
        // A scale of 0 counts as not given and becomes 128; others are limited, so 50 gives 128
        // and 5000 gives 2048.
        v.scale = f.ast.scale == 0 ? 128 : clamp_byte(f.ast.scale, 128, 2048);
        v.value = byte_of(f.ast.value_word, 0);
        // Mode and factor share one word, in bytes 0 and 1, and are separated here.
        v.penalty_mode = byte_of(f.ast.penalty_word, 0);
        v.penalty_factor = byte_of(f.ast.penalty_word, 1);
        v.byte_1377 = byte_of(f.ast.word_9, 1);
        const int32_t limited = clamp_byte(byte_of(f.cmn.speed_word, 1), 0, 100);
        // A second speed of 0 means none was given, and the preference speed is used instead. A
        // speed word of 0x3C1E gives 60 from byte 1; 0x001E has nothing there and gives 30 from
        // byte 0.
        v.speed2 = static_cast<uint8_t>(limited != 0 ? limited : pref_speed);
        awb_view_store(ast, v);
    }
    return (cmn == nullptr || pref == nullptr || ast == nullptr) ? AWB_E_NO_CONTEXT : AWB_OK;
}

// Packs the face records back into the NVRAM layout, the counterpart of awb_tuning_from_nvram and
// with the same answer for null records. The common head is copied first because that overwrites
// the whole speed word, whose bytes 0 and 1 the preference and assist branches then fill in.
int32_t awb_tuning_to_nvram(const awb_facecmn_Param* cmn, const awb_facepref_Param* pref, const awb_faceast_Param* ast,
                            awb_nvram_layout* nvram) {
    if (nvram == nullptr) return AWB_E_NO_CONTEXT;
    awb_nvram_face_packed& f = nvram->face;
    // A packed byte or word is written only when the record holds a value for it.
    auto put_byte = [](int32_t* word, int32_t k, uint8_t v) {
        if (v != 0) *word = with_byte(*word, k, v);
    };
    if (cmn != nullptr) {
        const awb_facecmn_View v = awb_view_of<awb_facecmn_View>(*cmn);
        std::memcpy(&f.cmn, &v, sizeof(f.cmn));
        put_byte(&f.ast.value_word, 1, byte_of(v.aifa_switch, 0));
    }
    if (pref != nullptr) {
        const awb_facepref_View v = awb_view_of<awb_facepref_View>(*pref);
        // Ends just before the speed, which has its place in the common head and is written by the
        // next line.
        std::memcpy(f.pref_head, &v, sizeof(f.pref_head));
        put_byte(&f.cmn.speed_word, 0, v.speed);
    }
    if (ast != nullptr) {
        const awb_faceast_View v = awb_view_of<awb_faceast_View>(*ast);
        std::memcpy(&f.ast, &v, sizeof(f.ast));
        if (v.scale != 0) f.ast.scale = v.scale;
        put_byte(&f.ast.value_word, 0, byte_of(v.value, 0));
        put_byte(&f.ast.penalty_word, 0, byte_of(v.penalty_mode, 0));
        put_byte(&f.ast.penalty_word, 1, v.penalty_factor);
        put_byte(&f.ast.word_9, 1, v.byte_1377);
        put_byte(&f.cmn.speed_word, 1, v.speed2);
    }
    return (cmn == nullptr || pref == nullptr || ast == nullptr) ? AWB_E_NO_CONTEXT : AWB_OK;
}

// Loads a parameter set, checks its groups, adopts them and, when the set has changed or force is
// given, copies them into the working tuning. The stored group pointers change only after all
// checks have passed, so a failed load keeps the previous set. update asks for update_common_var
// after an applied change.
int32_t awb_load_db_data(int32_t sensor, const config::awb_ParamMap* key, awb_load_result* result, int32_t update,
                         int32_t force) {
    static const char kFn[] = "awb_load_db_data";
    awb_core_data* core = awb_get_core_data(sensor);
    if (core == nullptr) return AWB_E_BAD_SENSOR;
    awb_db_state& db = core->db;
    // A failed reopen leaves no current key.
    const int32_t before = db.cur_key != nullptr ? db.cur_key->awb_ParamID : 0;
    // Preset to the old id, so that a failed or unchanged load still reports the set in force.
    if (result != nullptr && before >= 1) result->current = before;

    // A working copy of the group pointers for the database layer to fill in. The casts are needed
    // because its struct takes pointers to non-const groups.
    awb_db_AllParamPtr groups = {const_cast<config::awb_groupnormal_Param*>(db.groupnormal),
                                 const_cast<config::awb_grouphwstat_Param*>(db.grouphwstat),
                                 const_cast<config::awb_groupaisa_Param*>(db.groupaisa),
                                 const_cast<config::awb_groupaima_Param*>(db.groupaima),
                                 const_cast<config::awb_grouphdrwb_Param*>(db.grouphdrwb),
                                 const_cast<config::awb_grouplite_Param*>(db.grouplite)};
    int32_t code;
    // A sensor id of 0 or more selects the set by scenario; a negative one selects it by parameter
    // id, which must be at least 1. The control commands set the sensor id to -1 to get the second
    // route.
    if (key == nullptr) {
        code = AWB_E_NO_CONTEXT;
    } else if (key->db_SensorIDAWB >= 0) {
        code = awb_db_loadData(db.handle, key, &groups);
    } else if (key->awb_ParamID >= 1) {
        code = awb_db_loadDataFromParamID(db.handle, key, &groups);
    } else {
        code = AWB_E_BAD_ARGUMENT;
    }
    if (code != 0) {
        core->err_log("[%d][%s] Load DB data fail(0x%X)\n", core->log_sensor, kFn, static_cast<unsigned>(code));
        return code;
    }
    // A group the file could not give (no row, no table, a damaged file) would put zeroed or stale
    // records into the working tuning: the previous tuning stays and the caller learns of the
    // failure. (A key that selects no set, parameter-set id 0, copies nothing: the set is then
    // not ready, and the working tuning stays as it is.)
    int32_t group_error = 0;
    // Stops at the first group with an error, so only that one's code reaches the log.
    for (int32_t g = 0; g < kTuningGroups && group_error == 0; ++g) {
        group_error = awb_db_getGroupLoadError(db.handle, g);
    }
    if (group_error != 0) {
        core->err_log("[%d][%s] Load DB data fail(0x%X)\n", core->log_sensor, kFn, static_cast<unsigned>(group_error));
        return AWB_E_NO_FUNCTION;
    }
    // All groups are sound now, so the new pointers replace the old ones together.
    db.groupnormal = groups.groupnormal;
    db.grouphwstat = groups.grouphwstat;
    db.groupaisa = groups.groupaisa;
    db.groupaima = groups.groupaima;
    db.grouphdrwb = groups.grouphdrwb;
    db.grouplite = groups.grouplite;
    const config::awb_ParamMap* cur = db.cur_key;
    // An unchanged set ends here unless force is given: nothing is copied, update is ignored and
    // the result's changed field stays as the caller set it.
    if (force == 0 && awb_db_compareParamID(db.handle) == 0) {
        core->log(core->log_enable, "[%d][%s] NoChange - awb_ParamID = %d\n", core->log_sensor, kFn,
                  cur != nullptr ? cur->awb_ParamID : 0);
        return AWB_OK;
    }
    // Without input this takes the database route if the set is ready, and otherwise only
    // recalculates the pregain.
    set_awb_param(core, nullptr);
    if (cur != nullptr) {
        core->log(core->log_enable,
                  "[%d][%s][Result] awb_ParamID:%d Proj:%d Sensor:%d SenMode:%d App:%d Cus:%d Action:%d CamMod:%d "
                  "SenFea:%d CusFea:%d Feature:%d CusFea2:%d \n",
                  core->log_sensor, kFn, cur->awb_ParamID, cur->db_ProjectIDAWB, cur->db_SensorIDAWB,
                  cur->db_SensorModeIDAWB, cur->db_AppIDAWB, cur->db_CustomIDAWB, cur->db_ActionIDAWB,
                  cur->db_CameraModuleIDAWB, cur->db_SensorFeatureIDAWB, cur->db_CustomFeatureIDAWB, cur->db_FeatureIDAWB,
                  cur->db_CustomFeature2IDAWB);
    }
    // Must follow the copy, since it chooses the grid for the tuning now in place.
    if (update != 0) update_common_var(sensor);
    if (result != nullptr) {
        // The order matters: current still holds the old id until the next line overwrites it.
        // Going from set 5 to set 9 reports previous 5 and current 9.
        result->previous = result->current;
        result->current = cur != nullptr ? cur->awb_ParamID : 0;
        result->changed = 1;
    }
    return AWB_OK;
}

// Closes the present database and opens another. It loads no parameter set: the groups stay null,
// and awb_is_db_param_ready false, until awb_load_db_data succeeds. The records already copied
// into the working tuning are kept.
int32_t set_db_path(int32_t sensor, const char* map_path, const char* param_path) {
    awb_core_data* core = awb_get_core_data(sensor);
    if (core == nullptr || map_path == nullptr || param_path == nullptr) return AWB_E_BAD_ARGUMENT;
    // The debug control must let go of the handle before it is deallocated.
    awb_debug_control_set_db_handle(sensor, nullptr);
    if (core->db.handle != nullptr) awb_db_deallocateDBHandle(&core->db.handle);
    core->db = awb_db_state{};
    awb_working_tuning& t = core->sub.tuning;
    // These four pointed into the groups of the handle just given up and would dangle.
    t.db_hdr = nullptr;
    t.db_colorsensor = nullptr;
    t.db_weightcontrol = nullptr;
    t.db_extracolorv30 = nullptr;
    const dbHandleConfig config = {map_path, param_path, 0};
    if (awb_db_allocateDBHandleFromConfig(&core->db.handle, &config) != 0) {
        // A handle the layer made before its open failed is of no use.
        if (core->db.handle != nullptr) awb_db_deallocateDBHandle(&core->db.handle);
        return AWB_E_NO_FUNCTION;
    }
    // Points at the handle's own key rather than a copy, so it lives only as long as the handle.
    core->db.cur_key = awb_db_getParamMapOrgPtr(core->db.handle);
    awb_debug_control_set_db_handle(sensor, core->db.handle);
    return AWB_OK;
}

// Passes 0 as the origin, so the first word of the non-Bayer record becomes 0. set_bytes must hold
// a whole awb_nvram_set.
int32_t awb_ctrl_set_tune_param(awb_core_data* core, const void* set_bytes) {
    awb_nvram_set set;
    std::memcpy(&set, set_bytes, sizeof(set));
    return set_tune_param(core->sensor, &set, 0);
}

// The host's scenario key (52 bytes): update flag byte, the key ids in the host's order with the
// reload flag among them.
struct awb_host_key {
    // One byte followed by three of padding, which puts project at offset 4 and reload, six words
    // further, at 28.
    int8_t update;
    int32_t project;
    int32_t sensor;
    int32_t sensor_mode;
    int32_t app;
    int32_t custom;
    int32_t action;
    int32_t reload;
    int32_t camera_module;
    int32_t sensor_feature;
    int32_t custom_feature;
    int32_t feature;
    int32_t custom_feature2;
};
static_assert(sizeof(awb_host_key) == 52 && offsetof(awb_host_key, reload) == 28, "the host key is 52 bytes");

// Translates the host's key into the database's and loads the set it selects. in must hold 52
// bytes.
int32_t awb_ctrl_set_param_map_key(awb_core_data* core, const void* in, void* out, uint32_t out_size) {
    awb_host_key host;
    std::memcpy(&host, in, sizeof(host));
    // The parameter id starts at 0, so a negative sensor id from the host, without a reload,
    // selects nothing and awb_load_db_data refuses it.
    config::awb_ParamMap key = {};
    key.db_ProjectIDAWB = host.project;
    key.db_SensorIDAWB = host.sensor;
    key.db_SensorModeIDAWB = host.sensor_mode;
    key.db_AppIDAWB = host.app;
    key.db_CustomIDAWB = host.custom;
    key.db_ActionIDAWB = host.action;
    key.db_CameraModuleIDAWB = host.camera_module;
    key.db_SensorFeatureIDAWB = host.sensor_feature;
    key.db_CustomFeatureIDAWB = host.custom_feature;
    key.db_FeatureIDAWB = host.feature;
    key.db_CustomFeature2IDAWB = host.custom_feature2;
    int32_t update = host.update;
    int32_t force = 0;
    // A reload asks for the current parameter set again and applies it whatever the handle says.
    if (host.reload != 0 && core->db.handle != nullptr) {
        // Sends the load down the parameter-id route, with the host's scenario ids left unused.
        // Without a current key the id is 0 and the load is refused.
        key.db_SensorIDAWB = -1;
        key.awb_ParamID = core->db.cur_key != nullptr ? core->db.cur_key->awb_ParamID : 0;
        update = 1;
        // Any non-zero value skips the no-change return, so the same set is copied again.
        force = host.reload;
    }
    awb_load_result result = {};
    awb_load_db_data(core->sensor, &key, &result, update, force);
    copy_result(out, out_size, result);
    // The answer is 0 whatever the load gave (a host on NVRAM tuning sends its keys all the
    // same): the result record and the error line tell a failed load.
    return AWB_OK;
}

// Loads a set by its number, which must be at least 1. Unlike the scenario command it returns the
// load's own code. Asking for the set already in force succeeds with changed left at 0.
int32_t awb_ctrl_set_param_id(awb_core_data* core, const void* in, void* out, uint32_t out_size) {
    // Laid out as the host sends it: the flag byte, three bytes of padding, then the id, 8 bytes
    // in all.
    struct {
        int8_t update;
        int32_t id;
    } request;
    std::memcpy(&request, in, sizeof(request));
    config::awb_ParamMap key = {};
    key.db_SensorIDAWB = -1;
    key.awb_ParamID = request.id;
    awb_load_result result = {};
    const int32_t code = awb_load_db_data(core->sensor, &key, &result, request.update, 0);
    copy_result(out, out_size, result);
    return code;
}

namespace {

// The parameter sets of the calibration record: the rotation set (the word before the rotation
// pair, and the pair) and the light-area bound record; and the NVRAM stretch from the sunset
// record to the sky record's end.
constexpr size_t kRotationSet = offsetof(awb_calibrate_View, word_56);
// The sizes are differences of field offsets: three words are 12 bytes here, and sixteen words are
// 64 for the bound record.
constexpr int32_t kRotationSetSize = static_cast<int32_t>(offsetof(awb_calibrate_View, slope_a) - kRotationSet);
constexpr size_t kBoundRecord = offsetof(awb_calibrate_View, bound_word_0_6);
constexpr int32_t kBoundRecordSize = static_cast<int32_t>(offsetof(awb_calibrate_View, word_32_34) - kBoundRecord);
constexpr int32_t kSunsetToSky =
    static_cast<int32_t>(offsetof(awb_nvram_layout, nonneutral) - offsetof(awb_nvram_layout, sunset));
// awb_ctrl_get_param demands these exact sizes of the host, so a layout change that moves them has
// to stop the build.
static_assert(kRotationSetSize == 12 && kBoundRecordSize == 64 && kSunsetToSky == 2484, "the parameter sets' sizes");

}  // namespace

// Copies one parameter set, chosen by index, into the host's memory. Each case only names a source
// and its size; the test and the copy after the switch are common to all of them.
int32_t awb_ctrl_get_param(awb_core_data* core, void* request_bytes) {
    struct Request {
        int32_t index;
        int32_t reserved;
        void* dst;
        int32_t size;
    } request;
    std::memcpy(&request, request_bytes, sizeof(request));
    const awb_working_tuning& t = core->sub.tuning;
    // Sets 7 and 8: the block's first two words swapped, then the version's four bytes, high byte
    // first, the second times 100.
    int32_t version[6] = {};
    // Fills the local version array, which must stay alive until the copy at the end. A version
    // word of 0x07020103 gives 7, 200, 1 and 3 in the last four places.
    auto version_of = [&version](const void* block, int32_t word) {
        int32_t head[2];
        std::memcpy(head, block, sizeof(head));
        version[0] = head[1];
        version[1] = head[0];
        const auto v = static_cast<uint32_t>(word);
        version[2] = static_cast<int32_t>(v >> 24);
        version[3] = static_cast<int32_t>((v >> 16) & 0xFF) * 100;
        version[4] = static_cast<int32_t>((v >> 8) & 0xFF);
        version[5] = static_cast<int32_t>(v & 0xFF);
    };
    const void* src = nullptr;
    int32_t size = 0;
    // An unknown index leaves src null, which the test below turns into an error.
    switch (request.index) {
        case 1: src = &t.nvram.awbarea; size = 128; break;
        // The offset and length come from the view's field, so they follow the record's layout.
        case 2: src = t.nvram.pwb.raw + offsetof(awb_pwb_View, word_4_35); size = sizeof(awb_pwb_View::word_4_35); break;
        case 3: src = t.nvram.pwb.raw; size = sizeof(awb_pwb_View::reference_area); break;
        case 4: src = &t.hwconfig; size = 88; break;
        case 5: src = t.nvram.calibrate.raw + kRotationSet; size = kRotationSetSize; break;
        case 6: src = t.nvram.calibrate.raw + kBoundRecord; size = kBoundRecordSize; break;
        case 7:
            version_of(&t.aisanvram, awb_view_of<awb_info_View>(t.nvram.info).sa_version);
            src = version;
            size = 24;
            break;
        case 8:
            version_of(&t.aimanvram, awb_view_of<awb_info_View>(t.nvram.info).ma_version);
            src = version;
            size = 24;
            break;
        // One copy across several neighbouring records, which relies on their order in
        // awb_nvram_layout.
        case 9: src = &t.nvram.sunset; size = kSunsetToSky; break;
        // Only the first word of the record is handed out.
        case 10: src = &t.nvram.convergency; size = 4; break;
        case 11: src = t.prefercolorv20.raw + offsetof(awb_prefercolorv20_View, row); size = sizeof(awb_prefercolorv20_View::row); break;
        case 12: src = &core->param_set12; size = sizeof(core->param_set12); break;
        case 13: src = t.prefercolorv20.raw + offsetof(awb_prefercolorv20_View, point); size = sizeof(awb_prefercolorv20_View::point); break;
        case 14: src = &core->param_set14; size = sizeof(core->param_set14); break;
        default: break;
    }
    // The size must match exactly; a larger destination is refused just like a smaller one, and
    // nothing is written.
    if (src == nullptr || request.dst == nullptr || request.size != size) {
        core->log(core->log_enable, "[%d][AWB_ALGO_CTRL_GET_PARAM] incorrect index of parameter-set (%d) or size\n",
                  core->log_sensor, request.index);
        return AWB_E_BAD_ARGUMENT;
    }
    std::memcpy(request.dst, src, static_cast<size_t>(size));
    return AWB_OK;
}
