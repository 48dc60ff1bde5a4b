#include "ae_ev_queue_v6_s.h"

#include <stdio.h>
#include <string.h>

#include "ae_log.h"

namespace {

constexpr int32_t kLast = AE_EV_QUEUE_SLOTS - 1;
constexpr size_t kPieceSize = 100;  // one formatted slot
constexpr size_t kLineSize = 300;   // the whole line; a longer one is cut

// The slot k places before s, modulo 8 (s may be -1..7).
int32_t slot_before(int32_t s, int32_t k) { return ((s - k) % AE_EV_QUEUE_SLOTS + AE_EV_QUEUE_SLOTS) % AE_EV_QUEUE_SLOTS; }

// Writes one slot's text into a bounded buffer; the queue never holds more than fits.
void format_ev_queue_line(char* piece, bool first, int32_t slot, const ae_ev_queue_slot_v6_s& s) {
    if (first) {
        snprintf(piece, kPieceSize, "%d:%d/%d/%d/%d", slot, s.frame_idx, s.setting.exp, s.setting.afe_gain,
                 s.setting.isp_gain);
    } else {
        snprintf(piece, kPieceSize, ", %d:%d/%d/%d/%d", slot, s.frame_idx, s.setting.exp, s.setting.afe_gain,
                 s.setting.isp_gain);
    }
}

// A head or tail outside -1..7 (a corrupted instance) is read as the nearest end of the ring.
int32_t valid_slot(int32_t s) { return s < 0 ? -1 : (s > kLast ? kLast : s); }

}  // namespace

void clear_ev_queue_v6_s(ae_ev_queue_v6_s* queue) {
    memset(queue, 0, sizeof *queue);
    queue->head = -1;
    queue->tail = -1;
}

void push_ev_queue_v6_s(uint32_t sensor_id, ae_ev_queue_v6_s* queue, int32_t frame_idx,
                        const ae_ev_setting_v6_s* setting) {
    if (queue->head == -1 && queue->tail == -1) {
        queue->head = 0;
        queue->tail = 0;
    } else {
        queue->tail = (queue->tail >= kLast || queue->tail < 0) ? 0 : queue->tail + 1;
        if (queue->head < 0 || queue->head > kLast) queue->head = 0;
    }
    ae_ev_queue_slot_v6_s& slot = queue->slot[queue->tail];
    slot.setting = *setting;
    slot.frame_idx = frame_idx;
    AE_LOGI("[push_ev_queue_v6_s][%d] head:%d, tail:%d, frame_idx:%d, ev_set:%d/%d/%d\n", sensor_id, queue->head,
            queue->tail, frame_idx, setting->exp, setting->afe_gain, setting->isp_gain);
}

void pop_ev_queue_v6_s(ae_ev_queue_v6_s* queue) {
    const int32_t head = valid_slot(queue->head);
    if (head == -1) return;
    memset(&queue->slot[head], 0, sizeof queue->slot[head]);
    queue->head = head >= kLast ? 0 : head + 1;
    AE_LOGI("[pop_ev_queue_v6_s][cam_id] head:%d, tail:%d\n", queue->head, queue->tail);
}

void print_ev_queue_v6_s(uint32_t sensor_id, const ae_ev_queue_v6_s* queue) {
    // A negative tail counts as the last slot.
    const int32_t tail = queue->tail < 0 ? kLast : valid_slot(queue->tail);
    char line[kLineSize] = "";
    for (int32_t k = 0; k < AE_EV_QUEUE_SLOTS; ++k) {
        const int32_t s = slot_before(tail, k);
        char piece[kPieceSize];
        format_ev_queue_line(piece, k == 0, s, queue->slot[s]);
        strncat(line, piece, kLineSize - strlen(line) - 1);
    }
    AE_LOGI("[print_ev_queue_v6_s][%d] %s\n", sensor_id, line);
}

void search_ev_queue_v6_s(uint32_t sensor_id, int32_t key, const ae_ev_queue_v6_s* queue, ae_ev_setting_v6_s* out) {
    print_ev_queue_v6_s(sensor_id, queue);
    const int32_t head = valid_slot(queue->head);
    if (head < 0) return;
    const int32_t tail = valid_slot(queue->tail);
    // Only the slots holding entries: a slot never written reads as frame 0 and would hand out a
    // zero setting for any later key.
    const int32_t held = head <= tail ? tail - head + 1 : AE_EV_QUEUE_SLOTS;
    int32_t s = tail;
    for (int32_t k = 0; k < held; ++k) {
        s = slot_before(tail, k);
        if (queue->slot[s].frame_idx <= key) {
            *out = queue->slot[s].setting;
            AE_LOGI("[search_ev_queue_v6_s] key:%d, find_idx:%d, out:%d/%d/%d\n", key, s, out->exp, out->afe_gain,
                    out->isp_gain);
            return;
        }
    }
    *out = queue->slot[head].setting;
    AE_LOGI("[search_ev_queue_v6_s] key:%d, no find_idx:%d, out:%d/%d/%d\n", key, s, out->exp, out->afe_gain,
            out->isp_gain);
}
