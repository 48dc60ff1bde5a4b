/*
 * Tests the path a debug dump takes: instance state is saved to a fixed block, the block is packed
 * into a frame of tagged sections, and the frame goes into a slot of a ring, then back the same
 * way. The ring receives its pack and unpack steps as function arguments, so most ring tests run
 * on one-word functions and 8-byte units, and the last test joins the ring to the real pair.
 * Refusals are checked by return value and often by the exact log text, so rewording a message
 * breaks tests here. A ring must be initialised before frames are written to it.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "ae_dump_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_log_capture.h"

namespace ae_dump_test {

namespace {

// The blocks below come from calloc, so they must go back through free; the default deleter would
// call delete on them.
struct FreeDeleter {
    void operator()(void* p) const { free(p); }
};

// No constructor of T runs, so this suits plain data types for which all-zero bytes are a valid
// start.
template <typename T>
std::unique_ptr<T, FreeDeleter> zeroed() {
    return std::unique_ptr<T, FreeDeleter>(static_cast<T*>(calloc(1, sizeof(T))));
}

// A block whose every byte differs from its neighbours', so a misplaced copy shows.
std::unique_ptr<ae_dump_data, FreeDeleter> patterned_block(uint8_t seed) {
    auto b = zeroed<ae_dump_data>();
    uint8_t* p = reinterpret_cast<uint8_t*>(b.get());
    // i * 7 alone repeats every 256 bytes, so a copy shifted by 256 would look right. The i / 251
    // term breaks that: with seed 3, byte 0 is 3 and byte 256 is 1792 + 3 + 1, which is 4 after
    // the cast.
    for (size_t i = 0; i < sizeof(ae_dump_data); ++i) p[i] = static_cast<uint8_t>(i * 7 + seed + i / 251);
    return b;
}

// The check inside is an EXPECT because gtest's fatal ASSERT macros need a function that returns
// void. After a failed pack the frame is still returned, and the caller's own checks run on it.
std::vector<uint8_t> packed(const ae_dump_data* b) {
    std::vector<uint8_t> frame(AE_DUMP_FRAME_UNIT);
    EXPECT_EQ(set_dump_data_v7_0(frame.data(), AE_DUMP_FRAME_UNIT, b, AE_DUMP_DATA_SIZE), 1);
    return frame;
}

// Place of a section in the packed frame (sections follow each other, 16 bytes around each).
size_t packed_offset(uint32_t tag) {
    // Sums the sizes of the sections ahead of the wanted one. COMMON comes first at 0 and has
    // 1,240 bytes, so the section after it starts at 1,240 + 16 = 1,256. A tag that is not in the
    // table gives SIZE_MAX, which is no usable offset.
    size_t at = 0;
    for (const ae_dump_section& s : ae_dump_sections) {
        if (s.tag == tag) return at;
        at += s.size + 16;
    }
    return SIZE_MAX;
}

// memcpy lets the target sit at any alignment; the word is stored in the byte order of the machine
// running the test.
void put_u32(uint8_t* at, uint32_t v) { memcpy(at, &v, 4); }

}  // namespace

// The sections tile the block in packed order, with the two 4-byte gaps after STAT and COLOR;
// packed they fill 515,872 of the 515,880 bytes of a frame.
TEST(DumpBlock, SectionsTileTheBlock) {
    uint32_t end = 0;
    uint32_t packed_size = 0;
    for (const ae_dump_section& s : ae_dump_sections) {
        const bool after_gap = s.tag == 13 || s.tag == 1;
        EXPECT_EQ(s.offset, end + (after_gap ? 4u : 0u)) << s.name;
        end = s.offset + s.size;
        // The gaps exist in the block alone: a packed section costs its size plus 16, so the gap
        // bytes do not count towards the frame.
        packed_size += s.size + 16;
    }
    EXPECT_EQ(end, AE_DUMP_DATA_SIZE);
    EXPECT_EQ(packed_size, 515872u);
}

TEST(DumpBlock, PackThenUnpackGivesTheSameBlock) {
    auto block = patterned_block(3);
    std::vector<uint8_t> frame = packed(block.get());
    // Looks at the low byte of the tag word, which comes first on a little-endian machine. It also
    // proves that packed_offset agrees with where the packer really puts a section.
    EXPECT_EQ(frame[packed_offset(18)], 18u);  // FACE tag
    // A different seed from the source, so a section the unpacker forgets keeps the wrong bytes
    // and fails the comparison.
    auto back = patterned_block(99);
    // The gaps are no section's: give them the original's bytes so the whole block compares.
    memcpy(back->gap0, block->gap0, 4);
    memcpy(back->gap1, block->gap1, 4);
    ASSERT_EQ(get_dump_data_v7_0(back.get(), AE_DUMP_DATA_SIZE, frame.data(), AE_DUMP_FRAME_UNIT), 1);
    EXPECT_EQ(memcmp(back.get(), block.get(), sizeof(ae_dump_data)), 0);
}

// A frame holding only COMMON changes only the first 1,240 bytes.
TEST(DumpBlock, UnpackKeepsSectionsThatDoNotCome) {
    auto src = patterned_block(1);
    std::vector<uint8_t> frame = packed(src.get());
    // COMMON is the first packed section, so cutting the frame after 1,240 + 16 bytes leaves
    // exactly one complete section.
    std::vector<uint8_t> only_common(frame.begin(), frame.begin() + 1240 + 16);
    auto block = patterned_block(50);
    // Same seed as the block that is unpacked into, so it serves as the reference for bytes that
    // must not change.
    auto before = patterned_block(50);
    ASSERT_EQ(get_dump_data_v7_0(block.get(), AE_DUMP_DATA_SIZE, only_common.data(),
                                 static_cast<uint32_t>(only_common.size())), 1);
    EXPECT_EQ(memcmp(block.get(), src.get(), 1240), 0);
    EXPECT_EQ(memcmp(reinterpret_cast<uint8_t*>(block.get()) + 1240, reinterpret_cast<uint8_t*>(before.get()) + 1240,
                     sizeof(ae_dump_data) - 1240), 0);
}

// A section longer than its place is logged and not copied; the walk goes on to the next one.
TEST(DumpBlock, OversizedSectionIsLoggedAndSkipped) {
    auto src = patterned_block(1);
    std::vector<uint8_t> frame = packed(src.get());
    const size_t face = packed_offset(18);
    // FACE claims 185 bytes; the next section is moved one byte on to where that length puts it.
    std::vector<uint8_t> bad(frame.begin(), frame.begin() + face);
    std::vector<uint8_t> face_part(frame.begin() + face, frame.begin() + face + 184 + 16);
    // The length is the third word of the 12-byte section head, after the tag and one more word.
    put_u32(face_part.data() + 8, 185);
    // The extra byte goes in directly after the 184 payload bytes, at 12 + 184, so the four
    // closing bytes of FACE move on by one, just as a true length of 185 would place them.
    face_part.insert(face_part.begin() + 12 + 184, 0xEE);
    bad.insert(bad.end(), face_part.begin(), face_part.end());
    // Dropping the final byte makes up for the inserted one, and the image stays 515,872 bytes
    // long. The lost byte belongs to the closing four bytes of the last section, not to its
    // payload.
    bad.insert(bad.end(), frame.begin() + face + 184 + 16, frame.begin() + 515872 - 1);
    auto block = patterned_block(77);
    auto before = patterned_block(77);
    std::string& log = capture_log(0);
    ASSERT_EQ(get_dump_data_v7_0(block.get(), AE_DUMP_DATA_SIZE, bad.data(), static_cast<uint32_t>(bad.size())), 1);
    EXPECT_EQ(log, "[get_dump_data_v7_0] Error, invalid module size, module:AE_DUMP_V7_0_FACE, size:185/184\n");
    // FACE must still hold the old pattern, while the sections checked next must hold the
    // source's: this tells skipping one section from giving up the walk.
    EXPECT_EQ(memcmp(&block->face, &before->face, sizeof block->face), 0);
    EXPECT_EQ(memcmp(&block->aifa, &src->aifa, sizeof block->aifa), 0);
    EXPECT_EQ(memcmp(&block->meter, &src->meter, sizeof block->meter), 0);
}

// Lengths that run past the input, unknown tags and empty sections: the walk always advances and
// never reads beyond the input (the sanitizer build checks the reads).
TEST(DumpBlock, UnpackWalkStaysInsideTheInput) {
    // In the first case the length 0xFFFFFFF0 plus the 16 bytes around a section is 0 in 32 bits,
    // so a walk stepping by that sum would stand still. In the third, the unknown section takes 4
    // + 16 = 20 bytes and leaves 12, a bare COMMON head without its 1,240 bytes. The empty
    // sections are two steps of 16 bytes.
    struct Case { const char* what; std::vector<uint32_t> words; size_t bytes; } cases[] = {
        {"length past the end", {12, 0, 0xFFFFFFF0u, 1, 2}, 20},
        {"header cut short", {12, 0}, 8},
        {"unknown tag then COMMON cut short", {9, 0, 4, 0xAB, 0, 12, 0, 1240}, 32},
        {"empty sections", {0, 0, 0, 0, 0, 0, 0, 0}, 32},
        {"known section past the end", {18, 0, 184, 1}, 16},
    };
    for (const auto& c : cases) {
        auto block = patterned_block(5);
        auto before = patterned_block(5);
        // Sized to exactly the bytes of the case, so that a read past the input leaves the heap
        // allocation and the sanitizer can see it.
        std::vector<uint8_t> in(c.bytes);
        memcpy(in.data(), c.words.data(), c.bytes);
        capture_log(0);
        // A malformed walk still returns 1: a damaged section is no error of the call, so the
        // unchanged block is what shows that nothing was copied.
        EXPECT_EQ(get_dump_data_v7_0(block.get(), AE_DUMP_DATA_SIZE, in.data(), static_cast<uint32_t>(in.size())), 1)
            << c.what;
        EXPECT_EQ(memcmp(block.get(), before.get(), sizeof(ae_dump_data)), 0) << c.what;
    }
}

// Buffers one byte short (or long) are refused with the parameters in the line.
TEST(DumpBlock, WrongSizesAreRefused) {
    // One byte larger than a frame, so the case that claims AE_DUMP_FRAME_UNIT + 1 bytes is backed
    // by real memory.
    std::vector<uint8_t> frame(AE_DUMP_FRAME_UNIT + 1);
    auto block = zeroed<ae_dump_data>();
    struct Case { bool pack; uint32_t out_size; uint32_t in_size; } cases[] = {
        {true, AE_DUMP_FRAME_UNIT - 1, AE_DUMP_DATA_SIZE},
        {true, AE_DUMP_FRAME_UNIT, AE_DUMP_DATA_SIZE - 1},
        {false, AE_DUMP_DATA_SIZE, AE_DUMP_FRAME_UNIT + 1},
        {false, AE_DUMP_DATA_SIZE - 1, AE_DUMP_FRAME_UNIT},
    };
    for (const auto& c : cases) {
        // Taken anew for each case, because the whole log is compared with one expected line and
        // text left from an earlier case would fail it.
        std::string& log = capture_log(0);
        char want[256];
        if (c.pack) {
            EXPECT_EQ(set_dump_data_v7_0(frame.data(), c.out_size, block.get(), c.in_size), 0);
            snprintf(want, sizeof want, "[set_dump_data_v7_0] Error, invalid parameters, out:%p, size:%d, in:%p, size:%d\n",
                     static_cast<void*>(frame.data()), static_cast<int>(c.out_size), static_cast<void*>(block.get()),
                     static_cast<int>(c.in_size));
        } else {
            EXPECT_EQ(get_dump_data_v7_0(block.get(), c.out_size, frame.data(), c.in_size), 0);
            snprintf(want, sizeof want, "[get_dump_data_v7_0] Error, invalid parameters, out:%p, size:%d, in:%p, size:%d\n",
                     static_cast<void*>(block.get()), static_cast<int>(c.out_size), static_cast<void*>(frame.data()),
                     static_cast<int>(c.in_size));
        }
        EXPECT_EQ(log, want);
    }
    std::vector<uint8_t> zeros(AE_DUMP_FRAME_UNIT + 1);
    // The refused packs must not have written anything before they returned, so the frame is still
    // as it was created.
    EXPECT_EQ(memcmp(frame.data(), zeros.data(), zeros.size()), 0);
}

// Capture then restore into a fresh instance gives its state; the restored queue links only the
// restored instance's own in-use nodes, ascending by frame, ties in node order, each once.
TEST(DumpBlock, RestoreRelinksTheResultQueue) {
    auto from = zeroed<ae_algo_data>();
    ae_v7_0_state& s = *v7_0_state(from.get());
    from->req_num = 41;
    from->frame_key = 42;
    s.common.mag_num = 43;
    // Index 8 is the last of the nine ids that the block carries; index 12 below lies outside
    // them, and the target's own 77 must survive the restore.
    s.flow.key[8] = 9;
    s.flow.key[12] = 13;  // beyond the nine ids the block keeps
    s.hdr.valid_exp_num = 3;
    ae_v7_0_result_queue& q = s.flow.body.queue;
    // Free nodes get the lowest possible frame number, so if the restore linked one by mistake it
    // would sort ahead of the used nodes and show in the order.
    for (ae_v7_0_queue_node& n : q.node) n.frame = INT32_MIN;
    const struct { int node; int32_t frame; } used[] = {{0, 7}, {4, 3}, {9, 5}, {12, 5}};
    for (const auto& u : used) {
        q.node[u.node].frame = u.frame;
        q.node[u.node].in_use = 1;
    }
    q.node[2].frame = 1;  // a free node with a stale link: never linked
    q.node[2].next.node = &q.node[0];
    q.head.node = &q.node[0];
    q.node[0].next.node = &q.node[0];  // a cycle in the source
    auto block = zeroed<ae_dump_data>();
    ASSERT_EQ(save_dump_state_v7_0(from.get(), block.get()), 1);

    auto to = zeroed<ae_algo_data>();
    v7_0_state(to.get())->flow.key[12] = 77;
    ASSERT_EQ(restore_dump_state_v7_0(to.get(), block.get()), 1);
    const ae_v7_0_state& r = *v7_0_state(to.get());
    EXPECT_EQ(to->req_num, 41);
    EXPECT_EQ(to->frame_key, 42);
    EXPECT_EQ(r.common.mag_num, 43);
    EXPECT_EQ(r.flow.key[8], 9);
    EXPECT_EQ(r.flow.key[12], 77);
    EXPECT_EQ(r.hdr.valid_exp_num, 3);
    const ae_v7_0_result_queue& rq = r.flow.body.queue;
    std::vector<int> order;
    // The limit of 30 ends the loop if the restored links form a cycle, which would otherwise hang
    // the test instead of failing it.
    for (const ae_v7_0_queue_node* n = rq.head.node; n != nullptr && order.size() < 30; n = n->next.node) {
        // The source instance is still alive, so a link copied from it could be followed without a
        // crash. The address range is what reveals it, and it must hold before the index is
        // computed by subtraction.
        ASSERT_GE(n, &rq.node[0]);
        ASSERT_LE(n, &rq.node[AE_RESULT_QUEUE_NODES - 1]);
        order.push_back(static_cast<int>(n - rq.node));
    }
    // Frames 3, 5, 5 and 7 belong to nodes 4, 9, 12 and 0; nodes 9 and 12 tie at 5 and keep their
    // node order.
    EXPECT_EQ(order, (std::vector<int>{4, 9, 12, 0}));
    EXPECT_EQ(rq.node[2].next.bits, 0u);
}

// A three-frame ring after five writes holds frames 3, 4 and 5.
namespace {
// Has the same signature as set_dump_data_v7_0, so the ring can be tested with four-byte frames
// whose value is simply the frame number.
int pack_word(void* out, uint32_t out_size, const void* in, uint32_t in_size) {
    if (out_size < in_size) return 0;
    memcpy(out, in, in_size);
    return 1;
}
int unpack_word(void* out, uint32_t out_size, const void* in, uint32_t in_size) {
    if (out_size < 4 || in_size < 4) return 0;
    memcpy(out, in, 4);
    return 1;
}
}  // namespace

TEST(DumpRing, HoldsTheLastFrames) {
    // An allocation is frames * (unit + 16) + 40 bytes: 300 * 515,896 + 40 = 154,768,840.
    EXPECT_EQ(get_dump_size(300, AE_DUMP_FRAME_UNIT), 154768840u);
    EXPECT_EQ(get_dump_size(1, AE_DUMP_FRAME_UNIT), 515936u);
    const uint32_t unit = 8;
    std::vector<uint8_t> ring(get_dump_size(3, unit));
    ASSERT_EQ(set_dump_init(ring.data(), 1, 3, unit), 1);
    for (uint32_t frame = 1; frame <= 5; ++frame) ASSERT_EQ(set_dump_frm(ring.data(), &frame, 4, pack_word), 1);
    ae_dump_ring_head h;
    memcpy(&h, ring.data(), sizeof h);
    EXPECT_EQ(h.stored, 3u);
    // Five writes into three slots leave the next write at slot 5 mod 3 = 2. That slot holds the
    // oldest frame, 3, while frames 4 and 5 have replaced 1 and 2 in slots 0 and 1.
    EXPECT_EQ(h.next, 2u);
    EXPECT_EQ(h.written, 5u);
    // The total grows by the unit for each write, not by the four input bytes: 5 * 8 = 40.
    EXPECT_EQ(h.total, 40u);
    // The size in the header is 12 less than the allocation: here 100 against 112.
    EXPECT_EQ(h.size, 3u * (unit + 16) + 28);
    EXPECT_EQ(get_curr_frm(ring.data()), 3u);
    EXPECT_EQ(get_curr_idx(ring.data()), 5u);
    EXPECT_EQ(get_dump_plat(ring.data()), 1u);
    // Requests count from the oldest stored frame, so 0, 1 and 2 read slots 2, 0 and 1 and give 3,
    // 4 and 5.
    for (uint32_t request = 0; request < 3; ++request) {
        uint32_t got = 0;
        ASSERT_EQ(get_dump_frm(&got, 4, ring.data(), request, unpack_word), 1);
        EXPECT_EQ(got, 3 + request);
    }
    std::string& log = capture_log(0);
    uint32_t got = 0;
    EXPECT_EQ(get_dump_frm(&got, 4, ring.data(), 3, unpack_word), 0);
    EXPECT_EQ(log, "[get_dump_frm] Error, invalid frm idx, count:3, request:3\n");
}

// A ring not yet full reads from slot 0; a frame never written is refused.
TEST(DumpRing, UnwrittenFramesAreRefused) {
    std::vector<uint8_t> ring(get_dump_size(4, 8));
    ASSERT_EQ(set_dump_init(ring.data(), 1, 4, 8), 1);
    uint32_t got = 0;
    std::string& log = capture_log(0);
    EXPECT_EQ(get_dump_frm(&got, 4, ring.data(), 0, unpack_word), 0);
    EXPECT_EQ(log, "[get_dump_frm] Error, invalid frm idx, count:0, request:0\n");
    for (uint32_t frame = 10; frame < 12; ++frame) ASSERT_EQ(set_dump_frm(ring.data(), &frame, 4, pack_word), 1);
    ASSERT_EQ(get_dump_frm(&got, 4, ring.data(), 1, unpack_word), 1);
    EXPECT_EQ(got, 11u);
    // Slot 2 exists in this four-slot ring but has not been written, so the limit for a request is
    // the stored count and not the capacity.
    EXPECT_EQ(get_dump_frm(&got, 4, ring.data(), 2, unpack_word), 0);
}

TEST(DumpRing, InvalidArgumentsAreRefused) {
    std::vector<uint8_t> ring(get_dump_size(2, 8));
    std::string& log = capture_log(0);
    char want[200];
    EXPECT_EQ(set_dump_init(ring.data(), 1, 0, 8), 0);
    snprintf(want, sizeof want, "[set_dump_init] Error, invalid parameters, out:%p, plat:1, frm:0, set:8\n",
             static_cast<void*>(ring.data()));
    EXPECT_EQ(log, want);
    ASSERT_EQ(set_dump_init(ring.data(), 1, 2, 8), 1);
    uint64_t data = 1;
    log.clear();
    // The input must be smaller than the unit. pack_word itself would accept 8 bytes into 8, so
    // this refusal comes from the ring, and the write count checked below stays 0.
    EXPECT_EQ(set_dump_frm(ring.data(), &data, 8, pack_word), 0);
    EXPECT_EQ(log, "[set_dump_frm] Error, invalid data size, unit:8, in:8\n");
    EXPECT_EQ(get_curr_idx(ring.data()), 0u);
    log.clear();
    // For a null ring the getters return 0, which is also what an empty ring gives for its counts,
    // so the log line is what tells the two apart.
    EXPECT_EQ(get_curr_frm(nullptr), 0u);
    EXPECT_EQ(get_curr_idx(nullptr), 0u);
    EXPECT_EQ(get_dump_plat(nullptr), 0u);
    // The null pointers go through %p here as well, because the C library decides how a null
    // pointer is printed.
    snprintf(want, sizeof want,
             "[get_curr_frm] Error, invalid parameters, in:%p\n[get_curr_idx] Error, invalid parameters, in:%p\n"
             "[get_dump_plat] Error, invalid parameters, in:%p, size:0\n",
             nullptr, nullptr, nullptr);
    EXPECT_EQ(log, want);
}

// A ring image from the host is used only when its header describes slots inside the allocation.
TEST(DumpRing, HostImagesAreChecked) {
    const uint32_t unit = 8;
    const uint32_t alloc = get_dump_size(2, unit);
    // Most bad headers break one rule and keep the rest consistent, so that rule alone must refuse
    // them: with no frames, for example, the size is still 0 slots + 28. In the last case
    // 0x10000000 slots of 32 bytes are 2^33, which is 0 in 32 bits, so the size field reads 28 and
    // would pass a 32-bit check.
    struct Case { const char* what; ae_dump_ring_head head; uint32_t alloc; int ok; } cases[] = {
        {"sound", {1, 2 * 24 + 28, 2, 2, 1, 7, 56, unit}, alloc, 1},
        {"no frames", {1, 28, 0, 0, 0, 0, 0, unit}, alloc, 0},
        {"no unit", {1, 2 * 16 + 28, 2, 0, 0, 0, 0, 0}, alloc, 0},
        {"stored above frames", {1, 2 * 24 + 28, 2, 3, 1, 7, 56, unit}, alloc, 0},
        {"next outside", {1, 2 * 24 + 28, 2, 1, 2, 7, 56, unit}, alloc, 0},
        {"size not the slots'", {1, 2 * 24 + 27, 2, 2, 1, 7, 56, unit}, alloc, 0},
        {"allocation one byte short", {1, 2 * 24 + 28, 2, 2, 1, 7, 56, unit}, alloc - 1, 0},
        {"more frames than allocated", {1, 3 * 24 + 28, 3, 3, 1, 7, 56, unit}, alloc, 0},
        {"size wrapping 32 bits", {1, static_cast<uint32_t>(0x10000000ull * 32 + 28), 0x10000000, 1, 0, 1, 8, 16}, alloc, 0},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> ring(alloc);
        memcpy(ring.data(), &c.head, sizeof c.head);
        std::string& log = capture_log(0);
        EXPECT_EQ(check_dump_ring(ring.data(), c.alloc), c.ok) << c.what;
        if (!c.ok) {
            char want[200];
            snprintf(want, sizeof want, "[get_dump_frm] Error, invalid parameters, out:%p, in:%p\n", nullptr,
                     static_cast<void*>(ring.data()));
            EXPECT_EQ(log, want) << c.what;
        }
    }
    // The ring's own reads refuse an inconsistent header too, and a slot claiming more than the unit.
    std::vector<uint8_t> ring(alloc);
    ae_dump_ring_head bad = {1, 2 * 24 + 28, 2, 3, 1, 7, 56, unit};
    memcpy(ring.data(), &bad, sizeof bad);
    uint32_t got = 0;
    EXPECT_EQ(get_dump_frm(&got, 4, ring.data(), 0, unpack_word), 0);
    // This header is consistent, with one frame stored in slot 0, so the second refusal can come
    // only from the slot's own length.
    ae_dump_ring_head good = {1, 2 * 24 + 28, 2, 1, 1, 1, 8, unit};
    memcpy(ring.data(), &good, sizeof good);
    const ae_dump_slot_head slot = {0, 0, unit + 1};
    // Slot 0 starts right after the 32-byte ring header; its length of 9 exceeds the unit of 8.
    memcpy(ring.data() + 32, &slot, sizeof slot);
    EXPECT_EQ(get_dump_frm(&got, 4, ring.data(), 0, unpack_word), 0);
}

// The debug control's one-frame ring: a packed state goes in, the same state comes out.
TEST(DumpRing, ControlRingCarriesOneFrame) {
    auto inst = zeroed<ae_algo_data>();
    inst->platform_id = 1;
    std::string& log = capture_log(AE_LOG_INFO);
    ASSERT_EQ(check_dump_buff(inst.get()), 1);
    // A reference into the instance, so the checks below see the buffer that check_dump_buff has
    // put there.
    const ae_v7_0_dump_buffer& b = v7_0_state(inst.get())->ctrl_dump;
    ASSERT_NE(b.data, nullptr);
    EXPECT_EQ(b.bytes, 515936u);
    char want[200];
    snprintf(want, sizeof want, "[check_dump_buff] alloc buff for dump, buff:%p, size:515936, frm:1, unit:515880\n", b.data);
    EXPECT_EQ(log, want);
    void* first = b.data;
    // A second call must keep the existing buffer; a new one would lose the stored frame.
    ASSERT_EQ(check_dump_buff(inst.get()), 1);
    EXPECT_EQ(b.data, first);
    EXPECT_EQ(check_dump_ring(b.data, b.bytes), 1);

    auto block = patterned_block(9);
    ASSERT_EQ(set_dump_frm(b.data, block.get(), AE_DUMP_DATA_SIZE, set_dump_data_v7_0), 1);
    // The same seed makes the gaps, which no section carries, equal from the start. Clearing hdr
    // then gives the unpack something to restore, so the final comparison fails if the data did
    // not come through the ring.
    auto back = patterned_block(9);
    memset(&back->hdr, 0, sizeof back->hdr);
    ASSERT_EQ(get_dump_frm(back.get(), AE_DUMP_DATA_SIZE, b.data, 0, get_dump_data_v7_0), 1);
    EXPECT_EQ(memcmp(back.get(), block.get(), sizeof(ae_dump_data)), 0);
    // The deleter of inst frees the instance block alone, so the buffer it points to has to be
    // freed here, while inst is still alive.
    free(v7_0_state(inst.get())->ctrl_dump.data);
}

}  // namespace ae_dump_test
