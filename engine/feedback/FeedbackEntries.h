#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/AnimationCurve.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/feedback/CameraShake.h"
#include "engine/feedback/FeedbackPlayer.h"

#include <functional>
#include <vector>

namespace engine {

// Holds the sequence: the entries after it wait until it has run.
class FeedbackPause final : public FeedbackEntry {
public:
    explicit FeedbackPause(float seconds = 0) : seconds(seconds) {}
    float seconds;
    const char* kind() const override { return "Pause"; }
    float duration() const override { return seconds; }
    bool blocks() const override { return true; }

protected:
    void OnPlay(const Vector3&, float) override {}
};

// Plays one clip, picked at random from its list: as a one-shot on `source` when one is set,
// otherwise as a sound at the play position. The volume is drawn from [volumeMin, volumeMax]
// and, with useIntensity, multiplied by the intensity (at most 1). Runs for the clip's length.
class FeedbackSound final : public FeedbackEntry {
public:
    std::vector<Ref<AudioClip>> clips;
    Ref<AudioSource> source;
    float volumeMin = 1;
    float volumeMax = 1;
    bool useIntensity = true;

    const char* kind() const override { return "Sound"; }
    float duration() const override { return _duration; }
    // The clip picked by the last play (nullptr when none could play).
    AudioClip* lastClip() const { return _last.get(); }
    float lastVolume() const { return _lastVolume; }

protected:
    void OnPlay(const Vector3& position, float intensity) override;

private:
    Ref<AudioClip> _last;
    float _lastVolume = 0;
    float _duration = 0;
};

// Starts particles: anything with Play() and Stop() (a particle system), held weakly. With
// moveToPosition the target's object first moves to the play position. Runs for `seconds`;
// stopping the sequence before then stops the particles.
class FeedbackParticles final : public FeedbackEntry {
public:
    bool moveToPosition = false;
    float seconds = 0;

    template <class T>
    void SetTarget(T& target) {
        Ref<T> ref(&target);
        _play = [ref] {
            if (T* t = ref.get()) t->Play();
        };
        _stop = [ref] {
            if (T* t = ref.get()) t->Stop();
        };
        _transform = [ref]() -> Transform* {
            T* t = ref.get();
            return t ? &t->transform() : nullptr;
        };
    }
    bool hasTarget() const { return static_cast<bool>(_play); }

    const char* kind() const override { return "Particles"; }
    float duration() const override { return seconds; }

protected:
    void OnPlay(const Vector3& position, float intensity) override;
    void OnStop() override;

private:
    std::function<void()> _play, _stop;
    std::function<Transform*()> _transform;
};

// Shakes the view: amplitude times the intensity (with useIntensity), for `seconds`, sent to
// `receiver` when one is set, otherwise on the shake channel.
class FeedbackCameraShake final : public FeedbackEntry {
public:
    float amplitude = 1;
    float frequency = 10;
    float seconds = 0.3f;
    int channel = 0;
    bool useIntensity = true;
    Ref<ICameraShakeReceiver> receiver;

    const char* kind() const override { return "CameraShake"; }
    float duration() const override { return seconds; }

protected:
    void OnPlay(const Vector3& position, float intensity) override;
    void OnStop() override;
};

// Switches an object on or off (or over). Reset gives it back the active flag it had when the
// player was initialised.
class FeedbackSetActive final : public FeedbackEntry {
public:
    enum class Mode { Activate, Deactivate, Toggle };
    Ref<GameObject> target;
    Mode mode = Mode::Activate;

    const char* kind() const override { return "SetActive"; }

protected:
    void OnInitialize() override;
    void OnPlay(const Vector3& position, float intensity) override;
    void OnReset() override;

private:
    Ref<GameObject> _remembered;
    bool _initialActive = true;
};

// Animates a transform's local scale over `seconds` by `curve` (read over 0..1 of the
// duration): with Multiply the curve multiplies the scale the target had at initialisation,
// with Absolute it is the scale itself. With useIntensity the curve's distance from 1 is
// multiplied by the intensity. Stopping leaves the scale where it is; Reset restores the
// initial scale.
class FeedbackScale final : public FeedbackEntry {
public:
    enum class Mode { Multiply, Absolute };
    Ref<Transform> target;
    AnimationCurve curve{Keyframe(0, 1), Keyframe(0.5f, 1.2f), Keyframe(1, 1)};
    float seconds = 0.2f;
    Mode mode = Mode::Multiply;
    bool useIntensity = true;

    const char* kind() const override { return "Scale"; }
    float duration() const override { return seconds; }
    const Vector3& initialScale() const { return _initialScale; }

protected:
    void OnInitialize() override;
    void OnPlay(const Vector3& position, float intensity) override;
    void OnUpdate(float elapsed) override;
    void OnReset() override;

private:
    void Apply(float normalizedTime);
    Ref<Transform> _remembered;
    Vector3 _initialScale = Vector3::one;
    float _intensity = 1;
};

} // namespace engine
