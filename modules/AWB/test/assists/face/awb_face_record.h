// A face record as the tests drive it: built and initialised as the registry does, released as the
// registry releases it (which frees what the record owns).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "assists/face/face.h"
#include "awb_test_log.h"

namespace awb_face_record {

struct FaceRelease {
    void operator()(face_ast_data* ctx) const {
        face_uninit(ctx);
        delete ctx;
    }
};
using FacePtr = std::unique_ptr<face_ast_data, FaceRelease>;

// The record logging through the captured host log (enabled) and log2, on the statistic geometry.
inline FacePtr make_face(awb_log_func log2, const face_stat_geometry& geometry) {
    FacePtr ctx(new face_ast_data);
    std::memset(ctx.get(), 0, sizeof(face_ast_data));
    face_ast_config config = {};
    config.log = awb_test::HostLog::log;
    config.log2 = log2;
    config.log_enable = 1;
    EXPECT_EQ(face_constr(ctx.get(), config), 0);
    EXPECT_EQ(face_init(ctx.get()), 0);
    EXPECT_EQ(face_set_stat_geometry(ctx.get(), geometry), 0);
    return ctx;
}

}  // namespace awb_face_record
