// Tuning databases of the platform v7_0 tests: every scenario key selects group set 5 and pline
// set 7, which hold records with recognisable versions, anchors and face words; sets 6 and 8
// hold the fixture's byte patterns.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ae_db_fixture.h"

namespace ae_v7_0_test {

// A stored tuning set that tells itself apart from the built-in one and from pattern sets.
inline std::unique_ptr<config::ae_group_Param> stored_group(int32_t flow_version) {
    auto g = std::make_unique<config::ae_group_Param>();
    g->flow.ver[0] = flow_version;
    g->meter.ver[0] = 222;
    g->face.ver[0] = 333;
    g->smooth.ver[0] = 444;
    g->sync.ver[0] = 555;
    g->hdr.ver[0] = 666;
    g->rsv.ver[0] = 777;
    g->mshot.ver = 888;
    g->flow.face_en = 1;
    g->meter.base_target = 512;
    g->face.contrast_link_en = 1;
    g->face.fd_rbcnt_th = 7;
    g->face.smooth_return_frm = 8;
    g->face.trust_cnt_fdin = 9;
    g->face.trust_cnt_fdcon = 10;
    g->face.ot_timeout_lock = 11;
    g->face.lock_max_cnt = 12;
    return g;
}

inline config::ae_grouppline_Param stored_pline() {
    config::ae_grouppline_Param p = {};
    p.pline.ver = 11;
    p.pline.anchor_cnt = 3;
    p.pline.anchor[0] = {10000, 100, 1000, 1000};
    p.pline.anchor[1] = {20000, 10000, 2000, 1000};
    p.pline.anchor[2] = {20000, 20000, 8000, 2000};
    p.pline.ev_ext = 1000;
    p.iris.ver = 12;
    p.iris.cnt = 1;
    p.iris.entry[0] = {280, 999999, -999999};
    p.prior.ver = 13;
    p.prior.cnt = 3;
    p.prior.prior[0] = 1;
    p.prior.prior[1] = 2;
    p.prior.prior[2] = 4;
    return p;
}

// Databases in which every key selects group set 5 and pline set 7 (one rule matching any key);
// sets 6 and 8 hold byte patterns.
struct TuningFiles {
    ae_db_test::Files files;
    // Group set 5 holds the given record, or stored_group(111).
    ::testing::AssertionResult build(const config::ae_group_Param* group = nullptr) {
        const std::vector<ae_db_test::Rule> rules = {{1, {}, 5, 7}};
        auto made = ae_db_test::createMap(files.map, {}, &rules);
        if (!made) return made;
        made = ae_db_test::createParam(files.param, {5, 6}, {7, 8});
        if (!made) return made;
        made = ae_db_test::storeGroup(files.param, 5, group ? *group : *stored_group(111));
        if (!made) return made;
        return ae_db_test::storePline(files.param, 7, stored_pline());
    }
};

// The tuning log of the built-in records.
inline std::string built_in_versions_line(uint32_t sensor) {
    return "[AE_NVRAM][" + std::to_string(sensor) +
           "] flow_ver:21354001,meter_ver:21415001,face_ver:21354001,smooth_ver:9385001,sync_ver:21362001,"
           "hdr_ver:21422001,rsv_ver:21355001,pline_ver:0,iris_ver:0,prior_ver:0,mshot_ver:0\n";
}

// What a full init of an id above 9 logs with the parameter lines on: no database, the built-in
// tuning, whose ten anchors have no priorities.
inline std::vector<std::string> built_in_init_lines(uint32_t sensor) {
    const std::string id = std::to_string(sensor);
    return {"[init_ae_db_param] idx error:" + id + "\n", "[load_db_param] warning, load default parameter\n",
            "[load_db_pline] warning, pline/prior para mismatch, cnt:10/0\n", built_in_versions_line(sensor),
            "[ae_algo_init][" + id + "] AE full init, version:22142001, base:6101\n"};
}

}  // namespace ae_v7_0_test
