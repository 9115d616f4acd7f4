#pragma once

#include "engine/core/Event.h"
#include "engine/core/Vector.h"

namespace engine {

// A request to shake the view: the camera side decides how a shake looks; the request only
// says how strong, how fast and how long.
struct CameraShakeRequest {
    float amplitude = 1;  // peak offset, already multiplied by the intensity
    float frequency = 10; // oscillations per second
    float duration = 0.3f;
    Vector3 position;    // where the cause happened
    float intensity = 1; // the intensity the feedback was played with
    int channel = 0;     // lets several cameras listen to different shakes
};

// Something that shakes when asked (a camera's noise stage, a shaking prop).
class ICameraShakeReceiver {
public:
    virtual ~ICameraShakeReceiver() = default;
    virtual void Shake(const CameraShakeRequest& request) = 0;
    virtual void StopShake(int /*channel*/) {}
};

// Shakes that name no receiver go out here; camera shakers listen while they are enabled.
class CameraShakeChannel {
public:
    static Event<const CameraShakeRequest&>& onShake();
    static Event<int>& onStop();
};

} // namespace engine
