// The depth map's core through its interface: the configuration rules, the per-kind judgement
// (limits, their hysteresis, the change counts, the shared reset latch, the AI sky test), the
// result written with its smoothing, the confidence remap, the set-up's record choice and the
// object-tracking vote with its input rules.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <memory>
#include <string>

#include "af_depthmap.h"
#include "af_md_parts.h"
#include "log_capture.h"

namespace {

af_md_OtConfig base_config() {
    af_md_OtConfig c = {};
    c.mdIsoThr = 800;
    c.mdLvThr = 50;
    c.mdCurPosDiff = 10;
    c.demoEn = 2;  // vote, a face stops it
    c.mdChgCntIn = 3;
    c.mdChgCntOut = 2;
    c.mdChgCntInFD = 1;
    c.mdChgCntOutFD = 1;
    return c;
}

// A context with its configuration, a list of one window per slot and the frame's record. The
// table runs from the hyperfocal position 100 to the end 900.
struct Md {
    std::unique_ptr<af_md_Context> ctx{new af_md_Context()};
    af_md_Input in = {};
    af_md_Output out = {};
    af_WinStatBuf list = {};
    af_md_Values rec = {};

    explicit Md(const af_md_OtConfig& c = base_config()) {
        EXPECT_EQ(af_md_setOtConfig(ctx.get(), &c), 0);
        list.valid = 1;
        in.conf_limits[0] = 40;
        in.conf_limits[1] = 60;
        in.conf_limits[2] = 90;
        in.iso = 100;
        in.lv = 80;
        in.hyperfocal = 100;
        in.table_end = 900;
        in.frame_w = 4000;
        in.frame_h = 3000;
    }
    // Window i of kind `kind` (rectangle 200 x 100 at x = 200 i), its slot k = i with a valid
    // foreground at `fg_pos`.
    void window(int32_t kind, int32_t dac, int32_t conf, int32_t fg_pos, int32_t fg_conf) {
        const int32_t i = list.count++;
        list.kind[i] = kind;
        list.windows[i] = af_WinStatWindow{200 * i, 0, 200, 100, 0};
        list.target_dac[i] = static_cast<uint16_t>(dac);
        list.confidence[i] = static_cast<uint16_t>(conf);
        rec.slot_pd_index[i] = 100 + i;
        rec.fg[i][0] = fg_pos;
        rec.fg[i][1] = fg_conf;
        rec.fg[i][2] = 7;
        rec.fg[i][3] = 8;
        rec.slot_valid[i] = 1;
        rec.slot_count = list.count;
    }
    void link() {
        in.pd_list = &list;
        in.r_words = list.r_words;
        in.fg = &rec.fg[0][0];
        in.bg = &rec.bg[0][0];
        in.map_records = rec.map;
        in.slot_valid = rec.slot_valid;
        in.slot_count = rec.slot_count;
        for (int32_t k = 0; k < 8; ++k) in.slot_pd_index[k] = rec.slot_pd_index[k] - 100;
    }
    void frame() {
        link();
        ASSERT_EQ(af_md_processMdaf(ctx.get(), &in, &out), 0);
    }
    void ot_frame() {
        link();
        ASSERT_EQ(af_md_processOt(ctx.get(), &in, &out), 0);
    }
};

}  // namespace

// Zero counts and positions take their defaults; the percentages are held to their ranges.
TEST(AfMdConfig, RulesApplied) {
    std::unique_ptr<af_md_Context> ctx(new af_md_Context());
    af_md_OtConfig c = {};
    c.stbThd = 5000;
    c.fdDist = 1;
    c.otOverlapThr = 90;
    c.mdChgCntOut = 4;
    ASSERT_EQ(af_md_setOtConfig(ctx.get(), &c), 0);
    const af_md_OtConfig& k = ctx->config;
    EXPECT_EQ(k.otCnt, 5);
    EXPECT_EQ(k.stbThd, 1000);
    EXPECT_EQ(k.mdCurPosDiff, 3);
    EXPECT_EQ(k.fdDist, 2);
    EXPECT_EQ(k.otOverlapThr, 70);
    EXPECT_EQ(k.mdChgCntIn, 3);
    EXPECT_EQ(k.mdChgCntOut, 4);
    EXPECT_EQ(k.mdChgCntOutFD, 3);
    EXPECT_EQ(af_md_setOtConfig(nullptr, &c), 2);
    EXPECT_EQ(af_md_setOtConfig(ctx.get(), nullptr), 2);
}

// The centre kind with mdChgCntIn 3 and mdChgCntOut 2: the foreground is taken on the third
// usable frame, and a single unusable frame between only delays it by two; it is dropped after
// two unusable frames, the missing foreground's result meanwhile held (the whole window is far).
TEST(AfMdJudge, CentreChangeCounts) {
    Md md;
    md.window(4, 300, 50, 700, 100);
    const struct {
        int32_t valid, want_state, want_dac;
    } frames[] = {{1, 0, 300}, {1, 0, 300}, {0, 0, 300}, {1, 0, 300}, {1, 1, 700},
                  {1, 1, 700}, {0, 1, 700}, {0, 0, 300}};
    int32_t n = 0;
    for (const auto& f : frames) {
        md.rec.slot_valid[0] = f.valid;
        md.frame();
        EXPECT_EQ(md.out.md_state[4], f.want_state) << "frame " << n;
        EXPECT_EQ(md.out.results[0].dac, f.want_dac) << "frame " << n;
        ++n;
    }
    EXPECT_EQ(md.out.running, 1);
}

// The foreground's limits and their state-1 hysteresis (confidence limit 40, ISO limit 800, LV
// limit 50; in state 1: 39, 1300 and 40). With change counts of 1 the state after a frame is
// the frame's usability.
TEST(AfMdJudge, LimitsAndHysteresis) {
    const struct {
        int32_t state, valid, conf, iso, lv, iso_thr, want;
    } cases[] = {
        {0, 1, 41, 799, 51, 800, 1},   {0, 1, 40, 799, 51, 800, 0},   {0, 1, 41, 800, 51, 800, 0},
        {0, 1, 41, 799, 50, 800, 0},   {0, 0, 90, 100, 90, 800, 0},   {0, 1, 41, 99999, 51, 0, 1},
        {1, 1, 40, 100, 90, 800, 1},   {1, 1, 39, 100, 90, 800, 0},   {1, 1, 90, 1299, 90, 800, 1},
        {1, 1, 90, 1300, 90, 800, 0},  {1, 1, 90, 100, 41, 800, 1},   {1, 1, 90, 100, 40, 800, 0},
    };
    for (const auto& c : cases) {
        af_md_OtConfig cfg = base_config();
        cfg.mdIsoThr = c.iso_thr;
        cfg.mdChgCntIn = cfg.mdChgCntOut = 1;
        Md md(cfg);
        md.ctx->state[4] = c.state;
        md.in.iso = c.iso;
        md.in.lv = c.lv;
        md.ctx->in = md.in;
        EXPECT_EQ(af_md_judgeKind(md.ctx.get(), 4, c.conf, c.valid, 500, true, 0), c.want)
            << "state " << c.state << " conf " << c.conf << " iso " << c.iso << " lv " << c.lv;
    }
}

// The reset word restarts only the first counter that finds the latch clear: the centre kind
// (judged first) starts from 2 and switches at once with count 3; the face kind after it keeps
// its counter. The latch clears with the word, and a vote that ran first takes it instead.
TEST(AfMdJudge, ResetLatchRestartsFirstKindOnly) {
    af_md_OtConfig cfg = base_config();
    cfg.mdChgCntInFD = cfg.mdChgCntOutFD = 3;
    Md md(cfg);
    md.window(4, 300, 50, 700, 100);
    md.window(3, 320, 50, 720, 100);
    md.in.reset = 1;
    md.frame();
    EXPECT_EQ(md.out.md_state[4], 1);
    EXPECT_EQ(md.out.md_state[3], 0);
    EXPECT_EQ(md.ctx->chg_cnt[3], 1);
    EXPECT_EQ(md.ctx->reset_latch, 1);
    md.frame();  // the word still set: no restart
    EXPECT_EQ(md.ctx->chg_cnt[3], 2);
    md.in.reset = 0;
    md.frame();
    EXPECT_EQ(md.ctx->reset_latch, 0);
    EXPECT_EQ(md.out.md_state[3], 1);

    Md voted(cfg);
    voted.window(4, 300, 50, 700, 100);
    voted.in.reset = 1;
    voted.in.input_type = 1;
    voted.in.updated = 1;
    voted.ot_frame();
    EXPECT_EQ(voted.ctx->ot.multi_cnt, 1);  // restarted at 2, then voted down
    voted.frame();
    EXPECT_EQ(voted.ctx->chg_cnt[4], 1);
    EXPECT_EQ(voted.out.md_state[4], 0);
}

namespace {

// An AI frame record whose 256 x 192 scene map covers a 256 x 192 frame cell for pixel, the top
// `sky_rows` rows sky.
std::unique_ptr<af_AISEG_FrameRecord> sky_map(int32_t sky_rows) {
    std::unique_ptr<af_AISEG_FrameRecord> fr(new af_AISEG_FrameRecord());
    fr->enable = 1;
    fr->format = 1;
    fr->has_scene_data = 1;
    fr->update = 1;
    fr->scene_made = 1;
    fr->crop = {0, 0, 256, 192};
    fr->width = 256;
    fr->height = 192;
    fr->sky_weight = 100;
    for (int32_t r = 0; r < sky_rows; ++r) {
        for (int32_t c = 0; c < 256; ++c) fr->scene.cells[r][c] = {kAisegClassSky, 100};
    }
    return fr;
}

}  // namespace

// The sky test on a 2 x 2 grid of a 200 x 100 window: the top cells are sky, the bottom ones not
// (ratio 50); a limit below it makes a far foreground sky (position below the point `sky` 50 of
// the way from the table end 900 to the hyperfocal 100, i.e. 500); a failed query gives 0 and
// still lets the centre be sky-like through the flat-sky flag; an invalid map keeps the kind's
// last ratio.
TEST(AfMdJudge, SkyTest) {
    const std::unique_ptr<af_AISEG_FrameRecord> map = sky_map(50);
    const std::unique_ptr<af_AISEG_FrameRecord> stale = sky_map(50);
    stale->update = 0;
    const struct {
        const af_AISEG_FrameRecord* frame;
        int32_t flat_sky, fg_pos, last_ratio, want_ratio, want_usable;
    } cases[] = {
        {map.get(), 0, 400, 0, 50, 0},     // sky and far: refused
        {map.get(), 0, 600, 0, 50, 1},     // sky but near: taken
        {nullptr, 1, 400, 0, 0, 0},        // query failed, flat sky: refused
        {nullptr, 0, 400, 0, 0, 1},        // query failed, no flat sky: taken
        {stale.get(), 0, 400, 30, 30, 1},  // invalid map: the last ratio, below the limit
        {stale.get(), 0, 400, 45, 45, 0},  // invalid map: the last ratio, above the limit
    };
    for (const auto& c : cases) {
        af_md_OtConfig cfg = base_config();
        cfg.sky = 50;
        cfg.skyRatioThr = 40;
        cfg.mdChgCntIn = 1;
        Md md(cfg);
        md.window(4, 300, 50, c.fg_pos, 100);
        md.rec.map[0] = af_md_MapRecord{{0xF}, 2, 2, 0};
        md.in.ai_frame = c.frame;
        md.in.flat_sky = c.flat_sky;
        md.ctx->sky_ratio[4] = c.last_ratio;
        md.frame();
        EXPECT_EQ(md.ctx->sky_ratio[4], c.want_ratio) << c.fg_pos << " " << c.last_ratio;
        EXPECT_EQ(md.out.md_state[4], c.want_usable) << c.fg_pos << " " << c.last_ratio;
        EXPECT_EQ(md.ctx->sky_failed, c.frame ? 0 : 1);
        EXPECT_EQ(md.ctx->sky_invalid, c.frame == stale.get() ? 1 : 0);
    }
}

// A foreground missing in state 1: the whole window close to the history (|500 - 480| below
// (900 - 100) x 10 %) averages DAC and confidence; far from it the history is taken; a list
// confidence at or below the hybrid low confidence keeps the last result.
TEST(AfMdApply, MissingForegroundSmoothing) {
    const struct {
        int32_t dac, conf, want_dac, want_conf;
    } cases[] = {{500, 60, 490, 75}, {200, 60, 480, 90}, {500, 40, 480, 90}};
    for (const auto& c : cases) {
        Md md;
        md.window(4, c.dac, c.conf, 0, 0);
        md.rec.slot_valid[0] = 0;
        md.link();
        md.ctx->in = md.in;
        md.ctx->history[0].dac = 480;
        md.ctx->history[0].confidence = 90;
        md.ctx->out.results[0].dac = static_cast<uint16_t>(c.dac);
        md.ctx->out.results[0].confidence = static_cast<uint16_t>(c.conf);
        af_md_applyResult(md.ctx.get(), 0, 0, 1, 0);
        EXPECT_EQ(md.ctx->out.results[0].dac, c.want_dac) << c.dac << "/" << c.conf;
        EXPECT_EQ(md.ctx->out.results[0].confidence, c.want_conf) << c.dac << "/" << c.conf;
        EXPECT_EQ(md.ctx->history[0].dac, c.want_dac);
    }
}

// The centre kind's foreground confidence on the hybrid scale: unchanged below e, from e the
// line to (d, output), from d the line to (100, 100); e and d default to 10 and 60; other kinds
// unchanged.
TEST(AfMdApply, ConfidenceRemap) {
    const struct {
        int32_t lo, hi, out, conf, kind, want;
    } cases[] = {
        {10, 60, 90, 80, 4, 95}, {10, 60, 90, 9, 4, 9},   {10, 60, 90, 60, 4, 90}, {10, 60, 90, 100, 4, 100},
        {10, 60, 90, 35, 4, 50}, {0, 0, 90, 35, 4, 45},   {10, 60, 90, 80, 3, 80}, {10, 60, 150, 60, 4, 100},
    };
    for (const auto& c : cases) {
        Md md;
        md.ctx->in.conf_limits[0] = c.lo;
        md.ctx->in.conf_limits[1] = c.hi;
        md.ctx->in.conf_limits[2] = c.out;
        EXPECT_EQ(af_md_confRemap(md.ctx.get(), c.conf, c.kind), c.want) << c.conf << " " << c.lo;
    }
}

// Hostile records: a list count of 40 reads 36 windows; slots beyond the 8, PD indexes outside
// the list and kinds beyond the tables are skipped; a 20 x 20 grid with every mask bit set queries
// only the 256 cells the mask holds.
TEST(AfMdJudge, HostileRecords) {
    af_md_OtConfig cfg = base_config();
    cfg.sky = 50;
    Md md(cfg);
    const std::unique_ptr<af_AISEG_FrameRecord> map = sky_map(192);
    md.window(4, 300, 50, 700, 100);
    md.window(99, 300, 50, 700, 100);
    md.list.count = 40;
    md.rec.slot_count = 40;
    md.rec.slot_pd_index[2] = 100 + 36;
    md.rec.slot_pd_index[3] = -5;
    md.rec.map[0].columns = 20;
    md.rec.map[0].rows = 20;
    memset(md.rec.map[0].mask, 0xFF, sizeof md.rec.map[0].mask);
    md.in.ai_frame = map.get();
    md.frame();
    EXPECT_EQ(md.in.slot_count, 40);
    EXPECT_EQ(md.ctx->sky_ratio[4], 100);
    EXPECT_EQ(md.out.running, 1);

    // Without the list, the foreground or the background there is no depth-map data.
    md.in.fg = nullptr;
    ASSERT_EQ(af_md_processMdaf(md.ctx.get(), &md.in, &md.out), 0);
    EXPECT_EQ(af_md_processMdaf(md.ctx.get(), &md.in, nullptr), 2);
}

// The set-up's record choice: the centre ROI reports the centre's state as the multi-window depth
// map and its depth-map change from the first record's word 10; a touch ROI reports its own
// kind's state as the spot; the ROI map record is the slot's when it holds a grid and is valid,
// else the last one kept; without data the flags are 0 and the result 1.
TEST(AfMdMap, RecordOfTheRoi) {
    af_md_OtConfig cfg = base_config();
    cfg.stbThd = 10;
    Md md(cfg);
    md.window(1, 300, 50, 700, 100);
    md.window(4, 300, 50, 700, 100);
    md.rec.map[0] = af_md_MapRecord{{0x3}, 2, 1, 5};
    md.rec.map[1] = af_md_MapRecord{{0x7}, 3, 1, 20};
    md.link();
    md.in.roi_map_source = md.rec.map;
    md.in.md_on = 1;
    md.ctx->state[4] = 1;
    md.ctx->state[1] = 1;
    md.in.roi_kind = 4;
    EXPECT_EQ(md_processMap(md.ctx.get(), &md.in, &md.out), 0);
    EXPECT_EQ(md.out.isMdForMul, 1);
    EXPECT_EQ(md.out.isMdForSpot, 0);
    EXPECT_EQ(md.out.isMdDetpthMapChg, 1);
    EXPECT_EQ(md.out.roi_slot, 1);
    EXPECT_EQ(md.out.roi_pd_index, 1);
    EXPECT_EQ(md.out.roi_map.columns, 3);
    md.rec.slot_valid[0] = 0;
    md.in.roi_kind = 1;
    EXPECT_EQ(md_processMap(md.ctx.get(), &md.in, &md.out), 0);
    EXPECT_EQ(md.out.isMdForSpot, 1);
    EXPECT_EQ(md.out.roi_map.columns, 3);  // slot 0 not valid: the kept record
    md.in.md_on = 0;
    EXPECT_EQ(md_processMap(md.ctx.get(), &md.in, &md.out), 1);
    EXPECT_EQ(md.out.isMdForSpot, 0);
    md.in.roi_map_source = nullptr;
    EXPECT_EQ(md_processMap(md.ctx.get(), &md.in, &md.out), 2);
}

// The active map of a tracked rectangle: the grid cells it spans on the statistics window, plus
// one (8 x 200 / 400 + 1, 6 x 150 / 300 + 1); an external tracker without a rectangle gets the
// last one back; without a statistics window nothing changes. The set-up runs it for the tracked
// object's ROI.
TEST(AfMdMap, ActiveMap) {
    Md md;
    md.in.input_type = 1;
    md.in.rect_valid = 1;
    md.in.rect[2] = 200;
    md.in.rect[3] = 150;
    md.in.stat_window[2] = 400;
    md.in.stat_window[3] = 300;
    md.in.grid[0] = 8;
    md.in.grid[1] = 6;
    ASSERT_EQ(af_md_getActiveMap(md.ctx.get(), &md.in, &md.out), 0);
    EXPECT_EQ(md.out.active_map.map_num[0], 5);
    EXPECT_EQ(md.out.active_map.map_num[1], 4);
    EXPECT_EQ(md.out.roi_map.columns, 5);
    EXPECT_EQ(md.out.roi_map.rows, 4);
    md.out.active_map = {};
    md.in.rect_valid = 0;
    ASSERT_EQ(af_md_getActiveMap(md.ctx.get(), &md.in, &md.out), 0);
    EXPECT_EQ(md.out.active_map.map_num[0], 5);
    md.in.rect_valid = 1;
    md.in.rect[2] = 400;
    md.in.stat_window[2] = 0;
    ASSERT_EQ(af_md_getActiveMap(md.ctx.get(), &md.in, &md.out), 0);
    EXPECT_EQ(md.out.active_map.map_num[0], 5);
    EXPECT_EQ(af_md_getActiveMap(md.ctx.get(), nullptr, &md.out), 2);

    md.window(2, 300, 50, 700, 100);
    md.link();
    md.in.stat_window[2] = 400;
    md.in.roi_map_source = md.rec.map;
    md.in.md_on = 1;
    md.in.roi_kind = 2;
    EXPECT_EQ(md_processMap(md.ctx.get(), &md.in, &md.out), 0);
    EXPECT_EQ(md.out.roi_map.columns, 9);
    EXPECT_EQ(md.out.roi_kind, 2);
}

namespace {

// An external tracker's frame of the vote: a rectangle on the frame centre, no face, the lens at
// 300 and the object at `pos` (the range is (900 - 100) x 10 % = 80).
void vote_frame(Md& md, int32_t pos, int32_t last_decision = 0, int32_t conf = 80) {
    md.in.input_type = 1;
    md.in.updated = 1;
    md.in.rect_valid = 1;
    md.in.rect[0] = 1800;
    md.in.rect[1] = 1300;
    md.in.rect[2] = 400;
    md.in.rect[3] = 400;
    md.in.cur_pos = 300;
    md.in.track_pos = pos;
    md.in.track_conf = conf;
    md.in.last_decision = last_decision;
    md.ot_frame();
}

}  // namespace

// Three +1 votes (the object 100 beyond the lens, 80 needed) from a count of 0 give isMd 1; one -1
// vote (20 beyond) then leaves the count at 2 and isMd the last-decision flag: 0, or 1 while the
// object is the ROI (then any depth counts, and a weak tracker votes -1). The vote record holds
// the frame's terms.
TEST(AfMdOt, VoteCounts) {
    const struct {
        int32_t pos, last, conf, want_cnt, want_md;
    } frames[] = {{400, 0, 80, 1, 0}, {400, 0, 80, 2, 0}, {400, 0, 80, 3, 1}, {320, 0, 80, 2, 0},
                  {320, 1, 80, 3, 1}, {320, 1, 38, 2, 1}, {320, 1, 38, 1, 1}, {320, 1, 38, 0, 0}};
    Md md;
    int32_t n = 0;
    for (const auto& f : frames) {
        vote_frame(md, f.pos, f.last, f.conf);
        EXPECT_EQ(md.ctx->ot.multi_cnt, f.want_cnt) << "frame " << n;
        EXPECT_EQ(md.ctx->ot.is_md, f.want_md) << "frame " << n;
        ++n;
    }
    EXPECT_EQ(md.out.vote.md_pos, 320);
    EXPECT_EQ(md.out.vote.multi_cnt, 0);
    // An external tracker's object is reported only as a depth-map object.
    EXPECT_EQ(md.out.ot.valid, 0);
    EXPECT_EQ(md.out.ot.out_type, 1);
}

// demoEn 3 without a face: isMd stays 0 however the object votes; demoEn 1 without its vote bit
// votes; demoEn 0 never votes.
TEST(AfMdOt, DemoBits) {
    const struct {
        int32_t demo, want_cnt;
    } cases[] = {{3, 0}, {1, 3}, {0, 0}, {2, 3}};
    for (const auto& c : cases) {
        af_md_OtConfig cfg = base_config();
        cfg.demoEn = c.demo;
        Md md(cfg);
        for (int32_t i = 0; i < 3; ++i) vote_frame(md, 400);
        EXPECT_EQ(md.ctx->ot.multi_cnt, c.want_cnt) << c.demo;
        EXPECT_EQ(md.ctx->ot.is_md, c.want_cnt == 3 ? 1 : 0) << c.demo;
    }
}

// An external input after another source's output while the rectangle is recent waits otCnt
// (5) frames: it is used from the sixth frame on; the wait does not apply once a rectangle has
// been missing for six frames.
TEST(AfMdOt, ExternalInputWaitsOtCnt) {
    Md md;
    md.in.input_type = 0;
    md.in.updated = 1;
    md.in.rect_valid = 1;
    md.ot_frame();
    EXPECT_EQ(md.out.ot.updated, 1);
    for (int32_t f = 1; f <= 6; ++f) {
        vote_frame(md, 400);
        EXPECT_EQ(md.out.ot.out_type, f < 6 ? 0 : 1) << f;
        EXPECT_EQ(md.out.in_status, 111);
        EXPECT_EQ(md.out.out_status % 100000 / 10000, f < 6 ? 0 : 1) << f;
    }

    Md lost;
    lost.in.updated = 1;
    lost.in.rect_valid = 1;
    lost.ot_frame();
    lost.in.rect_valid = 0;
    for (int32_t f = 0; f < 6; ++f) lost.ot_frame();
    EXPECT_EQ(lost.ctx->ot.rect_recent, 0);
    vote_frame(lost, 400);
    EXPECT_EQ(lost.out.ot.out_type, 1);
}

// The scene module's abort words: type 2 holds the abort and its position (raising the vote's
// reference); a change of the stable bit clears it.
TEST(AfMdOt, StableBitChangeClearsAbort) {
    af_md_OtConfig cfg = base_config();
    cfg.mdMode = 1;
    Md md(cfg);
    md.in.scene_words[0] = 2;
    md.in.scene_words[1] = 0;
    md.in.scene_words[2] = 1;
    md.in.scene_words[3] = 800;
    vote_frame(md, 400);
    EXPECT_EQ(md.ctx->ot.md_abort, 1);
    EXPECT_EQ(md.out.vote.ref_pos, 800);
    EXPECT_EQ(md.ctx->ot.multi_cnt, 0);
    md.in.scene_words[0] = 0;
    vote_frame(md, 400);
    EXPECT_EQ(md.ctx->ot.md_abort, 1);
    md.in.scene_words[2] = 0;
    vote_frame(md, 400);
    EXPECT_EQ(md.ctx->ot.md_abort, 0);
    EXPECT_EQ(md.ctx->ot.abort_pos, 0);
    EXPECT_EQ(md.out.vote.ref_pos, 300);
}

// faceIn needs more than two of the last six face counts: 1, 0, 1, 0, 0, 0 gives 0; 1, 1, 1, 0,
// 0, 0 gives 1. With a face in view the vote does not run.
TEST(AfMdOt, FaceHistory) {
    const struct {
        int32_t counts[6];
        int32_t want;
    } cases[] = {{{1, 0, 1, 0, 0, 0}, 0}, {{1, 1, 1, 0, 0, 0}, 1}, {{0, 0, 0, 2, 1, 1}, 1}};
    for (const auto& c : cases) {
        Md md;
        for (int32_t v : c.counts) {
            md.in.face_count = v;
            vote_frame(md, 400);
        }
        EXPECT_EQ(md.ctx->ot.face_in, c.want);
        EXPECT_EQ(md.out.out_status / 100000 % 10, c.want);
    }
}
