#pragma once

#include "engine/async/Behaviour.h"
#include "engine/async/Task.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Static.h"

namespace engine {
class CanvasGroup;
}

// The full-screen black fade. Its object is on from the start of a fade until a fade
// to exactly 0 has completed. The last one to wake is the one the static entry points use.
class DarkCanvas : public engine::Behaviour {
public:
    static constexpr float kDefaultDuration = 0.3f;

    engine::Ref<engine::CanvasGroup> _canvasGroup;
    // Its own object (taken when it wakes).
    engine::Ref<engine::GameObject> go;

    static DarkCanvas* Instance() { return _instance.get(); }

    // Fade to `alpha` in scaled time, fire and forget; nothing happens without an instance.
    static void TweenCanvasS(float alpha);
    static void TweenCanvasS(float alpha, float duration);

    engine::Task<> TweenCanvas(float alpha, float duration);

    void Awake() override;

private:
    static inline engine::SingleInstance<DarkCanvas> _instance;
};
