/*
 * Gives an object its process-unique id and the shared handle that weak references read, and
 * passes live destroy targets to the current world.
 */
#include "engine/core/Object.h"

#include "engine/core/World.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<uint64_t> nextObjectId{1};
}

Object::Object() : _id(nextObjectId++), _handle(std::make_shared<ObjectHandle>()) {
    _handle->object = this;
}

Object::~Object() {
    _destroyed = true;
    _handle->object = nullptr;
}

void Object::Destroy(Object* target) {
    if (!target || target->IsDestroyed()) return;
    World::Current().Destroy(target);
}

} // namespace engine
