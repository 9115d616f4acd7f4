/*
 * Shows one blocker object while the shared lock count is above zero.
 */
#include "interface/controls/InputLock.h"

#include "engine/core/GameObject.h"

using namespace engine;

void InputLockObject::Awake() {
    if (InputLockObject* older = _instance.KeepLast(*this)) Object::Destroy(older->gameObject());
    if (_lockCount.get() <= 0) gameObject().SetActive(false);
}

void InputLockObject::Lock() {
    // The count rises even without a blocker, so one that wakes later can read it.
    _lockCount = _lockCount.get() + 1;
    if (InputLockObject* blocker = Instance()) blocker->gameObject().SetActive(true);
}

void InputLockObject::Unlock() {
    const int before = _lockCount.get();
    _lockCount = before - 1;
    // With two locks held, the first Unlock goes from 2 to 1 and the blocker stays.
    if (before == 1)
        if (InputLockObject* blocker = Instance()) blocker->gameObject().SetActive(false);
}
