/*
 * Runs a character's idle, hello and thanks clips. Both routines clear _isIdle, wait for as long
 * as their clip lasts and return through SetIdle, which sets the flag again.
 */
#include "interface/popup/RateCollector.h"

#include "engine/anim/AnimationPlayer.h"
#include "engine/async/Waits.h"
#include "engine/feedback/FeedbackPlayer.h"

using namespace engine;

namespace {
constexpr float kFade = 0.3f;
}

void RateCollector::Start() {
    SetIdle();
}

float RateCollector::Play(const ClipTransition& clip) {
    AnimationPlayer* mixer = _animationMixer.get();
    // With no mixer or an invalid clip nothing plays, but the caller still waits for the returned
    // length.
    if (mixer && clip.IsValid()) mixer->Play(clip.clip, kFade, FadeMode::FixedSpeed);
    return clip.length();
}

void RateCollector::SetIdle() {
    Play(_idleClip);
    _isIdle = true;
}

void RateCollector::SayHello() {
    if (!_isIdle) return;
    StartRoutine(Hello());
}

void RateCollector::SayThanks() {
    StartRoutine(Thanks());
}

Routine RateCollector::Hello() {
    _isIdle = false;
    co_await Seconds(Play(_helloClip));
    SetIdle();
}

Routine RateCollector::Thanks() {
    // Nothing is awaited between leaving this loop and clearing the flag, so of two waiting thanks
    // one proceeds and the other keeps waiting.
    while (!_isIdle)
        co_await NextFrame();
    _isIdle = false;
    if (FeedbackPlayer* feedback = _onThanksPlayer.get()) feedback->Play();
    co_await Seconds(Play(_thanksClip));
    SetIdle();
}
