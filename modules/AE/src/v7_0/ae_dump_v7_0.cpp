// The v7_0 debug block and the frame-dump ring.
#include "ae_dump_v7_0.h"

#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_math.h"

static_assert(sizeof(ae_dump_data) == AE_DUMP_DATA_SIZE, "the block size the packers check");

#define AE_DUMP_SECTION(tag, name, member) \
    { tag, name, offsetof(ae_dump_data, member), sizeof(ae_dump_data::member) }

// COMMON also holds the request number and frame key before the common state.
const ae_dump_section ae_dump_sections[AE_DUMP_SECTION_COUNT] = {
    {12, "AE_DUMP_V7_0_COMMON", 0, offsetof(ae_dump_data, stat)},
    AE_DUMP_SECTION(0, "AE_DUMP_V7_0_STAT", stat),
    AE_DUMP_SECTION(13, "AE_DUMP_V7_0_SW_STAT", sw_stat),
    AE_DUMP_SECTION(14, "AE_DUMP_V7_0_BIN_STAT", bin_stat),
    AE_DUMP_SECTION(15, "AE_DUMP_V7_0_RAW_STAT", raw_stat),
    AE_DUMP_SECTION(16, "AE_DUMP_V7_0_COLOR", color),
    AE_DUMP_SECTION(1, "AE_DUMP_V7_0_FLOW", flow),
    AE_DUMP_SECTION(4, "AE_DUMP_V7_0_METER", meter),
    AE_DUMP_SECTION(17, "AE_DUMP_V7_0_NORMAL", normal),
    AE_DUMP_SECTION(5, "AE_DUMP_V7_0_TOUCH", touch),
    AE_DUMP_SECTION(6, "AE_DUMP_V6_S_FACE", face_track),
    AE_DUMP_SECTION(18, "AE_DUMP_V7_0_FACE", face),
    AE_DUMP_SECTION(20, "AE_DUMP_V7_0_AIFA", aifa),
    AE_DUMP_SECTION(19, "AE_DUMP_V7_0_AISA", aisa),
    AE_DUMP_SECTION(7, "AE_DUMP_V7_0_SMOOTH", smooth),
    AE_DUMP_SECTION(8, "AE_DUMP_V7_0_HDR", hdr),
};

namespace {

// A packed section: tag, a reserved word, length, the data, 4 reserved bytes.
constexpr uint32_t kSectionHead = 12;
constexpr uint32_t kSectionExtra = 16;

constexpr uint32_t kFlowKeyIds = sizeof(ae_v7_0_flow_image::key) / sizeof(int32_t);

uint32_t read_u32(const uint8_t* at) {
    uint32_t v;
    memcpy(&v, at, sizeof v);
    return v;
}

void write_u32(uint8_t* at, uint32_t v) { memcpy(at, &v, sizeof v); }

// Links the in-use nodes in ascending frame order (ties in node order, so each node once) and
// clears every other link: the links of a copied queue point into the instance it came from.
void relink_result_queue(ae_v7_0_result_queue* q) {
    int32_t keys[AE_RESULT_QUEUE_NODES];
    bool linked[AE_RESULT_QUEUE_NODES] = {};
    int32_t count = 0;
    q->head.bits = 0;
    for (ae_v7_0_queue_node& n : q->node) {
        n.next.bits = 0;
        if (n.in_use != 0) keys[count++] = n.frame;
    }
    shell_sort_int_asc(count, keys);
    ae_v7_0_queue_link* tail = &q->head;
    for (int32_t k = 0; k < count; ++k) {
        for (uint32_t i = 0; i < AE_RESULT_QUEUE_NODES; ++i) {
            ae_v7_0_queue_node& n = q->node[i];
            if (linked[i] || n.in_use == 0 || n.frame != keys[k]) continue;
            linked[i] = true;
            tail->node = &n;
            tail = &n.next;
            break;
        }
    }
}

const ae_dump_section* find_section(uint32_t tag) {
    for (const ae_dump_section& s : ae_dump_sections) {
        if (s.tag == tag) return &s;
    }
    return nullptr;
}

const ae_dump_ring_head* ring_head(const void* ring) { return static_cast<const ae_dump_ring_head*>(ring); }

// The frames x (unit + 16) bytes of a ring's slots, without wrapping.
uint64_t slots_size(uint32_t frames, uint32_t unit) {
    return static_cast<uint64_t>(frames) * (static_cast<uint64_t>(unit) + AE_DUMP_SLOT_EXTRA);
}

// A header that places every slot where its own size says: at least one frame, a unit, counters
// inside the capacity. The allocation itself is check_dump_ring's business.
bool ring_head_consistent(const ae_dump_ring_head* h) {
    if (h->frames == 0 || h->unit == 0 || h->stored > h->frames || h->next >= h->frames) return false;
    return slots_size(h->frames, h->unit) + AE_DUMP_RING_HEAD_SIZE - 4 == h->size;
}

uint8_t* slot_at(void* ring, uint32_t slot) {
    const ae_dump_ring_head* h = ring_head(ring);
    return static_cast<uint8_t*>(ring) + AE_DUMP_RING_HEAD_SIZE + static_cast<size_t>(slot) * (h->unit + AE_DUMP_SLOT_EXTRA);
}

}  // namespace

namespace {

// The sections that image one member of the state each, at the same size: all but COMMON (which
// also holds the head's request number and frame key) and FLOW (assembled from its parts).
struct ae_dump_plain_section {
    size_t block;  // offset in ae_dump_data
    size_t state;  // offset in ae_v7_0_state
    size_t size;
};
#define AE_DUMP_PLAIN(member)                                                                      \
    { offsetof(ae_dump_data, member), offsetof(ae_v7_0_state, member), sizeof(ae_dump_data::member) }
const ae_dump_plain_section kPlainSections[] = {
    {offsetof(ae_dump_data, common), offsetof(ae_v7_0_state, common), sizeof(ae_v7_0_common_state)},
    AE_DUMP_PLAIN(stat),   AE_DUMP_PLAIN(sw_stat), AE_DUMP_PLAIN(bin_stat),   AE_DUMP_PLAIN(raw_stat),
    AE_DUMP_PLAIN(color),  AE_DUMP_PLAIN(meter),   AE_DUMP_PLAIN(normal),     AE_DUMP_PLAIN(touch),
    AE_DUMP_PLAIN(face_track), AE_DUMP_PLAIN(face), AE_DUMP_PLAIN(aifa),      AE_DUMP_PLAIN(aisa),
    AE_DUMP_PLAIN(smooth), AE_DUMP_PLAIN(hdr),
};
#undef AE_DUMP_PLAIN
static_assert(sizeof(ae_dump_data::common) == sizeof(ae_v7_0_common_state), "COMMON images the common state");

// Copies between the state and the block, one way or the other; FLOW's parts are copied the same
// way (its first nine key ids only). Writes only the side copied to.
void copy_state(ae_v7_0_state* state, ae_dump_data* block, bool to_block) {
    uint8_t* st = reinterpret_cast<uint8_t*>(state);
    uint8_t* bl = reinterpret_cast<uint8_t*>(block);
    for (const ae_dump_plain_section& p : kPlainSections) {
        if (to_block) {
            memcpy(bl + p.block, st + p.state, p.size);
        } else {
            memcpy(st + p.state, bl + p.block, p.size);
        }
    }
    const struct { void* st; void* bl; size_t size; } flow[] = {
        {&state->flow.inputs, &block->flow.inputs, sizeof block->flow.inputs},
        {state->flow.key, block->flow.key, kFlowKeyIds * sizeof(int32_t)},
        {&state->flow.body, &block->flow.body, sizeof block->flow.body},
    };
    for (const auto& f : flow) memcpy(to_block ? f.bl : f.st, to_block ? f.st : f.bl, f.size);
}

}  // namespace

int save_dump_state_v7_0(const ae_algo_data* instance, ae_dump_data* out) {
    if (instance == nullptr || out == nullptr) return 0;
    out->req_num = instance->req_num;
    out->frame_key = instance->frame_key;
    copy_state(const_cast<ae_v7_0_state*>(v7_0_state(instance)), out, true);
    return 1;
}

int restore_dump_state_v7_0(ae_algo_data* instance, const ae_dump_data* in) {
    if (instance == nullptr || in == nullptr) return 0;
    instance->req_num = in->req_num;
    instance->frame_key = in->frame_key;
    copy_state(v7_0_state(instance), const_cast<ae_dump_data*>(in), false);
    relink_result_queue(&v7_0_state(instance)->flow.body.queue);
    // The restored colour histograms may hold any bins: the next frame clears them whole.
    v7_0_state(instance)->color_marks.all = 1;
    return 1;
}

int set_dump_data_v7_0(void* out, uint32_t out_size, const void* in, uint32_t in_size) {
    if (out == nullptr || out_size < AE_DUMP_FRAME_UNIT || in == nullptr || in_size != AE_DUMP_DATA_SIZE) {
        AE_LOG("[%s] Error, invalid parameters, out:%p, size:%d, in:%p, size:%d\n", "set_dump_data_v7_0", out,
               static_cast<int>(out_size), in, static_cast<int>(in_size));
        return 0;
    }
    uint8_t* at = static_cast<uint8_t*>(out);
    const uint8_t* block = static_cast<const uint8_t*>(in);
    for (const ae_dump_section& s : ae_dump_sections) {
        write_u32(at, s.tag);
        write_u32(at + 4, 0);
        write_u32(at + 8, s.size);
        memcpy(at + kSectionHead, block + s.offset, s.size);
        at += s.size + kSectionExtra;
    }
    return 1;
}

// The walk checks every header and length against the end of the input: a section that would run
// past it ends the walk, a known section longer than its place is logged and skipped, an unknown
// tag is skipped; every step advances, so no input can stall the walk.
int get_dump_data_v7_0(void* out, uint32_t out_size, const void* in, uint32_t in_size) {
    if (in == nullptr || in_size > AE_DUMP_FRAME_UNIT || out == nullptr || out_size != AE_DUMP_DATA_SIZE) {
        AE_LOG("[%s] Error, invalid parameters, out:%p, size:%d, in:%p, size:%d\n", "get_dump_data_v7_0", out,
               static_cast<int>(out_size), in, static_cast<int>(in_size));
        return 0;
    }
    const uint8_t* src = static_cast<const uint8_t*>(in);
    uint8_t* block = static_cast<uint8_t*>(out);
    uint64_t pos = 0;
    while (pos + kSectionHead <= in_size) {
        const uint32_t tag = read_u32(src + pos);
        const uint32_t length = read_u32(src + pos + 8);
        if (pos + kSectionHead + length > in_size) break;
        const ae_dump_section* s = find_section(tag);
        if (s != nullptr && length <= s->size) {
            memcpy(block + s->offset, src + pos + kSectionHead, length);
        } else if (s != nullptr) {
            AE_LOG("[%s] Error, invalid module size, module:%s, size:%d/%d\n", "get_dump_data_v7_0", s->name,
                   static_cast<int>(length), static_cast<int>(s->size));
        }
        pos += static_cast<uint64_t>(length) + kSectionExtra;
    }
    return 1;
}

uint32_t get_dump_size(uint32_t frames, uint32_t unit) {
    return frames * (unit + AE_DUMP_SLOT_EXTRA) + AE_DUMP_RING_EXTRA;
}

int set_dump_init(void* ring, uint32_t plat, uint32_t frames, uint32_t unit) {
    if (ring == nullptr || frames == 0 || unit == 0) {
        AE_LOG("[%s] Error, invalid parameters, out:%p, plat:%d, frm:%d, set:%d\n", "set_dump_init", ring,
               static_cast<int>(plat), static_cast<int>(frames), static_cast<int>(unit));
        return 0;
    }
    ae_dump_ring_head* h = static_cast<ae_dump_ring_head*>(ring);
    h->plat = plat;
    h->size = frames * (unit + AE_DUMP_SLOT_EXTRA) + AE_DUMP_RING_HEAD_SIZE - 4;
    h->frames = frames;
    h->stored = 0;
    h->next = 0;
    h->written = 0;
    h->total = 0;
    h->unit = unit;
    return 1;
}

int set_dump_frm(void* ring, const void* data, uint32_t data_size, ae_dump_pack_fn pack) {
    if (ring == nullptr || data == nullptr || pack == nullptr || !ring_head_consistent(ring_head(ring))) {
        AE_LOG("[%s] Error, invalid parameters, out:%p, in:%p\n", "set_dump_frm", ring, data);
        return 0;
    }
    ae_dump_ring_head* h = static_cast<ae_dump_ring_head*>(ring);
    if (data_size >= h->unit) {
        AE_LOG("[%s] Error, invalid data size, unit:%d, in:%d\n", "set_dump_frm", static_cast<int>(h->unit),
               static_cast<int>(data_size));
        return 0;
    }
    uint8_t* slot = slot_at(ring, h->next);
    const ae_dump_slot_head sh = {h->next, h->written, h->unit};
    memcpy(slot, &sh, sizeof sh);
    if (pack(slot + sizeof sh, h->unit, data, data_size) == 0) return 0;
    if (h->stored < h->frames) ++h->stored;
    h->next = (h->next + 1) % h->frames;
    ++h->written;
    h->total += h->unit;  // wraps by definition: a 32-bit byte count
    return 1;
}

int get_dump_frm(void* out, uint32_t out_size, const void* ring, uint32_t request, ae_dump_unpack_fn unpack) {
    if (out == nullptr || ring == nullptr || unpack == nullptr || !ring_head_consistent(ring_head(ring))) {
        AE_LOG("[%s] Error, invalid parameters, out:%p, in:%p\n", "get_dump_frm", out, ring);
        return 0;
    }
    const ae_dump_ring_head* h = ring_head(ring);
    // Request `stored` would name a slot never written (or the oldest frame again after a wrap).
    if (request >= h->stored) {
        AE_LOG("[%s] Error, invalid frm idx, count:%d, request:%d\n", "get_dump_frm", static_cast<int>(h->stored),
               static_cast<int>(request));
        return 0;
    }
    const uint32_t oldest = h->stored == h->frames ? h->next : h->next - h->stored + h->frames;
    const uint32_t slot = static_cast<uint32_t>((static_cast<uint64_t>(oldest) + request) % h->frames);
    const uint8_t* at = slot_at(const_cast<void*>(ring), slot);
    ae_dump_slot_head sh;
    memcpy(&sh, at, sizeof sh);
    // The slot's own unit comes with the image: never read beyond the slot it heads.
    if (sh.unit > h->unit) {
        AE_LOG("[%s] Error, invalid parameters, out:%p, in:%p\n", "get_dump_frm", out, ring);
        return 0;
    }
    return unpack(out, out_size, at + sizeof sh, sh.unit) != 0 ? 1 : 0;
}

uint32_t get_curr_frm(const void* ring) {
    if (ring == nullptr) {
        AE_LOG("[%s] Error, invalid parameters, in:%p\n", "get_curr_frm", ring);
        return 0;
    }
    return ring_head(ring)->stored;
}

uint32_t get_curr_idx(const void* ring) {
    if (ring == nullptr) {
        AE_LOG("[%s] Error, invalid parameters, in:%p\n", "get_curr_idx", ring);
        return 0;
    }
    return ring_head(ring)->written;
}

uint32_t get_dump_plat(const void* ring) {
    if (ring == nullptr) {
        AE_LOG("[%s] Error, invalid parameters, in:%p, size:%d\n", "get_dump_plat", ring, 0);
        return 0;
    }
    return ring_head(ring)->plat;
}

int check_dump_ring(const void* ring, uint32_t alloc_size) {
    if (ring == nullptr || alloc_size < AE_DUMP_RING_HEAD_SIZE || !ring_head_consistent(ring_head(ring)) ||
        slots_size(ring_head(ring)->frames, ring_head(ring)->unit) + AE_DUMP_RING_EXTRA > alloc_size) {
        AE_LOG("[%s] Error, invalid parameters, out:%p, in:%p\n", "get_dump_frm", static_cast<const void*>(nullptr), ring);
        return 0;
    }
    return 1;
}

int check_dump_buff(ae_algo_data* instance) {
    ae_v7_0_dump_buffer* b = &v7_0_state(instance)->ctrl_dump;
    const uint32_t needed = get_dump_size(1, AE_DUMP_FRAME_UNIT);
    if (b->data == nullptr || b->bytes < needed) {
        free(b->data);
        memset(b, 0, sizeof *b);
        void* ring = malloc(needed);
        if (ring == nullptr) return 0;
        b->frames = 1;
        b->bytes = needed;
        b->data = ring;
        AE_LOGI("[check_dump_buff] alloc buff for dump, buff:%p, size:%d, frm:%d, unit:%d\n", ring,
                static_cast<int>(needed), 1, static_cast<int>(AE_DUMP_FRAME_UNIT));
    }
    memset(b->data, 0, needed);
    return set_dump_init(b->data, static_cast<uint32_t>(instance->platform_id), 1, AE_DUMP_FRAME_UNIT);
}
