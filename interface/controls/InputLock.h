#pragma once

#include "engine/core/Component.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Static.h"

// A full-screen blocker that swallows pointers while anything holds a lock on it. The count
// is shared by every lock and outlives the blocker: a blocker that wakes while locks are
// held stays shown. The last one to wake wins and destroys an older one.
class InputLockObject : public engine::Component {
public:
    static InputLockObject* Instance() { return _instance.get(); }
    static int lockCount() { return _lockCount.get(); }
    static void Lock();
    static void Unlock();

    void Awake() override;

private:
    static inline engine::SingleInstance<InputLockObject> _instance;
    static inline engine::Static<int> _lockCount{0};
};

// Locks the blocker while it is enabled.
class InputLock : public engine::Component {
public:
    void OnEnable() override { InputLockObject::Lock(); }
    void OnDisable() override { InputLockObject::Unlock(); }
};
