// The EV-setting queue: the exposure settings the host reported as applied, each with the frame
// from which it is in force, so that a follower camera can take the setting its master really had
// at a frame. A ring of 8 slots inside the instance; no allocation.
//
// head and tail are -1 together (empty) or both in 0..7. A push into a full ring overwrites the
// oldest entry's slot without moving head; head moves only by a pop.
#pragma once

#include <stdint.h>

#include "ae_v6_s_records.h"

#define AE_EV_QUEUE_SLOTS 8

struct ae_ev_queue_slot_v6_s {
    ae_ev_setting_v6_s setting;
    int32_t frame_idx;  // the frame from which the setting is in force
};

struct ae_ev_queue_v6_s {
    int32_t head;  // oldest entry; -1 while the queue has never been filled
    int32_t tail;  // newest entry; -1 while empty
    ae_ev_queue_slot_v6_s slot[AE_EV_QUEUE_SLOTS];
};

// Empty: head = tail = -1, every slot zero.
void clear_ev_queue_v6_s(ae_ev_queue_v6_s* queue);

// Appends the setting as in force from frame_idx.
void push_ev_queue_v6_s(uint32_t sensor_id, ae_ev_queue_v6_s* queue, int32_t frame_idx,
                        const ae_ev_setting_v6_s* setting);

// Clears the oldest slot and moves head on; an empty queue is left alone.
void pop_ev_queue_v6_s(ae_ev_queue_v6_s* queue);

// Logs the 8 slots on one line, newest first (under the information bit).
void print_ev_queue_v6_s(uint32_t sensor_id, const ae_ev_queue_v6_s* queue);

// The setting in force at frame key: the newest entry whose frame index is at most the key, else
// the oldest (head) entry's. An empty queue leaves out as it was. Prints the queue first.
void search_ev_queue_v6_s(uint32_t sensor_id, int32_t key, const ae_ev_queue_v6_s* queue, ae_ev_setting_v6_s* out);
