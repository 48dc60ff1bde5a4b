/*
 * A one-slot handoff: the flag, guarded by the mutex, makes posts and takes alternate, because
 * each side waits for the value the other one sets.
 */
#include "share_lock.h"

#include <new>

share_Lock* share_createLock(share_Lock** handle) {
    if (!handle) return nullptr;
    *handle = new (std::nothrow) share_Lock();
    return *handle;
}

void share_destroyLock(share_Lock** handle) {
    if (!handle) return;
    delete *handle;
    *handle = nullptr;
}

void share_lockPost(share_Lock* lock) {
    if (!lock) return;
    std::unique_lock<std::mutex> hold(lock->mutex);
    // The condition is tested again after every wakeup, so a spurious one, or another poster
    // filling the slot first, only leads to more waiting.
    lock->freeSlot.wait(hold, [lock] { return lock->flag == 0; });
    lock->flag = 1;
    lock->filledSlot.notify_one();
}

void share_lockPost(share_Lock** handle) {
    if (handle) share_lockPost(*handle);
}

void share_lockTake(share_Lock* lock) {
    if (!lock) return;
    std::unique_lock<std::mutex> hold(lock->mutex);
    lock->filledSlot.wait(hold, [lock] { return lock->flag == 1; });
    lock->flag = 0;
    lock->freeSlot.notify_one();
}

void share_lockTake(share_Lock** handle) {
    if (handle) share_lockTake(*handle);
}
