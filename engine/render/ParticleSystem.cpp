/*
 * Simulates particles on the CPU and turns them into quads. Simulate runs the emission clock
 * first, then moves and ages the particles, and calls FinishStop once emission has ended and none
 * are left. Play, Stop and Pause mostly set the state that Simulate reads on its next step. New
 * particles all come from EmitOne, while bounds and BuildGeometry read the list and apply the
 * transform themselves when the simulation space is Local.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

const Vector3 kGravity(0, -9.81f, 0);

} // namespace

ParticleSystem::ParticleSystem() {
    auto material = Material::Create(ShaderKind::Particles);
    SetSharedMaterial(std::move(material));
}

template <class Fn>
void ParticleSystem::ForChildren(bool withChildren, Fn&& fn) {
    if (!withChildren) {
        fn(*this);
        return;
    }
    std::vector<ParticleSystem*> systems;
    GetComponentsInChildren(systems, true);
    // The system itself must be handled even when the search does not return it, and it must not
    // be handled twice.
    if (std::find(systems.begin(), systems.end(), this) == systems.end())
        systems.insert(systems.begin(), this);
    for (ParticleSystem* system : systems)
        fn(*system);
}

void ParticleSystem::Play(bool withChildren) {
    ForChildren(withChildren, [](ParticleSystem& system) {
        // Resuming keeps the clock, the emission debt and the burst index, so the cycle goes on
        // where it was paused.
        if (system._state == State::Paused) {
            system._state = State::Playing;
            return;
        }
        // A system that is still emitting is not restarted. One that is only waiting for its last
        // particles to die starts a new cycle and keeps those particles.
        if (system._state == State::Playing && system._emitting) return;
        system._state = State::Playing;
        system._emitting = true;
        system._time = 0;
        system._delayLeft = std::max(0.0f, system.main.startDelay);
        system._emitDebt = 0;
        system._nextBurst = 0;
    });
}

void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
    ForChildren(withChildren, [behavior](ParticleSystem& system) {
        if (system._state == State::Stopped) {
            if (behavior == ParticleStopBehavior::StopEmittingAndClear) system._particles.clear();
            return;
        }
        // A paused system goes back to playing here, because Simulate skips paused systems and the
        // remaining particles would never die.
        system._state = State::Playing;
        system._emitting = false;
        if (behavior == ParticleStopBehavior::StopEmittingAndClear) {
            system._particles.clear();
            system.FinishStop();
        }
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForChildren(withChildren, [](ParticleSystem& system) {
        if (system._state == State::Playing) system._state = State::Paused;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForChildren(withChildren, [](ParticleSystem& system) { system._particles.clear(); });
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i)
        EmitOne();
}

float ParticleSystem::Next01() {
    // Zero marks an unseeded generator. Seeding waits for the first draw so that randomSeed can be
    // set after construction; changing it later does not reseed.
    if (_rng == 0) _rng = (randomSeed ? randomSeed : GetInstanceID()) * 0x9E3779B97F4A7C15ull + 1;
    // splitmix64
    uint64_t z = (_rng += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Keeps the top 24 bits, which a float holds exactly, so the result reaches 0 but never 1.
    return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

void ParticleSystem::EmitOne() {
    // A full system drops the new particle; a negative maxParticles counts as 0.
    if (static_cast<int>(_particles.size()) >= std::max(main.maxParticles, 0)) return;
    Vector3 position;
    // With the shape disabled, or a Point, particles start at the origin and fly along +Z. Box
    // changes only the position.
    Vector3 direction = Vector3::forward;
    if (shape.enabled) {
        auto randomDirection = [this] {
            // An even draw of z plus an even angle gives directions spread evenly over the sphere.
            // The max keeps rounding from passing a negative number to sqrt.
            float z = Next01() * 2 - 1;
            float a = Next01() * 2 * Mathf::PI;
            float r = std::sqrt(std::max(0.0f, 1 - z * z));
            return Vector3(r * std::cos(a), r * std::sin(a), z);
        };
        switch (shape.shapeType) {
        case ParticleShape::Point:
            break;
        case ParticleShape::Sphere:
        case ParticleShape::Hemisphere: {
            direction = randomDirection();
            if (shape.shapeType == ParticleShape::Hemisphere && direction.z < 0) direction.z = -direction.z;
            // The cube root spreads particles evenly through the volume: a draw of 0.125 lands at
            // half the radius, which encloses an eighth of the ball.
            position = direction * (shape.radius * std::cbrt(Next01()));
            break;
        }
        case ParticleShape::Cone: {
            float a = Next01() * 2 * Mathf::PI;
            // The square root spreads points evenly over the disc: a draw of 0.25 gives half the
            // radius, which encloses a quarter of the area.
            float r = std::sqrt(Next01());
            Vector2 disc(std::cos(a) * r, std::sin(a) * r);
            position = Vector3(disc.x * shape.radius, disc.y * shape.radius, 0);
            // The clamp stays below 90 degrees, where the tangent has no finite value. A particle
            // at the rim leans by the full angle, one at the centre flies straight ahead.
            float spread = std::tan(Mathf::Clamp(shape.angle, 0.0f, 89.0f) * Mathf::Deg2Rad);
            direction = Vector3(disc.x * spread, disc.y * spread, 1).Normalized();
            break;
        }
        case ParticleShape::Box:
            position = Vector3((Next01() - 0.5f) * shape.boxSize.x, (Next01() - 0.5f) * shape.boxSize.y,
                               (Next01() - 0.5f) * shape.boxSize.z);
            break;
        case ParticleShape::Circle: {
            float a = Next01() * 2 * Mathf::PI;
            direction = Vector3(std::cos(a), std::sin(a), 0);
            position = direction * (shape.radius * std::sqrt(Next01()));
            break;
        }
        }
    }
    Particle p;
    // The lower limit keeps BuildGeometry from dividing by a zero lifetime.
    p.startLifetime = std::max(1e-4f, Draw(main.startLifetime));
    p.remainingLifetime = p.startLifetime;
    p.startSize = Draw(main.startSize);
    p.rotation = Draw(main.startRotation);
    p.startColor = main.startColor;
    float speed = Draw(main.startSpeed);
    // World particles take the object's position and rotation once, at birth, and then ignore its
    // movement. Local ones stay relative and follow it.
    if (main.simulationSpace == ParticleSimulationSpace::World) {
        const Transform& t = transform();
        p.position = t.position() + t.rotation() * position;
        p.velocity = t.rotation() * direction * speed;
    } else {
        p.position = position;
        p.velocity = direction * speed;
    }
    _particles.push_back(p);
}

void ParticleSystem::Simulate(float deltaTime) {
    // Stopped systems still get through, so particles added by Emit without Play also move and
    // die.
    if (_state == State::Paused || deltaTime <= 0) return;
    float dt = deltaTime * main.simulationSpeed;
    if (_state == State::Playing && _emitting) {
        float emitTime = dt;
        if (_delayLeft > 0) {
            _delayLeft -= dt;
            // The part of the step left after the delay still emits: with 0.1 s of delay left and
            // a step of 0.25 s, 0.15 s remain.
            emitTime = _delayLeft < 0 ? -_delayLeft : 0;
            if (_delayLeft < 0) _delayLeft = 0;
        }
        float duration = std::max(main.duration, 1e-3f);
        while (emitTime > 0 && _emitting) {
            // Cuts the step at the end of the cycle, so a long step gives each cycle its own
            // bursts. At time 4.9 of 5 with 0.3 s to go, it runs 0.1 s, then 0.2 s of the next
            // cycle.
            float step = std::min(emitTime, duration - _time);
            float end = _time + step;
            // Bursts are taken in list order, so they must be sorted by time: a late one holds
            // back those after it. The index moves on even while emission is disabled, so missed
            // bursts are not made up.
            while (_nextBurst < emission.bursts.size() && emission.bursts[_nextBurst].time <= end) {
                if (emission.enabled) Emit(emission.bursts[_nextBurst].count);
                ++_nextBurst;
            }
            if (emission.enabled && emission.rateOverTime > 0) {
                // Carries the fraction of a particle between steps. At 10 per second and steps of
                // 0.016 s the debt grows by 0.16; the seventh step reaches 1.12, emits one and
                // keeps 0.12. The small addition lets a sum just under a whole number count as
                // whole.
                _emitDebt += emission.rateOverTime * step;
                auto count = static_cast<int>(std::floor(_emitDebt + 1e-4f));
                _emitDebt -= static_cast<float>(count);
                Emit(count);
            }
            _time = end;
            emitTime -= step;
            if (_time >= duration - 1e-6f) {
                if (main.loop) {
                    _time = 0;
                    _nextBurst = 0;
                } else {
                    _emitting = false;
                }
            }
        }
    }
    Vector3 gravity = kGravity * main.gravityModifier;
    // Local velocities are rotated with the object when drawn, so gravity is turned the opposite
    // way first to keep pulling down in the world.
    if (main.simulationSpace == ParticleSimulationSpace::Local)
        gravity = Quaternion::Inverse(transform().rotation()) * gravity;
    for (Particle& p : _particles) {
        p.remainingLifetime -= dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(_particles, [](const Particle& p) { return p.remainingLifetime <= 0; });
    // Checking _emitting keeps a system alive through gaps in which it has no particles, such as
    // the start delay.
    if (_state == State::Playing && !_emitting && _particles.empty()) FinishStop();
}

void ParticleSystem::FinishStop() {
    _state = State::Stopped;
    _emitting = false;
    _time = 0;
    // A listener may destroy this system, so the weak reference is checked before any member is
    // touched again.
    Ref<ParticleSystem> self(this);
    stopped.Invoke(*this);
    if (!self) return;
    switch (main.stopAction) {
    case ParticleStopAction::None:
        break;
    case ParticleStopAction::Disable:
        gameObject().SetActive(false);
        break;
    case ParticleStopAction::Destroy:
        Object::Destroy(&gameObject());
        break;
    case ParticleStopAction::Callback: {
        std::vector<IParticleSystemStoppedHandler*> handlers;
        gameObject().GetComponents(handlers);
        for (IParticleSystemStoppedHandler* handler : handlers)
            handler->OnParticleSystemStopped();
        break;
    }
    }
}

void ParticleSystem::OnRendererEnable() {
    _particles.clear();
    // The reset must come before Play, which would otherwise resume a paused system or return
    // early for an emitting one.
    _state = State::Stopped;
    _emitting = false;
    if (main.playOnAwake) Play(false);
}

void ParticleSystem::OnRendererDisable() {
    _particles.clear();
    _state = State::Stopped;
    _emitting = false;
}

Bounds ParticleSystem::bounds() const {
    const Transform& t = transform();
    Vector3 origin = t.position();
    Bounds result(origin, Vector3::zero);
    float size = 0;
    for (const Particle& p : _particles) {
        Vector3 world = main.simulationSpace == ParticleSimulationSpace::World
                            ? p.position
                            : origin + t.rotation() * p.position;
        result.Encapsulate(world);
        size = std::max(size, p.startSize);
    }
    // Positions are only the centres of the quads, so the box grows by the largest start size.
    result.Expand(size);
    return result;
}

void ParticleSystem::BuildGeometry(const Quaternion& cameraRotation, DynamicGeometry& out) const {
    if (_particles.empty()) return;
    const Transform& t = transform();
    Vector3 origin = t.position();
    Quaternion rotation = t.rotation();
    Vector3 right = cameraRotation * Vector3::right;
    Vector3 up = cameraRotation * Vector3::up;
    Vector3 facing = cameraRotation * Vector3::back;
    for (const Particle& p : _particles) {
        // Runs from 0 at birth to 1 at death: with 2 s left of 5, age is 0.6.
        float age = 1 - Mathf::Clamp01(p.remainingLifetime / p.startLifetime);
        float size = p.startSize;
        if (sizeOverLifetime.enabled)
            size *= Mathf::LerpUnclamped(sizeOverLifetime.start, sizeOverLifetime.end, age);
        Color color = p.startColor;
        if (colorOverLifetime.enabled)
            color = color * Color::LerpUnclamped(colorOverLifetime.start, colorOverLifetime.end, age);
        Vector3 world = main.simulationSpace == ParticleSimulationSpace::World
                            ? p.position
                            : origin + rotation * p.position;
        Vector3 r = right, u = up;
        if (p.rotation != 0) {
            Quaternion spin = Quaternion::AngleAxis(p.rotation, facing);
            r = spin * right;
            u = spin * up;
        }
        // The corners lie half an edge either side of the centre, so a size of 2 reaches 1 each
        // way.
        r *= size * 0.5f;
        u *= size * 0.5f;
        Color32 c(color);
        // Corners run bottom left, top left, top right, bottom right: clockwise as the camera sees
        // them.
        out.AddQuad(DynamicVertex{world - r - u, facing, Vector2(0, 0), c},
                    DynamicVertex{world - r + u, facing, Vector2(0, 1), c},
                    DynamicVertex{world + r + u, facing, Vector2(1, 1), c},
                    DynamicVertex{world + r - u, facing, Vector2(1, 0), c});
    }
}

} // namespace engine
