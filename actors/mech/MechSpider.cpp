#include "actors/mech/MechSpider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

using namespace engine;

void MechSpider::Start() {
    _t = Ref<Transform>(&transform());
    lastPosition = transform().position();
}

void MechSpider::Update() {
    Vector3 position = transform().position();
    float dt = Time::deltaTime();
    // A paused frame keeps the last velocity rather than dividing by zero.
    if (dt > 0) _velocity = (position - lastPosition) / dt;
    lastPosition = position;
}
