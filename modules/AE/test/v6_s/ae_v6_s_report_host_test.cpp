// The AE information and EXIF records as a host of the default platform fetches them through
// ae_algo_ctrl (GetAEInfo, GetExif, GetAEInfoV2): nothing before the first frame, then the
// records against what the frames' outputs and statistics said.
#include <gtest/gtest.h>
#include <string.h>

#include <memory>

#include "ae_v6_s_host.h"
#include "ae_v6_s_report_records.h"

namespace ae_v6_s_report_host_test {

using ae_v6_s_host::Host;

namespace {

// Destinations for one fetch, prefilled with 0x5a so that a word the library never wrote still
// reads 0x5a5a5a5a. The controls receive addresses, not the records, so this object must outlive
// the call.
struct Buffers {
    std::unique_ptr<ae_exif_info_v6_s> info = std::make_unique<ae_exif_info_v6_s>();
    std::unique_ptr<ae_exif_data_v6_s> data = std::make_unique<ae_exif_data_v6_s>();
    std::unique_ptr<ae_info_v6_s> v1 = std::make_unique<ae_info_v6_s>();
    uint64_t exif[2];
    uint64_t info_addr;

    Buffers() {
        memset(info.get(), 0x5a, sizeof *info);
        memset(data.get(), 0x5a, sizeof *data);
        memset(v1.get(), 0x5a, sizeof *v1);
        // The order is fixed: the entry list's address first, the data block's second.
        exif[0] = reinterpret_cast<uintptr_t>(info.get());
        exif[1] = reinterpret_cast<uintptr_t>(data.get());
        info_addr = reinterpret_cast<uintptr_t>(v1.get());
    }
    // Both controls run before the results are combined, so a failed EXIF fetch does not hide what
    // the information fetch does.
    int fetch(Host& h) {
        const int a = h.ctrl(AE_V6_S_CTRL_GET_EXIF, nullptr, 0, exif, sizeof exif);
        const int b = h.ctrl(AE_V6_S_CTRL_GET_AE_INFO, nullptr, 0, &info_addr, sizeof info_addr);
        return a == 1 && b == 1 ? 1 : 0;
    }
};

}  // namespace

TEST(ReportV6sHost, RecordsBeforeAndAfterTheFirstFrame) {
    Host h;
    ASSERT_NO_FATAL_FAILURE(h.start_and_init());
    Buffers before;
    // The controls report 1 even with no frame to describe, so only the surviving fill pattern
    // shows that nothing was written.
    EXPECT_EQ(before.fetch(h), 1);
    EXPECT_EQ(before.info->entry[0].tag, 0x5a5a5a5au);
    EXPECT_EQ(before.data->version, 0x5a5a5a5au);
    EXPECT_EQ(before.v1->info_word, 0x5a5a5a5au);

    // Set once: the statistics buffer persists, and each frame rewrites only its key there.
    h.scene(600);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(h.frame(), 1);
        // Each output is reported back as applied before the next VSYNC. After the loop h.out
        // holds the third frame's output, which the expectations below read.
        ASSERT_EQ(h.last_result(h.out), 1);
    }
    Buffers after;
    ASSERT_EQ(after.fetch(h), 1);
    const ae_exif_entry_v6_s* e = after.info->entry;
    struct Want {
        uint32_t n, value;
    } want[] = {
        {0, 0x000B0009}, {1, 6101}, {2, 22142001},
        {27, static_cast<uint32_t>(h.out.idx)}, {28, static_cast<uint32_t>(h.out.idx_f)},
        {43, static_cast<uint32_t>(h.out.finer_base)},
        {350, 600},  // the frame's CWV
        {976, static_cast<uint32_t>(h.out.ae_stable)},
    };
    for (const Want& w : want) {
        // A filled entry carries its own index in the tag: entry 350 has 0x01000000 + 350 =
        // 0x0100015E.
        EXPECT_EQ(e[w.n].tag, 0x01000000u + w.n) << w.n;
        EXPECT_EQ(e[w.n].value, w.value) << w.n;
    }
    EXPECT_EQ(e[3].tag, 0x01000003u);
    // An unused entry is written as zero; had it been skipped, it would still hold the 0x5a fill.
    EXPECT_EQ(e[4].tag, 0u);
    EXPECT_EQ(e[4].value, 0u);
    EXPECT_EQ(after.data->version, 8u);
    EXPECT_EQ(after.data->size, 11576u);
    const ae_info_v6_s& v1 = *after.v1;
    EXPECT_EQ(v1.cwv, 600u);
    EXPECT_EQ(v1.idx, h.out.idx);
    EXPECT_EQ(v1.idx_f, h.out.idx_f);
    EXPECT_EQ(v1.const800, 800);

    // Version 2 takes one item whose record is 256 bytes.
    ae_info_v2_v6_s v2;
    memset(&v2, 0x5a, sizeof v2);
    // One byte short, 255 instead of 256: the call must return 0 and leave the record's fill
    // alone.
    ae_algo_item item = {0, sizeof v2 - 1, &v2};
    EXPECT_EQ(h.ctrl(AE_V6_S_CTRL_GET_AE_INFO_V2, nullptr, 0, &item, sizeof item), 0);
    EXPECT_EQ(v2.soft_stable, 0x5a5a5a5a);
    item.size = sizeof v2;
    EXPECT_EQ(h.ctrl(AE_V6_S_CTRL_GET_AE_INFO_V2, nullptr, 0, &item, sizeof item), 1);
    EXPECT_NE(v2.soft_stable, 0x5a5a5a5a);
}

// The faces of the VSYNC record as version 1 reports them: present, then gone; a face the count
// does not cover is never reported.
TEST(ReportV6sHost, FacesPresentThenAbsent) {
    Host h;
    ASSERT_NO_FATAL_FAILURE(h.start_and_init());
    h.scene(600);
    ae_fd_face face = {};
    const int32_t box[4] = {-200, -150, 200, 250};
    memcpy(face.box, box, sizeof box);
    face.words[1] = 5;  // face id
    h.vs.fd.face[0] = face;
    // A copy of the valid face, so ignoring the count would show up as a nonzero second slot.
    h.vs.fd.face[1] = face;  // beyond the count
    h.vs.fd.count = 1;
    for (int i = 0; i < 3; ++i) ASSERT_EQ(h.frame(), 1);
    Buffers with;
    ASSERT_EQ(with.fetch(h), 1);
    const ae_info_v6_s& v = *with.v1;
    EXPECT_EQ(v.fd_count, 1);
    EXPECT_EQ(memcmp(&v.fd_info[0], &face, sizeof face), 0);
    EXPECT_EQ(memcmp(&v.fd_first, &face, sizeof face), 0);
    EXPECT_EQ(memcmp(&v.fd_first_again, &face, sizeof face), 0);
    const ae_fd_face none = {};
    EXPECT_EQ(memcmp(&v.fd_info[1], &none, sizeof none), 0);

    // Only the count changes; the face words stay in the VSYNC record, so the zeros expected below
    // must follow from the count.
    h.vs.fd.count = 0;
    ASSERT_EQ(h.frame(), 1);
    // Fresh buffers again hold 0x5a, so zeroed faces prove that the fetch clears them.
    Buffers without;
    ASSERT_EQ(without.fetch(h), 1);
    EXPECT_EQ(without.v1->fd_count, 0);
    EXPECT_EQ(memcmp(&without.v1->fd_info[0], &none, sizeof none), 0);
    EXPECT_EQ(memcmp(&without.v1->fd_first, &none, sizeof none), 0);
}

}  // namespace ae_v6_s_report_host_test
