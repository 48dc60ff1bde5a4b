// What a v7_0 camera hands its host, frame by frame, kept to the byte: a closed loop (libmerrow
// loaded with dlopen, the camera stand-in with a textured scene, its sensor two frames behind)
// with a face that comes and goes and a scene that steps up fourfold and back. After every frame
// the host fetches the AE information record and the EXIF block; with the frame's output records
// (the exposure setting and the iris words) each is reduced to a 64-bit FNV-1a digest, and the
// digests must equal the recorded ones (ae_frame_bytes.golden). The record was made from the code
// before the frame's fixed work was trimmed, so any byte a trimmed step changes shows here, on the
// frame where it first differs. CAM3A_WRITE_FRAME_BYTES=1 writes the record anew instead.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "ae_loop_host.h"
#include "ae_report_types.h"

namespace {

uint64_t fnv1a(const void* data, size_t size, uint64_t h = 1469598103934665603ull) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

}  // namespace

TEST(FrameBytes, ClosedLoopWithFacesAndAStepKeepsEveryByte) {
    LoopHost t;
    ASSERT_NO_FATAL_FAILURE(t.start("0", [](config::ae_group_Param& g) {
        ae_loop_tuning::face_metering(g);
        g.meter.color_en = 1;
    }, [](cam3a_camera::Host& h) {
        h.sensor_model.histograms = true;
        h.sensor_model.texture = true;
        h.sensor_model.scene = 40;
    }));
    ae_fd_info faces = {};
    faces.count = 1;
    faces.face[0].box[0] = faces.face[0].box[1] = -300;
    faces.face[0].box[2] = faces.face[0].box[3] = 300;
    t.host.extra_vsync[0] = {AE_VSYNC_ITEM_FACE, sizeof faces, &faces};
    t.host.extra_count = 1;
    t.host.vsync.cal = 1;

    std::unique_ptr<ae_exif_block> exif(new ae_exif_block);
    std::ostringstream got;
    for (int frame = 0; frame < 100; ++frame) {
        if (frame == 30) t.host.sensor_model.scene = 160;  // the light steps up fourfold
        if (frame == 55) faces.count = 0;                  // the face leaves
        if (frame == 70) t.host.sensor_model.scene = 40;   // and the light falls back
        if (frame == 85) faces.count = 1;                  // the face returns
        t.host.sensor_model.frame_seed = static_cast<uint32_t>(frame + 1);
        ASSERT_EQ(t.host.run_frame(), 1) << frame;
        const ae_info_record info = t.info();
        memset(exif.get(), 0, sizeof *exif);
        ae_algo_item item = {1, sizeof *exif, exif.get()};
        ae_algo_item_group group = {1, &item};
        ASSERT_EQ(t.lib.ctrl(AE_ALGO_CTRL_GET_EXIF_DATA, LoopHost::kSensor, nullptr, 0, &group, sizeof group), 1);
        const uint64_t out = fnv1a(t.host.iris, sizeof t.host.iris, fnv1a(&t.host.result, sizeof t.host.result));
        char line[96];
        snprintf(line, sizeof line, "%3d %016llx %016llx %016llx\n", frame,
                 static_cast<unsigned long long>(fnv1a(exif.get(), sizeof *exif)),
                 static_cast<unsigned long long>(fnv1a(&info, sizeof info)), static_cast<unsigned long long>(out));
        got << line;
    }
    const char* write = getenv("CAM3A_WRITE_FRAME_BYTES");
    if (write && write[0] == '1') {
        std::ofstream(AE_FRAME_BYTES_GOLDEN) << got.str();
        GTEST_SKIP() << "wrote " << AE_FRAME_BYTES_GOLDEN;
    }
#if !defined(__x86_64__)
    // The record was made on x86-64; the stand-in's floating-point scene and libm may round a last
    // bit differently elsewhere, so other targets run the loop (for the sanitizers) unchecked.
    GTEST_SKIP() << "frame record made on x86-64";
#endif
    std::ifstream in(AE_FRAME_BYTES_GOLDEN);
    ASSERT_TRUE(in.good()) << AE_FRAME_BYTES_GOLDEN;
    std::stringstream want;
    want << in.rdbuf();
    // Line by line, so a failure names the first frame that differs.
    std::istringstream a(got.str()), b(want.str());
    std::string la, lb;
    int n = 0;
    while (std::getline(b, lb)) {
        ASSERT_TRUE(std::getline(a, la)) << "frame " << n << " missing";
        ASSERT_EQ(la, lb) << "frame, EXIF, information, output: first difference";
        ++n;
    }
    EXPECT_EQ(n, 100);
}
