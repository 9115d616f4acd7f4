#pragma once

#include "engine/core/Event.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"

#include <cstdint>
#include <vector>

namespace engine {

class ParticleSystem;

// A value that is constant (min == max) or drawn uniformly between two.
struct MinMax {
    float min = 0, max = 0;
    constexpr MinMax() = default;
    constexpr MinMax(float value) : min(value), max(value) {}
    constexpr MinMax(float min, float max) : min(min), max(max) {}
    float constant() const { return max; }
};

enum class ParticleSimulationSpace { Local, World };
enum class ParticleShape { Point, Sphere, Hemisphere, Cone, Box, Circle };
enum class ParticleStopAction { None, Disable, Destroy, Callback };
enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };

struct Particle {
    Vector3 position; // in the simulation space
    Vector3 velocity;
    float remainingLifetime = 0;
    float startLifetime = 1;
    float startSize = 1;
    Color startColor = Color::white;
    float rotation = 0; // degrees about the view axis
};

// Components of the particle system's object that want to hear when it stopped
// (with stopAction Callback).
class IParticleSystemStoppedHandler {
public:
    virtual ~IParticleSystemStoppedHandler() = default;
    virtual void OnParticleSystemStopped() = 0;
};

// A CPU particle system drawn as camera-facing quads. Playing: it emits at
// emission.rateOverTime per second (plus bursts) for main.duration seconds, again and
// again when looping. Stop() ends the emission; the system stays "playing" until its
// last particle died, then it is stopped: `stopped` is raised and main.stopAction
// runs (Callback: every IParticleSystemStoppedHandler on its object is called).
// Emit(n) adds particles at once, playing or not. Disabling the component (or its
// object) clears it; enabling it again plays it when main.playOnAwake is set.
class ParticleSystem : public Renderer {
public:
    struct MainModule {
        float duration = 5;
        bool loop = true;
        float startDelay = 0;
        MinMax startLifetime{5};
        MinMax startSpeed{5};
        MinMax startSize{1};
        MinMax startRotation{0};
        Color startColor = Color::white;
        float gravityModifier = 0;
        ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
        float simulationSpeed = 1;
        bool useUnscaledTime = false;
        bool playOnAwake = true;
        int maxParticles = 1000;
        ParticleStopAction stopAction = ParticleStopAction::None;
    };
    struct Burst {
        float time = 0;
        int count = 10;
    };
    struct EmissionModule {
        bool enabled = true;
        float rateOverTime = 10;
        std::vector<Burst> bursts;
    };
    struct ShapeModule {
        bool enabled = true;
        ParticleShape shapeType = ParticleShape::Cone;
        float radius = 1;
        float angle = 25; // cone half-angle in degrees
        Vector3 boxSize{1, 1, 1};
    };
    struct ColorOverLifetimeModule {
        bool enabled = false;
        Color start = Color::white; // multiplies the start colour at birth ...
        Color end = Color::white;   // ... and at death
    };
    struct SizeOverLifetimeModule {
        bool enabled = false;
        float start = 1, end = 1; // multiplies the start size
    };

    MainModule main;
    EmissionModule emission;
    ShapeModule shape;
    ColorOverLifetimeModule colorOverLifetime;
    SizeOverLifetimeModule sizeOverLifetime;
    // 0: seeded from the instance id.
    uint32_t randomSeed = 0;

    // Raised when the system has stopped (after its last particle died).
    Event<ParticleSystem&> stopped;

    ParticleSystem();
    RendererKind kind() const override { return RendererKind::Particles; }

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    void Emit(int count);

    bool isPlaying() const { return _state == State::Playing; }
    bool isEmitting() const { return _state == State::Playing && _emitting; }
    bool isStopped() const { return _state == State::Stopped; }
    bool isPaused() const { return _state == State::Paused; }
    int particleCount() const { return static_cast<int>(_particles.size()); }
    // Seconds into the current cycle.
    float time() const { return _time; }
    const std::vector<Particle>& particles() const { return _particles; }

    // Advances by `deltaTime` seconds (the render step calls it with the frame's
    // scaled or unscaled time).
    void Simulate(float deltaTime);
    Bounds bounds() const override;
    // Camera-facing quads in world space.
    void BuildGeometry(const Quaternion& cameraRotation, DynamicGeometry& out) const;

protected:
    void OnRendererEnable() override;
    void OnRendererDisable() override;

private:
    enum class State { Stopped, Playing, Paused };
    void EmitOne();
    float Next01();
    float Draw(const MinMax& range) { return range.min + (range.max - range.min) * Next01(); }
    void FinishStop();
    template <class Fn>
    void ForChildren(bool withChildren, Fn&& fn);

    std::vector<Particle> _particles;
    State _state = State::Stopped;
    bool _emitting = false;
    float _time = 0;
    float _delayLeft = 0;
    float _emitDebt = 0;
    size_t _nextBurst = 0;
    uint64_t _rng = 0;
};

} // namespace engine
