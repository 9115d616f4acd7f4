/*
 * Carries out what each feedback entry does when its player calls it: sounds, particles, camera
 * shakes, active flags and scales. Targets are looked up again on each call; a missing one is
 * skipped, except that sounds fall back to the play position and shakes to the shared channel.
 * Entries that restore something remember both the target and its old value.
 */
#include "engine/feedback/FeedbackEntries.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Mathf.h"
#include "engine/core/Random.h"
#include "engine/core/Static.h"

namespace engine {

Event<const CameraShakeRequest&>& CameraShakeChannel::onShake() {
    static Static<Event<const CameraShakeRequest&>> event;
    return event.get();
}

Event<int>& CameraShakeChannel::onStop() {
    static Static<Event<int>> event;
    return event.get();
}

// Clearing _duration first matters because the player asks for duration() right after OnPlay: a
// play that returns early then counts as finished at once, instead of running for the previous
// clip's length.
void FeedbackSound::OnPlay(const Vector3& position, float intensity) {
    _last = nullptr;
    _duration = 0;
    std::vector<AudioClip*> playable;
    for (const Ref<AudioClip>& clip : clips) {
        if (clip && clip->loaded()) playable.push_back(clip.get());
    }
    if (playable.empty()) return;
    AudioClip* clip =
        playable.size() == 1
            ? playable[0]
            : playable[static_cast<size_t>(Random::Range(0, static_cast<int>(playable.size())))];
    float volume = volumeMin == volumeMax ? volumeMin : Random::Range(volumeMin, volumeMax);
    if (useIntensity) volume *= intensity;
    volume = Mathf::Clamp01(volume);
    _last = clip;
    _lastVolume = volume;
    if (AudioSource* s = source.get()) {
        if (!s->isActiveAndEnabled()) return;
        s->PlayOneShot(*clip, volume);
        // A pitch of 2 plays a 3-second clip in 1.5 seconds; a zero or negative pitch uses the
        // plain length, which also avoids dividing by zero.
        _duration = s->pitch() > 0 ? clip->length() / s->pitch() : clip->length();
    } else {
        AudioSystem::Get().PlayClipAtPoint(*clip, position, volume);
        _duration = clip->length();
    }
}

void FeedbackParticles::OnPlay(const Vector3& position, float) {
    // Calling an empty std::function throws, so nothing runs until SetTarget has filled all three
    // callbacks together.
    if (!_play) return;
    if (moveToPosition) {
        if (Transform* t = _transform()) t->SetPosition(position);
    }
    _play();
}

void FeedbackParticles::OnStop() {
    if (_stop) _stop();
}

void FeedbackCameraShake::OnPlay(const Vector3& position, float intensity) {
    CameraShakeRequest request;
    request.amplitude = useIntensity ? amplitude * intensity : amplitude;
    request.frequency = frequency;
    request.duration = seconds;
    request.position = position;
    request.intensity = intensity;
    request.channel = channel;
    if (ICameraShakeReceiver* r = receiver.get()) {
        r->Shake(request);
    } else {
        CameraShakeChannel::onShake().Invoke(request);
    }
}

void FeedbackCameraShake::OnStop() {
    if (ICameraShakeReceiver* r = receiver.get()) {
        r->StopShake(channel);
    } else {
        CameraShakeChannel::onStop().Invoke(channel);
    }
}

void FeedbackSetActive::OnInitialize() {
    // Kept beside the flag so that OnReset can recognise a target swapped in later, whose own flag
    // was never read.
    _remembered = target;
    if (GameObject* t = target.get()) _initialActive = t->activeSelf();
}

void FeedbackSetActive::OnPlay(const Vector3&, float) {
    GameObject* t = target.get();
    if (!t) return;
    switch (mode) {
    case Mode::Activate:
        t->SetActive(true);
        break;
    case Mode::Deactivate:
        t->SetActive(false);
        break;
    case Mode::Toggle:
        t->SetActive(!t->activeSelf());
        break;
    }
}

void FeedbackSetActive::OnReset() {
    // Only the target whose flag was remembered.
    if (GameObject* t = _remembered.get(); t && t == target.get()) t->SetActive(_initialActive);
}

void FeedbackScale::OnInitialize() {
    _remembered = target;
    if (Transform* t = target.get()) _initialScale = t->localScale();
}

void FeedbackScale::OnPlay(const Vector3&, float intensity) {
    // A target set after initialisation: its scale now is where it starts from.
    if (target.get() != _remembered.get()) OnInitialize();
    _intensity = useIntensity ? intensity : 1.0f;
    // With no duration the player never calls OnUpdate, so the curve's end has to be applied here.
    Apply(seconds > 0 ? 0.0f : 1.0f);
}

void FeedbackScale::OnUpdate(float elapsed) {
    Apply(seconds > 0 ? elapsed / seconds : 1.0f);
}

void FeedbackScale::Apply(float normalizedTime) {
    Transform* t = target.get();
    if (!t) return;
    // A curve value of 1.2 at intensity 0.5 gives k = 1.1, so an initial scale of 2 becomes 2.2
    // with Multiply and 1.1 with Absolute.
    float k = 1.0f + (curve.Evaluate(normalizedTime) - 1.0f) * _intensity;
    t->SetLocalScale(mode == Mode::Multiply ? _initialScale * k : Vector3(k, k, k));
}

void FeedbackScale::OnReset() {
    if (Transform* t = _remembered.get(); t && t == target.get()) t->SetLocalScale(_initialScale);
}

} // namespace engine
