#pragma once

#include "engine/core/Quaternion.h"
#include "engine/core/Vector.h"

#include <cstdint>
#include <random>

namespace engine {

// A seedable stream of random values. The same seed gives the same values on every platform: the raw
// 32-bit output of std::mt19937 is mapped to ranges here (the standard distributions differ between
// standard libraries), and the geometric values use rejection sampling and sqrt only.
class RandomSource {
public:
    static constexpr uint32_t DefaultSeed = 5489u;

    explicit RandomSource(uint32_t seed = DefaultSeed) : _engine(seed) {}

    void InitState(uint32_t seed) { _engine.seed(seed); }

    // The next raw 32-bit value.
    uint32_t NextUInt() { return static_cast<uint32_t>(_engine()); }
    // lo <= value < hiExclusive, uniform without bias; lo when hiExclusive <= lo.
    int Range(int lo, int hiExclusive);
    // Uniform between lo and hi, both ends included (either order).
    float Range(float lo, float hi);
    // 0 <= value < 1.
    float Value();
    // Uniform inside (or on) the unit sphere / circle.
    Vector3 InsideUnitSphere();
    Vector2 InsideUnitCircle();
    // Uniform on the unit sphere.
    Vector3 OnUnitSphere();
    // Uniform over all rotations.
    Quaternion Rotation();

    friend bool operator==(const RandomSource& a, const RandomSource& b) { return a._engine == b._engine; }

private:
    // Uniform in [-1, 1].
    float Signed();
    std::mt19937 _engine;
};

// The process-wide random stream (game-thread only). Starts from RandomSource::DefaultSeed; the game
// seeds it with InitState.
class Random {
public:
    static void InitState(uint32_t seed) { Source().InitState(seed); }
    // A copy of the whole stream state, to replay from later with SetState.
    static RandomSource State() { return Source(); }
    static void SetState(const RandomSource& state) { Source() = state; }

    static int Range(int lo, int hiExclusive) { return Source().Range(lo, hiExclusive); }
    static float Range(float lo, float hi) { return Source().Range(lo, hi); }
    static float Value() { return Source().Value(); }
    static Vector3 InsideUnitSphere() { return Source().InsideUnitSphere(); }
    static Vector2 InsideUnitCircle() { return Source().InsideUnitCircle(); }
    static Vector3 OnUnitSphere() { return Source().OnUnitSphere(); }
    static Quaternion Rotation() { return Source().Rotation(); }

private:
    // Built on first use, so other static initialisers may already draw from it.
    static RandomSource& Source();
};

} // namespace engine
