// Host words at the ends of their ranges through libtindle's exports, as a camera host calls
// them (loaded with dlopen): every word of every control record, of the frame input, of the debug
// requests and of the statistic copy set to the int32 ends and to values whose products and sums
// leave 32 bits, in turn and mixed, while frames run. The addresses in those records stay true
// and a size that goes with an address never claims more than the buffer holds (a host that lies
// about its own buffer is not an input error the library can see). Each call returns, the library
// still works on honest words afterwards, and the sanitizer build reports nothing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "assists/face/awb_face_types.h"
#include "assists/sunsky/awb_sunsky_types.h"
#include "awb_aao_packer.h"
#include "awb_db_fixture.h"
#include "awb_host.h"
#include "awb_neutral_tuning.h"
#include "awb_test_log.h"
#include "log_capture.h"
#include "base/awb_nvram_scramble.h"
#include "tuning/awb_tuning_records.h"

// Named: the front-end test sources are compiled together.
namespace awb_host_words {

using awb_test::HostLog;
using cam3a_test::LoggerCapture;

constexpr int32_t kGridX = 32;
constexpr int32_t kGridY = 24;
constexpr int32_t kRowBytes = kGridX * 32;

// The words every record is filled with: the int32 ends and their neighbours, values whose
// products or sums leave 32 bits, and the bit patterns of the float ends, infinity and NaN (the
// colour-sensor and frame records hold floats).
constexpr uint32_t kWords[] = {
    0x80000000u,  // INT32_MIN
    0x80000001u,  // INT32_MIN + 1
    0xFFFF0000u,  // -65536
    0xFFFFFFFFu,  // -1
    0x7FFFFFFFu,  // INT32_MAX
    0x7FFFFFFEu,  // INT32_MAX - 1
    0x40000000u,  // 2^30
    0x00010000u,  // 65536
    0x7F7FFFFFu,  // FLT_MAX
    0xFF7FFFFFu,  // -FLT_MAX
    0x7F800000u,  // +inf
    0x7FC00000u,  // NaN
};
constexpr size_t kWordCount = sizeof kWords / sizeof kWords[0];

// A pattern: every word the same (rotate 0), or word k taking kWords[(first + k * rotate) % n], so
// that neighbouring words hold different ends (a difference of INT32_MAX and INT32_MIN).
struct Pattern {
    size_t first;
    size_t rotate;
};

uint32_t word_of(const Pattern& p, size_t k) { return kWords[(p.first + k * p.rotate) % kWordCount]; }

void fill(void* record, size_t bytes, const Pattern& p) {
    auto* out = static_cast<uint8_t*>(record);
    for (size_t at = 0; at < bytes; at += 4) {
        const uint32_t w = word_of(p, at / 4);
        std::memcpy(out + at, &w, bytes - at < 4 ? bytes - at : 4);
    }
}

// A size word the host gives with its own buffer of `real` bytes: the pattern's word when it
// claims no more than the buffer (every negative one), else the buffer's size.
int32_t size_within(int32_t pattern_word, int32_t real) { return pattern_word <= real ? pattern_word : real; }

int32_t int_at(const void* record, size_t offset) {
    int32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(record) + offset, sizeof v);
    return v;
}
void set_int(void* record, size_t offset, int32_t v) { std::memcpy(static_cast<uint8_t*>(record) + offset, &v, sizeof v); }
void set_ptr(void* record, size_t offset, const void* p) {
    std::memcpy(static_cast<uint8_t*>(record) + offset, &p, sizeof p);
}

// A grey scene with a green and a warm patch and dark blue blocks (whose values stay below the
// non-Bayer conversion's byte), in the v7_0 single-exposure format.
const std::vector<uint8_t>& statistic() {
    static const std::vector<uint8_t> aao = [] {
        std::vector<awb_aao::Block> blocks;
        for (int32_t i = 0; i < kGridX * kGridY; ++i) {
            const bool dark = i % 11 == 3;
            const uint32_t r = dark ? 60 : i % 7 == 0 ? 500 : i % 5 == 0 ? 1400 : 900;
            const uint32_t g = dark ? 100 : i % 7 == 0 ? 1300 : 1000;
            const uint32_t b = dark ? 180 : i % 5 == 0 ? 500 : 800;
            blocks.push_back({{r, g, b}, {r * 16, g * 16, b * 16}, {16, 16, 16}, 15, 0});
        }
        return awb_aao::pack_v7_0_single(blocks);
    }();
    return aao;
}

// The face-detection record of SET_FD_AREA as bytes: boxes at 0 (184 bytes a face), the count at 2,944.
struct face_fd_info_bytes {
    uint8_t bytes[3292];
};

void put(awb_init_input_t* in, size_t at, int32_t v) { std::memcpy(in->awb_nvram + at, &v, sizeof v); }

// Every assist and conversion that reads host words switched on by its tuning: the face statistic,
// assist and preference (AIFA too), the sun/sky assist over the whole XY plane, the AI map and the
// non-Bayer conversion.
void tune_every_assist(awb_init_input_t* in) {
    constexpr size_t kFaceCmn = offsetof(awb_nvram_layout, face) + offsetof(awb_nvram_face_packed, cmn);
    constexpr size_t kFacePref = offsetof(awb_nvram_layout, face) + offsetof(awb_nvram_face_packed, pref_head);
    constexpr size_t kFaceAst = offsetof(awb_nvram_layout, face) + offsetof(awb_nvram_face_packed, ast);
    const int32_t cmn[24] = {0, 100, 1, 0, 2, 4, 300, 2, 250, 0, 0, 0, 0, 0, 100, 200, 100, 50, 0, 100,
                             255 | (255 << 8) | (20 << 16), 1, 100, 100};
    for (size_t k = 0; k < 24; ++k) put(in, kFaceCmn + 4 * k, cmn[k]);
    put(in, kFaceAst, 1);
    put(in, kFacePref, 1);
    // The non-Bayer conversion: on for a block the host's NVRAM gave (the matrix is the identity).
    in->nvram_given = 1;

    auto n = std::make_unique<sunast_nvram>();
    std::memset(n.get(), 0, sizeof(*n));
    n->tag = SUNAST_TAG_BASIC;
    n->enable = 1;
    n->key = AWB_NVRAM_PLAIN_KEY;
    n->zoom = {{0, 1024, 2048}, {1024, 1024, 1024}};
    for (int32_t& v : n->strength_lv) v = 1024;
    n->stable_cv = {{0, 512, 1024}, {1024, 1024, 1024}};
    n->strength = {{0, 512, 1024}, {0, 512, 1024}};
    for (auto& t : n->cv_weight) t = {{0, 128, 255}, {1024, 1024, 1024}};
    for (int32_t i = 0; i < 7; ++i) {
        n->gp[i].x = -900 + 200 * i;
        n->gp[i].gain_r = n->gp[i].gain_b = 512;
    }
    n->sky.enable = 1;
    n->sky.frames = 2;
    n->sky.x_min = n->sky.y_min = -5000;
    n->sky.x_max = n->sky.y_max = 5000;
    n->sky.g_max.v = 4095;
    n->smooth_speed = 100;
    n->fade_speed = 50;
    n->min_step = 1;
    std::memcpy(in->sa_nvram, n.get(), sizeof(in->sa_nvram) < sizeof(*n) ? sizeof(in->sa_nvram) : sizeof(*n));
    const int32_t ma_head[3] = {1, 1, static_cast<int32_t>(AWB_NVRAM_PLAIN_KEY)};
    std::memcpy(in->ma_nvram, ma_head, sizeof ma_head);
}

class AwbHostWords : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"vendor.debug.awb.log.type", "vendor.debug.awb.option", "vendor.autotesttool.enable"}) {
            unsetenv(name);
        }
        setenv("ZOV_INSTALL_SLASH", root.dir.path().c_str(), 1);
        ASSERT_NO_FATAL_FAILURE(lib.load());
    }
    void TearDown() override {
        if (started) lib.destroy(kSensor);
    }

    // An instance on the neutral NVRAM block with every assist on, and one honest frame.
    void start(bool assists_tuned) {
        auto in = std::make_unique<awb_init_input_t>();
        awb_tuning::neutral_nvram().into(in.get());
        in->stat_conf = awb_tuning::neutral_stat_conf(kGridX, kGridY);
        in->awb_mode = 1;
        if (assists_tuned) tune_every_assist(in.get());
        ASSERT_EQ(lib.create(kSensor), AWB_OK);
        started = true;
        ASSERT_EQ(lib.set_ext_func(kSensor, {HostLog::log, LoggerCapture::log, nullptr, nullptr, nullptr}), AWB_OK);
        awb_init_output_t out = {output.get(), {&post[0], &post[1], &post[2]}};
        ASSERT_EQ(lib.init(kSensor, in.get(), &out), AWB_OK);
        ASSERT_EQ(lib.ctrl(kSensor, AWB_ALGO_CTRL_ALLOCATE_WORKING_BUF, nullptr, 0, nullptr, 0), AWB_OK);
        int32_t on = 1;
        for (uint32_t command : {AWB_ALGO_CTRL_SET_SA_ENABLE, AWB_ALGO_CTRL_SET_MA_ENABLE, AWB_ALGO_CTRL_SET_CS_ENABLE,
                                 AWB_ALGO_CTRL_SET_AIFA_ENABLE}) {
            lib.ctrl(kSensor, command, &on, sizeof on, nullptr, 0);
        }
        ASSERT_EQ(honest_frame(), AWB_OK);
        // The PB grid the instance derived, to give back after a hostile one.
        int32_t blk[5] = {};
        ASSERT_EQ(ctrl(AWB_ALGO_CTRL_GET_STAT_BLK_CONF, nullptr, 0, blk, sizeof blk), AWB_OK);
        const int16_t w = static_cast<int16_t>(blk[2]), h = static_cast<int16_t>(blk[3]);
        std::memcpy(honest_pb, &w, 2);
        std::memcpy(honest_pb + 2, &h, 2);
        std::memcpy(honest_pb + 4, &blk[4], 2);
    }

    int32_t honest_frame() {
        awb_input_t in = awb_tuning::frame_input(statistic().data(), kRowBytes, ++magic, 100);
        return lib.main(kSensor, &in, output.get());
    }

    // Back to the honest mode and statistic configuration.
    void restore() {
        int32_t mode = 1;
        lib.ctrl(kSensor, AWB_ALGO_CTRL_SET_MODE, &mode, sizeof mode, nullptr, 0);
        awb_stat_conf_t conf = awb_tuning::neutral_stat_conf(kGridX, kGridY);
        struct {
            const awb_stat_conf_t* conf;
            int32_t width, height;
        } record = {&conf, 0, 0};
        lib.ctrl(kSensor, AWB_ALGO_CTRL_SET_STAT_CONF, &record, sizeof record, nullptr, 0);
    }

    int32_t ctrl(uint32_t command, void* in, uint32_t in_size, void* out = nullptr, uint32_t out_size = 0) {
        return lib.ctrl(kSensor, command, in, in_size, out, out_size);
    }

    // Every control that reads host words, with the pattern, each followed by an honest frame and
    // one whose own words are the pattern's.
    void controls(const Pattern& p);
    void frame_words(const Pattern& p);
    void queries(const Pattern& p);
    void run(bool assists_tuned);
    void hostile_grid(const std::vector<Pattern>& patterns);

    static constexpr int32_t kSensor = 0;
    awb_db_test::InstallRoot root;
    Tindle lib;
    bool started = false;
    bool stream = false;
    uint8_t honest_pb[6] = {};
    std::unique_ptr<awb_output_t> output = std::make_unique<awb_output_t>();
    awb_gain_t post[3] = {};
    int32_t magic = 1;
    // The host buffers the records name.
    std::vector<uint8_t> sa_map = std::vector<uint8_t>(2 * kGridX * kGridY, 200);
    std::vector<uint8_t> ai_map = std::vector<uint8_t>(4096, 0x40);
    std::vector<uint8_t> skin_map = std::vector<uint8_t>(2 * kGridX * kGridY, 1);
    std::vector<uint8_t> face_stat = std::vector<uint8_t>(1212424, 0x55);
    std::vector<int32_t> curve = std::vector<int32_t>(4096);
    std::vector<uint8_t> pipeline = std::vector<uint8_t>(256);
};

void AwbHostWords::frame_words(const Pattern& p) {
    awb_input_t in;
    fill(&in, sizeof in, p);
    in.stat = statistic().data();
    in.stat_line_size = size_within(in.stat_line_size, kRowBytes);
    // Every other call a streaming frame that takes the statistic handed over before.
    stream = !stream;
    in.streaming = stream ? 1 : 0;
    if (stream) {
        awb_stat_info_t info = awb_tuning::frame_stat_info(statistic().data(), kRowBytes, ++magic);
        ctrl(AWB_ALGO_CTRL_SET_STAT_INFO, &info, sizeof info);
    }
    lib.main(kSensor, &in, output.get());
    // The statistic copy of a width and height the pattern gives, into a buffer that holds them.
    const int32_t w = static_cast<int32_t>(word_of(p, 0));
    const int32_t h = static_cast<int32_t>(word_of(p, 1));
    std::vector<uint8_t> copy(static_cast<size_t>(kGridX) * kGridY * 24);
    in.stat_line_size = kRowBytes;
    lib.get_stat_ext(&in, word_of(p, 2), size_within(w, kGridX), size_within(h, kGridY), copy.data());
}

void AwbHostWords::controls(const Pattern& p) {
    auto plain = [&](uint32_t command, uint32_t in_size, uint32_t out_size = 0) {
        std::vector<uint8_t> in(in_size + 4);
        std::vector<uint8_t> out(out_size + 4);
        fill(in.data(), in_size, p);
        fill(out.data(), out_size, p);
        ctrl(command, in_size ? in.data() : nullptr, in_size, out_size ? out.data() : nullptr, out_size);
        honest_frame();
        frame_words(p);
    };
    // Modes, the HDR mode and the multi-frame switch, then the manual light area in the manual mode.
    plain(AWB_ALGO_CTRL_SET_MODE, 4);
    restore();
    plain(AWB_ALGO_CTRL_SET_HDR_MODE, 4);
    plain(AWB_ALGO_CTRL_SET_DISABLE_MULTIFRM_UPDATE, 4);
    int32_t manual = 10;
    ctrl(AWB_ALGO_CTRL_SET_MODE, &manual, sizeof manual);
    plain(AWB_ALGO_CTRL_GET_MWB_LIGHT_AREA, 4, 16);
    restore();
    // Faces, the flash calculation, gains written in place, speed, sensor words.
    plain(AWB_ALGO_CTRL_SET_FD_AREA, 3292);
    plain(AWB_ALGO_CTRL_CAL_FWB_GAIN, 256, 12);
    plain(AWB_ALGO_CTRL_INV_COMP_GAIN, 0, 28);
    plain(AWB_ALGO_CTRL_UPDATE_CUST_GAIN, 12, sizeof(awb_output_t));
    plain(AWB_ALGO_CTRL_SET_SPEED_CTRL, 8);
    plain(AWB_ALGO_CTRL_SET_CS_INFO, sizeof(awb_cs_info_t));
    plain(AWB_ALGO_CTRL_SET_SENSOR_INFO, 28);
    plain(AWB_ALGO_CTRL_SET_OTP_GAIN, 76);
    plain(AWB_ALGO_CTRL_SET_PARAM_MAP_KEY_ORG, 52, 12);
    plain(AWB_ALGO_CTRL_SET_PARAM_ID, 8, 12);
    plain(AWB_ALGO_CTRL_SET_RGBW_INFO, 4);
    plain(AWB_ALGO_CTRL_CAL_AWB_INFO, 12, 1048);
    plain(AWB_ALGO_CTRL_SET_TEST_MODE, 8, 8);
    plain(AWB_ALGO_CTRL_DO_INFO_CONVERT, 8, 12);
    for (uint32_t command : {AWB_ALGO_CTRL_SET_SA_ENABLE, AWB_ALGO_CTRL_SET_MA_ENABLE, AWB_ALGO_CTRL_SET_CS_ENABLE,
                             AWB_ALGO_CTRL_SET_AIFA_ENABLE}) {
        plain(command, 4);
    }
    int32_t on = 1;
    for (uint32_t command : {AWB_ALGO_CTRL_SET_SA_ENABLE, AWB_ALGO_CTRL_SET_MA_ENABLE, AWB_ALGO_CTRL_SET_CS_ENABLE,
                             AWB_ALGO_CTRL_SET_AIFA_ENABLE}) {
        ctrl(command, &on, sizeof on);
    }

    // Records that name host buffers: the addresses true, their sizes within the buffers.
    auto with = [&](uint32_t command, uint32_t in_size, const std::function<void(uint8_t*)>& honest) {
        std::vector<uint8_t> in(in_size);
        fill(in.data(), in_size, p);
        honest(in.data());
        ctrl(command, in.data(), in_size);
        honest_frame();
        frame_words(p);
    };
    with(AWB_ALGO_CTRL_SET_SA_INFO, sizeof(awb_sa_info), [&](uint8_t* r) {
        set_ptr(r, offsetof(awb_sa_info, map), sa_map.data());
        set_int(r, 24, size_within(int_at(r, 24), static_cast<int32_t>(sa_map.size())));
    });
    with(AWB_ALGO_CTRL_SET_MA_INFO, sizeof(awb_ma_info), [&](uint8_t* r) {
        set_ptr(r, offsetof(awb_ma_info, map), ai_map.data());
        set_int(r, offsetof(awb_ma_info, word4), size_within(int_at(r, 16), static_cast<int32_t>(ai_map.size())));
    });
    // The AI faces: the skin map and the statistic at their sizes (the records, counts, boxes and
    // versions the pattern's), then at sizes the pattern gives.
    // The statistic planes hold the pattern's words; one variant has a true face box (version 2
    // maps read the detector's faces), so that the skin-map statistic runs over those words.
    for (size_t k = 0; k < face_stat.size() / 4; ++k) set_int(face_stat.data(), 4 * k, static_cast<int32_t>(word_of(p, k)));
    for (int32_t version : {0, 2, 4, -1, 5}) {
        with(AWB_ALGO_CTRL_SET_AIFA_INFO, sizeof(awb_aifa_info), [&](uint8_t* r) {
            set_ptr(r, 8, skin_map.data());
            set_int(r, 16, version < 0 ? size_within(int_at(r, 16), static_cast<int32_t>(skin_map.size()))
                                       : static_cast<int32_t>(skin_map.size()));
            set_ptr(r, 1216, face_stat.data());
            set_int(r, 1224, version < 0 ? size_within(int_at(r, 1224), static_cast<int32_t>(face_stat.size()))
                                         : static_cast<int32_t>(face_stat.size()));
            if (version >= 0) set_int(r, 4520, version == 5 ? 4 : version);  // the map version
            if (version == 5) {
                constexpr size_t kFd = 1228;  // the detector's faces in the record
                set_int(r, 20, 0);            // no AI records: the face box makes the one
                const int32_t box[4] = {-500, -400, 300, 200};
                std::memcpy(r + kFd, box, sizeof box);
                set_int(r, kFd + 180, 2);     // a face for the face assist
                set_int(r, kFd + 168, 100);   // its confidence
                set_int(r, kFd + 2944, 1);    // one face
            }
        });
    }
    with(AWB_ALGO_CTRL_SET_STAT_INFO, sizeof(awb_stat_info_t), [&](uint8_t* r) {
        set_ptr(r, offsetof(awb_stat_info_t, data), statistic().data());
        set_int(r, offsetof(awb_stat_info_t, row_bytes), size_within(int_at(r, 16), kRowBytes));
    });
    for (int32_t& v : curve) v = static_cast<int32_t>(word_of(p, static_cast<size_t>(&v - curve.data())));
    with(AWB_ALGO_CTRL_SET_LTM_INFO, sizeof(awb_ltm_info_t), [&](uint8_t* r) {
        r[0] = static_cast<uint8_t>(r[0] & 1);  // curve or turning point, both read
        set_ptr(r, offsetof(awb_ltm_info_t, curve), curve.data());
        set_int(r, offsetof(awb_ltm_info_t, bin_num),
                size_within(int_at(r, offsetof(awb_ltm_info_t, bin_num)), static_cast<int32_t>(curve.size())));
    });
    with(AWB_ALGO_CTRL_SET_LTM_INFO, sizeof(awb_ltm_info_t), [&](uint8_t* r) {
        r[0] = 1;
        set_ptr(r, offsetof(awb_ltm_info_t, curve), curve.data());
        set_int(r, offsetof(awb_ltm_info_t, bin_num), static_cast<int32_t>(curve.size()));
    });
    with(AWB_ALGO_CTRL_SET_PIPELINE_INFO, 12, [&](uint8_t* r) { set_ptr(r, 0, pipeline.data()); });
    {
        // The HDR record's remap: its words, ratio and depth the pattern's, its debug record true.
        std::vector<uint8_t> remap(416), record(400);
        fill(remap.data(), remap.size(), p);
        fill(record.data(), record.size(), p);
        std::vector<int32_t> debug_record(16);
        set_ptr(remap.data(), 408, debug_record.data());
        ctrl(AWB_ALGO_CTRL_AI_REMAP_HDRWB_OUTPUT, remap.data(), 416, record.data(), 400);
    }
    // The statistic configuration: its words, the grid kept true for the frames' statistic.
    {
        awb_stat_conf_t conf;
        fill(&conf, sizeof conf, p);
        struct {
            const awb_stat_conf_t* conf;
            int32_t width, height;
        } record = {&conf, static_cast<int32_t>(word_of(p, 2)), static_cast<int32_t>(word_of(p, 3))};
        ctrl(AWB_ALGO_CTRL_SET_STAT_CONF, &record, sizeof record);  // the grid too: no frame on it
        const awb_stat_conf_t honest = awb_tuning::neutral_stat_conf(kGridX, kGridY);
        std::memcpy(conf.win_size, honest.win_size, sizeof conf.win_size);
        std::memcpy(conf.pitch, honest.pitch, sizeof conf.pitch);
        std::memcpy(conf.origin, honest.origin, sizeof conf.origin);
        std::memcpy(conf.win_num, honest.win_num, sizeof conf.win_num);
        ctrl(AWB_ALGO_CTRL_SET_STAT_CONF, &record, sizeof record);
        honest_frame();
        frame_words(p);
        restore();
    }
    // The PB grid last: words beyond the store refuse the frames until the grid is derived again.
    plain(AWB_ALGO_CTRL_SET_PB_CONFIG, 6);
}

void AwbHostWords::queries(const Pattern& p) {
    for (uint32_t command :
         {AWB_ALGO_CTRL_GET_CCT, AWB_ALGO_CTRL_GET_SCENE_LV, AWB_ALGO_CTRL_GET_AWB_STATE, AWB_ALGO_CTRL_GET_HDR_WB_METHOD,
          AWB_ALGO_CTRL_GET_HDR_MODE, AWB_ALGO_CTRL_GET_HDR_RATIO, AWB_ALGO_CTRL_GET_SE_HDR_ENABLE,
          AWB_ALGO_CTRL_GET_SE_HDR_EN_CONFIG}) {
        int32_t word = 0;
        ctrl(command, nullptr, 0, &word, sizeof word);
    }
    for (const auto& q : {std::make_pair(AWB_ALGO_CTRL_GET_ASD_INFO, 28u), std::make_pair(AWB_ALGO_CTRL_GET_LIGHT_PROB, 224u),
                          std::make_pair(AWB_ALGO_CTRL_GET_RTDBG_INFO, 220u), std::make_pair(AWB_ALGO_CTRL_GET_AWB_INFO, 516u),
                          std::make_pair(AWB_ALGO_CTRL_GET_AWB_OUT_INFO, 24u),
                          std::make_pair(AWB_ALGO_CTRL_GET_AWB_FRM_INFO, 28u),
                          std::make_pair(AWB_ALGO_CTRL_GET_POST_GAIN, 36u),
                          std::make_pair(AWB_ALGO_CTRL_GET_STAT_CONF, static_cast<uint32_t>(sizeof(awb_stat_conf_t))),
                          std::make_pair(AWB_ALGO_CTRL_GET_STAT_BLK_CONF, 20u),
                          std::make_pair(AWB_ALGO_CTRL_GET_DEFAULT_SETTING, 184u),
                          std::make_pair(AWB_ALGO_CTRL_GET_HDR_EXT_Y_WIN, 16u)}) {
        std::vector<uint8_t> out(q.second);
        fill(out.data(), out.size(), p);
        ctrl(q.first, nullptr, 0, out.data(), q.second);
    }
    // Read-backs into host buffers, their sizes and indexes the pattern's.
    std::vector<uint8_t> big(1 << 20);
    struct {
        int32_t index, reserved;
        void* dst;
        int32_t size, pad;
    } request = {static_cast<int32_t>(word_of(p, 0)), 0, big.data(),
                 size_within(static_cast<int32_t>(word_of(p, 1)), static_cast<int32_t>(big.size())), 0};
    ctrl(AWB_ALGO_CTRL_GET_PARAM, nullptr, 0, &request, 24);
    for (int32_t index = 0; index < 16; ++index) {
        request.index = index;
        ctrl(AWB_ALGO_CTRL_GET_PARAM, nullptr, 0, &request, 24);
    }
    struct {
        void* dst;
        int32_t capacity, w, h;
        int32_t pad;
    } cb = {big.data(), size_within(static_cast<int32_t>(word_of(p, 2)), static_cast<int32_t>(big.size())), 0, 0, 0};
    ctrl(AWB_ALGO_CTRL_GET_CB_STAT, nullptr, 0, &cb, 24);
    int32_t per_row = 0, rows = 0;
    struct {
        void* dst;
        int32_t* per_row;
        int32_t* rows;
    } pb = {big.data(), &per_row, &rows};
    ctrl(AWB_ALGO_CTRL_GET_PB_STAT, nullptr, 0, &pb, 24);
    std::vector<uint8_t> version(64);
    ctrl(AWB_ALGO_CTRL_GET_VERSION, nullptr, 0, version.data(), static_cast<uint32_t>(version.size()));

    // The debug items: images of the pattern's ids, sizes and formats into a buffer that holds
    // what the size says, and the point, map and face records; an honest sun/sky map first, so
    // that its images have a source where the tuning lets the assist run.
    awb_sa_info sa = {};
    sa.magic = ++magic;
    sa.map = sa_map.data();
    const int32_t map_bytes = static_cast<int32_t>(sa_map.size());
    std::memcpy(sa.word_rest, &map_bytes, sizeof map_bytes);
    sa.zoom_width = kGridX * 16;
    sa.zoom_height = kGridY * 16;
    sa.update = 1;
    sa.map_ver = 1;
    ctrl(AWB_ALGO_CTRL_SET_SA_INFO, &sa, sizeof sa);
    honest_frame();
    // The debug blocks once with that map, once with a map whose crop offsets are the pattern's
    // (offsets left of the window's origin read the whole window).
    std::vector<uint8_t> block1(7960), block2(6236);
    awb_dbg_info_dst_t dbg = {block1.data(), block2.data()};
    ctrl(AWB_ALGO_CTRL_GET_DBG_INFO, nullptr, 0, &dbg, sizeof dbg);
    sa.magic = ++magic;
    sa.zoom_ofs_x = static_cast<int32_t>(word_of(p, 0));
    sa.zoom_ofs_y = static_cast<int32_t>(word_of(p, 1));
    ctrl(AWB_ALGO_CTRL_SET_SA_INFO, &sa, sizeof sa);
    honest_frame();
    ctrl(AWB_ALGO_CTRL_GET_DBG_INFO, nullptr, 0, &dbg, sizeof dbg);
    std::vector<awb_dbg_image_t> images(4);
    for (size_t i = 0; i < images.size(); ++i) {
        fill(&images[i], sizeof images[i], {p.first + i, p.rotate + 1});
        images[i].buffer = big.data();
        images[i].size = size_within(images[i].size, static_cast<int32_t>(big.size()));
    }
    const int32_t ids[] = {1, 0x101, 0x102, 0x201, 0x202};
    for (int32_t id : ids) {
        for (int32_t format : {0, 3, 5, static_cast<int32_t>(word_of(p, 7))}) {
            images[0].id = id;
            images[0].format = format;
            images[0].width = static_cast<int32_t>(word_of(p, 0));
            images[0].height = static_cast<int32_t>(word_of(p, 0));
            awb_dbg_image_list_t list = {static_cast<int32_t>(images.size()), 0, images.data()};
            lib.dbg_ctrl(kSensor, AWB_ALGO_DBG_CTRL_GET_IMAGE, &list, sizeof list, nullptr, 0);
        }
    }
    for (uint32_t item : {AWB_ALGO_DBG_CTRL_GET_MA_DBG, AWB_ALGO_DBG_CTRL_GET_AVG_XRYR_POINT,
                          AWB_ALGO_DBG_CTRL_GET_FACE_DBG}) {
        std::vector<uint8_t> out(65536);
        fill(out.data(), out.size(), p);
        lib.dbg_ctrl(kSensor, item, nullptr, 0, out.data(), static_cast<uint32_t>(out.size()));
    }
}

void AwbHostWords::run(bool assists_tuned) {
    cam3a_test::StdoutCapture quiet;
    ASSERT_NO_FATAL_FAILURE(start(assists_tuned));
    // The same word everywhere for the int32 ends, -1, 2^30 and the float end and NaN; every word
    // of the list, neighbours apart, in the two rotations.
    std::vector<Pattern> patterns;
    for (size_t first : {0u, 3u, 4u, 6u, 8u, 11u}) patterns.push_back({first, 0});
    for (size_t rotate : {1u, 5u}) patterns.push_back({0, rotate});
    for (const Pattern& p : patterns) {
        SCOPED_TRACE(testing::Message() << "pattern " << p.first << "/" << p.rotate);
        controls(p);
        queries(p);
        // Honest words again: the camera still gets its gains.
        restore();
        ctrl(AWB_ALGO_CTRL_SET_PB_CONFIG, honest_pb, sizeof honest_pb);
        EXPECT_EQ(honest_frame(), AWB_OK);
        EXPECT_GT(output->pv_awb_gain.g, 0);
    }
    hostile_grid(patterns);
}

// The statistic configuration's grid and geometry words at the ends, with the host's own statistic
// buffers (SET_HLS_BUF) in use, whose size does not follow the grid: the frames go on past the
// statistic into the faces and the sun/sky map over that grid.
void AwbHostWords::hostile_grid(const std::vector<Pattern>& patterns) {
    std::vector<uint8_t> aao(1212424), aaho(49200);
    awb_hls_buf_t hls = {};
    hls.aao = aao.data();
    hls.aao_size = static_cast<int32_t>(aao.size());
    hls.aaho = aaho.data();
    hls.aaho_size = static_cast<int32_t>(aaho.size());
    hls.adaptor_words[0] = 100;
    hls.adaptor_words[1] = 100;
    ASSERT_EQ(ctrl(AWB_ALGO_CTRL_SET_HLS_BUF, &hls, sizeof hls), AWB_OK);
    face_fd_info_bytes face = {};
    set_int(face.bytes, 2944, 1);                   // one face
    const int32_t box[4] = {-500, -400, 300, 200};  // left, top, right, bottom
    std::memcpy(face.bytes, box, sizeof box);
    set_int(face.bytes, 168, 100);  // its confidence
    for (const Pattern& p : patterns) {
        SCOPED_TRACE(testing::Message() << "grid pattern " << p.first << "/" << p.rotate);
        for (int32_t keep_size = 0; keep_size < 2; ++keep_size) {
            awb_stat_conf_t conf = awb_tuning::neutral_stat_conf(kGridX, kGridY);
            fill(&conf, 8 * sizeof(int32_t), p);  // window size, pitch, origin and count
            if (keep_size == 1) {
                // A grid the face and sun/sky steps can hold, under hostile pitch and origin.
                conf.win_num[0] = kGridX;
                conf.win_num[1] = kGridY;
            }
            struct {
                const awb_stat_conf_t* conf;
                int32_t width, height;
            } record = {&conf, static_cast<int32_t>(word_of(p, 9)), static_cast<int32_t>(word_of(p, 10))};
            ctrl(AWB_ALGO_CTRL_SET_STAT_CONF, &record, sizeof record);
            ctrl(AWB_ALGO_CTRL_SET_FD_AREA, face.bytes, sizeof face.bytes);
            awb_sa_info sa;
            fill(&sa, sizeof sa, p);
            sa.map = sa_map.data();
            const int32_t map_bytes = static_cast<int32_t>(sa_map.size());
            std::memcpy(sa.word_rest, &map_bytes, sizeof map_bytes);
            sa.orientation = 0;
            sa.update = 1;
            sa.map_ver = 1;
            ctrl(AWB_ALGO_CTRL_SET_SA_INFO, &sa, sizeof sa);
            for (int32_t k = 0; k < 2; ++k) {
                awb_input_t in = awb_tuning::frame_input(nullptr, kRowBytes, ++magic, 100);
                lib.main(kSensor, &in, output.get());
            }
            queries(p);
        }
    }
    restore();
}

TEST_F(AwbHostWords, EveryWordAtTheEndsOfItsRange) { run(false); }

// The scene LV of consecutive frames at opposite ends: what the estimation keeps of earlier frames
// (the temporal predictor's ring, the HDR estimate's LV index) meets the LV of the frame.
TEST_F(AwbHostWords, LvJumpingBetweenTheEnds) {
    cam3a_test::StdoutCapture quiet;
    for (bool tuned : {false, true}) {
        SCOPED_TRACE(tuned);
        if (started) lib.destroy(kSensor);
        started = false;
        ASSERT_NO_FATAL_FAILURE(start(tuned));
        for (int32_t hdr_mode : {0, 2}) {
            for (int32_t k = 0; k < 24; ++k) {
                const int32_t lv = k % 3 == 2 ? 100 : k % 2 == 0 ? INT32_MIN : INT32_MAX;
                awb_input_t in = awb_tuning::frame_input(statistic().data(), kRowBytes, ++magic, lv);
                in.hdr_mode = hdr_mode;
                in.hdr_ratio = 400;
                lib.main(kSensor, &in, output.get());
            }
        }
        EXPECT_EQ(honest_frame(), AWB_OK);
    }
}

TEST_F(AwbHostWords, EveryWordWithEveryAssistTuned) { run(true); }

}  // namespace awb_host_words
