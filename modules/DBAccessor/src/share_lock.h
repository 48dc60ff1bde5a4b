// Handshake object: hands one token back and forth between a producer thread (share_lockPost)
// and a consumer thread (share_lockTake). The only lock in the shared code; the libraries
// themselves create no threads and never use it.
#pragma once

#include <condition_variable>
#include <mutex>

struct share_Lock {
    std::mutex mutex;
    std::condition_variable freeSlot;    // signalled when the token is taken
    std::condition_variable filledSlot;  // signalled when the token is posted
    int flag = 0;                        // 0 empty, 1 token posted
};

// Creates an empty object into *handle and returns it; null for a null handle or without memory.
share_Lock* share_createLock(share_Lock** handle);

// Releases *handle's object, if any, and sets *handle to null. No thread may be waiting on it.
void share_destroyLock(share_Lock** handle);

// Waits while a token is posted, then posts one and wakes a taker. Nothing for null.
void share_lockPost(share_Lock* lock);
void share_lockPost(share_Lock** handle);

// Waits until a token is posted, then takes it and wakes a poster. Nothing for null.
void share_lockTake(share_Lock* lock);
void share_lockTake(share_Lock** handle);
