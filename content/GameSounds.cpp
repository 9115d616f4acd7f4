/*
 * Synthesizes the game's sound clips from noise and sine formulas, and fills feedback players with
 * sounds, dust bursts and camera shakes. Both the feedback sounds and the music reach their clips
 * through GameClip, which asks Resources for the name first and runs the matching recipe only on a
 * miss. The result is stored under that name, so later requests share one clip.
 */
#include "content/GameSounds.h"

#include "character/animation/CharacterAnimation.h"
#include "character/animation/FootfallStepFeedback.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/feedback/FeedbackEntries.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "foundation/objects/AudioPlayer.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>

namespace content {

using namespace engine;

namespace {

constexpr float kTau = 6.2831853f;

// A repeatable noise source, so every run sounds the same.
class Noise {
public:
    explicit Noise(uint32_t seed) : _state(seed) {}
    float Next() {
        // A linear congruential step; the unsigned product wraps at 32 bits by design, so a seed
        // gives the same sequence on every platform.
        _state = _state * 1664525u + 1013904223u;
        // Drops the 8 low bits, the least random ones of such a generator. The 24 that remain fit
        // a float exactly and map to -1 up to just below 1: a shifted value of 8388608 gives 0.
        return static_cast<float>(_state >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }
    // Noise through a one-pole low-pass: `smooth` near 1 is darker.
    float Low(float smooth) {
        // With smooth at 0.8, each call keeps 80% of the last output and adds 20% of a new sample.
        // The filter remembers its output, so it must be called once per sample, in order.
        _low = _low * smooth + Next() * (1 - smooth);
        return _low;
    }

private:
    uint32_t _state;
    float _low = 0;
};

// Gives 1 at t = 0 and about 0.37 at t = 1 / rate, so a rate of 9 falls that far in 0.11 s.
float Decay(float t, float rate) {
    return std::exp(-t * rate);
}

// A soft scuff of a sole: dark noise over a few hundredths of a second.
void Step(AudioClip& clip, float brightness, float length) {
    // Shared because the lambda's own captures are const, while the generator has to advance with
    // each sample.
    auto noise = std::make_shared<Noise>(7);
    clip.Synthesize(length, [noise, brightness, length](float t) {
        const float attack = Mathf::Clamp01(t / 0.004f);
        // Dividing by the length scales the decay to the clip: whatever its length, the scuff has
        // fallen to e^-9, about 0.0001, at the end. For 0.09 s the rate is 100.
        return 2.2f * noise->Low(brightness) * attack * Decay(t, 9 / length);
    });
}

// A short rising whoosh with a little tone in it: pushing off.
void Jump(AudioClip& clip) {
    auto noise = std::make_shared<Noise>(11);
    auto phase = std::make_shared<float>(0.0f);
    clip.Synthesize(0.22f, [noise, phase](float t) {
        // Climbs from 180 Hz to 378 Hz at 0.22 s. The phase is summed sample by sample, because a
        // sine of hertz * t would sweep twice as fast as this line says; the step assumes 44100
        // samples a second.
        const float hertz = 180 + 900 * t;
        *phase += kTau * hertz / 44100.0f;
        const float envelope = Mathf::Clamp01(t / 0.02f) * Decay(t, 14);
        return envelope * (0.35f * std::sin(*phase) + 0.5f * noise->Low(0.6f));
    });
}

// Air rushing past: noise that swells in.
void Wind(AudioClip& clip) {
    auto noise = std::make_shared<Noise>(13);
    clip.Synthesize(1.5f, [noise](float t) {
        const float swell = Mathf::Clamp01(t / 0.8f);
        // Swings the level between 0.6 and 1, about three times a second.
        const float flutter = 0.8f + 0.2f * std::sin(kTau * 3.1f * t);
        return 1.4f * noise->Low(0.93f) * swell * flutter * 0.5f;
    });
}

// A landing thump: a low falling tone under a burst of dark noise.
void Land(AudioClip& clip) {
    auto noise = std::make_shared<Noise>(17);
    auto phase = std::make_shared<float>(0.0f);
    clip.Synthesize(0.35f, [noise, phase](float t) {
        // Falls from 95 Hz to 45 Hz in the first 0.2 s, then holds.
        const float hertz = 95 - 50 * Mathf::Clamp01(t / 0.2f);
        *phase += kTau * hertz / 44100.0f;
        const float attack = Mathf::Clamp01(t / 0.003f);
        // The noise dies nearly three times as fast as the tone, so the hit is heard first and the
        // low thump rings on after it.
        return attack * (0.8f * std::sin(*phase) * Decay(t, 11) + 1.6f * noise->Low(0.85f) * Decay(t, 30));
    });
}

// A falling, wavering tone: the character goes down.
void Death(AudioClip& clip) {
    auto phase = std::make_shared<float>(0.0f);
    clip.Synthesize(1.1f, [phase](float t) {
        // Drops two octaves over the clip, 440 Hz to 110 Hz, passing 220 Hz at 0.55 s, with a 3%
        // wobble seven times a second.
        const float hertz = 440 * std::pow(0.25f, t / 1.1f) * (1 + 0.03f * std::sin(kTau * 7 * t));
        *phase += kTau * hertz / 44100.0f;
        // The second factor starts to fall at 0.8 s and reaches zero at 1.1 s, so the tone ends
        // without a click.
        const float envelope = Mathf::Clamp01(t / 0.03f) * Mathf::Clamp01((1.1f - t) / 0.3f);
        return 0.45f * envelope * (std::sin(*phase) + 0.3f * std::sin(2 * *phase));
    });
}

// Three rising notes: back on the feet.
void Resurrect(AudioClip& clip) {
    clip.Synthesize(0.6f, [](float t) {
        static constexpr std::array<float, 3> kNotes{523.25f, 659.25f, 783.99f};
        // The cap keeps the index inside the table if t / 0.2 reaches 3 at the very end. At t =
        // 0.45 the note is 2 and its local time 0.05 s.
        const int note = std::min(2, static_cast<int>(t / 0.2f));
        const float local = t - 0.2f * static_cast<float>(note);
        const float hertz = kNotes[static_cast<size_t>(note)];
        // The sine runs on the clip's time, so a note can begin anywhere in its wave; the 5 ms
        // attack starts it from silence all the same.
        return 0.3f * Decay(local, 9) * Mathf::Clamp01(local / 0.005f) * std::sin(kTau * hertz * t);
    });
}

// Sixteen seconds that loop without a seam: four chords of a minor key at 120 beats a
// minute, a plucked bass on each beat and a soft arpeggio over it.
void Music(AudioClip& clip) {
    clip.Synthesize(16.0f, [](float t) {
        // Roots of Am, F, C, G and the triads over them (semitones from the root).
        static constexpr std::array<float, 4> kRoots{110.0f, 87.31f, 130.81f, 98.0f};
        static constexpr std::array<std::array<int, 3>, 4> kTriads{
            {{0, 3, 7}, {0, 4, 7}, {0, 4, 7}, {0, 4, 7}}};
        // Four seconds a chord: t = 9 gives 2, the C chord. The remainder keeps t = 16 inside the
        // table.
        const int bar = static_cast<int>(t / 4) % 4;
        const float root = kRoots[static_cast<size_t>(bar)];
        const float beat = std::fmod(t, 0.5f);
        const float eighth = std::fmod(t, 0.25f);
        // Counts over the whole clip, not per chord, so the pattern of three drifts against the
        // beat: the second chord, at t = 4, starts on 16 % 3 = 1, its middle note.
        const int step = static_cast<int>(t / 0.25f) % 3;
        // An octave above the bass, raised by semitones: in the first chord step 1 gives 220 *
        // 2^(3/12), about 261.6 Hz.
        const float note =
            root * 2 *
            std::pow(2.0f, static_cast<float>(kTriads[static_cast<size_t>(bar)][static_cast<size_t>(step)]) /
                               12.0f);
        const float bass = std::sin(kTau * root * t) * Decay(beat, 6);
        const float arp = std::sin(kTau * note * t) * Decay(eighth, 12) * Mathf::Clamp01(eighth / 0.004f);
        float pad = 0;
        for (int k : kTriads[static_cast<size_t>(bar)])
            pad += std::sin(kTau * root * 2 * std::pow(2.0f, static_cast<float>(k) / 12.0f) * t);
        // The loop's ends fade for a few milliseconds, so the restart does not click.
        const float edges = Mathf::Clamp01(t / 0.01f) * Mathf::Clamp01((16 - t) / 0.01f);
        // The weights add up to at most 0.35 + 0.18 + 3 * 0.05 = 0.68, which leaves headroom below
        // full scale.
        return edges * (0.35f * bass + 0.18f * arp + 0.05f * pad);
    });
}

struct ClipRecipe {
    const char* name;
    std::function<void(AudioClip&)> make;
};

// The size must grow with the list: too many entries do not compile, while too few leave a null
// name that GameClip would hand to strcmp.
const std::array<ClipRecipe, 8>& Recipes() {
    static const std::array<ClipRecipe, 8> recipes{{
        {kStepClip, [](AudioClip& c) { Step(c, 0.8f, 0.09f); }},
        {kRunStepClip, [](AudioClip& c) { Step(c, 0.7f, 0.12f); }},
        {kJumpClip, Jump},
        {kFallClip, Wind},
        {kLandClip, Land},
        {kDeathClip, Death},
        {kResurrectClip, Resurrect},
        {kMusicClip, Music},
    }};
    return recipes;
}

// A burst of dust under the player's object, played by a feedback.
ParticleSystem& Dust(FeedbackPlayer& player, int count, float speed, const Color& colour) {
    GameObject& object = GameObject::Create("Dust", &player.transform());
    auto& dust = object.AddComponent<ParticleSystem>();
    dust.main.playOnAwake = false;
    dust.main.loop = false;
    dust.main.duration = 0.2f;
    dust.main.startLifetime = MinMax{0.5f};
    dust.main.startSpeed = MinMax{speed};
    dust.main.startSize = MinMax{0.12f};
    dust.main.startColor = colour;
    dust.main.gravityModifier = 0.2f;
    // World space leaves the dust where it was kicked up while the character, its parent, moves
    // on.
    dust.main.simulationSpace = ParticleSimulationSpace::World;
    // No steady stream: the single burst at time 0 emits all the particles.
    dust.emission.rateOverTime = 0;
    dust.emission.bursts = {{0, count}};
    dust.shape.shapeType = ParticleShape::Sphere;
    dust.shape.radius = 0.2f;
    dust.colorOverLifetime.enabled = true;
    dust.colorOverLifetime.end = colour.WithAlpha(0);
    dust.sizeOverLifetime.enabled = true;
    dust.sizeOverLifetime.end = 2.5f;
    dust.SetSharedMaterial(Material::Create(ShaderKind::Particles, Color::white));
    return dust;
}

// Returns the entry so that a caller can adjust it further, as FillLanding does.
FeedbackSound& Sound(FeedbackPlayer& player, const char* clip, float volumeMin, float volumeMax) {
    auto& sound = player.Add<FeedbackSound>();
    sound.label = clip;
    sound.clips = {Ref<AudioClip>(&GameClip(clip))};
    sound.volumeMin = volumeMin;
    sound.volumeMax = volumeMax;
    return sound;
}

void Puff(FeedbackPlayer& player, int count, float speed) {
    auto& puff = player.Add<FeedbackParticles>();
    puff.label = "Dust";
    puff.SetTarget(Dust(player, count, speed, Color(0.75f, 0.7f, 0.62f, 0.6f)));
    // Slightly longer than the 0.5 s a particle lives, so the entry outlasts its dust.
    puff.seconds = 0.6f;
}

void Shake(FeedbackPlayer& player, float amplitude, float seconds) {
    auto& shake = player.Add<FeedbackCameraShake>();
    shake.amplitude = amplitude;
    shake.seconds = seconds;
}

} // namespace

// A name without a recipe gets a clip with nothing synthesized, stored like any other. Resources
// takes ownership of a new clip, so callers hold only a reference.
AudioClip& GameClip(const char* name) {
    if (auto* known = Resources::Load<AudioClip>(name)) return *known;
    auto clip = std::make_unique<AudioClip>();
    for (const ClipRecipe& recipe : Recipes()) {
        if (std::strcmp(recipe.name, name) == 0) recipe.make(*clip);
    }
    return static_cast<AudioClip&>(Resources::Add(std::move(clip), name));
}

void FillWalkStep(FeedbackPlayer& player) {
    Sound(player, kStepClip, 0.35f, 0.5f);
}

void FillRunStep(FeedbackPlayer& player) {
    Sound(player, kRunStepClip, 0.55f, 0.75f);
    Puff(player, 3, 0.4f);
}

void FillJump(FeedbackPlayer& player) {
    Sound(player, kJumpClip, 0.7f, 0.8f);
    Puff(player, 8, 1.0f);
}

void FillFall(FeedbackPlayer& player) {
    // Only a fall that lasts is heard: a hop is over before the wind comes up.
    auto& wait = player.Add<FeedbackPause>(0.35f);
    wait.label = "Wait";
    Sound(player, kFallClip, 0.5f, 0.5f);
}

void FillLanding(FeedbackPlayer& player) {
    Sound(player, kLandClip, 0.9f, 1.0f).useIntensity = true;
    Puff(player, 14, 1.6f);
    Shake(player, 0.25f, 0.2f);
}

void FillDeath(FeedbackPlayer& player) {
    Sound(player, kDeathClip, 1.0f, 1.0f);
    Shake(player, 0.6f, 0.4f);
}

void FillResurrect(FeedbackPlayer& player) {
    Sound(player, kResurrectClip, 0.8f, 0.8f);
}

// Players a skin lacks are skipped. The fill functions add entries without clearing old ones, so
// run this once per skin; death and resurrection are filled separately.
void FillSkinFeedback(Korvane::CharacterAnimation& animation, Korvane::FootfallStepFeedback& steps) {
    if (FeedbackPlayer* walk = steps._walkPlayer.get()) FillWalkStep(*walk);
    if (FeedbackPlayer* run = steps._runPlayer.get()) FillRunStep(*run);
    if (FeedbackPlayer* jump = animation._jumpPlayer.get()) FillJump(*jump);
    if (FeedbackPlayer* fall = animation._fallPlayer.get()) FillFall(*fall);
    if (FeedbackPlayer* land = animation._landPlayer.get()) FillLanding(*land);
}

GameObject& BuildAudioHub() {
    GameObject& object = GameObject::Create("AudioPlayer");
    // Inactive until the sources and the music are set, so the hub wakes fully wired.
    object.SetActive(false);
    auto& hub = object.AddComponent<AudioPlayer>();
    auto& music = object.AddComponent<AudioSource>();
    music.SetVolume(0.35f);
    music.SetTrack(AudioTrack::Music);
    auto& effects = object.AddComponent<AudioSource>();
    hub._musicSource = Ref<AudioSource>(&music);
    hub._sfxSource = Ref<AudioSource>(&effects);
    // Weapons, tool gun and props share the one effects source, so a change to its settings
    // affects all three.
    hub.Weapons._source = Ref<AudioSource>(&effects);
    hub.ToolGun._source = Ref<AudioSource>(&effects);
    hub.Props._source = Ref<AudioSource>(&effects);
    hub._musicLoop._clips = {Ref<AudioClip>(&GameClip(kMusicClip))};
    object.SetActive(true);
    return object;
}

} // namespace content
